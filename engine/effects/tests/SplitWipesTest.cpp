// The split, unroll and build-up wipes: every member against the copies it is
// made of, the rolls line by line with their shading, and the worked examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/EffectHelpers.h"
#include "engine/EffectTable.h"
#include "engine/effects/tests/EffectFrames.h"

namespace lmv {
namespace {

using namespace lmv::testing;

// Every member but the unrolls, as the copies it is made of.
const Member kMembers[] = {
    {12, [](int W, int H, int X, int) {
       return std::vector{Block(0, 0, X / 2, H, 0, 0), Block(W - X / 2, 0, X / 2, H, W - X / 2, 0)};
     }},
    {13, [](int W, int H, int X, int) {
       return std::vector{Stretch(0, 0, X / 2, H, 0, 0, W / 2, H), Stretch(W - X / 2, 0, X / 2, H, W / 2, 0, W / 2, H)};
     }},
    {16, [](int W, int H, int X, int) {
       return std::vector{Block(0, 0, X, H, 0, 0), Stretch(X, 0, W - X, H, X, 0, std::min(W - X, W / 10), H)};
     }},
    {17, [](int W, int H, int X, int) {
       const int s = std::max(W - X - W / 10, 0);
       return std::vector{Block(W - X, 0, X, H, W - X, 0), Stretch(0, 0, W - X, H, s, 0, W - X - s, H)};
     }},
    {29, [](int W, int H, int, int Y) {
       return std::vector{Block(0, 0, W, Y / 2, 0, 0), Block(0, H - Y / 2, W, Y / 2, 0, H - Y / 2)};
     }},
    {30, [](int W, int H, int, int Y) {
       return std::vector{Stretch(0, 0, W, Y / 2, 0, 0, W, H / 2), Stretch(0, H - Y / 2, W, Y / 2, 0, H / 2, W, H / 2)};
     }},
    {33, [](int W, int H, int, int Y) {
       return std::vector{Block(0, 0, W, Y, 0, 0), Stretch(0, Y, W, H - Y, 0, Y, W, std::min(H - Y, H / 10))};
     }},
    {34, [](int W, int H, int, int Y) {
       const int s = std::max(H - Y - H / 10, 0);
       return std::vector{Block(0, H - Y, W, Y, 0, H - Y), Stretch(0, 0, W, H - Y, 0, s, W, H - Y - s)};
     }},
    {55, [](int W, int H, int X, int Y) {
       const int a = X / 2, b = Y / 2;
       return std::vector{Block(0, 0, a, b, 0, 0), Block(0, H - b, a, b, 0, H - b),
                          Block(W - a, H - b, a, b, W - a, H - b), Block(W - a, 0, a, b, W - a, 0)};
     }},
    {56, [](int W, int H, int X, int Y) {
       const int a = X / 2, b = Y / 2, hw = W / 2, hh = H / 2;
       return std::vector{Stretch(0, 0, a, b, 0, 0, hw, hh), Stretch(0, H - b, a, b, 0, hh, hw, hh),
                          Stretch(W - a, H - b, a, b, hw, hh, hw, hh), Stretch(W - a, 0, a, b, hw, 0, hw, hh)};
     }},
    {57, [](int W, int H, int X, int Y) {
       const int hw = W / 2, hh = H / 2;
       return std::vector{Block(X / 2 - hw, 0, hw, hh, 0, 0), Block(hw, Y / 2 - hh, hw, hh, hw, 0),
                          Block(W - X / 2, hh, hw, hh, hw, hh), Block(0, H - Y / 2, hw, hh, 0, hh)};
     }},
};

TEST(SplitWipes, EveryMemberIsItsCopies) {
  ExpectMembersShowTheirCopies(kMembers, {{400, 300}, {301, 403}, {17, 9}, {9, 17}});
}

TEST(SplitWipes, BuildUpExamples) {
  // 16 at X = 200 on W = 400: r = 40, picture columns 200..239 five times each over 200..399.
  Bitmap f = Frame(16, 400, 30, 50);
  for (int x = 0; x < 400; ++x) {
    const int want = x < 200 ? x : 200 + (x - 200) / 5;
    ASSERT_EQ(f.PixelAt(x, 7), kNew | 7 << 12 | static_cast<Pixel>(want)) << x;
  }
  // 17 at X = 390 on W = 400: W - X = 10, s = 0: columns 0..9 one to one, the
  // rest exact, so the whole frame is the picture.
  Bitmap g = Pattern(400, 30, kOld);
  Effects[17].Proc(g, Pattern(400, 30, kNew), 400, 30, 390, 1, 97);
  EXPECT_TRUE(FrameShows(g, {Block(0, 0, 400, 30, 0, 0)}));
}

TEST(SplitWipes, QuartersSlideInExample) {
  // 57 at 50 % on 400 x 300 (X = 200, Y = 150): the top-left quarter at
  // (-100, 0), the top-right at (200, -75), the bottom-right at (300, 150),
  // the bottom-left at (0, 225).
  const Bitmap f = Frame(57, 400, 300, 50);
  EXPECT_EQ(f.PixelAt(0, 0), kNew | 0 << 12 | 100);       // top-left quarter, picture (100, 0)
  EXPECT_EQ(f.PixelAt(99, 149), kNew | 149 << 12 | 199);
  EXPECT_EQ(f.PixelAt(200, 0), kNew | 75 << 12 | 200);    // top-right quarter, picture (200, 75)
  EXPECT_EQ(f.PixelAt(399, 74), kNew | 149 << 12 | 399);
  EXPECT_EQ(f.PixelAt(300, 150), kNew | 150 << 12 | 200);  // bottom-right quarter, picture (200, 150)
  EXPECT_EQ(f.PixelAt(399, 299), kNew | 299 << 12 | 299);
  EXPECT_EQ(f.PixelAt(0, 225), kNew | 150 << 12 | 0);      // bottom-left quarter, picture (0, 150)
  EXPECT_EQ(f.PixelAt(199, 299), kNew | 224 << 12 | 199);
  for (Point old : {Point{100, 0}, Point{199, 149}, Point{200, 75}, Point{299, 224}, Point{200, 150}, Point{0, 224}})
    EXPECT_EQ(TagOf(f.PixelAt(old.x, old.y)), kOld) << old.x << ", " << old.y;
}

// An unroll, line by line along its axis. The pictures are a flat grey whose
// fourth byte names the line (mod 256), so that the shading shows in the
// colour and the flip in the fourth byte.
struct Unroll {
  int style;
  bool vertical;
  int progress;          // on 400 lines along the axis: X (Y) = 4 * progress
  int exactFirst, exactLast;  // lines showing the picture in place
  int rollFirst, rollCount;   // the roll
  int mirrorSum;              // a roll line shows picture line mirrorSum - line
};
const Unroll kUnrolls[] = {
    // 14 at X = 100: r = 40; column 139 shows 140, column 100 shows 179.
    {14, false, 25, 0, 99, 100, 40, 279},
    // 14 at X = 380: W - X = 20 < 80, r = 10; column 380 shows 399, 389 shows 390.
    {14, false, 95, 0, 379, 380, 10, 779},
    // 15 at X = 100: the roll 260..299 shows 220..259 flipped (299 shows 220).
    {15, false, 25, 300, 399, 260, 40, 519},
    // 15 at X = 380: the roll 10..19 shows 0..9 flipped (19 shows 0).
    {15, false, 95, 20, 399, 10, 10, 19},
    {31, true, 25, 0, 99, 100, 40, 279},
    {31, true, 95, 0, 379, 380, 10, 779},
    {32, true, 25, 300, 399, 260, 40, 519},
    {32, true, 95, 20, 399, 10, 10, 19},
};

constexpr Pixel kGrey = Rgb(128, 128, 128);
constexpr Pixel kOldColour = Rgb(1, 2, 3);

Bitmap Sheet(int W, int H, bool vertical) {
  Bitmap b(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b.SetPixel(x, y, kGrey | static_cast<Pixel>((vertical ? y : x) & 0xFF) << 24);
  return b;
}

TEST(SplitWipes, UnrollsShowTheFlippedRollShaded) {
  for (const Unroll& u : kUnrolls) {
    SCOPED_TRACE(::testing::Message() << "effect " << u.style << " at " << u.progress);
    const int W = u.vertical ? 30 : 400, H = u.vertical ? 400 : 30;
    Bitmap f(W, H, kOldColour);
    DrawTransitionStep(f, Sheet(W, H, u.vertical), u.style, u.progress);
    // The shading the roll should carry: the band helper on flat grey.
    Bitmap shade(W, H, kGrey);
    if (u.vertical)
      ShadeRowBand(shade, 64, u.rollFirst, u.rollCount);
    else
      ShadeColumnBand(shade, 64, u.rollFirst, u.rollCount);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int line = u.vertical ? y : x;
        const Pixel p = f.PixelAt(x, y);
        Pixel want = kOldColour;
        if (line >= u.exactFirst && line <= u.exactLast)
          want = kGrey | static_cast<Pixel>(line & 0xFF) << 24;
        else if (line >= u.rollFirst && line < u.rollFirst + u.rollCount)
          want = (shade.PixelAt(x, y) & 0xFFFFFF) | static_cast<Pixel>((u.mirrorSum - line) & 0xFF) << 24;
        ASSERT_EQ(p, want) << "(" << x << ", " << y << ")";
      }
  }
}

TEST(SplitWipes, RollShadingIsSixtyFourDeepAtTheEdges) {
  // 14 at X = 100: the band 100..139 climbs by 3 from -64 to -4 at its middle.
  Bitmap f(400, 10, kOldColour);
  DrawTransitionStep(f, Sheet(400, 10, false), 14, 25);
  EXPECT_EQ(f.PixelAt(100, 5) & 0xFFFFFF, Rgb(64, 64, 64));
  EXPECT_EQ(f.PixelAt(120, 5) & 0xFFFFFF, Rgb(124, 124, 124));
  EXPECT_EQ(f.PixelAt(139, 5) & 0xFFFFFF, Rgb(67, 67, 67));
  // 31 at Y = 100: the band 100..139 stepped from its bottom row up.
  Bitmap g(10, 400, kOldColour);
  DrawTransitionStep(g, Sheet(10, 400, true), 31, 25);
  EXPECT_EQ(g.PixelAt(5, 139) & 0xFFFFFF, Rgb(64, 64, 64));
  EXPECT_EQ(g.PixelAt(5, 120) & 0xFFFFFF, Rgb(121, 121, 121));
  EXPECT_EQ(g.PixelAt(5, 100) & 0xFFFFFF, Rgb(61, 61, 61));
}

TEST(SplitWipes, UnrollsDrawNothingAtZeroAndOnlyTheExactPartWhenNarrow) {
  for (int style : {14, 15, 31, 32}) {
    Bitmap f = Pattern(400, 300, kOld);
    Effects[style].Proc(f, Pattern(400, 300, kNew), 400, 300, 0, 0, 1);
    EXPECT_TRUE(FrameShows(f, {})) << style;
  }
  // Below 10 pixels a tenth is 0: no roll, no smear.
  for (int progress = 1; progress <= 99; ++progress) {
    const int X = EffectExtents(9, 5, progress).X, Y = EffectExtents(5, 9, progress).Y;
    EXPECT_TRUE(FrameShows(Frame(14, 9, 5, progress), {Block(0, 0, X, 5, 0, 0)})) << progress;
    EXPECT_TRUE(FrameShows(Frame(15, 9, 5, progress), {Block(9 - X, 0, X, 5, 9 - X, 0)})) << progress;
    EXPECT_TRUE(FrameShows(Frame(16, 9, 5, progress), {Block(0, 0, X, 5, 0, 0)})) << progress;
    EXPECT_TRUE(FrameShows(Frame(31, 5, 9, progress), {Block(0, 0, 5, Y, 0, 0)})) << progress;
    EXPECT_TRUE(FrameShows(Frame(32, 5, 9, progress), {Block(0, 9 - Y, 5, Y, 0, 9 - Y)})) << progress;
    EXPECT_TRUE(FrameShows(Frame(33, 5, 9, progress), {Block(0, 0, 5, Y, 0, 0)})) << progress;
  }
}

}  // namespace
}  // namespace lmv
