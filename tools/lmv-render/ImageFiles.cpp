#include "tools/lmv-render/ImageFiles.h"

#include <png.h>

#include "codec/Picture.h"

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

}  // namespace

Bitmap DecodeImageBytes(std::string_view bytes) {
  PictureKind kind = PictureKind::None;
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    kind = PictureKind::Png;
  } else if (bytes.size() >= 2 && bytes.compare(0, 2, "BM") == 0) {
    kind = PictureKind::Bmp;
  } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
             static_cast<unsigned char>(bytes[1]) == 0xD8) {
    kind = PictureKind::Jpeg;
  } else {
    throw ImageError("neither PNG, BMP nor JPEG");
  }
  try {
    return DecodePicture(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), kind);
  } catch (const DecodeError& e) {
    throw ImageError(e.what());
  }
}

Bitmap ReadImage(const std::filesystem::path& path) {
  const std::string bytes = ReadFile(path);
  try {
    return DecodeImageBytes(bytes);
  } catch (const ImageError& e) {
    throw ImageError(path.string() + ": " + e.what());
  }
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
