// Pictures written by the tests themselves: PNG through libpng, JPEG through
// libjpeg, BMP by hand. Plus comparisons that print the first difference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include "engine/raster/Bitmap.h"

namespace lmv::test {

using Bytes = std::vector<std::uint8_t>;

struct PngSource {
  int width = 0;
  int height = 0;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  // Rows as the format stores them (samples packed from the high bits,
  // 16-bit samples big-endian), top row first, without filter bytes.
  std::vector<Bytes> rows;
  std::vector<png_color> palette;
  Bytes paletteAlpha;               // tRNS of a palette picture
  bool hasTransparentColor = false;  // tRNS of a grey or RGB picture
  png_color_16 transparentColor{};
};
Bytes EncodePng(const PngSource& source);
// An RGB PNG of width x height whose neighbouring samples differ, the same
// for the same seed.
Bytes PatternPng(int width, int height, int seed);

struct JpegSource {
  int width = 0;
  int height = 0;
  int components = 3;                  // 1, 3 or 4
  J_COLOR_SPACE input = JCS_RGB;       // JCS_GRAYSCALE, JCS_RGB or JCS_CMYK
  J_COLOR_SPACE stored = JCS_YCbCr;    // the colour space written to the file
  Bytes samples;                       // interleaved, top row first
  bool progressive = false;
  bool arithmetic = false;             // arithmetic coding instead of Huffman
  bool optimized = false;              // Huffman tables made for this picture
  bool subsampled = false;             // 2x2 chroma; otherwise every component at full size
  int quality = 95;
  std::vector<Bytes> app1;             // APP1 payloads written after the headers
};
Bytes EncodeJpeg(const JpegSource& source);

// An APP1 payload as cameras write it: "Exif", then a TIFF block whose IFD0
// holds a Make entry (its text stored after the directory) and the
// orientation (1 to 8), in Motorola or Intel byte order.
Bytes ExifBlock(bool bigEndian, int orientation);

// The pixels of `picture` as RGB samples for EncodeJpeg.
JpegSource RgbSource(const Bitmap& picture);

// A bitmap from rows of pixels written top row first.
Bitmap MakeBitmap(int width, int height, const std::vector<Pixel>& topDown);

// Little-endian writer for hand-built files.
class ByteWriter {
 public:
  ByteWriter& u8(unsigned v);
  ByteWriter& u16(unsigned v);
  ByteWriter& u32(std::uint32_t v);
  ByteWriter& bytes(const Bytes& b);
  ByteWriter& text(const char* s);  // without the terminator
  std::size_t size() const { return data_.size(); }
  void patchU32(std::size_t at, std::uint32_t v);
  Bytes take() { return std::move(data_); }

 private:
  Bytes data_;
};

// Empty when the pictures are equal; otherwise the sizes or the first pixel
// whose channels differ by more than `tolerance`, with both colours.
std::string Difference(const Bitmap& actual, const Bitmap& expected, int tolerance = 0);

std::string Hex(Pixel p);

}  // namespace lmv::test
