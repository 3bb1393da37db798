// The axis wipes, checked pixel by pixel: which pixels are new and which
// picture pixel each one shows. Block copies are exact; a stretched pixel may
// be either neighbour of the exact source position (the nearest-pixel rule is
// the blit layer's).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/EffectTable.h"
#include "engine/tests/TestPictures.h"

namespace lmv {
namespace {

using testing::Describe;
using testing::Pattern;
using testing::TagOf;
using testing::XOf;
using testing::YOf;

constexpr Pixel kOld = 0x10000000;
constexpr Pixel kNew = 0x20000000;

Bitmap Frame(int style, int W, int H, int progress) {
  Bitmap screen = Pattern(W, H, kOld);
  DrawTransitionStep(screen, Pattern(W, H, kNew), style, progress);
  return screen;
}

// One member along its axis: the new band [first, last) of the axis and, for
// each index in it, the exact source position (pixel centres at n + 0.5).
struct Member {
  int horizontal, vertical;  // the two effect numbers with this motion
  int first, last;
  bool stretched;
  std::function<double(int)> source;
};

// W = 400 (H = 400 for the vertical members), Progress 25: X (Y) = 100.
const Member kMembers[] = {
    {1, 18, 300, 400, true, [](int i) { return (i - 300 + 0.5) * 4; }},
    {2, 19, 0, 100, true, [](int i) { return (i + 0.5) * 4; }},
    {3, 20, 300, 400, false, [](int i) { return i - 300 + 0.5; }},
    {4, 21, 0, 100, false, [](int i) { return i + 300 + 0.5; }},
    {5, 22, 0, 100, false, [](int i) { return i + 0.5; }},
    {6, 23, 300, 400, false, [](int i) { return i + 0.5; }},
    // The first 100 lines over 700 from the edge.
    {7, 24, 0, 400, true, [](int i) { return (i + 0.5) * 100 / 700; }},
    // The last 100 lines over 700 ending at the far edge.
    {8, 25, 0, 400, true, [](int i) { return 300 + (i + 300 + 0.5) * 100 / 700; }},
    // Lines 150..249 over -300..699.
    {9, 26, 0, 400, true, [](int i) { return 150 + (i + 300 + 0.5) / 10; }},
    {10, 27, 150, 250, true, [](int i) { return (i - 150 + 0.5) * 4; }},
    {11, 28, 150, 250, false, [](int i) { return i + 0.5; }},
};

TEST(AxisWipes, EachMemberShowsTheRightPictureLinesInItsBand) {
  for (const Member& m : kMembers) {
    for (bool vertical : {false, true}) {
      const int style = vertical ? m.vertical : m.horizontal;
      SCOPED_TRACE(::testing::Message() << "effect " << style);
      const int W = vertical ? 30 : 400, H = vertical ? 400 : 30;
      const Bitmap f = Frame(style, W, H, 25);
      int wrong = 0;
      for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
          const Pixel p = f.PixelAt(x, y);
          const int along = vertical ? y : x, across = vertical ? x : y;
          const int shownAlong = vertical ? YOf(p) : XOf(p), shownAcross = vertical ? XOf(p) : YOf(p);
          bool ok;
          if (along < m.first || along >= m.last) {
            ok = p == (kOld | static_cast<Pixel>(y) << 12 | static_cast<Pixel>(x));
          } else {
            const double exact = m.source(along);
            const int nearest = static_cast<int>(std::floor(exact));
            // A stretched line may show any source line under its footprint
            // (GDI shrinks rows and columns with different rounding); an
            // enlarged one its nearest line or a neighbour.
            int lowest = nearest, highest = nearest;
            if (m.stretched) {
              const double step = std::abs(m.source(along + 1) - exact);
              lowest = step > 1 ? static_cast<int>(std::floor(exact - step / 2 + 1e-9)) : nearest - 1;
              highest = step > 1 ? static_cast<int>(std::ceil(exact + step / 2 - 1e-9)) - 1 : nearest + 1;
            }
            ok = TagOf(p) == kNew && shownAcross == across && shownAlong >= lowest && shownAlong <= highest;
          }
          if (!ok && ++wrong <= 3) ADD_FAILURE() << "(" << x << ", " << y << ") shows " << Describe(p);
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(AxisWipes, StretchedBandsShowWholeLinesInOrder) {
  // Stretching never runs backwards and covers the source evenly: each
  // picture column of the source range appears, in order.
  const Bitmap f = Frame(2, 400, 10, 50);  // the picture squeezed into 200 columns
  for (int x = 1; x < 200; ++x) EXPECT_GE(XOf(f.PixelAt(x, 0)), XOf(f.PixelAt(x - 1, 0))) << x;
  EXPECT_LE(XOf(f.PixelAt(0, 0)), 1);
  EXPECT_GE(XOf(f.PixelAt(199, 0)), 398);
}

TEST(AxisWipes, ExamplesAlongTheWidth) {
  // 5 "Reveal from left", W 400, Progress 30 (X = 120).
  Bitmap f = Frame(5, 400, 100, 30);
  for (int x : {0, 119}) EXPECT_EQ(f.PixelAt(x, 50), kNew | 50 << 12 | x) << x;
  for (int x : {120, 399}) EXPECT_EQ(f.PixelAt(x, 50), kOld | 50 << 12 | x) << x;

  // 3 "Slide in from right" at X = 120: columns 280..399 show picture columns 0..119.
  f = Frame(3, 400, 100, 30);
  EXPECT_EQ(f.PixelAt(279, 7), kOld | 7 << 12 | 279);
  for (int x : {280, 300, 399}) EXPECT_EQ(f.PixelAt(x, 7), kNew | 7 << 12 | (x - 280)) << x;

  // 10 "Expand out from middle", W 401, X 100: a band 100 wide from column 150.
  f = Frame(10, 401, 10, 25);
  EXPECT_EQ(TagOf(f.PixelAt(149, 0)), kOld);
  EXPECT_EQ(TagOf(f.PixelAt(150, 0)), kNew);
  EXPECT_EQ(TagOf(f.PixelAt(249, 0)), kNew);
  EXPECT_EQ(TagOf(f.PixelAt(250, 0)), kOld);

  // 7 "Expand in from right", W 400, X 100: about 7 times enlarged from the
  // left edge, so the 400 visible columns show picture columns 0 to about 57.
  f = Frame(7, 400, 10, 25);
  EXPECT_EQ(f.PixelAt(0, 3), kNew | 3 << 12 | 0);
  EXPECT_GE(XOf(f.PixelAt(399, 3)), 56);
  EXPECT_LE(XOf(f.PixelAt(399, 3)), 57);

  // 9 "Expand in to middle", W 400, X 100: columns 180..219, ten times enlarged.
  f = Frame(9, 400, 10, 25);
  EXPECT_EQ(XOf(f.PixelAt(0, 0)), 180);
  EXPECT_EQ(XOf(f.PixelAt(399, 0)), 219);
  for (int x = 0; x < 400; ++x) ASSERT_EQ(TagOf(f.PixelAt(x, 0)), kNew) << "nothing old stays visible";
}

TEST(AxisWipes, ExpandInToMiddleHorizUsesTheHeightRuleForATallPicture) {
  // 7 x 100 at 50 percent: Y = 50 by the height rule (the width rule would
  // give X = 4 and Y = 57).
  const Bitmap picture = Pattern(7, 100, kNew);
  Bitmap expected = Pattern(7, 100, kOld);
  Effects[26].Proc(expected, picture, 7, 100, 4, 50, 50);
  EXPECT_TRUE(Frame(26, 7, 100, 50) == expected);
  // Rows 25..74 over -50..149: the top row shows picture row 37.
  EXPECT_EQ(YOf(expected.PixelAt(0, 0)), 37);
}

TEST(AxisWipes, EveryMemberKeepsPicturePixelsOnTheirLineAcrossTheAxis) {
  // Horizontal members never move a pixel to another row, vertical ones never
  // to another column, and every pixel is either old or new.
  const int horizontal[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const int vertical[] = {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
  for (int progress : {1, 37, 99}) {
    for (int style : horizontal) {
      const Bitmap f = Frame(style, 64, 48, progress);
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
          const Pixel p = f.PixelAt(x, y);
          ASSERT_TRUE(TagOf(p) == kOld || TagOf(p) == kNew) << style;
          ASSERT_EQ(YOf(p), y) << "effect " << style << " at " << progress;
        }
    }
    for (int style : vertical) {
      const Bitmap f = Frame(style, 48, 64, progress);
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 48; ++x) {
          const Pixel p = f.PixelAt(x, y);
          ASSERT_TRUE(TagOf(p) == kOld || TagOf(p) == kNew) << style;
          ASSERT_EQ(XOf(p), x) << "effect " << style << " at " << progress;
        }
    }
  }
}

}  // namespace
}  // namespace lmv
