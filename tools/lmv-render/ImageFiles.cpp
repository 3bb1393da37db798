#include "tools/lmv-render/ImageFiles.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace lmv::render {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ImageError("cannot open " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint8_t U8(std::string_view b, std::size_t at) { return static_cast<std::uint8_t>(b[at]); }

Bitmap ReadPng(const std::filesystem::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.string().c_str()))
    throw ImageError(path.string() + ": " + image.message);
  image.format = PNG_FORMAT_BGR;
  if (image.width > static_cast<png_uint_32>(Bitmap::kMaxSide) ||
      image.height > static_cast<png_uint_32>(Bitmap::kMaxSide)) {
    png_image_free(&image);
    throw ImageError(path.string() + ": picture too large");
  }
  std::vector<png_byte> rows(PNG_IMAGE_SIZE(image));
  png_color black{0, 0, 0};
  if (!png_image_finish_read(&image, &black, rows.data(), 0, nullptr))
    throw ImageError(path.string() + ": " + image.message);
  Bitmap b(static_cast<int>(image.width), static_cast<int>(image.height));
  const std::size_t stride = PNG_IMAGE_ROW_STRIDE(image);
  for (int y = 0; y < b.height(); ++y) {
    const png_byte* s = rows.data() + y * stride;
    Pixel* d = b.scanLine(y);
    for (int x = 0; x < b.width(); ++x, s += 3) d[x] = RGB(s[2], s[1], s[0]);
  }
  return b;
}

}  // namespace

Bitmap ReadBmp(std::string_view bytes) {
  auto fail = [](const char* why) { return ImageError(std::string("BMP: ") + why); };
  if (bytes.size() < 14 + 40 || bytes.substr(0, 2) != "BM") throw fail("not a BMP file");
  const std::uint32_t offBits = U32(bytes, 10);
  const std::uint32_t headerSize = U32(bytes, 14);
  if (headerSize < 40 || 14 + std::uint64_t{headerSize} > bytes.size()) throw fail("unsupported header");
  const std::int32_t width = static_cast<std::int32_t>(U32(bytes, 18));
  const std::int32_t rawHeight = static_cast<std::int32_t>(U32(bytes, 22));
  const int bits = U16(bytes, 28);
  const std::uint32_t compression = U32(bytes, 30);
  std::uint32_t colours = U32(bytes, 46);
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) throw fail("bad size");
  const bool topDown = rawHeight < 0;
  const std::int32_t height = topDown ? -rawHeight : rawHeight;
  if (width > Bitmap::kMaxSide || height > Bitmap::kMaxSide) throw fail("picture too large");
  if (bits != 8 && bits != 24 && bits != 32) throw fail("only 8, 24 and 32 bits per pixel are read");
  // Channel masks of 32-bit BI_BITFIELDS: only the usual layout.
  if (compression == 3) {
    if (bits != 32 || 14 + 40 + 12 > bytes.size() || U32(bytes, 54) != 0xFF0000 || U32(bytes, 58) != 0xFF00 ||
        U32(bytes, 62) != 0xFF)
      throw fail("unsupported bit fields");
  } else if (compression != 0) {
    throw fail("compressed BMP files are not read");
  }
  std::vector<Pixel> palette;
  if (bits == 8) {
    if (colours == 0 || colours > 256) colours = 256;
    const std::uint64_t at = 14 + std::uint64_t{headerSize};
    if (at + 4 * std::uint64_t{colours} > bytes.size()) throw fail("truncated palette");
    for (std::uint32_t i = 0; i < colours; ++i)
      palette.push_back(RGB(U8(bytes, at + 4 * i + 2), U8(bytes, at + 4 * i + 1), U8(bytes, at + 4 * i)));
  }
  const std::uint64_t stride = (std::uint64_t{static_cast<std::uint32_t>(width)} * bits + 31) / 32 * 4;
  if (offBits + stride * height > bytes.size()) throw fail("truncated pixel data");
  Bitmap b(width, height);
  for (int row = 0; row < height; ++row) {
    const std::size_t at = offBits + stride * row;
    Pixel* d = b.scanLine(topDown ? row : height - 1 - row);
    for (int x = 0; x < width; ++x) {
      if (bits == 8) {
        const std::uint8_t index = U8(bytes, at + x);
        if (index >= palette.size()) throw fail("colour index outside the palette");
        d[x] = palette[index];
      } else {
        const std::size_t p = at + static_cast<std::size_t>(x) * (bits / 8);
        d[x] = RGB(U8(bytes, p + 2), U8(bytes, p + 1), U8(bytes, p));
      }
    }
  }
  return b;
}

Bitmap ReadImage(const std::filesystem::path& path) {
  const std::string bytes = ReadFile(path);
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return ReadPng(path);
  if (bytes.size() >= 2 && bytes.compare(0, 2, "BM") == 0) {
    try {
      return ReadBmp(bytes);
    } catch (const ImageError& e) {
      throw ImageError(path.string() + ": " + e.what());
    }
  }
  throw ImageError(path.string() + ": neither PNG nor BMP");
}

void WritePng(const std::filesystem::path& path, const Bitmap& bitmap) {
  std::vector<png_byte> rows(static_cast<std::size_t>(bitmap.width()) * bitmap.height() * 3);
  png_byte* d = rows.data();
  for (int y = 0; y < bitmap.height(); ++y) {
    const Pixel* s = bitmap.scanLine(y);
    for (int x = 0; x < bitmap.width(); ++x) {
      *d++ = static_cast<png_byte>(RedOf(s[x]));
      *d++ = static_cast<png_byte>(GreenOf(s[x]));
      *d++ = static_cast<png_byte>(BlueOf(s[x]));
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width());
  image.height = static_cast<png_uint_32>(bitmap.height());
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.string().c_str(), 0, rows.data(), 0, nullptr))
    throw ImageError(path.string() + ": " + image.message);
}

bool IsPattern(std::string_view input) { return input.starts_with("pattern:"); }

Bitmap MakePattern(std::string_view input, int width, int height) {
  const std::string_view name = input.substr(8);
  Pixel solid = 0;
  if (name.starts_with("solid:")) {
    const std::string_view hex = name.substr(6);
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
      throw ImageError("pattern:solid needs a colour RRGGBB in hexadecimal");
    solid = static_cast<Pixel>(std::stoul(std::string(hex), nullptr, 16));
  } else if (name != "grid" && name != "gradient" && name != "checker") {
    throw ImageError("unknown pattern " + std::string(input));
  }
  Bitmap b(width, height);
  for (int y = 0; y < height; ++y) {
    Pixel* d = b.scanLine(y);
    for (int x = 0; x < width; ++x) {
      if (name == "grid") {
        // Light lines every 16 pixels on dark blue, every 64th line red.
        const bool major = x % 64 == 0 || y % 64 == 0;
        const bool minor = x % 16 == 0 || y % 16 == 0;
        d[x] = major ? RGB(230, 40, 40) : minor ? RGB(220, 220, 220) : RGB(20, 30, 90);
      } else if (name == "gradient") {
        // Red grows to the right, green downwards.
        d[x] = RGB(width > 1 ? x * 255 / (width - 1) : 0, height > 1 ? y * 255 / (height - 1) : 0, 128);
      } else if (name == "checker") {
        d[x] = ((x / 32) + (y / 32)) % 2 ? RGB(250, 250, 250) : RGB(10, 10, 10);
      } else {
        d[x] = solid;
      }
    }
  }
  return b;
}

}  // namespace lmv::render
