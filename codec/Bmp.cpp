// Windows and OS/2 bitmap files, read by hand.
//
// Layout: a 14-byte file header ("BM", file size, two reserved words, offset
// of the pixel data), then the bitmap header whose first four bytes give its
// size (12 for the OS/2 core header, 40 and more for the Windows ones), then
// for a BITMAPINFOHEADER with bit fields the three (or four) masks, then the
// palette (3-byte entries after a core header, 4-byte ones otherwise), then
// at the given offset the rows, each padded to a multiple of four bytes, the
// bottom row first unless the height is negative.
//
// Choices where files disagree with the format or with each other:
// - the palette is as long as the header says (all 2^bpp entries when it says
//   0) but never runs into the pixel data; indices past its end are black;
// - pixels that an RLE picture skips (delta, end of line, end of bitmap) are
//   black, the colour the player's screen shows around a picture;
// - an RLE run or literal that reaches past the right edge is cut there;
// - the last row may lack its padding; any other shortfall is an error.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/DecodeSupport.h"

namespace lmv {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
// A run of run-length data gives at most 255 pixels for two bytes; only the
// escapes that skip pixels (end of line, delta, end of bitmap) give more, and
// encoders use them for the ends of rows. A picture declaring more pixels
// than this allows is refused before its bitmap is allocated, unless it is
// small enough to be a sparse picture of no great cost.
constexpr std::int64_t kRlePixelsPerByte = 256;
constexpr std::int64_t kRlePixelsAlwaysAllowed = std::int64_t{1} << 24;

[[noreturn]] void Truncated() { throw DecodeError("the BMP file ends before the picture does"); }

class LittleEndian {
 public:
  explicit LittleEndian(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint32_t u8(std::size_t at) const {
    if (at >= bytes_.size()) Truncated();
    return bytes_[at];
  }
  std::uint32_t u16(std::size_t at) const { return u8(at) | u8(at + 1) << 8; }
  std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
  std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }

 private:
  std::span<const std::uint8_t> bytes_;
};

// One colour channel of a 16 or 32-bit pixel, scaled from however many bits
// its mask has to 0..255.
class Channel {
 public:
  explicit Channel(std::uint32_t mask) : mask_(mask) {
    if (mask == 0) return;
    while ((mask & 1) == 0) {
      mask >>= 1;
      ++shift_;
    }
    max_ = mask;
  }
  int operator()(std::uint32_t pixel) const {
    if (max_ == 0) return 0;
    const std::uint64_t v = (pixel & mask_) >> shift_;
    return static_cast<int>((v * 255 + max_ / 2) / max_);
  }

 private:
  std::uint32_t mask_;
  int shift_ = 0;
  std::uint64_t max_ = 0;
};

struct BmpHeader {
  std::int64_t width = 0;
  std::int64_t height = 0;  // always positive; topDown tells the row order
  bool topDown = false;
  unsigned bitsPerPixel = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t masks[3] = {};
  std::vector<Pixel> palette;
  std::size_t pixelOffset = 0;
  // Where the palette starts, its length as the header gives it (0: all
  // entries), and whether its entries are 3-byte ones (OS/2 core header).
  std::size_t paletteStart = 0;
  std::uint32_t colorsUsed = 0;
  bool core = false;
};

// The headers' fields and their checks, from the first bytes of a file of
// `fileSize` bytes (all of them, or as many as the longest headers take);
// the palette is left to ReadHeader.
BmpHeader ReadHeaderFields(std::span<const std::uint8_t> bytes, std::uint64_t fileSize) {
  if (bytes.empty()) throw DecodeError("the BMP file is empty");
  const LittleEndian le(bytes);
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') throw DecodeError("not a BMP file");
  BmpHeader h;
  h.pixelOffset = le.u32(10);
  const std::uint32_t headerSize = le.u32(14);
  const bool core = headerSize == 12;
  h.core = core;
  if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124) {
    throw DecodeError("unsupported BMP header of " + std::to_string(headerSize) + " bytes");
  }
  if (bytes.size() < 14 + std::size_t{headerSize}) Truncated();

  std::size_t& paletteStart = h.paletteStart;
  paletteStart = 14 + std::size_t{headerSize};
  if (core) {
    h.width = le.u16(18);
    h.height = le.u16(20);
    h.bitsPerPixel = le.u16(24);
  } else {
    h.width = le.i32(18);
    h.height = le.i32(22);
    h.bitsPerPixel = le.u16(28);
    h.compression = le.u32(30);
    h.colorsUsed = le.u32(46);
    if (h.height < 0) {
      h.topDown = true;
      h.height = -h.height;
    }
  }

  const unsigned bpp = h.bitsPerPixel;
  if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    throw DecodeError("unsupported BMP depth of " + std::to_string(bpp) + " bits per pixel");
  }
  switch (h.compression) {
    case kRgb: break;
    case kRle8:
    case kRle4:
      if (bpp != (h.compression == kRle8 ? 8u : 4u)) throw DecodeError("BMP run-length coding does not match the depth");
      if (h.topDown) throw DecodeError("a run-length coded BMP cannot be stored top-down");
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (bpp != 16 && bpp != 32) throw DecodeError("BMP bit fields need 16 or 32 bits per pixel");
      // Longer headers hold the masks at the same place; a 40-byte one is
      // followed by them.
      for (int i = 0; i < 3; ++i) h.masks[i] = le.u32(54 + 4 * static_cast<std::size_t>(i));
      if (headerSize == 40) paletteStart += h.compression == kAlphaBitFields ? 16 : 12;
      break;
    default: throw DecodeError("unsupported BMP compression " + std::to_string(h.compression));
  }
  if (h.compression == kRgb && bpp == 16) {
    h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
  } else if (h.compression == kRgb && bpp == 32) {
    h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
  }

  CheckPictureSize(h.width, h.height);
  if (h.pixelOffset < paletteStart || h.pixelOffset > fileSize) {
    throw DecodeError("the BMP pixel data offset " + std::to_string(h.pixelOffset) + " is out of place");
  }
  return h;
}

BmpHeader ReadHeader(std::span<const std::uint8_t> bytes) {
  BmpHeader h = ReadHeaderFields(bytes, bytes.size());
  const unsigned bpp = h.bitsPerPixel;

  if (bpp <= 8) {
    const std::size_t entrySize = h.core ? 3 : 4;
    std::size_t count = std::size_t{1} << bpp;
    if (h.colorsUsed != 0 && h.colorsUsed < count) count = h.colorsUsed;
    const std::size_t room = (h.pixelOffset - h.paletteStart) / entrySize;
    if (room < count) count = room;
    h.palette.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = h.paletteStart + i * entrySize;
      h.palette[i] = Rgb(bytes[at + 2], bytes[at + 1], bytes[at]);
    }
  }
  return h;
}

Pixel PaletteColor(const std::vector<Pixel>& palette, unsigned index) {
  return index < palette.size() ? palette[index] : Rgb(0, 0, 0);
}

std::size_t RowStride(const BmpHeader& h) { return (static_cast<std::size_t>(h.width) * h.bitsPerPixel + 31) / 32 * 4; }

// Uncompressed rows must all be in a file of `fileSize` bytes (the last one
// may lack its padding); checked before the bitmap is allocated.
void CheckRowsPresent(std::uint64_t fileSize, const BmpHeader& h) {
  const std::uint64_t lastRow = (static_cast<std::uint64_t>(h.width) * h.bitsPerPixel + 7) / 8;
  const std::uint64_t available = fileSize - h.pixelOffset;
  if (available < lastRow || (available - lastRow) / RowStride(h) < static_cast<std::uint64_t>(h.height - 1)) {
    Truncated();
  }
}

// The checks made before the pixels are decoded that need only the headers
// and the file's size: the rows of an uncompressed picture are all there, a
// run-length coded one can hold the pixels it declares.
void CheckDataSize(std::uint64_t fileSize, const BmpHeader& h) {
  if (h.compression == kRle8 || h.compression == kRle4) {
    CheckPixelsForFileSize(h.width, h.height,
                           static_cast<std::size_t>(std::min<std::uint64_t>(fileSize - h.pixelOffset, SIZE_MAX)),
                           kRlePixelsPerByte, kRlePixelsAlwaysAllowed);
  } else {
    CheckRowsPresent(fileSize, h);
  }
}

void DecodeRows(std::span<const std::uint8_t> bytes, const BmpHeader& h, Bitmap& picture) {
  const int width = picture.Width(), height = picture.Height();
  const unsigned bpp = h.bitsPerPixel;
  const std::size_t stride = RowStride(h);

  const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
  const bool plain32 = bpp == 32 && h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 && h.masks[2] == 0xFF;
  for (int r = 0; r < height; ++r) {
    const std::uint8_t* in = bytes.data() + h.pixelOffset + static_cast<std::size_t>(r) * stride;
    Pixel* out = picture.ScanLine(h.topDown ? r : height - 1 - r);
    switch (bpp) {
      case 1:
      case 2:
      case 4: {
        // Indices are packed from the most significant bits of each byte.
        const unsigned perByte = 8 / bpp, low = (1u << bpp) - 1;
        for (int x = 0; x < width; ++x) {
          const unsigned shift = 8 - bpp * (static_cast<unsigned>(x) % perByte + 1);
          out[x] = PaletteColor(h.palette, (in[static_cast<unsigned>(x) / perByte] >> shift) & low);
        }
        break;
      }
      case 8:
        for (int x = 0; x < width; ++x) out[x] = PaletteColor(h.palette, in[x]);
        break;
      case 16:
        for (int x = 0; x < width; ++x, in += 2) {
          const std::uint32_t p = in[0] | in[1] << 8;
          out[x] = Rgb(red(p), green(p), blue(p));
        }
        break;
      case 24:
        for (int x = 0; x < width; ++x, in += 3) out[x] = Rgb(in[2], in[1], in[0]);
        break;
      case 32:
        for (int x = 0; x < width; ++x, in += 4) {
          if (plain32) {
            out[x] = Rgb(in[2], in[1], in[0]);
          } else {
            const std::uint32_t p = in[0] | in[1] << 8 | in[2] << 16 | static_cast<std::uint32_t>(in[3]) << 24;
            out[x] = Rgb(red(p), green(p), blue(p));
          }
        }
        break;
    }
  }
}

// Run-length coded rows, bottom row first. Pairs of bytes: a count and a
// value (a run of count pixels; RLE4 alternates the value's two nibbles), or
// 0 and an escape: 0 end of line, 1 end of bitmap, 2 delta (two more bytes:
// right and up), 3..255 that many literal pixels padded to an even byte count.
void DecodeRle(std::span<const std::uint8_t> bytes, const BmpHeader& h, Bitmap& picture) {
  const std::int64_t width = picture.Width(), height = picture.Height();
  const bool rle8 = h.compression == kRle8;
  const std::uint8_t* p = bytes.data() + h.pixelOffset;
  const std::uint8_t* end = bytes.data() + bytes.size();
  std::int64_t x = 0, row = 0;
  const auto put = [&](unsigned index) {
    if (x < width) picture.SetPixel(static_cast<int>(x), static_cast<int>(height - 1 - row), PaletteColor(h.palette, index));
    ++x;
  };
  const auto need = [&](std::ptrdiff_t n) {
    if (end - p < n) throw DecodeError("the BMP run-length data ends before the end of the bitmap");
  };
  while (row < height) {
    need(2);
    const unsigned count = p[0], value = p[1];
    p += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count && x < width; ++i) put(rle8 ? value : (i % 2 == 0 ? value >> 4 : value & 15));
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      need(2);
      x += p[0];
      row += p[1];
      p += 2;
    } else {  // literal pixels
      const std::ptrdiff_t size = rle8 ? value : (value + 1) / 2;
      need(size + (size & 1));
      for (unsigned i = 0; i < value && x < width; ++i) put(rle8 ? p[i] : (i % 2 == 0 ? p[i / 2] >> 4 : p[i / 2] & 15));
      p += size + (size & 1);
    }
  }
}

Bitmap DecodeBmpPicture(std::span<const std::uint8_t> bytes) {
  const BmpHeader h = ReadHeader(bytes);
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  CheckDataSize(bytes.size(), h);
  // Pixels an RLE picture leaves out stay at the fill, black.
  Bitmap picture(static_cast<int>(h.width), static_cast<int>(h.height), Rgb(0, 0, 0));
  if (rle) {
    DecodeRle(bytes, h, picture);
  } else {
    DecodeRows(bytes, h, picture);
  }
  return picture;
}

// The longest headers the probe reads: the file header, a 124-byte bitmap
// header, and the masks that may follow a 40-byte one.
constexpr std::size_t kLongestHeaders = 14 + 124 + 16;

}  // namespace

PictureSize BmpPictureSize(ByteSource& source) {
  const std::vector<std::uint8_t> head = ReadHead(source, kLongestHeaders);
  const std::uint64_t fileSize = source.Size();
  const BmpHeader h = ReadHeaderFields(head, fileSize);
  CheckDataSize(fileSize, h);
  return {static_cast<int>(h.width), static_cast<int>(h.height)};
}

Bitmap DecodeBmp(std::span<const std::uint8_t> bytes) {
  return RunDecoder([&] { return DecodeBmpPicture(bytes); });
}

}  // namespace lmv
