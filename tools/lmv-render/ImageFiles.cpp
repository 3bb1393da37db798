/*
 * Decodes picture files, writes PNGs and draws the built-in patterns. DecodeImageBytes picks PNG,
 * BMP or JPEG from the leading bytes and passes the data to DecodePicture, turning its DecodeError
 * into ImageError so callers catch a single type. ReadImage adds reading the file and the path to
 * the message. WritePng packs pixels into RGB bytes for libpng's simplified writer. MakePattern
 * fills a bitmap pixel by pixel; its two scenes come from Sunset and Meadow, which work on
 * pixel-centre coordinates and so look alike at any size.
 */
#include "tools/lmv-render/ImageFiles.h"

#include <png.h>

#include "codec/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace lmv::render {
namespace {

// The two scenes, drawn at any size from coordinates u (0 left .. 1 right)
// and v (0 top .. 1 bottom) of a pixel's centre; `aspect` is width / height.
struct Colour {
  double r, g, b;
};
// t is clamped, so callers can pass fractions outside 0..1 and get an end colour instead of an
// overshoot.
Colour Mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Pixel ToPixel(Colour c) {
  // Each channel is clamped and then rounded; for example 254.6 becomes 255 and -3 becomes 0.
  auto ch = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 255.0) + 0.5); };
  return Rgb(ch(c.r), ch(c.g), ch(c.b));
}

// A sun low over the sea, an island on the left.
Colour Sunset(double u, double v, double aspect) {
  // Distances are measured in picture heights; du is multiplied by aspect so that the sun is round
  // in pixels.
  constexpr double horizon = 0.62, sunU = 0.68, sunV = 0.55, sunR = 0.09;
  const double du = (u - sunU) * aspect, dv = v - sunV, d = std::hypot(du, dv);
  // The island's top is a bump reaching horizon - 0.09 at u = 0.2 and returning to the horizon at
  // u = 0.04 and u = 0.36.
  const double island = horizon - 0.09 * std::max(0.0, 1 - std::pow((u - 0.2) / 0.16, 2));
  // The extra 0.01 lets the island run a little below the horizon line, over the sea.
  if (v >= island && u < 0.4 && v < horizon + 0.01) return {28, 18, 40};
  if (v < horizon) {
    const double t = v / horizon;
    // The sky is two gradients joined at 55% of its height, running from dark blue through purple
    // to orange.
    Colour sky = t < 0.55 ? Mix({24, 22, 72}, {128, 52, 120}, t / 0.55) : Mix({128, 52, 120}, {250, 150, 72}, (t - 0.55) / 0.45);
    if (d < sunR) return Mix({255, 236, 150}, {255, 196, 90}, d / sunR);
    // The glow fades with the distance from the sun's centre. It can push channels past 255, which
    // ToPixel clamps.
    const double glow = std::exp(-std::pow(d / 0.2, 2));
    return {sky.r + 70 * glow, sky.g + 45 * glow, sky.b + 10 * glow};
  }
  const double t = (v - horizon) / (1 - horizon);
  Colour sea = Mix({70, 40, 90}, {16, 18, 44}, t);
  // The sun's reflection: broken stripes, wider towards the viewer.
  const double half = (0.03 + 0.12 * t) / aspect;
  // The sine of v, bent by a sine of u, breaks the reflection into wavy stripes that fade towards
  // their edges.
  if (std::abs(u - sunU) < half && std::sin(v * 150 + std::sin(u * 40) * 2) > 0.2)
    sea = Mix(sea, {250, 170, 90}, 0.75 * (1 - std::abs(u - sunU) / half));
  return sea;
}

// Clouds over green hills on a clear day.
Colour Meadow(double u, double v, double aspect) {
  // Two hill lines, each a sine of u: the back one near v = 0.52 and the front one near v = 0.7.
  const double back = 0.52 + 0.05 * std::sin(u * 8.2 + 0.5);
  const double front = 0.7 + 0.07 * std::sin(u * 5.0 + 2.0);
  if (v >= front) {
    Colour grass = Mix({78, 160, 60}, {30, 96, 36}, (v - front) / (1 - front));
    // Flowers: a few bright dots on a coarse lattice.
    const double fu = u * 24 * aspect, fv = (v - front) * 24;
    // A sine-based hash gives each lattice cell a pseudo-random fraction. It depends only on the
    // cell, so the scene is the same on every run.
    const double hash = std::sin(std::floor(fu) * 12.9898 + std::floor(fv) * 78.233) * 43758.5453;
    const double cell = hash - std::floor(hash);
    // Only cells above 0.78 get a flower: a dot of radius 0.22 cell at the cell's centre, yellow
    // above 0.9 and white otherwise.
    if (cell > 0.78 && std::hypot(fu - std::floor(fu) - 0.5, fv - std::floor(fv) - 0.5) < 0.22)
      return cell > 0.9 ? Colour{250, 230, 80} : Colour{250, 250, 250};
    return grass;
  }
  if (v >= back) return Mix({120, 178, 92}, {96, 150, 74}, (v - back) / (front - back));
  Colour sky = Mix({64, 132, 214}, {188, 222, 246}, v / back);
  const struct {
    double u, v, w, h;
  } clouds[] = {{0.2, 0.18, 0.13, 0.06}, {0.3, 0.15, 0.09, 0.07}, {0.7, 0.28, 0.15, 0.05}, {0.78, 0.25, 0.08, 0.06}};
  double cover = 0;
  for (const auto& c : clouds) {
    // e is the elliptical distance, in cloud radii, from the cloud's centre.
    const double e = std::hypot((u - c.u) / c.w, (v - c.v) / c.h);
    // Cover is full for e up to 0.85 and fades to none at e = 1.15. Overlapping clouds take the
    // largest cover.
    cover = std::max(cover, std::clamp((1.15 - e) / 0.3, 0.0, 1.0));
  }
  return Mix(sky, {250, 251, 253}, cover);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ImageError("cannot open " + path.string());
  // Reads the whole file in binary mode into one string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The kind is chosen from the leading bytes only; the file name and extension play no part.
Bitmap DecodeImageBytes(std::string_view bytes) {
  PictureKind kind = PictureKind::None;
  // PNG needs its full eight-byte signature, while BMP ("BM") and JPEG (0xFF 0xD8) are recognised
  // by two bytes.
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

// A missing file fails in ReadFile. A decode failure is thrown again with the path in front, so
// the message names the file.
Bitmap ReadImage(const std::filesystem::path& path) {
  const std::string bytes = ReadFile(path);
  try {
    return DecodeImageBytes(bytes);
  } catch (const ImageError& e) {
    throw ImageError(path.string() + ": " + e.what());
  }
}

void WritePng(const std::filesystem::path& path, const Bitmap& bitmap) {
  // Rows are packed tightly with three bytes per pixel and no padding.
  std::vector<png_byte> rows(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() * 3);
  png_byte* d = rows.data();
  for (int y = 0; y < bitmap.Height(); ++y) {
    const Pixel* s = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      *d++ = static_cast<png_byte>(RedOf(s[x]));
      *d++ = static_cast<png_byte>(GreenOf(s[x]));
      *d++ = static_cast<png_byte>(BlueOf(s[x]));
    }
  }
  png_image image;
  // The simplified libpng API needs the structure zeroed and its version set before use.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.Width());
  image.height = static_cast<png_uint_32>(bitmap.Height());
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng to use the packed row length. On failure libpng leaves its
  // reason in image.message.
  if (!png_image_write_to_file(&image, path.string().c_str(), 0, rows.data(), 0, nullptr))
    throw ImageError(path.string() + ": " + image.message);
}

bool IsPattern(std::string_view input) { return input.starts_with("pattern:"); }

// input must begin with "pattern:" (see IsPattern); the first eight characters are skipped without
// being checked.
Bitmap MakePattern(std::string_view input, int width, int height) {
  const std::string_view name = input.substr(8);
  Pixel solid = 0;
  if (name.starts_with("solid:")) {
    const std::string_view hex = name.substr(6);
    // Exactly six hexadecimal digits are accepted, so "12345" and "12345g" are both refused.
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
      throw ImageError("pattern:solid needs a colour RRGGBB in hexadecimal");
    // The number is used as the Pixel directly; the test reads "0a0B0c" back as Rgb(10, 11, 12).
    solid = static_cast<Pixel>(std::stoul(std::string(hex), nullptr, 16));
  } else if (name != "grid" && name != "gradient" && name != "checker" && name != "sunset" && name != "meadow") {
    throw ImageError("unknown pattern " + std::string(input));
  }
  Bitmap b(width, height);
  for (int y = 0; y < height; ++y) {
    Pixel* d = b.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      if (name == "grid") {
        // Light lines every 16 pixels on dark blue, every 64th line red.
        const bool major = x % 64 == 0 || y % 64 == 0;
        const bool minor = x % 16 == 0 || y % 16 == 0;
        d[x] = major ? Rgb(230, 40, 40) : minor ? Rgb(220, 220, 220) : Rgb(20, 30, 90);
      } else if (name == "gradient") {
        // Red grows to the right, green downwards.
        d[x] = Rgb(width > 1 ? x * 255 / (width - 1) : 0, height > 1 ? y * 255 / (height - 1) : 0, 128);
      } else if (name == "checker") {
        // Squares of 32 pixels alternate light and dark; (0,0) falls in a dark square.
        d[x] = ((x / 32) + (y / 32)) % 2 ? Rgb(250, 250, 250) : Rgb(10, 10, 10);
      } else if (name == "sunset" || name == "meadow") {
        // Pixel centres keep u and v strictly inside 0..1, even for a 1 by 1 picture.
        const double u = (x + 0.5) / width, v = (y + 0.5) / height, aspect = static_cast<double>(width) / height;
        d[x] = ToPixel(name == "sunset" ? Sunset(u, v, aspect) : Meadow(u, v, aspect));
      } else {
        d[x] = solid;
      }
    }
  }
  return b;
}

}  // namespace lmv::render
