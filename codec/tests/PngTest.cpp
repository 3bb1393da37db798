// PNG decoding: every colour type and bit depth, plain and interlaced, with
// and without transparency, against the pixels the test itself wrote.

#include <gtest/gtest.h>

#include <functional>

#include "codec/Picture.h"
#include "codec/tests/TestPictures.h"

namespace lmv {
namespace {

using test::Bytes;

struct Sample {
  std::vector<unsigned> stored;  // the channel values as written, at the file's depth
  Pixel expected;
  unsigned alpha = 255;  // 8-bit opacity
};

struct PngCase {
  const char* name;
  int colorType;
  int depth;
  int width = 13;
  int height = 7;
};

void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }

// 16-bit samples are v * 257 plus a little, so that rounding to the nearest
// 8-bit value gives v back (and cutting off the low byte would not always).
unsigned Wide(unsigned v8) { return v8 * 257 + (v8 < 255 ? 100 : 0); }

png_color PaletteEntry(unsigned i) {
  return {static_cast<png_byte>((i * 67 + 5) % 256), static_cast<png_byte>((i * 29 + 100) % 256),
          static_cast<png_byte>(255 - i * 13 % 256)};
}

// The stored samples and the expected colour of pixel (x, y) of a case.
Sample SampleAt(const PngCase& c, int x, int y) {
  const unsigned ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y);
  const unsigned levels = 1u << (c.depth == 16 ? 8 : c.depth);
  const unsigned alpha = (ux + uy) % 3 == 0 ? 0 : ux * 30 % 256;
  const auto at = [&](unsigned v8) { return c.depth == 16 ? Wide(v8) : v8; };
  switch (c.colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA: {
      const unsigned level = (ux * 5 + uy * 3) % levels;
      // Grey levels of fewer bits stretch to 0..255: 1 bit 0/255, 2 bits steps of 85, 4 bits steps of 17.
      const int g = static_cast<int>(level * 255 / (levels - 1));
      Sample s{{at(level)}, Rgb(g, g, g)};
      if (c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        s.stored.push_back(at(alpha));
        s.alpha = alpha;
      }
      return s;
    }
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA: {
      const unsigned r = (ux * 40 + uy * 7) % 256, g = (uy * 50 + ux * 3) % 256, b = (ux * uy * 9 + 17) % 256;
      Sample s{{at(r), at(g), at(b)}, Rgb(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b))};
      if (c.colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
        s.stored.push_back(at(alpha));
        s.alpha = alpha;
      }
      return s;
    }
    case PNG_COLOR_TYPE_PALETTE: {
      const unsigned entries = levels == 256 ? 200 : levels;  // an 8-bit palette need not be full
      const unsigned index = (ux * 7 + uy * 13) % entries;
      const png_color e = PaletteEntry(index);
      return {{index}, Rgb(e.red, e.green, e.blue)};
    }
  }
  return {};
}

Bytes PackRow(const std::vector<unsigned>& samples, int depth) {
  Bytes row;
  if (depth == 16) {
    for (unsigned v : samples) {
      row.push_back(static_cast<std::uint8_t>(v >> 8));
      row.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
  } else if (depth == 8) {
    for (unsigned v : samples) row.push_back(static_cast<std::uint8_t>(v));
  } else {
    // The first sample in the highest bits.
    const unsigned perByte = 8 / static_cast<unsigned>(depth);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (i % perByte == 0) row.push_back(0);
      row.back() |= static_cast<std::uint8_t>(samples[i] << (8 - depth * static_cast<int>(i % perByte + 1)));
    }
  }
  return row;
}

struct Built {
  test::PngSource source;
  Bitmap expected;
  Bitmap expectedWithAlpha;  // the opacity in the fourth byte
};

Pixel WithAlpha(Pixel colour, unsigned alpha) { return colour | alpha << 24; }

Built Build(const PngCase& c, bool interlaced) {
  Built b;
  b.source.width = c.width;
  b.source.height = c.height;
  b.source.colorType = c.colorType;
  b.source.bitDepth = c.depth;
  b.source.interlaced = interlaced;
  b.expected = Bitmap(c.width, c.height);
  b.expectedWithAlpha = Bitmap(c.width, c.height);
  for (int y = 0; y < c.height; ++y) {
    std::vector<unsigned> samples;
    for (int x = 0; x < c.width; ++x) {
      const Sample s = SampleAt(c, x, y);
      samples.insert(samples.end(), s.stored.begin(), s.stored.end());
      b.expected.SetPixel(x, y, s.expected);
      b.expectedWithAlpha.SetPixel(x, y, WithAlpha(s.expected, s.alpha));
    }
    b.source.rows.push_back(PackRow(samples, c.depth));
  }
  if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
    const unsigned entries = c.depth == 8 ? 200 : 1u << c.depth;
    for (unsigned i = 0; i < entries; ++i) b.source.palette.push_back(PaletteEntry(i));
  }
  return b;
}

const PngCase kCases[] = {
    {"Gray1", PNG_COLOR_TYPE_GRAY, 1},           {"Gray2", PNG_COLOR_TYPE_GRAY, 2},
    {"Gray4", PNG_COLOR_TYPE_GRAY, 4},           {"Gray8", PNG_COLOR_TYPE_GRAY, 8},
    {"Gray16", PNG_COLOR_TYPE_GRAY, 16},         {"Rgb8", PNG_COLOR_TYPE_RGB, 8},
    {"Rgb16", PNG_COLOR_TYPE_RGB, 16},           {"Palette1", PNG_COLOR_TYPE_PALETTE, 1},
    {"Palette2", PNG_COLOR_TYPE_PALETTE, 2},     {"Palette4", PNG_COLOR_TYPE_PALETTE, 4},
    {"Palette8", PNG_COLOR_TYPE_PALETTE, 8},     {"GrayAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {"GrayAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {"Rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"Rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
};

class PngDecode : public ::testing::TestWithParam<std::tuple<PngCase, bool>> {};

TEST_P(PngDecode, GivesTheWrittenPixels) {
  const auto& [c, interlaced] = GetParam();
  const Built b = Build(c, interlaced);
  const Bytes file = test::EncodePng(b.source);
  EXPECT_EQ(test::Difference(DecodePng(file), b.expected), "");
  // With the opacity: the alpha channel's, else opaque.
  EXPECT_EQ(test::Difference(DecodePngWithAlpha(file), b.expectedWithAlpha), "");
}

INSTANTIATE_TEST_SUITE_P(AllTypesAndDepths, PngDecode, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Interlaced" : "Plain");
                         });

// Adam7 leaves passes empty for tiny pictures; sizes around the 8x8 block.
TEST(PngDecodeSizes, InterlacedPicturesOfEveryShape) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 5}, {3, 3}, {8, 8}, {9, 17}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    for (const PngCase c : {PngCase{"", PNG_COLOR_TYPE_RGB, 8, w, h}, PngCase{"", PNG_COLOR_TYPE_PALETTE, 2, w, h}}) {
      const Built b = Build(c, true);
      EXPECT_EQ(test::Difference(DecodePng(test::EncodePng(b.source)), b.expected), "");
    }
  }
}

// Transparency is dropped: every pixel shows the colour it stores, whatever
// its alpha, and the fourth byte is 0. With the opacity kept, a palette's
// alpha and the transparent grey level or colour give each pixel its own,
// and the colours stay as stored.
TEST(PngDecodeTransparency, TransparencyChunksKeepTheColoursAndGiveTheOpacityWhenAsked) {
  const PngCase palette{"", PNG_COLOR_TYPE_PALETTE, 4}, grey{"", PNG_COLOR_TYPE_GRAY, 8}, rgb{"", PNG_COLOR_TYPE_RGB, 16};
  Built p = Build(palette, false);
  for (unsigned i = 0; i < 16; ++i) p.source.paletteAlpha.push_back(static_cast<std::uint8_t>(i % 2 ? 0 : 128));
  Built g = Build(grey, true);
  g.source.hasTransparentColor = true;
  g.source.transparentColor.gray = 8;  // the level of pixel (1, 1)
  Built c = Build(rgb, false);
  const Sample transparent = SampleAt(rgb, 2, 3);
  c.source.hasTransparentColor = true;
  c.source.transparentColor.red = static_cast<png_uint_16>(transparent.stored[0]);
  c.source.transparentColor.green = static_cast<png_uint_16>(transparent.stored[1]);
  c.source.transparentColor.blue = static_cast<png_uint_16>(transparent.stored[2]);
  const struct {
    const char* what;
    const PngCase& kind;
    Built& built;
    std::function<unsigned(const Sample&)> alpha;
  } cases[] = {
      {"palette", palette, p, [&](const Sample& s) { return unsigned{p.source.paletteAlpha[s.stored[0]]}; }},
      {"grey level", grey, g, [](const Sample& s) { return s.stored[0] == 8 ? 0u : 255u; }},
      {"colour", rgb, c, [&](const Sample& s) { return s.stored == transparent.stored ? 0u : 255u; }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Bitmap expected(k.kind.width, k.kind.height);
    int seeThrough = 0;
    for (int y = 0; y < k.kind.height; ++y)
      for (int x = 0; x < k.kind.width; ++x) {
        const Sample s = SampleAt(k.kind, x, y);
        expected.SetPixel(x, y, WithAlpha(s.expected, k.alpha(s)));
        seeThrough += k.alpha(s) == 0;
      }
    ASSERT_GT(seeThrough, 0) << "the case has see-through pixels";
    const Bytes file = test::EncodePng(k.built.source);
    EXPECT_EQ(test::Difference(DecodePngWithAlpha(file), expected), "");
    EXPECT_EQ(test::Difference(DecodePng(file), k.built.expected), "");
  }
}

TEST(PngDecodeTransparency, FullyTransparentPixelsKeepTheirColour) {
  test::PngSource s;
  s.width = 2;
  s.height = 1;
  s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  s.rows = {{10, 20, 30, 0, 200, 100, 50, 255}};
  EXPECT_EQ(test::Difference(DecodePng(test::EncodePng(s)), test::MakeBitmap(2, 1, {Rgb(10, 20, 30), Rgb(200, 100, 50)})),
            "");
}

}  // namespace
}  // namespace lmv
