// Push, squeeze and pivot: the pushes against the two copies each is made of
// (the first moving the old frame within the screen), the worked examples, and
// the pivots pixel by pixel at 99 and by the corner they enter through.
#include <gtest/gtest.h>

#include <functional>

#include "engine/EffectTable.h"
#include "engine/effects/tests/EffectFrames.h"

namespace lmv {
namespace {

using namespace lmv::testing;

const Member kPushes[] = {
    {129, [](int W, int H, int X, int) {
       return std::vector{Block(X, 0, W - X, H, 0, 0, kOld), Block(0, 0, X, H, W - X, 0)};
     }},
    {130, [](int W, int H, int X, int) {
       return std::vector{Block(0, 0, W - X, H, X, 0, kOld), Block(W - X, 0, X, H, 0, 0)};
     }},
    {131, [](int W, int H, int X, int) {
       return std::vector{Stretch(X, 0, W - X, H, 0, 0, W, H, kOld), Block(0, 0, X, H, W - X, 0)};
     }},
    {132, [](int W, int H, int X, int) {
       return std::vector{Stretch(0, 0, W - X, H, 0, 0, W, H, kOld), Block(W - X, 0, X, H, 0, 0)};
     }},
    {133, [](int W, int H, int, int Y) {
       return std::vector{Block(0, Y, W, H - Y, 0, 0, kOld), Block(0, 0, W, Y, 0, H - Y)};
     }},
    {134, [](int W, int H, int, int Y) {
       return std::vector{Block(0, 0, W, H - Y, 0, Y, kOld), Block(0, H - Y, W, Y, 0, 0)};
     }},
    {135, [](int W, int H, int, int Y) {
       return std::vector{Stretch(0, Y, W, H - Y, 0, 0, W, H, kOld), Block(0, 0, W, Y, 0, H - Y)};
     }},
    {136, [](int W, int H, int, int Y) {
       return std::vector{Stretch(0, 0, W, H - Y, 0, 0, W, H, kOld), Block(0, H - Y, W, Y, 0, 0)};
     }},
};

TEST(Pushes, EveryMemberIsItsTwoCopies) {
  ExpectMembersShowTheirCopies(kPushes, {{400, 300}, {301, 403}, {17, 9}, {2, 2}});
}

TEST(Pushes, PushRightAtHalfway) {
  // 800 x 600 at 50: columns 400..799 show the left half of the old frame,
  // columns 0..399 the right half of the new picture.
  const Bitmap f = Frame(129, 800, 600, 50);
  for (int y : {0, 299, 599})
    for (int x = 0; x < 800; ++x) {
      const Pixel want = x < 400 ? kNew | static_cast<Pixel>(y) << 12 | static_cast<Pixel>(x + 400)
                                 : kOld | static_cast<Pixel>(y) << 12 | static_cast<Pixel>(x - 400);
      ASSERT_EQ(f.PixelAt(x, y), want) << x << ", " << y;
    }
}

TEST(Pushes, SqueezeKeepsTheWholeOldFrameVisible) {
  // 135 and 131: the lines beyond the extent show the old frame from its first
  // line to its last, in order, each skipping no more than the squeeze drops
  // (the nearest-pixel stretch may leave out a few lines at either end).
  for (int progress : {10, 50, 90}) {
    const Bitmap down = Frame(135, 200, 150, progress), right = Frame(131, 150, 200, progress);
    const int Y = EffectExtents(200, 150, progress).Y, X = EffectExtents(150, 200, progress).X;
    ASSERT_EQ(X, Y);
    const int kept = 150 - Y, drop = (150 + kept - 1) / kept;  // old lines per shown line, rounded up
    std::vector<int> rows, columns;
    for (int i = Y; i < 150; ++i) {
      rows.push_back(YOf(down.PixelAt(3, i)));
      columns.push_back(XOf(right.PixelAt(i, 3)));
    }
    for (const std::vector<int>& lines : {rows, columns}) {
      EXPECT_LE(lines.front(), drop) << progress;
      EXPECT_GE(lines.back(), 149 - drop) << progress;
      for (std::size_t k = 1; k < lines.size(); ++k)
        ASSERT_TRUE(lines[k] > lines[k - 1] && lines[k] - lines[k - 1] <= drop) << progress << " line " << k;
    }
  }
}

// The pivots at 99: a turn of pi / 200, so s = Trunc(sin(-angle) * 65536) is
// -1029 for a positive angle and 1029 for a negative one, c = 65527. Each
// frame pixel (x, y from the bottom) takes the picture pixel
// (CX + floor((dx c - dy s) / 65536), CY + floor((dx s + dy c) / 65536)),
// dx = x + 1 - CX, dy = y + 1 - CY, when that lies inside the picture.
long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

struct Pivot {
  int style;
  bool right, top;  // the pivot: CX = W or -1, CY = H or -1 (rows from the bottom)
  long long s;
};
const Pivot kPivots[] = {
    {120, false, false, -1029},  // about the bottom-left corner
    {121, false, true, 1029},    // about the top-left corner
    {122, true, false, 1029},    // about the bottom-right corner
    {123, true, true, -1029},    // about the top-right corner
};

TEST(Pivots, AtNinetyNineTheTurnIsPiOverTwoHundred) {
  constexpr long long c = 65527;
  const int W = 400, H = 300;
  for (const Pivot& p : kPivots) {
    const int CX = p.right ? W : -1, CY = p.top ? H : -1;
    Bitmap want = Pattern(W, H, kOld);
    for (int row = 0; row < H; ++row)
      for (int x = 0; x < W; ++x) {
        const long long dx = x + 1 - CX, dy = (H - 1 - row) + 1 - CY;
        const long long u = CX + FloorDiv(dx * c - dy * p.s, 65536), v = CY + FloorDiv(dx * p.s + dy * c, 65536);
        if (u >= 0 && u < W && v >= 0 && v < H)
          want.SetPixel(x, row, kNew | static_cast<Pixel>(H - 1 - v) << 12 | static_cast<Pixel>(u));
      }
    const Bitmap f = Frame(p.style, W, H, 99);
    EXPECT_TRUE(f == want) << "effect " << p.style;
    // Almost, not quite, in place.
    int stillOld = 0;
    for (int row = 0; row < H; ++row)
      for (int x = 0; x < W; ++x) stillOld += TagOf(f.PixelAt(x, row)) == kOld;
    EXPECT_GT(stillOld, 0) << p.style;
    EXPECT_LT(stillOld, W * H / 50) << p.style;
  }
}

TEST(Pivots, EveryPixelTakesThePixelTurnedBackAboutThePivot) {
  // All progress values on awkward sizes: the frame pixel by pixel against
  // the turn written out, with the angle of the pivot table.
  const long double pi = 3.1415926535897932385L;
  const struct {
    int W, H;
  } sizes[] = {{1, 1}, {7, 3}, {3, 7}, {2, 2}, {101, 57}, {57, 101}};
  for (const Pivot& p : kPivots) {
    for (const auto& size : sizes) {
      const int W = size.W, H = size.H, CX = p.right ? W : -1, CY = p.top ? H : -1;
      const Bitmap picture = Pattern(W, H, kNew);
      for (int progress = 1; progress <= 99; ++progress) {
        // Positive (counter-clockwise) for 120 and 123, negative for 121 and 122.
        const long double angle = (p.s < 0 ? 100 - progress : progress - 100) * pi / 200;
        const long long s = static_cast<long long>(std::trunc(std::sin(-angle) * 65536.0L));
        const long long c = static_cast<long long>(std::trunc(std::cos(-angle) * 65536.0L));
        Bitmap want = Pattern(W, H, kOld);
        for (int row = 0; row < H; ++row)
          for (int x = 0; x < W; ++x) {
            const long long dx = x + 1 - CX, dy = (H - 1 - row) + 1 - CY;
            const long long u = CX + FloorDiv(dx * c - dy * s, 65536), v = CY + FloorDiv(dx * s + dy * c, 65536);
            if (u >= 0 && u < W && v >= 0 && v < H)
              want.SetPixel(x, row, picture.PixelAt(static_cast<int>(u), H - 1 - static_cast<int>(v)));
          }
        Bitmap screen = Pattern(W, H, kOld);
        DrawTransitionStep(screen, picture, p.style, progress);
        ASSERT_TRUE(screen == want) << "effect " << p.style << " on " << W << " x " << H << " at " << progress;
      }
    }
  }
}

TEST(Pivots, EachEntersThroughTheCornerItIsNamedAfter) {
  // At 10 % the picture is still turned by 81 degrees: only a thin wedge of it
  // shows, along the side of the pivot, widest at the named corner.
  const int W = 400, H = 300;
  const struct {
    int style;
    bool right, top;  // the corner it enters through
  } cases[] = {{120, false, true}, {121, false, false}, {122, true, true}, {123, true, false}};
  for (const auto& k : cases) {
    const Bitmap f = Frame(k.style, W, H, 10);
    int quadrant[2][2] = {};  // [right][bottom]
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (TagOf(f.PixelAt(x, y)) == kNew) ++quadrant[x >= W / 2][y >= H / 2];
    const int named = quadrant[k.right][!k.top], sameSide = quadrant[k.right][k.top];
    EXPECT_GT(named, 1000) << k.style;
    EXPECT_GT(named, 2 * sameSide) << k.style;
    EXPECT_EQ(quadrant[!k.right][0] + quadrant[!k.right][1], 0) << k.style;
  }
}

}  // namespace
}  // namespace lmv
