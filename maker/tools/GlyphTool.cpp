// A native developer tool for the maker's pictures:
//
//   lmv-glyphs icon <out.ico>    writes the program icon (16 to 256 pixels)
//   lmv-glyphs sheet <out.png>   writes every glyph at the sizes the maker
//                                uses, over the button face, for a look
//
// The icon is committed (maker/res/lmv.ico); run this again after changing
// the icon's drawing.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "maker/Glyphs.h"

namespace {

using lmv::GlyphImage;

// Writes the low byte first, since ICO and BMP headers store numbers little-endian; bits above 16
// are dropped.
void Put16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Low half first, so the four bytes come out little-endian.
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One icon image: a 32-bit bottom-up DIB with straight alpha and its AND mask.
std::string IconDib(const GlyphImage& g) {
  const int n = g.size;
  // AND-mask rows hold one bit per pixel, padded to whole 32-bit words: a 20-pixel row takes (20 +
  // 31) / 32 * 4 = 4 bytes.
  const int maskStride = ((n + 31) / 32) * 4;
  std::string out;
  // A 40-byte BITMAPINFOHEADER: size, width, height, one plane, 32 bits, no compression, image
  // byte count, then four zero fields for resolution and palette.
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(n));
  Put32(out, static_cast<std::uint32_t>(2 * n));  // colour and mask together
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);
  // Colour plus mask bytes; for n = 16 that is 16 * 16 * 4 + 4 * 16 = 1088.
  Put32(out, static_cast<std::uint32_t>(n * n * 4 + maskStride * n));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  // Rows run bottom to top, and each pixel is stored as blue, green, red, alpha.
  for (int y = n - 1; y >= 0; --y)
    for (int x = 0; x < n; ++x) {
      std::uint32_t p = g.At(x, y);
      unsigned a = p >> 24;
      auto straight = [&](int shift) {
        unsigned c = (p >> shift) & 0xFF;
        // Undoes premultiplication with rounding: c = 64 and a = 128 give (64 * 255 + 64) / 128 =
        // 128. Transparent pixels get colour 0, and min caps any channel above its alpha at 255.
        return a ? std::min(255u, (c * 255 + a / 2) / a) : 0u;
      };
      out.push_back(static_cast<char>(straight(0)));
      out.push_back(static_cast<char>(straight(8)));
      out.push_back(static_cast<char>(straight(16)));
      out.push_back(static_cast<char>(a));
    }
  // The mask sets a bit, most significant first, only for pixels with alpha 0; partly transparent
  // pixels rely on the 32-bit alpha.
  for (int y = n - 1; y >= 0; --y) {
    std::string row(static_cast<std::size_t>(maskStride), '\0');
    for (int x = 0; x < n; ++x)
      if ((g.At(x, y) >> 24) == 0) row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    out += row;
  }
  return out;
}

// The 256-pixel image as PNG, which icons allow for that size and which keeps the file small.
std::string IconPng(const GlyphImage& g) {
  // libpng's simplified writer takes straight RGBA rows from top to bottom, so each pixel is
  // unpremultiplied exactly as in IconDib.
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t p : g.pixels) {
    unsigned a = p >> 24;
    for (int shift : {16, 8, 0}) {
      unsigned c = (p >> shift) & 0xFF;
      rgba.push_back(static_cast<std::uint8_t>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0u));
    }
    rgba.push_back(static_cast<std::uint8_t>(a));
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = static_cast<png_uint_32>(g.size);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer this call only reports the size needed. The second call writes into a string of
  // that size, which is then trimmed to what was written.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::string out(size, '\0');
  // A failure returns an empty string, which WriteIcon treats as an error.
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

int WriteIcon(const char* path) {
  const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};
  std::vector<std::string> images;
  for (int s : sizes) {
    GlyphImage g = lmv::DrawGlyph(lmv::GlyphKind::AppIcon, s);
    // Only the 256-pixel entry is stored as PNG; every smaller size is a DIB.
    images.push_back(s >= 256 ? IconPng(g) : IconDib(g));
    if (images.back().empty()) return 1;
  }
  std::string out;
  // ICONDIR: reserved 0, type 1 for an icon, then the image count.
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(images.size()));
  // Image data begins after the 6-byte header and one 16-byte directory entry per image: ten sizes
  // give 6 + 160 = 166.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    // A width or height byte of 0 stands for 256, the only size here that does not fit in a byte.
    out.push_back(static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]));
    out.push_back(static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]));
    // No palette colours and a reserved byte, then one plane, 32 bits, and the image's byte count
    // and offset.
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<std::uint32_t>(images[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const std::string& img : images) out += img;
  std::ofstream f(path, std::ios::binary);
  f.write(out.data(), static_cast<std::streamsize>(out.size()));
  // Returns 1 when the stream could not be opened or written.
  return f ? 0 : 1;
}

int WriteSheet(const char* path) {
  const int sizes[] = {16, 24, 40, 60, 80};
  // An 88-pixel cell leaves a margin around the largest, 80-pixel glyph; each glyph is centred in
  // its cell.
  const int cell = 88;
  const int count = static_cast<int>(std::size(lmv::kAllGlyphs));
  // Each size takes two columns, normal then greyed, and each glyph takes one row. Every channel
  // starts at 0xF0 as the background.
  const int width = cell * static_cast<int>(std::size(sizes)) * 2, height = cell * count;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 0xF0);
  for (int gi = 0; gi < count; ++gi)
    for (int si = 0; si < static_cast<int>(std::size(sizes)); ++si)
      for (int disabled = 0; disabled < 2; ++disabled) {
        GlyphImage g = lmv::DrawGlyph(lmv::kAllGlyphs[gi], sizes[si]);
        if (disabled) g = lmv::Greyed(g);
        // Column si * 2 + disabled puts the greyed copy just right of the normal one.
        int ox = (si * 2 + disabled) * cell + (cell - g.size) / 2, oy = gi * cell + (cell - g.size) / 2;
        for (int y = 0; y < g.size; ++y)
          for (int x = 0; x < g.size; ++x) {
            std::uint32_t p = g.At(x, y);
            unsigned a = p >> 24;
            std::uint8_t* d = &rgb[(static_cast<std::size_t>(oy + y) * width + ox + x) * 3];
            // Source-over with a premultiplied source: result = src + dst * (255 - a) / 255, so
            // the glyph's channels are added without scaling.
            d[0] = static_cast<std::uint8_t>(((p >> 16) & 0xFF) + d[0] * (255 - a) / 255);
            d[1] = static_cast<std::uint8_t>(((p >> 8) & 0xFF) + d[1] * (255 - a) / 255);
            d[2] = static_cast<std::uint8_t>((p & 0xFF) + d[2] * (255 - a) / 255);
          }
      }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", path, image.message);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit codes: 0 when written, 1 when writing failed, 2 for wrong arguments.
  if (argc == 3 && std::string(argv[1]) == "icon") return WriteIcon(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "sheet") return WriteSheet(argv[2]);
  std::fprintf(stderr, "usage: lmv-glyphs icon <out.ico> | sheet <out.png>\n");
  return 2;
}
