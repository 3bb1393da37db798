// MPEG audio layer III (MP3) files: the frames' headers, the information
// frame an encoder writes first (Xing/Info with the LAME extension, or VBRI)
// and the frames of the sound read one by one for a decoder.
//
// Gapless playback. An encoder starts its output with a delay (LAME: 576
// samples, written in its tag) and pads the last frame with silence (the
// tag's padding); a decoder adds a delay of its own: the usual layer III
// decoders, among them the ACM MP3 decoder of Windows and the one wine has,
// give 529 samples (the synthesis filter bank's 528 plus one) before the
// first sample the encoder was given. So the music is the decoder's output
// from delay + 529 on, frames x 1152 - delay - padding samples long (576 per
// frame for MPEG-2 and 2.5). Without a tag only the decoder's own delay is
// left out, and the sound runs to the decoder's last sample.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "audio/PcmSource.h"
#include "audio/SoundBytes.h"

namespace lmv {

inline constexpr std::uint32_t kMp3DecoderDelay = 529;

enum class MpegVersion { Mpeg1, Mpeg2, Mpeg25 };

// One frame's header (layer III only).
struct Mp3Frame {
  MpegVersion version = MpegVersion::Mpeg1;
  std::uint32_t bitrate = 0;  // bits per second
  std::uint32_t sampleRate = 0;
  std::uint16_t channels = 0;
  bool crc = false;           // a 16-bit check follows the header
  std::uint32_t bytes = 0;    // the whole frame, header included
  std::uint32_t samples = 0;  // the samples per channel it decodes to

  // Frames of one stream share version, rate and channels.
  bool SameStream(const Mp3Frame& other) const {
    return version == other.version && sampleRate == other.sampleRate && channels == other.channels;
  }
};

// The header in the 4 bytes at `header`; nullopt when they are no layer III
// frame header (no sync, a reserved version, layer, rate or emphasis, a free
// or invalid bitrate).
std::optional<Mp3Frame> ParseMp3Frame(const std::uint8_t* header);

// What an information frame says.
struct Mp3Gapless {
  std::optional<std::uint32_t> frames;   // frames of sound, the information frame not counted
  std::optional<std::uint32_t> delay;    // the encoder's delay, in samples
  std::optional<std::uint32_t> padding;  // the samples the encoder added at the end
};

// Whether `frame`, a whole frame whose header is `header`, is an information
// frame, which holds no sound, and what it says: nullopt when it is a frame of
// sound. Fields cut off by the frame's end are left unknown.
std::optional<Mp3Gapless> ReadMp3InfoFrame(std::span<const std::uint8_t> frame, const Mp3Frame& header);

struct Mp3Layout {
  Mp3Frame format;                // the first frame of sound
  std::uint64_t soundOffset = 0;  // where it starts
  Mp3Gapless gapless;             // from the information frame; all unknown without one
};

// nullopt when no MP3 stream starts within the first 64 KB after the ID3v2
// tags: a frame header there counts only when the next frame's header
// follows it (or the file ends with it). Throws SoundFileError when the only
// frame is an information frame.
std::optional<Mp3Layout> ReadMp3Layout(SoundBytes& bytes);

// Which of the decoder's samples are the music (see the top of this file).
struct Mp3Trim {
  std::uint64_t skip = kMp3DecoderDelay;
  std::optional<std::uint64_t> frames;  // unknown: up to the decoder's last sample
};
// A tag whose delay and padding leave no sound is not believed.
Mp3Trim Mp3TrimOf(const Mp3Gapless& gapless, std::uint32_t samplesPerFrame);

// The frames of sound, one by one, from the layout's first. Bytes that are
// no frame of the stream (a damaged stretch, a tag at the end) are passed
// over when a frame of the stream, followed by another, starts within 4 KB;
// the sound ends where none does, and at a frame cut short by the file's
// end. `bytes` must outlive it.
class Mp3FrameReader {
 public:
  Mp3FrameReader(SoundBytes& bytes, const Mp3Layout& layout);
  // Appends the next frame to `out`; false at the end of the sound.
  bool Next(std::vector<std::uint8_t>& out);
  void Rewind() { position_ = start_; }

 private:
  // Bytes [at, at + n) in the window; false when the file ends first.
  bool Have(std::uint64_t at, std::size_t n);
  const std::uint8_t* At(std::uint64_t at) const { return window_.data() + (at - windowStart_); }
  // A frame of the stream at `at`, when its header says so.
  std::optional<Mp3Frame> FrameAt(std::uint64_t at);
  // Where the next frame of the stream starts, from `at` on.
  std::optional<std::uint64_t> Resync(std::uint64_t at);

  SoundBytes& bytes_;
  Mp3Frame format_;
  std::uint64_t start_;
  std::uint64_t position_;
  std::vector<std::uint8_t> window_;
  std::uint64_t windowStart_ = 0;
};

// The frames of sound as one stream of bytes for a decoder, read in pieces
// of any size and from the start again. It holds what it has read of the
// file and not yet given: less than one piece and one frame.
class Mp3Stream final : public PcmSource {
 public:
  Mp3Stream(SoundBytes& bytes, const Mp3Layout& layout) : reader_(bytes, layout) {}
  std::size_t Read(std::uint8_t* data, std::size_t size) override;
  void Rewind() override;
  std::size_t Held() const { return held_.size(); }

 private:
  Mp3FrameReader reader_;
  std::vector<std::uint8_t> held_;
};

}  // namespace lmv
