// Area-averaging reduction and the size a proportional slide view shows a
// picture at.
#include "engine/raster/Downscale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace lmv {
namespace {

// A picture from rows of grey levels, top row first.
Bitmap Grey(const std::vector<std::vector<int>>& rows) {
  // The width comes from the first row, so the rows must all be that long and there must be at
  // least one; each grey level goes into all three channels.
  Bitmap b(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, Rgb(rows[y][x], rows[y][x], rows[y][x]));
  return b;
}

// Reads a picture back as grey levels, taking blue as the level after checking that red and green
// match it; a failed check is reported but the reading goes on.
std::vector<std::vector<int>> GreyOf(const Bitmap& b) {
  std::vector<std::vector<int>> rows(b.Height(), std::vector<int>(b.Width()));
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const Pixel p = b.PixelAt(x, y);
      EXPECT_TRUE(RedOf(p) == BlueOf(p) && GreenOf(p) == BlueOf(p)) << "grey stays grey at " << x << ", " << y;
      rows[y][x] = BlueOf(p);
    }
  return rows;
}

TEST(BoxDownscale, SmallPicturesGiveTheirExactAverages) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> source;
    int dw, dh;
    std::vector<std::vector<int>> expected;
  };
  // Each destination pixel averages the source area it covers, rounding halves up. For example, in
  // 3 to 2 each output covers one and a half inputs: (0 + 90/2) / 1.5 = 30 and (90/2 + 30) / 1.5 =
  // 50. In {0, 1} the mean 0.5 becomes 1, and in {0, 0, 1} the mean 1/3 becomes 0.
  const Case cases[] = {
      {"4x4 to 2x2: each 2x2 block",
       {{0, 4, 100, 100}, {8, 12, 100, 101}, {1, 1, 250, 250}, {1, 1, 250, 250}},
       2, 2,
       {{6, 100}, {1, 250}}},
      {"3 to 2: the middle pixel is shared, a third to each side",
       {{0, 90, 30}}, 2, 1, {{30, 50}}},
      {"5 to 1: the mean", {{10, 20, 30, 40, 51}}, 1, 1, {{30}}},
      {"halves round up", {{0, 1}}, 1, 1, {{1}}},
      {"just below a half rounds down", {{0, 0, 1}}, 1, 1, {{0}}},
      {"7 to 3 down: weights 3 3 1 / 2 3 2 / 1 3 3",
       {{70}, {0}, {0}, {7}, {0}, {0}, {210}}, 1, 3, {{30}, {3}, {90}}},
      {"one side only", {{10, 20}, {30, 40}, {50, 60}}, 2, 1, {{30, 40}}},
      {"equal size is the picture itself", {{1, 2}, {3, 4}}, 2, 2, {{1, 2}, {3, 4}}},
  };
  for (const Case& c : cases) {
    const Bitmap out = BoxDownscale(Grey(c.source), c.dw, c.dh);
    ASSERT_EQ(out.Width(), c.dw) << c.what;
    ASSERT_EQ(out.Height(), c.dh) << c.what;
    EXPECT_EQ(GreyOf(out), c.expected) << c.what;
  }
}

TEST(BoxDownscale, ChannelsStaySeparateAndTheFourthByteIsZero) {
  Bitmap b(3, 1);
  b.SetPixel(0, 0, 0xFF0000FFu);  // blue, fourth byte set
  b.SetPixel(1, 0, 0xFF00FF00u);  // green
  b.SetPixel(2, 0, 0xFFFF0000u);  // red
  // Each channel is 255 in one pixel of three, so it averages to exactly 85. The expected value is
  // built by Rgb, so the result must also have a fourth byte of 0, even though every input had it
  // set.
  const Bitmap out = BoxDownscale(b, 1, 1);
  EXPECT_EQ(out.PixelAt(0, 0), Rgb(85, 85, 85));
}

// The average of each destination pixel's area computed the long way: every
// source pixel's overlap with the destination pixel, in exact integers.
Bitmap Reference(const Bitmap& src, int dw, int dh) {
  // Works on a grid of sw*dw by sh*dh units. Source pixel i spans [i*dw, (i+1)*dw) and destination
  // pixel x spans [x*sw, (x+1)*sw). For 3 to 2, destination 0 is [0,3): it overlaps source 0 by 2
  // units and source 1 by 1 unit. The overlaps of one destination pixel add up to sw*sh.
  const std::int64_t sw = src.Width(), sh = src.Height();
  Bitmap out(dw, dh);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      std::int64_t sum[3] = {0, 0, 0};
      for (int j = 0; j < sh; ++j) {
        const std::int64_t oy = std::max<std::int64_t>(
            0, std::min<std::int64_t>((j + 1) * dh, (y + 1) * sh) - std::max<std::int64_t>(j * dh, y * sh));
        if (!oy) continue;
        for (int i = 0; i < sw; ++i) {
          const std::int64_t ox = std::max<std::int64_t>(
              0, std::min<std::int64_t>((i + 1) * dw, (x + 1) * sw) - std::max<std::int64_t>(i * dw, x * sw));
          const Pixel p = src.PixelAt(i, j);
          for (int c = 0; c < 3; ++c) sum[c] += ox * oy * (p >> (8 * c) & 0xFF);
        }
      }
      Pixel p = 0;
      // Adding sw*sh before dividing by 2*sw*sh rounds the weighted mean half up. Channel c sits
      // at bit 8c, with blue at bit 0, so the fourth byte stays 0.
      for (int c = 0; c < 3; ++c) p |= static_cast<Pixel>((2 * sum[c] + sw * sh) / (2 * sw * sh)) << (8 * c);
      out.SetPixel(x, y, p);
    }
  return out;
}

TEST(BoxDownscale, MatchesTheAreaAverageForAnyRatio) {
  struct Case {
    int sw, sh, dw, dh;
  };
  const Case cases[] = {
      {7, 5, 3, 2},   {13, 17, 13, 1}, {97, 3, 1, 1},  {100, 75, 64, 48}, {31, 29, 30, 28},
      {64, 64, 3, 5}, {200, 1, 7, 1},  {9, 11, 2, 11}, {255, 200, 254, 1}, {50, 40, 49, 39},
  };
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    Bitmap src(c.sw, c.sh);
    // Extremes often, so that sums and rounding reach their limits.
    for (std::size_t i = 0; i < src.PixelCount(); ++i) src.PixelRun()[i] = rng() % 3 == 0 ? 0x00FFFFFFu : rng() & 0xFFFFFF;
    const Bitmap out = BoxDownscale(src, c.dw, c.dh);
    EXPECT_TRUE(out == Reference(src, c.dw, c.dh))
        << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
  }
}

TEST(BoxDownscale, LargePicturesSumWithoutOverflow) {
  // 4100 x 4100 pixels of 255 sum past 32 bits: alternate black and white
  // columns average to 127.5, which rounds up.
  Bitmap big(4100, 4100);
  for (int y = 0; y < big.Height(); ++y) {
    Pixel* row = big.ScanLine(y);
    for (int x = 0; x < big.Width(); ++x) row[x] = x % 2 ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
  }
  // In the 1 x 1 case, half the columns are 255 and half are 0, giving a mean of 127.5, which
  // rounds to 128.
  EXPECT_EQ(BoxDownscale(big, 1, 1).PixelAt(0, 0), Rgb(128, 128, 128));
  // 2050 is half of 4100, so each output pixel covers exactly one black and one white column, each
  // the full 4100 rows high.
  const Bitmap pairs = BoxDownscale(big, 2050, 1);
  for (int x = 0; x < pairs.Width(); ++x) ASSERT_EQ(pairs.PixelAt(x, 0), Rgb(128, 128, 128)) << x;
}

TEST(BoxDownscale, ReadsOnlyThePictureThroughEitherStride) {
  // A black 6 x 5 picture inside a white border of 2 pixels; any pixel read
  // outside the picture would lighten the result.
  constexpr int w = 6, h = 5, border = 2, stride = w + 2 * border;
  // Runs the same picture twice: once read top down with a positive stride, and once starting at
  // its bottom row with a negative stride.
  for (bool upward : {false, true}) {
    std::vector<Pixel> buffer(static_cast<std::size_t>(stride) * (h + 2 * border), 0x00FFFFFFu);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) buffer[static_cast<std::size_t>(y + border) * stride + x + border] = 0;
    const Pixel* topLeft = &buffer[static_cast<std::size_t>(border) * stride + border];
    const Pixel* first = upward ? topLeft + static_cast<std::ptrdiff_t>(h - 1) * stride : topLeft;
    const std::ptrdiff_t s = upward ? -stride : stride;
    for (auto [dw, dh] : {std::pair{1, 1}, {5, 4}, {3, 5}, {6, 1}}) {
      // One pixel past dw*dh holds a marker, so any write beyond the destination shows up. The
      // last argument of the call passes dw, which packs the destination rows with no gap.
      std::vector<Pixel> out(static_cast<std::size_t>(dw) * dh + 1, 0xABCDEFu);
      BoxDownscale(first, w, h, s, out.data(), dw, dh, dw);
      for (std::size_t i = 0; i + 1 < out.size(); ++i) EXPECT_EQ(out[i], 0u) << dw << "x" << dh << " pixel " << i;
      EXPECT_EQ(out.back(), 0xABCDEFu) << "nothing written past the destination";
    }
  }
}

// In units of the two output rows, source row j spans [2j, 2j+2). Output row 0 spans [0,5), taking
// weights 2, 2 and 1 from source rows 0 to 2. Output row 1 spans [5,10), taking weights 1, 2 and 2
// from source rows 2 to 4.
TEST(BoxReducer, WritesEachRowAsSoonAsItsSourceRowsHaveCome) {
  // 5 rows to 2: row 0 covers source rows 0, 1 and half of 2; row 1 the rest.
  constexpr Pixel kUnwritten = 0xABCDEFu;
  std::vector<Pixel> out(2, kUnwritten);
  BoxReducer reducer(1, 5, 1, 2, out.data(), 1);
  const Pixel rows[5] = {Rgb(10, 10, 10), Rgb(20, 20, 20), Rgb(30, 30, 30), Rgb(40, 40, 40), Rgb(50, 50, 50)};
  reducer.AddRow(&rows[0]);
  reducer.AddRow(&rows[1]);
  // Output row 0 still lacks its share of source row 2, so it must not be written yet.
  EXPECT_EQ(out[0], kUnwritten);
  reducer.AddRow(&rows[2]);
  EXPECT_EQ(out[0], Rgb(18, 18, 18)) << "(2*10 + 2*20 + 1*30) / 5";
  EXPECT_EQ(out[1], kUnwritten);
  EXPECT_FALSE(reducer.Done());
  reducer.AddRow(&rows[3]);
  reducer.AddRow(&rows[4]);
  EXPECT_EQ(out[1], Rgb(42, 42, 42)) << "(1*30 + 2*40 + 2*50) / 5";
  EXPECT_TRUE(reducer.Done());
  // After the last output row is written, Done() is true and any further row leaves the output
  // unchanged.
  reducer.AddRow(&rows[0]);
  EXPECT_EQ(out[1], Rgb(42, 42, 42)) << "rows past the last change nothing";
}

TEST(BoxDownscale, RefusesSizesThatAreNotReductions) {
  const Bitmap b(4, 3);
  // Covers a size wider than the source, one taller, and zero in either direction.
  for (auto [dw, dh] : {std::pair{5, 3}, {4, 4}, {0, 2}, {2, 0}}) EXPECT_THROW(BoxDownscale(b, dw, dh), std::invalid_argument);
}

TEST(ShownSize, IsWhatAProportionalViewShows) {
  struct Case {
    const char* what;
    int w, h, cw, ch;
    PictureSize expected;
  };
  // The picture is scaled by whichever side limits it. For 6000 x 4000 in 1920 x 1080, height
  // limits, since 1080/4000 is less than 1920/6000, giving 6000 * 1080 / 4000 = 1620. MulDiv
  // rounds 333 * 500 / 1000 = 166.5 up to 167. The thin line computes to 0.01 but keeps one pixel.
  const Case cases[] = {
      {"wider than the area: the width limits", 800, 600, 400, 400, {400, 300}},
      {"taller: the height limits", 600, 800, 400, 400, {300, 400}},
      {"equal ratios: the height limits", 800, 600, 400, 300, {400, 300}},
      {"too wide only", 500, 100, 400, 400, {400, 80}},
      {"rounded by MulDiv", 1000, 333, 500, 500, {500, 167}},
      {"a camera picture on a full-HD screen", 6000, 4000, 1920, 1080, {1620, 1080}},
      {"a picture that fits keeps its size", 100, 100, 400, 300, {100, 100}},
      {"exactly the area", 400, 300, 400, 300, {400, 300}},
      {"a thin line keeps one pixel", 10000, 1, 100, 100, {100, 1}},
      {"no area yet: unchanged", 800, 600, 0, 0, {800, 600}},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownSize(c.w, c.h, c.cw, c.ch), c.expected) << c.what;
}

TEST(FitForShow, ReducesOnlyPicturesLargerThanTheArea) {
  Bitmap small(3, 2, Rgb(1, 2, 3));
  small.SetPixel(2, 1, Rgb(200, 0, 0));
  const Bitmap original = small;
  const std::uint32_t identity = small.Identity();
  // The bitmap is moved in. A move carries the identity, so an unchanged identity shows the
  // picture was handed back rather than copied.
  const Bitmap kept = FitForShow(std::move(small), 3, 2);
  EXPECT_EQ(kept.Identity(), identity) << "a picture that fits is handed on as it is, not copied";
  EXPECT_TRUE(kept == original);

  // 8 x 6 in 4 x 4 is limited by width, giving 6 * 4 / 8 = 3 rows. A single-colour picture
  // averages to its own colour.
  const Bitmap reduced = FitForShow(Bitmap(8, 6, Rgb(10, 20, 30)), 4, 4);
  EXPECT_EQ(reduced.Width(), 4);
  EXPECT_EQ(reduced.Height(), 3);
  EXPECT_EQ(reduced.PixelAt(3, 2), Rgb(10, 20, 30));
}

}  // namespace
}  // namespace lmv
