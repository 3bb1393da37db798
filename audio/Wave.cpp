#include "audio/Wave.h"

#include <algorithm>
#include <cstring>

namespace lmv {
namespace {

constexpr std::size_t kFormatBytes = 16;           // the fields every format chunk has
constexpr std::size_t kLargestFormat = 18 + 65535;  // WAVEFORMATEX with the most extra bytes

bool Is(const std::uint8_t* id, const char* name) { return std::memcmp(id, name, 4) == 0; }

// The PCM sub-format of WAVE_FORMAT_EXTENSIBLE after its first two bytes
// (which hold the plain format tag, 1).
constexpr std::uint8_t kPcmSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The format chunk as WAVEFORMATEX: a chunk of 16 bytes gets an extra size
// of 0; a longer one keeps as many extra bytes as it says and holds.
std::vector<std::uint8_t> FormatOf(std::vector<std::uint8_t> chunk) {
  if (chunk.size() < kFormatBytes + 2) {
    chunk.resize(kFormatBytes);
    chunk.resize(kFormatBytes + 2, 0);
    return chunk;
  }
  const std::size_t extra = std::min<std::size_t>(Le16(&chunk[16]), chunk.size() - 18);
  chunk.resize(18 + extra);
  chunk[16] = static_cast<std::uint8_t>(extra);
  chunk[17] = static_cast<std::uint8_t>(extra >> 8);
  return chunk;
}

}  // namespace

bool WaveLayout::IsPcm() const {
  if (formatTag == kWaveFormatPcm) return true;
  // Extensible: 2 valid bits, 4 channel mask, then the sub-format's GUID.
  return formatTag == kWaveFormatExtensible && format.size() >= 40 && Le16(&format[24]) == kWaveFormatPcm &&
         std::memcmp(&format[26], kPcmSubFormatTail, sizeof kPcmSubFormatTail) == 0;
}

std::optional<WaveLayout> ReadWaveLayout(SoundBytes& bytes) {
  std::uint8_t riff[12];
  if (bytes.ReadAt(0, riff, sizeof riff) < sizeof riff || !Is(riff, "RIFF") || !Is(riff + 8, "WAVE"))
    return std::nullopt;

  WaveLayout wave;
  bool format = false, data = false;
  const std::uint64_t end = bytes.Size();
  std::uint64_t at = sizeof riff;
  while (!(format && data) && at + 8 <= end) {
    std::uint8_t head[8];
    if (bytes.ReadAt(at, head, 8) < 8) break;
    const std::uint64_t size = Le32(head + 4);
    const std::uint64_t body = at + 8;
    if (Is(head, "fmt ") && !format) {
      std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(size, kLargestFormat)));
      chunk.resize(bytes.ReadAt(body, chunk.data(), chunk.size()));
      if (chunk.size() < kFormatBytes) throw SoundFileError("the wave format chunk is cut short");
      wave.format = FormatOf(std::move(chunk));
      format = true;
    } else if (Is(head, "data") && !data) {
      wave.dataOffset = body;
      wave.dataSize = std::min(size, end - std::min(end, body));
      data = true;
    } else if (Is(head, "fact") && size >= 4) {
      std::uint8_t frames[4];
      if (bytes.ReadAt(body, frames, 4) == 4) wave.factFrames = Le32(frames);
    }
    at = body + size + (size & 1);
  }
  if (!format) throw SoundFileError("the wave file has no format chunk");
  if (!data) throw SoundFileError("the wave file has no data chunk");

  const std::uint8_t* f = wave.format.data();
  wave.formatTag = static_cast<std::uint16_t>(Le16(f));
  wave.channels = static_cast<std::uint16_t>(Le16(f + 2));
  wave.sampleRate = Le32(f + 4);
  wave.blockAlign = static_cast<std::uint16_t>(Le16(f + 12));
  wave.bitsPerSample = static_cast<std::uint16_t>(Le16(f + 14));
  if (wave.channels == 0 || wave.sampleRate == 0 || wave.blockAlign == 0)
    throw SoundFileError("the wave format has no channels, rate or block");
  if (wave.IsPcm()) {
    const unsigned bits = wave.bitsPerSample;
    if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || wave.blockAlign != wave.channels * bits / 8)
      throw SoundFileError("the wave format's block does not match its channels and bits");
  }
  wave.dataSize -= wave.dataSize % wave.blockAlign;
  if (wave.dataSize == 0) throw SoundFileError("the wave file holds no sound");
  return wave;
}

WavePcm::WavePcm(SoundBytes& bytes, const WaveLayout& layout)
    : bytes_(bytes), offset_(layout.dataOffset), size_(layout.dataSize), block_(layout.blockAlign) {}

std::size_t WavePcm::Read(std::uint8_t* data, std::size_t size) {
  std::uint64_t n = std::min<std::uint64_t>(size, size_ - position_);
  n -= n % block_;
  // A file cut short since it was opened ends the sound where it ends now.
  std::size_t got = bytes_.ReadAt(offset_ + position_, data, static_cast<std::size_t>(n));
  got -= got % static_cast<std::size_t>(block_);
  position_ += got;
  return got;
}

}  // namespace lmv
