/*
 * Builds the pictures and byte files the codec tests read, and compares the results. EncodePng
 * hands a PngSource to libpng, which passes its output chunks to a callback that appends them to a
 * byte vector. EncodeJpeg feeds a JpegSource's interleaved samples to libjpeg one scanline at a
 * time into a memory buffer, then copies that buffer out. RgbSource and MakeBitmap turn pixels
 * into sources and bitmaps, ExifBlock and ByteWriter build bytes by hand, and Difference reports
 * the first mismatch between two bitmaps.
 */
#include "codec/tests/TestPictures.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace lmv::test {
namespace {

// The writers work on pictures the tests build themselves, so a libpng or
// libjpeg error there is a fault in the test: it aborts with the message.
[[noreturn]] void PngWriteError(png_structp, png_const_charp message) {
  std::fprintf(stderr, "test PNG writer: %s\n", message);
  std::abort();
}

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  // The io pointer is the output vector registered at png_set_write_fn, so chunks are appended in
  // the order libpng writes them.
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// The output is memory, so there is nothing to flush.
void NoFlush(png_structp) {}

}  // namespace

Bytes EncodePng(const PngSource& s) {
  Bytes out;
  // PngWriteError never returns, so no setjmp point is needed for libpng errors.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngWriteError, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.bitDepth,
               s.colorType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  // A palette's alpha list takes precedence, so at most one tRNS chunk is set.
  if (!s.paletteAlpha.empty()) {
    png_set_tRNS(png, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()), nullptr);
  } else if (s.hasTransparentColor) {
    png_set_tRNS(png, info, nullptr, 0, &s.transparentColor);
  }
  png_write_info(png, info);
  // Set after png_write_info, so that png_write_image writes the Adam7 passes from the whole rows.
  if (s.interlaced) png_set_interlace_handling(png);
  std::vector<png_bytep> rows;
  // libpng's row type is not const. There must be one row for each of the height rows, each
  // already in the layout the colour type and bit depth give.
  for (const Bytes& row : s.rows) rows.push_back(const_cast<png_bytep>(row.data()));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes PatternPng(int width, int height, int seed) {
  PngSource s;
  s.width = width;
  s.height = height;
  for (int y = 0; y < height; ++y) {
    Bytes row;
    // Sample x of row y is x*37 + y*11 + seed*101, truncated to 8 bits. For example, x=1, y=0,
    // seed=0 gives 37, and neighbouring samples in a row always differ by 37 mod 256.
    for (int x = 0; x < width * 3; ++x) row.push_back(static_cast<std::uint8_t>(x * 37 + y * 11 + seed * 101));
    s.rows.push_back(row);
  }
  return EncodePng(s);
}

JpegSource RgbSource(const Bitmap& picture) {
  JpegSource s;
  s.width = picture.Width();
  s.height = picture.Height();
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const Pixel p = picture.PixelAt(x, y);
      s.samples.insert(s.samples.end(), {static_cast<std::uint8_t>(RedOf(p)), static_cast<std::uint8_t>(GreenOf(p)),
                                         static_cast<std::uint8_t>(BlueOf(p))});
    }
  }
  return s;
}

Bytes EncodeJpeg(const JpegSource& s) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);  // errors print and exit: a fault in the test
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer and grows it as needed, and the caller frees it at the end.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(s.width);
  cinfo.image_height = static_cast<JDIMENSION>(s.height);
  cinfo.input_components = s.components;
  cinfo.in_color_space = s.input;
  // The input components and colour space must be set before jpeg_set_defaults, which depends on
  // them. jpeg_set_colorspace then sets the space that is stored.
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, s.stored);
  jpeg_set_quality(&cinfo, s.quality, TRUE);
  for (int i = 0; i < cinfo.num_components; ++i) {
    // With subsampling, Y and YCCK's K get 2x2 factors and the rest 1x1, so chroma is stored at
    // half size each way; without it every component is 1x1.
    const bool full = !s.subsampled || i == 0 || (s.stored == JCS_YCCK && i == 3);
    cinfo.comp_info[i].h_samp_factor = full && s.subsampled ? 2 : 1;
    cinfo.comp_info[i].v_samp_factor = full && s.subsampled ? 2 : 1;
  }
  if (s.progressive) jpeg_simple_progression(&cinfo);
  cinfo.arith_code = s.arithmetic ? TRUE : FALSE;
  cinfo.optimize_coding = s.optimized ? TRUE : FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  // Markers must be written after jpeg_start_compress and before the first scanline.
  for (const Bytes& payload : s.app1) {
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, payload.data(), static_cast<unsigned>(payload.size()));
  }
  // For example, a 64-pixel RGB row is 192 bytes, and the row at next_scanline starts at
  // next_scanline * 192.
  const std::size_t stride = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.components);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(s.samples.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

Bitmap MakeBitmap(int width, int height, const std::vector<Pixel>& topDown) {
  if (topDown.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw std::invalid_argument("MakeBitmap: wrong pixel count");
  }
  Bitmap b(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) b.SetPixel(x, y, topDown[static_cast<std::size_t>(y) * width + x]);
  }
  return b;
}

ByteWriter& ByteWriter::u8(unsigned v) {
  data_.push_back(static_cast<std::uint8_t>(v));
  return *this;
}
// Low byte first: u32(0x01020304) writes 04 03 02 01.
ByteWriter& ByteWriter::u16(unsigned v) { return u8(v & 0xFF).u8(v >> 8 & 0xFF); }
ByteWriter& ByteWriter::u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
ByteWriter& ByteWriter::bytes(const Bytes& b) {
  data_.insert(data_.end(), b.begin(), b.end());
  return *this;
}
ByteWriter& ByteWriter::text(const char* s) {
  data_.insert(data_.end(), s, s + std::strlen(s));
  return *this;
}
void ByteWriter::patchU32(std::size_t at, std::uint32_t v) {
  // Overwrites four bytes already written, for example an offset known only later. at() throws if
  // any of them lies past the end.
  for (int i = 0; i < 4; ++i) data_.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string Hex(Pixel p) {
  char s[16];
  // All 32 bits are printed, the top byte first.
  std::snprintf(s, sizeof s, "%08X", p);
  return s;
}

std::string Difference(const Bitmap& actual, const Bitmap& expected, int tolerance) {
  if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
    return "size " + std::to_string(actual.Width()) + "x" + std::to_string(actual.Height()) + ", expected " +
           std::to_string(expected.Width()) + "x" + std::to_string(expected.Height());
  }
  for (int y = 0; y < actual.Height(); ++y) {
    for (int x = 0; x < actual.Width(); ++x) {
      const Pixel a = actual.PixelAt(x, y), e = expected.PixelAt(x, y);
      // The top byte must match exactly, whatever the tolerance.
      const bool fourthDiffers = (a >> 24) != (e >> 24);
      if (fourthDiffers || std::abs(RedOf(a) - RedOf(e)) > tolerance || std::abs(GreenOf(a) - GreenOf(e)) > tolerance ||
          std::abs(BlueOf(a) - BlueOf(e)) > tolerance) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + Hex(a) + ", expected " + Hex(e);
      }
    }
  }
  return "";
}

Bytes ExifBlock(bool bigEndian, int orientation) {
  Bytes b = {'E', 'x', 'i', 'f', 0, 0};
  const auto u16 = [&](unsigned v) {
    if (bigEndian) b.insert(b.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    else b.insert(b.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
  };
  const auto u32 = [&](std::uint32_t v) {
    if (bigEndian) { u16(v >> 16); u16(v & 0xFFFF); }
    else { u16(v & 0xFFFF); u16(v >> 16); }
  };
  b.insert(b.end(), bigEndian ? std::initializer_list<std::uint8_t>{'M', 'M'} : std::initializer_list<std::uint8_t>{'I', 'I'});
  u16(42);
  u32(8);  // IFD0 right after the header
  u16(2);  // two entries
  // The Make text follows the 8-byte header, the 2-byte count, two 12-byte entries and the 4-byte
  // next-IFD link, so it sits at offset 38 from the TIFF start.
  u16(0x010F); u16(2); u32(6); u32(8 + 2 + 2 * 12 + 4);  // Make, ASCII, 6 bytes at an offset
  // A single SHORT sits in the first two bytes of the four-byte value field, padded with zero.
  u16(0x0112); u16(3); u32(1); u16(static_cast<unsigned>(orientation)); u16(0);
  u32(0);  // no next IFD
  // Six bytes including the terminator, matching the count of 6 in the Make entry.
  b.insert(b.end(), {'L', 'u', 'm', 'i', 'v', 0});
  return b;
}

}  // namespace lmv::test
