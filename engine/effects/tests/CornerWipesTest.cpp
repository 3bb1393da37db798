// The corner and centre wipes: every member against the copy it is made of,
// and the worked examples pixel by pixel.
#include <gtest/gtest.h>

#include <functional>

#include "engine/EffectTable.h"
#include "engine/effects/tests/EffectFrames.h"

namespace lmv {
namespace {

using namespace lmv::testing;

struct Member {
  int style;
  std::function<Copy(int W, int H, int X, int Y)> copy;
};

// Every member but 54, which copies through a clip (checked below).
const Member kMembers[] = {
    {35, [](int W, int H, int X, int Y) { return Stretch(W - X, H - Y, X, Y, 0, 0, W, H); }},
    {36, [](int W, int H, int X, int Y) { return Stretch(W - X, 0, X, Y, 0, 0, W, H); }},
    {37, [](int W, int H, int X, int Y) { return Stretch(0, 0, X, Y, 0, 0, W, H); }},
    {38, [](int W, int H, int X, int Y) { return Stretch(0, H - Y, X, Y, 0, 0, W, H); }},
    {39, [](int W, int H, int X, int Y) { return Block(W - X, H - Y, W, H, 0, 0); }},
    {40, [](int W, int H, int X, int Y) { return Block(W - X, Y - H, W, H, 0, 0); }},
    {41, [](int W, int H, int X, int Y) { return Block(X - W, Y - H, W, H, 0, 0); }},
    {42, [](int W, int H, int X, int Y) { return Block(X - W, H - Y, W, H, 0, 0); }},
    {43, [](int W, int H, int X, int Y) { return Block(0, 0, X, Y, 0, 0); }},
    {44, [](int W, int H, int X, int Y) { return Block(0, H - Y, X, Y, 0, H - Y); }},
    {45, [](int W, int H, int X, int Y) { return Block(W - X, H - Y, X, Y, W - X, H - Y); }},
    {46, [](int W, int H, int X, int Y) { return Block(W - X, 0, X, Y, W - X, 0); }},
    {47, [](int W, int H, int X, int Y) { return Stretch(0, 0, 2 * W - X, 2 * H - Y, 0, 0, X, Y); }},
    {48, [](int W, int H, int X, int Y) { return Stretch(0, Y - H, 2 * W - X, 2 * H - Y, 0, H - Y, X, Y); }},
    {49, [](int W, int H, int X, int Y) { return Stretch(X - W, Y - H, 2 * W - X, 2 * H - Y, W - X, H - Y, X, Y); }},
    {50, [](int W, int H, int X, int Y) { return Stretch(X - W, 0, 2 * W - X, 2 * H - Y, W - X, 0, X, Y); }},
    {51, [](int W, int H, int X, int Y) {
       return Stretch(X - W, Y - H, 3 * W - 2 * X, 3 * H - 2 * Y, (W - X) / 2, (H - Y) / 2, X, Y);
     }},
    {52, [](int W, int H, int X, int Y) { return Stretch((W - X) / 2, (H - Y) / 2, X, Y, 0, 0, W, H); }},
    {53, [](int W, int H, int X, int Y) {
       return Block((W - X) / 2, (H - Y) / 2, X, Y, (W - X) / 2, (H - Y) / 2);
     }},
};

TEST(CornerWipes, EveryMemberIsItsCopy) {
  const struct {
    int W, H;
  } sizes[] = {{400, 300}, {301, 403}, {64, 64}, {17, 9}};
  for (const Member& m : kMembers) {
    for (const auto& size : sizes) {
      for (int progress : {1, 13, 50, 87, 99}) {
        const TEffectExtents e = EffectExtents(size.W, size.H, progress);
        EXPECT_TRUE(FrameShows(Frame(m.style, size.W, size.H, progress), {m.copy(size.W, size.H, e.X, e.Y)}))
            << "effect " << m.style << " on " << size.W << " x " << size.H << " at " << progress;
      }
    }
  }
}

TEST(CornerWipes, RevealInToCentreKeepsOnlyTheShrinkingBoxOld) {
  // 54 at X = 100, Y = 75 on 400 x 300: the old frame remains only in the box
  // from (50, 37) to (350, 263).
  const Bitmap f = Frame(54, 400, 300, 25);
  EXPECT_TRUE(FrameShows(f, {Block(0, 0, 400, 37, 0, 0), Block(0, 263, 400, 37, 0, 263), Block(0, 0, 50, 300, 0, 0),
                             Block(350, 0, 50, 300, 350, 0)}));
  for (int progress : {1, 50, 99}) {
    const TEffectExtents e = EffectExtents(301, 203, progress);
    const int l = e.X / 2, t = e.Y / 2, r = 301 - e.X / 2, b = 203 - e.Y / 2;
    EXPECT_TRUE(FrameShows(Frame(54, 301, 203, progress), {Block(0, 0, 301, t, 0, 0), Block(0, b, 301, 203 - b, 0, b),
                                                           Block(0, 0, l, 203, 0, 0), Block(r, 0, 301 - r, 203, r, 0)}))
        << progress;
  }
}

TEST(CornerWipes, WorkedExamples) {
  // 43 at 400 x 300, Progress 50 (X = 200, Y = 150): the top-left 200 by 150
  // pixels are new, the rest old.
  Bitmap f = Frame(43, 400, 300, 50);
  EXPECT_EQ(f.PixelAt(0, 0), kNew);
  EXPECT_EQ(f.PixelAt(199, 149), kNew | 149 << 12 | 199);
  EXPECT_EQ(f.PixelAt(200, 149), kOld | 149 << 12 | 200);
  EXPECT_EQ(f.PixelAt(199, 150), kOld | 150 << 12 | 199);

  // 41 at the same values: the picture's bottom-right quarter (columns
  // 200..399, rows 150..299) in the top-left quarter.
  f = Frame(41, 400, 300, 50);
  EXPECT_EQ(f.PixelAt(0, 0), kNew | 150 << 12 | 200);
  EXPECT_EQ(f.PixelAt(199, 149), kNew | 299 << 12 | 399);
  EXPECT_EQ(TagOf(f.PixelAt(200, 0)), kOld);
  EXPECT_EQ(TagOf(f.PixelAt(0, 150)), kOld);

  // 53 at W = 401, H = 301, X = 100, Y = 75: the new box at (150, 113), 100 by 75.
  ASSERT_EQ(EffectExtents(401, 301, 25).X, 100);
  ASSERT_EQ(EffectExtents(401, 301, 25).Y, 75);
  f = Frame(53, 401, 301, 25);
  EXPECT_EQ(f.PixelAt(150, 113), kNew | 113 << 12 | 150);
  EXPECT_EQ(f.PixelAt(249, 187), kNew | 187 << 12 | 249);
  for (Point old : {Point{149, 113}, Point{150, 112}, Point{250, 187}, Point{249, 188}})
    EXPECT_EQ(TagOf(f.PixelAt(old.x, old.y)), kOld) << old.x << ", " << old.y;

  // 51 at 400 x 300, Progress 20 (X = 80, Y = 60): the box (160, 120, 80, 60)
  // stretched 13 times over (-320, -240, 1040, 780): the frame shows about
  // the middle 31 by 23 pixels of the picture, and nothing old.
  f = Frame(51, 400, 300, 20);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) ASSERT_EQ(TagOf(f.PixelAt(x, y)), kNew) << x << ", " << y;
  EXPECT_NEAR(XOf(f.PixelAt(0, 0)), 184, 1);
  EXPECT_NEAR(YOf(f.PixelAt(0, 0)), 138, 1);
  EXPECT_NEAR(XOf(f.PixelAt(399, 299)), 215, 1);
  EXPECT_NEAR(YOf(f.PixelAt(399, 299)), 161, 1);
}

TEST(CornerWipes, SquarePicturesGrowEvenly) {
  // A square picture has X = Y at every frame: the revealed corner is square.
  for (int progress = 1; progress <= 99; ++progress) {
    const Bitmap f = Frame(45, 50, 50, progress);
    int across = 0, down = 0;
    for (int i = 0; i < 50; ++i) {
      across += TagOf(f.PixelAt(i, 49)) == kNew;
      down += TagOf(f.PixelAt(49, i)) == kNew;
    }
    EXPECT_EQ(across, down) << progress;
  }
}

}  // namespace
}  // namespace lmv
