// EXIF orientation: where the stored rows and columns of a photo belong when
// it is shown. Cameras store the sensor's rows as they come and record in tag
// 0x0112 how the camera was held.

#include <cstddef>

#include "codec/DecodeSupport.h"

namespace lmv {
namespace {

// Reads the TIFF structure with its own byte order; every read is checked
// against the block, and a failed one makes the whole block count as absent.
class TiffReader {
 public:
  TiffReader(std::span<const std::uint8_t> bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

  bool u16(std::size_t at, unsigned& value) const {
    if (at > bytes_.size() || bytes_.size() - at < 2) return false;
    const unsigned a = bytes_[at], b = bytes_[at + 1];
    value = bigEndian_ ? (a << 8 | b) : (b << 8 | a);
    return true;
  }
  bool u32(std::size_t at, std::uint32_t& value) const {
    unsigned hi = 0, lo = 0;
    if (!u16(at, bigEndian_ ? hi : lo) || !u16(at + 2, bigEndian_ ? lo : hi)) return false;
    value = static_cast<std::uint32_t>(hi) << 16 | lo;
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool bigEndian_;
};

constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kTypeShort = 3;

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> tiff) {
  if (tiff.size() < 8) return 1;
  bool bigEndian;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    bigEndian = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    bigEndian = true;
  } else {
    return 1;
  }
  const TiffReader r(tiff, bigEndian);
  unsigned magic = 0, count = 0;
  std::uint32_t ifd = 0;
  if (!r.u16(2, magic) || magic != 42 || !r.u32(4, ifd) || !r.u16(ifd, count)) return 1;
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t entry = std::size_t{ifd} + 2 + std::size_t{i} * 12;
    unsigned tag = 0, type = 0, value = 0;
    std::uint32_t n = 0;
    if (!r.u16(entry, tag) || !r.u16(entry + 2, type) || !r.u32(entry + 4, n)) return 1;
    if (tag != kOrientationTag) continue;
    // One SHORT, held in the first two bytes of the value field.
    if (type != kTypeShort || n != 1 || !r.u16(entry + 8, value)) return 1;
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

Bitmap Oriented(Bitmap stored, int orientation) {
  if (orientation < 2 || orientation > 8) return stored;
  const int w = stored.Width(), h = stored.Height();
  const bool swaps = orientation >= 5;
  Bitmap shown(swaps ? h : w, swaps ? w : h);
  // The stored pixel that lands on the shown pixel (x, y) is
  // (sx, sy) = (ax * x + bx * y + cx, ay * x + by * y + cy).
  struct Map { int ax, bx, cx, ay, by, cy; };
  Map m{};
  switch (orientation) {
    case 2: m = {-1, 0, w - 1, 0, 1, 0}; break;          // mirrored left to right
    case 3: m = {-1, 0, w - 1, 0, -1, h - 1}; break;     // turned by 180 degrees
    case 4: m = {1, 0, 0, 0, -1, h - 1}; break;          // mirrored top to bottom
    case 5: m = {0, 1, 0, 1, 0, 0}; break;               // stored row 0 is the left column
    case 6: m = {0, 1, 0, -1, 0, h - 1}; break;          // stored row 0 is the right column
    case 7: m = {0, -1, w - 1, -1, 0, h - 1}; break;     // row 0 right, column 0 at the bottom
    case 8: m = {0, -1, w - 1, 1, 0, 0}; break;          // row 0 left, column 0 at the bottom
  }
  for (int y = 0; y < shown.Height(); ++y) {
    Pixel* out = shown.ScanLine(y);
    int sx = m.bx * y + m.cx, sy = m.by * y + m.cy;
    for (int x = 0; x < shown.Width(); ++x, sx += m.ax, sy += m.ay) out[x] = stored.ScanLine(sy)[sx];
  }
  return shown;
}

}  // namespace lmv
