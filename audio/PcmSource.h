// Decoded sound as the sound card takes it, read from its start again and
// again: the music plays in a loop by filling each of the device's buffers
// from where the sound stands and going back to its start whenever it ends,
// inside the same buffer, so that the loop is exact to the sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace lmv {

class PcmSource {
 public:
  virtual ~PcmSource() = default;
  // Reads up to `size` bytes of whole frames (a frame: one sample of every
  // channel) from where the sound stands; returns how many, 0 only at the end
  // of the sound. It may return fewer without being at the end. Throws when
  // the sound cannot be decoded further.
  virtual std::size_t Read(std::uint8_t* data, std::size_t size) = 0;
  // Back to the start of the sound.
  virtual void Rewind() = 0;
};

struct LoopFill {
  std::size_t bytes = 0;  // filled: the whole buffer, unless the sound has no frames at all
  int restarts = 0;       // how often the sound went back to its start meanwhile
};

// Fills `buffer` from where `sound` stands, going back to its start whenever it
// ends. A sound that gives nothing right after going back to its start has no
// frames: the fill stops there.
LoopFill FillLooping(PcmSource& sound, std::span<std::uint8_t> buffer);

// A window of another sound: its first `skip` frames left out and, when
// `frames` is given, at most that many frames after them. What the decoder
// adds before and after the music (an MP3 encoder's delay and padding, the
// decoder's own delay) is cut off this way.
class TrimmedPcm final : public PcmSource {
 public:
  TrimmedPcm(std::unique_ptr<PcmSource> inner, std::size_t frameBytes, std::uint64_t skip,
             std::optional<std::uint64_t> frames);
  std::size_t Read(std::uint8_t* data, std::size_t size) override;
  void Rewind() override;

 private:
  std::unique_ptr<PcmSource> inner_;
  std::size_t frameBytes_;
  std::uint64_t skip_;
  std::optional<std::uint64_t> frames_;
  std::uint64_t skipped_ = 0;  // frames passed over since the start
  std::uint64_t given_ = 0;    // frames read since the start
  std::vector<std::uint8_t> scratch_;
};

}  // namespace lmv
