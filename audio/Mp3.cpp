#include "audio/Mp3.h"

#include <algorithm>
#include <cstring>

namespace lmv {
namespace {

constexpr std::uint16_t kBitrateMpeg1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr std::uint16_t kBitrateMpeg2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr std::uint32_t kRateMpeg1[3] = {44100, 48000, 32000};

constexpr std::size_t kSearch = 64 * 1024;  // how far from the start the first frame is looked for
constexpr std::size_t kResync = 4096;       // how far past bytes that are no frame the next is looked for
constexpr std::size_t kWindow = 64 * 1024;  // the frame reader's read-ahead

bool Is(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// The side information after the header (and its check) in a layer III frame.
std::size_t SideInfoBytes(const Mp3Frame& f) {
  if (f.version == MpegVersion::Mpeg1) return f.channels == 1 ? 17 : 32;
  return f.channels == 1 ? 9 : 17;
}

// An encoder's name, as the LAME extension starts: a letter, then three
// more characters that can be printed ("LAME3.100", "Lavc59.37").
bool LooksLikeEncoderName(const std::uint8_t* p) {
  if (!((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) return false;
  return std::all_of(p + 1, p + 4, [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

std::optional<Mp3Frame> ParseMp3Frame(const std::uint8_t* h) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return std::nullopt;
  const int version = (h[1] >> 3) & 3;  // 0: MPEG-2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
  const int layer = (h[1] >> 1) & 3;    // 1: layer III
  const int bitrate = h[2] >> 4;        // 0: free format, 15: invalid
  const int rate = (h[2] >> 2) & 3;     // 3: reserved
  const int emphasis = h[3] & 3;        // 2: reserved
  if (version == 1 || layer != 1 || bitrate == 0 || bitrate == 15 || rate == 3 || emphasis == 2) return std::nullopt;

  Mp3Frame f;
  f.version = version == 3 ? MpegVersion::Mpeg1 : version == 2 ? MpegVersion::Mpeg2 : MpegVersion::Mpeg25;
  const bool mpeg1 = f.version == MpegVersion::Mpeg1;
  f.bitrate = (mpeg1 ? kBitrateMpeg1 : kBitrateMpeg2)[bitrate] * 1000u;
  f.sampleRate = kRateMpeg1[rate] >> (mpeg1 ? 0 : f.version == MpegVersion::Mpeg2 ? 1 : 2);
  f.channels = (h[3] >> 6) == 3 ? 1 : 2;
  f.crc = (h[1] & 1) == 0;
  f.samples = mpeg1 ? 1152 : 576;
  f.bytes = f.samples / 8 * f.bitrate / f.sampleRate + ((h[2] >> 1) & 1);
  return f;
}

std::optional<Mp3Gapless> ReadMp3InfoFrame(std::span<const std::uint8_t> frame, const Mp3Frame& header) {
  const std::uint8_t* f = frame.data();
  const std::size_t size = frame.size();
  Mp3Gapless info;

  const std::size_t xing = 4 + (header.crc ? 2 : 0) + SideInfoBytes(header);
  if (size >= xing + 8 && (Is(f + xing, "Xing") || Is(f + xing, "Info"))) {
    const std::uint32_t flags = Be32(f + xing + 4);
    std::size_t at = xing + 8;
    if (flags & 1) {
      if (at + 4 > size) return info;
      info.frames = Be32(f + at);
      at += 4;
    }
    if (flags & 2) at += 4;    // bytes
    if (flags & 4) at += 100;  // table of contents
    if (flags & 8) at += 4;    // quality
    // The LAME extension: the encoder's name (9 bytes), then at 21 the delay
    // and the padding, 12 bits each.
    if (at + 24 <= size && LooksLikeEncoderName(f + at)) {
      info.delay = static_cast<std::uint32_t>(f[at + 21]) << 4 | f[at + 22] >> 4;
      info.padding = static_cast<std::uint32_t>(f[at + 22] & 0x0F) << 8 | f[at + 23];
    }
    return info;
  }
  // VBRI stands at a fixed place: 32 bytes after the header. Its frame count
  // is at 14 (after version, delay, quality and bytes).
  constexpr std::size_t vbri = 4 + 32;
  if (size >= vbri + 4 && Is(f + vbri, "VBRI")) {
    if (size >= vbri + 18) info.frames = Be32(f + vbri + 14);
    return info;
  }
  return std::nullopt;
}

std::optional<Mp3Layout> ReadMp3Layout(SoundBytes& bytes) {
  const std::uint64_t end = bytes.Size();
  std::uint64_t at = 0;
  // ID3v2 tags: "ID3", version, flags, and the size of what follows in four
  // 7-bit bytes. (A footer that may follow is passed over by the search.)
  for (;;) {
    std::uint8_t h[10];
    if (bytes.ReadAt(at, h, 10) < 10 || std::memcmp(h, "ID3", 3) != 0) break;
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80) break;
    const std::uint64_t size = std::uint64_t(h[6]) << 21 | h[7] << 14 | h[8] << 7 | h[9];
    at += 10 + size;
  }

  std::vector<std::uint8_t> head(kSearch + 4);
  head.resize(bytes.ReadAt(at, head.data(), head.size()));
  auto headerAt = [&](std::uint64_t pos) -> std::optional<Mp3Frame> {
    std::uint8_t h[4];
    if (bytes.ReadAt(pos, h, 4) < 4) return std::nullopt;
    return ParseMp3Frame(h);
  };
  for (std::size_t i = 0; i + 4 <= head.size(); ++i) {
    const std::optional<Mp3Frame> first = ParseMp3Frame(&head[i]);
    if (!first) continue;
    const std::uint64_t pos = at + i, next = pos + first->bytes;
    if (next > end) continue;
    std::optional<Mp3Frame> second;
    if (next < end) {
      second = headerAt(next);
      if (!second || !second->SameStream(*first)) continue;
    }

    Mp3Layout layout;
    std::vector<std::uint8_t> frame(first->bytes);
    frame.resize(bytes.ReadAt(pos, frame.data(), frame.size()));
    if (std::optional<Mp3Gapless> info = ReadMp3InfoFrame(frame, *first)) {
      if (!second) throw SoundFileError("the MP3 file holds an information frame and no sound");
      layout.gapless = *info;
      layout.format = *second;
      layout.soundOffset = next;
    } else {
      layout.format = *first;
      layout.soundOffset = pos;
    }
    return layout;
  }
  return std::nullopt;
}

Mp3Trim Mp3TrimOf(const Mp3Gapless& gapless, std::uint32_t samplesPerFrame) {
  Mp3Trim trim;
  if (!gapless.delay || !gapless.padding) return trim;
  const std::uint64_t cut = std::uint64_t(*gapless.delay) + *gapless.padding;
  if (gapless.frames) {
    const std::uint64_t total = std::uint64_t(*gapless.frames) * samplesPerFrame;
    if (total <= cut) return trim;
    trim.frames = total - cut;
  }
  trim.skip += *gapless.delay;
  return trim;
}

Mp3FrameReader::Mp3FrameReader(SoundBytes& bytes, const Mp3Layout& layout)
    : bytes_(bytes), format_(layout.format), start_(layout.soundOffset), position_(layout.soundOffset) {}

bool Mp3FrameReader::Have(std::uint64_t at, std::size_t n) {
  if (at >= windowStart_ && at + n <= windowStart_ + window_.size()) return true;
  window_.resize(std::max(kWindow, n));
  windowStart_ = at;
  window_.resize(bytes_.ReadAt(at, window_.data(), window_.size()));
  return window_.size() >= n;
}

std::optional<Mp3Frame> Mp3FrameReader::FrameAt(std::uint64_t at) {
  if (!Have(at, 4)) return std::nullopt;
  std::optional<Mp3Frame> f = ParseMp3Frame(At(at));
  if (f && !f->SameStream(format_)) return std::nullopt;
  return f;
}

std::optional<std::uint64_t> Mp3FrameReader::Resync(std::uint64_t at) {
  const std::uint64_t end = bytes_.Size();
  for (std::uint64_t p = at + 1; p < at + kResync && p < end; ++p) {
    const std::optional<Mp3Frame> f = FrameAt(p);
    if (!f) continue;
    const std::uint64_t next = p + f->bytes;
    if (next == end || (next < end && FrameAt(next))) return p;
  }
  return std::nullopt;
}

bool Mp3FrameReader::Next(std::vector<std::uint8_t>& out) {
  std::optional<Mp3Frame> f = FrameAt(position_);
  if (!f) {
    const std::optional<std::uint64_t> next = Resync(position_);
    if (!next) return false;
    position_ = *next;
    f = FrameAt(position_);
  }
  if (!Have(position_, f->bytes)) return false;  // cut short by the end of the file
  out.insert(out.end(), At(position_), At(position_) + f->bytes);
  position_ += f->bytes;
  return true;
}

std::size_t Mp3Stream::Read(std::uint8_t* data, std::size_t size) {
  while (held_.size() < size && reader_.Next(held_)) {
  }
  const std::size_t n = std::min(size, held_.size());
  if (n == 0) return 0;
  std::memcpy(data, held_.data(), n);
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

void Mp3Stream::Rewind() {
  reader_.Rewind();
  held_.clear();
}

}  // namespace lmv
