// Wave files (RIFF "WAVE"): where the format and the sound stand, and the
// sound of a PCM wave file read directly, a piece at a time.
//
// The chunks are walked from the start: "fmt " (the format, as WAVEFORMATEX
// lays it out), "fact" (how many frames a compressed sound decodes to) and
// "data" (the sound), in any order, each padded to an even length. A data
// chunk that says it runs past the end of the file (as a recording cut short
// or written as a stream says) holds what the file holds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "audio/PcmSource.h"
#include "audio/SoundBytes.h"

namespace lmv {

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

struct WaveLayout {
  // The format as WAVEFORMATEX lays it out: the chunk's 16 bytes, the size
  // of the extra bytes (0 when the chunk has none) and the extra bytes.
  std::vector<std::uint8_t> format;
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint64_t dataOffset = 0;
  std::uint64_t dataSize = 0;  // whole blocks, as many as the file holds
  std::optional<std::uint32_t> factFrames;

  // Integer PCM, plainly or as the PCM sub-format of an extensible format.
  bool IsPcm() const;
};

// nullopt when the bytes are no RIFF WAVE file; throws SoundFileError when
// they are one that cannot be played: no format or data chunk, no whole
// block of sound, no channels, no rate, or PCM whose block does not match its
// channels and bits.
std::optional<WaveLayout> ReadWaveLayout(SoundBytes& bytes);

// The sound of a PCM wave file, read from the file as it plays. `bytes` must
// outlive it.
class WavePcm final : public PcmSource {
 public:
  WavePcm(SoundBytes& bytes, const WaveLayout& layout);
  std::size_t Read(std::uint8_t* data, std::size_t size) override;
  void Rewind() override { position_ = 0; }

 private:
  SoundBytes& bytes_;
  std::uint64_t offset_, size_, block_;
  std::uint64_t position_ = 0;
};

}  // namespace lmv
