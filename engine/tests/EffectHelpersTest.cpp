#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ComplexRegion.h"
#include "engine/EffectHelpers.h"
#include "engine/raster/Blit.h"
#include "engine/raster/Random.h"
#include "engine/tests/TestPictures.h"

namespace lmv {
namespace {

constexpr Pixel kGrey = 0x55808080;  // fourth byte 0x55: the helpers must leave it alone

std::vector<int> ColumnOffsets(const Bitmap& bm, int left, int count, int row) {
  std::vector<int> o;
  for (int k = 0; k < count; ++k) o.push_back(RedOf(bm.PixelAt(left + k, row)) - 128);
  return o;
}

TEST(TComplexRegion, StartsEmptyAndGivesNoRegion) {
  TComplexRegion b;
  EXPECT_EQ(b.Count, 0);
  EXPECT_EQ(b.Capacity, 0);
  EXPECT_EQ(b.Data, nullptr);
  EXPECT_EQ(b.Bounds, (Rect{2147483647, 2147483647, -2147483647, -2147483647}));
  EXPECT_FALSE(b.CreateRegion().has_value());
}

TEST(TComplexRegion, OnlyEmptyRectanglesGiveAnEmptyRegion) {
  TComplexRegion b;
  b.AddRect(5, 5, 5, 9);
  b.AddRect(9, 9, 3, 3);  // inverted: stored as passed, adds nothing
  EXPECT_EQ(b.Data[1], (Rect{9, 9, 3, 3}));
  EXPECT_EQ(b.Bounds, (Rect{5, 5, 5, 9}));  // each edge on its own
  const std::optional<Region> r = b.CreateRegion();
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->IsEmpty());
}

TEST(TComplexRegion, GrowsBy500AndKeepsEveryRectangle) {
  TComplexRegion b;
  std::vector<int> capacities;
  for (int i = 0; i < 1200; ++i) {
    const int before = b.Capacity;
    b.AddRect(i % 40 * 10, i / 40 * 3, i % 40 * 10 + 5, i / 40 * 3 + 2);
    if (b.Capacity != before) capacities.push_back(b.Capacity);
  }
  EXPECT_EQ(capacities, (std::vector<int>{500, 1000, 1500}));
  EXPECT_EQ(b.Count, 1200);
  EXPECT_EQ(b.Next, b.Data.get() + 1200);
  EXPECT_EQ(b.Data[0], (Rect{0, 0, 5, 2}));
  EXPECT_EQ(b.Data[1199], (Rect{390, 87, 395, 89}));
  const std::optional<Region> r = b.CreateRegion();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(b.Header.Count, 1200);
  EXPECT_EQ(b.Header.Size, 32);
  EXPECT_EQ(b.Header.Type, 1);
  EXPECT_EQ(b.Header.Bound, (Rect{0, 0, 395, 89}));
  for (int i = 0; i < 1200; ++i) {
    const Rect& rc = b.Data[i];
    ASSERT_TRUE(r->Contains(rc.left, rc.top) && r->Contains(rc.right - 1, rc.bottom - 1)) << i;
    ASSERT_FALSE(r->Contains(rc.right, rc.top)) << i;
  }
  b.Clear();
  EXPECT_EQ(b.Capacity, 0);
  EXPECT_FALSE(b.CreateRegion().has_value());
}

TEST(ShadeColumnBand, OffsetTableClimbsToTheMiddleAndFalls) {
  struct Case {
    int count, depth;
    std::vector<int> offsets;
  } cases[] = {
      {20, 64, {-64, -58, -52, -46, -40, -34, -28, -22, -16, -10, -4, -10, -16, -22, -28, -34, -40, -46, -52, -58}},
      // Depth below half the count: one step every n div Depth columns.
      {20, 3, {-3, -3, -3, -2, -2, -2, -1, -1, -1, 0, 0, 0, -1, -1, -1, -2, -2, -2, -3, -3}},
      {2, 64, {-64, 0}},
  };
  for (const Case& c : cases) {
    Bitmap bm(30, 3, kGrey);
    ShadeColumnBand(bm, c.depth, 4, c.count);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(ColumnOffsets(bm, 4, c.count, row), c.offsets) << c.count << "/" << c.depth;
    EXPECT_EQ(bm.PixelAt(3, 0), kGrey);
    EXPECT_EQ(bm.PixelAt(4 + c.count, 0), kGrey);
    EXPECT_EQ(bm.PixelAt(4, 1) >> 24, 0x55u);
  }
}

TEST(ShadeColumnBand, NothingToDoAndClamping) {
  Bitmap bm(10, 2, kGrey);
  ShadeColumnBand(bm, 64, 2, 1);
  ShadeColumnBand(bm, 0, 2, 6);
  EXPECT_EQ(bm, Bitmap(10, 2, kGrey));
  Bitmap dark(10, 1, Rgb(10, 200, 5));
  ShadeColumnBand(dark, 255, 0, 10);
  EXPECT_EQ(dark.PixelAt(0, 0), Rgb(0, 0, 0));
  Bitmap light(10, 1, Rgb(250, 250, 250));
  ShadeColumnBand(light, -200, 0, 4);  // a negative depth brightens; still clamped
  EXPECT_EQ(light.PixelAt(0, 0), Rgb(255, 255, 255));
  // A band reaching past the bitmap shades only the columns inside.
  Bitmap edge(6, 2, kGrey);
  ShadeColumnBand(edge, 64, 3, 20);
  EXPECT_EQ(ColumnOffsets(edge, 3, 3, 0), (std::vector<int>{-64, -58, -52}));
}

TEST(ShadeRowBand, StepsFromTheBottomRowUp) {
  Bitmap bm(3, 12, kGrey);
  ShadeRowBand(bm, 64, 2, 4);  // c = 2: e = 1, d = 32
  std::vector<int> rows;
  for (int y = 0; y < 12; ++y) rows.push_back(RedOf(bm.PixelAt(1, y)) - 128);
  EXPECT_EQ(rows, (std::vector<int>{0, 0, -96, -64, -32, -64, 0, 0, 0, 0, 0, 0}));
  Bitmap slow(2, 12, kGrey);
  ShadeRowBand(slow, 2, 0, 12);  // c = 6: e = 3, d = 1
  rows.clear();
  for (int y = 0; y < 12; ++y) rows.push_back(RedOf(slow.PixelAt(0, y)) - 128);
  EXPECT_EQ(rows, (std::vector<int>{-3, -3, -3, -2, -2, -2, -1, -1, -1, -2, -2, -2}));
}

TEST(ShadeRowBand, ClampsEveryChannelOfWideRows) {
  // Rows wide enough to be shaded several pixels at a time, every byte value.
  Bitmap bm(37, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 37; ++x) bm.SetPixel(x, y, static_cast<Pixel>((x * 2654435761u) ^ (y * 40503u)));
  Bitmap dark = bm, light = bm;
  ShadeRowBand(dark, 255, 1, 2);     // c = 1: rows 2 and 1 get -255 and -510
  ShadeRowBand(light, -100, 1, 2);   // e = 0: both rows get +100
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 37; ++x) {
      const Pixel p = bm.PixelAt(x, y);
      const bool band = y == 1 || y == 2;
      EXPECT_EQ(dark.PixelAt(x, y), band ? (p & 0xFF000000u) : p) << x << ", " << y;
      const Pixel up = (p & 0xFF000000u) | Rgb(std::min(RedOf(p) + 100, 255), std::min(GreenOf(p) + 100, 255),
                                               std::min(BlueOf(p) + 100, 255));
      EXPECT_EQ(light.PixelAt(x, y), band ? up : p) << x << ", " << y;
    }
}

TEST(StretchBlocksOver, IsTheOldFrameWithEachBlockStretchedOverItInTurn) {
  // Squeezed and enlarged blocks, mirrored ones, blocks reaching past the
  // edges of either bitmap, empty ones, several on the same rows (apart and
  // overlapping: the later one wins) and none at all. Screen starts as noise
  // of its own, so that a pixel drawn from neither bitmap shows.
  const int W = 300, H = 41;
  const std::vector<std::vector<StretchBlock>> cases = {
      {},
      {{0, 0, 75, 10, 0, 0, 150, 20}},
      {{290, 30, 40, 20, 0, 0, 300, 41}},
      {{-7, -3, 20, 9, 290, 35, 20, 9}},
      {{100, 5, 0, 10, 0, 0, 10, 10}, {5, 5, 10, 10, 0, 0, 0, 10}},
      {{40, 20, -30, 15, 0, 0, 100, 41}, {299, 40, -300, -41, 0, 0, 300, 41}},
      {{0, 0, 13, 7, 0, 0, 150, 20}, {0, 34, 13, 7, 0, 20, 150, 21}, {287, 34, 13, 7, 150, 20, 150, 21},
       {287, 0, 13, 7, 150, 0, 150, 20}},
      {{10, 2, 200, 30, 3, 4, 17, 5}, {150, 10, 120, 25, 0, 0, 300, 41}},
      {{200, 5, 50, 20, 0, 0, 300, 41}, {20, 8, 60, 20, 0, 0, 300, 41}, {120, 0, 30, 41, 0, 0, 300, 41}},
  };
  const Bitmap old = testing::Noise(W, H, 1), picture = testing::Noise(W, H, 2);
  for (std::size_t c = 0; c < cases.size(); ++c) {
    Bitmap want = old;
    for (const StretchBlock& b : cases[c]) StretchCopy(want, b.dx, b.dy, b.dw, b.dh, picture, b.sx, b.sy, b.sw, b.sh);
    Bitmap screen = testing::Noise(W, H, 3);
    StretchBlocksOver(screen, old, picture, cases[c]);
    EXPECT_TRUE(screen == want) << "case " << c;
  }
}

TEST(BlendRect, ZeroKeepsHundredCopiesHalfFloors) {
  Bitmap pic(6, 5, 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) pic.SetPixel(x, y, 0xEE000000u | Rgb(x * 40, y * 50, 255 - x * 30));
  const Bitmap screen0(6, 5, 0x11FF00FFu);
  Bitmap s = screen0;
  BlendRect(s, pic, 0, 0, 0, 6, 5);
  EXPECT_EQ(s, screen0);
  BlendRect(s, pic, 100, 1, 1, 3, 2);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool in = x >= 1 && x < 4 && y >= 1 && y < 3;
      ASSERT_EQ(s.PixelAt(x, y), in ? ((pic.PixelAt(x, y) & 0xFFFFFF) | 0x11000000u) : screen0.PixelAt(x, y)) << x << "," << y;
    }
  Bitmap a(1, 1, Rgb(255, 0, 0)), b(1, 1, Rgb(0, 255, 0));
  BlendRect(a, b, 50, 0, 0, 1, 1);
  EXPECT_EQ(a.PixelAt(0, 0), Rgb(127, 127, 0));
}

TEST(RotateBitmap, TurnsAboutThePivotCountedFromTheBottom) {
  Bitmap src(8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) src.SetPixel(x, y, static_cast<Pixel>(100 + (5 - y) * 10 + x));  // value = 100 + 10 v + u
  // Angle 0: Dest (x, v) takes Source (x + 1, v + 1) (the +1 of the pivot rule);
  // the last column and the top row keep their value.
  Bitmap dst(8, 6, 1);
  RotateBitmap(dst, src, 3, 2, 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const int v = 5 - y;
      const Pixel want = (x + 1 < 8 && v + 1 < 6) ? static_cast<Pixel>(100 + (v + 1) * 10 + x + 1) : 1u;
      ASSERT_EQ(dst.PixelAt(x, y), want) << x << "," << y;
    }
#if defined(__EMSCRIPTEN__)
  // emscripten's sinl and cosl are only as precise as double: sin(-pi/2)
  // comes out a little above -1, and s is -65535. No effect turns by a whole
  // quarter (a pivot at progress 0 draws nothing).
  GTEST_SKIP() << "the quarter turn needs sin(-pi/2) = -1 in long double";
#endif
  // A quarter turn about (4, 3): s = Trunc(sin(-pi/2) * 65536) = -65536, c = 0:
  // u = CX + dy, v = CY - dx.
  Bitmap q(8, 6, 1);
  RotateBitmap(q, src, 4, 3, std::numbers::pi_v<long double> / 2);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const int vb = 5 - y, dx = x + 1 - 4, dy = vb + 1 - 3;
      const int u = 4 + dy, v = 3 - dx;
      const Pixel want = (u >= 0 && u < 8 && v >= 0 && v < 6) ? static_cast<Pixel>(100 + v * 10 + u) : 1u;
      ASSERT_EQ(q.PixelAt(x, y), want) << x << "," << y;
    }
}

// Where the turn takes pixel (x, row) of an h rows high Dest from, as the
// rule gives it for each pixel on its own: with rows counted from the bottom,
// dx = x + 1 - cx and dy = v + 1 - cy, the source is
// (cx + floor((dx c - dy s) / 65536), cy + floor((dx s + dy c) / 65536)) for
// s and c the sine and cosine of -angle in 16.16, truncated. SourceOf gives
// the source's column and row as stored (top row 0), or nothing when it lies
// outside a wd x hd Source.
struct TurnRule {
  TurnRule(int cx, int cy, long double angle)
      : cx(cx),
        cy(cy),
        s(static_cast<long long>(std::trunc(std::sin(-angle) * 65536.0L))),
        c(static_cast<long long>(std::trunc(std::cos(-angle) * 65536.0L))) {}
  std::optional<Point> SourceOf(int x, int row, int h, int wd, int hd) const {
    const long long dx = x + 1 - cx, dy = (h - 1 - row) + 1 - cy;
    const long long U = dx * c - dy * s, V = dx * s + dy * c;
    const long long u = cx + (U >> 16), v = cy + (V >> 16);
    if (u < 0 || u >= wd || v < 0 || v >= hd) return std::nullopt;
    return Point{static_cast<int>(u), static_cast<int>(hd - 1 - v)};
  }
  int cx, cy;
  long long s, c;
};

// A picture whose pixels tell where they came from.
Bitmap Numbered(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, static_cast<Pixel>(y * 10000 + x));
  return b;
}

// Turns of frames wider and taller than the tiles the turn is drawn in (512
// columns by 128 rows) and of one pixel across, at the pivots' corners and
// inside, at the pivots' angles and others, with a source smaller and larger
// than the frame.
struct TurnCase {
  int w, h, wd, hd, cx, cy;
  long double angle;
};
std::string Describe(const TurnCase& k) {
  std::ostringstream o;
  o << k.w << " x " << k.h << " from " << k.wd << " x " << k.hd << " about " << k.cx << "," << k.cy << " by "
    << static_cast<double>(k.angle);
  return o.str();
}
const long double kQuarter = std::numbers::pi_v<long double> / 2;
const TurnCase kTurns[] = {
    {300, 200, 300, 200, -1, -1, kQuarter * 0.37L},   {300, 200, 300, 200, -1, 200, -kQuarter * 0.81L},
    {300, 200, 300, 200, 300, -1, -kQuarter * 0.05L}, {300, 200, 300, 200, 300, 200, kQuarter * 0.99L},
    {257, 131, 190, 160, 100, 60, 2.5L},              {130, 270, 400, 90, 70, 200, -1.2L},
    {200, 150, 200, 150, 90, 80, 0},                  {1100, 37, 1100, 37, -1, -1, kQuarter * 0.02L},
    {1037, 61, 1037, 61, 1037, 61, kQuarter * 0.5L},  {1100, 37, 900, 50, 1100, -1, -kQuarter * 0.97L},
    // A pixel past one and two tiles and bands, nearly no turn and nearly a
    // quarter turn; a single row and a single column; a frame larger than
    // 3840 x 2160.
    {513, 129, 513, 129, -1, -1, kQuarter * 0.01L},   {1025, 257, 1025, 257, 1025, 257, kQuarter * 0.93L},
    {1, 300, 1, 300, -1, 300, -kQuarter * 0.2L},      {300, 1, 300, 1, 300, -1, -kQuarter * 0.001L},
    {600, 1, 40, 700, -1, -1, kQuarter * 0.6L},       {1, 600, 700, 40, 0, 300, kQuarter * 0.9L},
    {4099, 2051, 4099, 2051, -1, 2051, -kQuarter * 0.45L},
    // A small turn whose groups of eight columns read from three source
    // rows, one a little larger than the small turns, and one of about half a
    // turn, which reads each row's pixels right to left.
    {700, 300, 700, 300, -1, -1, kQuarter * 0.1L},    {700, 300, 650, 320, 700, 300, -kQuarter * 0.25L},
    {500, 200, 500, 200, 250, 100, kQuarter * 2.05L},
};

TEST(RotateBitmap, LargePicturesFollowThePerPixelRule) {
  for (const TurnCase& k : kTurns) {
    const TurnRule rule(k.cx, k.cy, k.angle);
    const Bitmap src = Numbered(k.wd, k.hd);
    Bitmap dst(k.w, k.h, 0xDEADBEEF);
    RotateBitmap(dst, src, k.cx, k.cy, k.angle);
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x) {
        const std::optional<Point> from = rule.SourceOf(x, y, k.h, k.wd, k.hd);
        const Pixel want = from ? src.PixelAt(from->x, from->y) : 0xDEADBEEF;
        ASSERT_EQ(dst.PixelAt(x, y), want) << x << "," << y << " of " << Describe(k);
      }
  }
}

TEST(RotateBitmapOver, DrawsTheTurnAndUnderEverywhereElse) {
  // Dest starts as noise of its own, so that a pixel drawn neither from the
  // turn nor from Under shows.
  for (const TurnCase& k : kTurns) {
    const TurnRule rule(k.cx, k.cy, k.angle);
    const Bitmap src = Numbered(k.wd, k.hd), under = testing::Noise(k.w, k.h, 7);
    Bitmap dst = testing::Noise(k.w, k.h, 8);
    RotateBitmapOver(dst, under, src, k.cx, k.cy, k.angle);
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x) {
        const std::optional<Point> from = rule.SourceOf(x, y, k.h, k.wd, k.hd);
        const Pixel want = from ? src.PixelAt(from->x, from->y) : under.PixelAt(x, y);
        ASSERT_EQ(dst.PixelAt(x, y), want) << x << "," << y << " of " << Describe(k);
      }
  }
}

TEST(RotateBitmapOver, SharedOrMismatchedBitmapsGiveUnderCopiedThenTheTurn) {
  // What copying Under to Dest's top left corner and turning Source over it
  // gives, with Source read as it was before.
  const int w = 90, h = 70, cx = -1, cy = h;
  const long double angle = -kQuarter * 0.3L;
  const TurnRule rule(cx, cy, angle);
  enum class Shared { DestIsSource, DestIsUnder, UnderSmaller, UnderLarger, SourceIsUnder };
  for (Shared shared : {Shared::DestIsSource, Shared::DestIsUnder, Shared::UnderSmaller, Shared::UnderLarger,
                        Shared::SourceIsUnder}) {
    const Bitmap stale = testing::Noise(w, h, 1);
    Bitmap dst = stale, otherSource = Numbered(w, h), otherUnder = testing::Noise(w, h, 2);
    if (shared == Shared::UnderSmaller) otherUnder = testing::Noise(w - 13, h - 9, 2);
    if (shared == Shared::UnderLarger) otherUnder = testing::Noise(w + 13, h + 9, 2);
    const Bitmap& source = shared == Shared::DestIsSource ? dst : shared == Shared::SourceIsUnder ? otherUnder : otherSource;
    const Bitmap& under = shared == Shared::DestIsUnder ? dst : otherUnder;
    const Bitmap sourceBefore = source, underBefore = under;
    RotateBitmapOver(dst, under, source, cx, cy, angle);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::optional<Point> from = rule.SourceOf(x, y, h, sourceBefore.Width(), sourceBefore.Height());
        const bool underHere = x < underBefore.Width() && y < underBefore.Height();
        const Pixel want = from        ? sourceBefore.PixelAt(from->x, from->y)
                           : underHere ? underBefore.PixelAt(x, y)
                                       : stale.PixelAt(x, y);
        ASSERT_EQ(dst.PixelAt(x, y), want) << x << "," << y << " sharing " << static_cast<int>(shared);
      }
  }
}

TEST(RotateBitmap, InPlaceReadsEachPixelAsTheWalkLeftIt) {
  // Within one bitmap the rows are walked from the top down and each row from
  // right to left, each pixel read from the bitmap as it is at that moment:
  // pixels above and to the right are already turned. (Between two bitmaps
  // the same turns read only the source, so the two differ here.)
  for (const TurnCase& k : kTurns) {
    if (k.w != k.wd || k.h != k.hd) continue;
    const TurnRule rule(k.cx, k.cy, k.angle);
    Bitmap walked = Numbered(k.w, k.h);
    for (int y = 0; y < k.h; ++y)
      for (int x = k.w - 1; x >= 0; --x)
        if (const std::optional<Point> from = rule.SourceOf(x, y, k.h, k.w, k.h))
          walked.SetPixel(x, y, walked.PixelAt(from->x, from->y));
    Bitmap b = Numbered(k.w, k.h);
    RotateBitmap(b, b, k.cx, k.cy, k.angle);
    EXPECT_TRUE(b == walked) << Describe(k);
  }
}

TEST(RotatePoints, TurnsClockwiseOnScreen) {
  std::vector<Point> pts{{110, 100}, {100, 80}, {103, 104}, {0, 0}};
  RotatePoints(pts, 2, 100, 100, std::numbers::pi_v<long double> / 2);
  EXPECT_EQ(pts[0], (Point{100, 110}));
  EXPECT_EQ(pts[1], (Point{120, 100}));
  EXPECT_EQ(pts[2], (Point{96, 103}));
  EXPECT_EQ(pts[3], (Point{0, 0}));  // past High: untouched
}

TEST(CreateSectorRegion, PointsStartAtTheCentreAndStopOneStepShort) {
  const long double pi = 3.1415926535897932385L;
  const std::vector<Point> pts = SectorPoints(100, 80, 50, 0, pi / 2, 2);
  const int d = static_cast<int>(std::nearbyint(50 * std::cos(pi / 4)));
  EXPECT_EQ(pts, (std::vector<Point>{{100, 80}, {150, 80}, {100 + d, 80 + d}}));
  // A sweep at progress 1 has one point on the circle: no area.
  EXPECT_TRUE(CreateSectorRegion(200, 150, 250, -pi / 2, pi / 50 - pi / 2, 1).IsEmpty());
  // At progress 26 it spans a quarter turn from the top to the right.
  const Region q = CreateSectorRegion(200, 150, 250, -pi / 2, 26 * pi / 50 - pi / 2, 26);
  EXPECT_TRUE(q.Contains(210, 20));
  EXPECT_TRUE(q.Contains(380, 140));
  EXPECT_FALSE(q.Contains(190, 20));
  EXPECT_FALSE(q.Contains(380, 160));
}

TEST(CreatePolygonRegion, ReadsCoordinatePairs) {
  const int coords[] = {0, 0, 800, 0, 0, 600, 77};  // an odd count: the last number is ignored
  EXPECT_EQ(CreatePolygonRegion(coords), Region::Polygon(std::vector<Point>{{0, 0}, {800, 0}, {0, 600}}));
  EXPECT_EQ(CreatePolygonRegion({0, 0, 800, 0, 0, 600}), Region::Polygon({{0, 0}, {800, 0}, {0, 600}}));
}

TEST(CreateBarsRegion, FullSizeCoversEveryBand) {
  const int W = 400, H = 300;
  const Region whole(Rect{0, 0, W, H});
  EXPECT_EQ(CreateBarsRegion(2 * W, 0, W, H, BarStyle::FromFar, BarStyle::None).Intersected(Rect{0, 0, W, H}), whole);
  EXPECT_EQ(CreateBarsRegion(0, 2 * H, W, H, BarStyle::None, BarStyle::FromNear).Intersected(Rect{0, 0, W, H}), whole);
  // Half-way from the far edge: the even bands (e = 7 rows) are full, the odd ones empty.
  const Region half = CreateBarsRegion(W, 0, W, H, BarStyle::FromFar, BarStyle::None);
  EXPECT_TRUE(half.Contains(0, 0) && half.Contains(W - 1, 6));
  EXPECT_FALSE(half.Contains(W - 1, 7));
  EXPECT_TRUE(half.Contains(0, 14));
  // A quarter of the way from the near edge: the even bands reach half across from the left.
  const Region quarter = CreateBarsRegion(W / 2, 0, W, H, BarStyle::FromNear, BarStyle::None);
  EXPECT_TRUE(quarter.Contains(199, 0));
  EXPECT_FALSE(quarter.Contains(200, 0));
  EXPECT_TRUE(CreateBarsRegion(0, 0, W, H, BarStyle::None, BarStyle::None).IsEmpty());
  // The same arguments always give the same region.
  EXPECT_EQ(CreateBarsRegion(300, 100, W, H, BarStyle::BothSides, BarStyle::BothSides),
            CreateBarsRegion(300, 100, W, H, BarStyle::BothSides, BarStyle::BothSides));
}

TEST(CreateShredRegion, FullSizeStripsAreExactButStillDrawRandom) {
  const int W = 400, H = 300;  // e = 2, 150 row strips
  SetRandSeed(42);
  const Region r = CreateShredRegion(W, 0, W, H, ShredStyle::FromNear, ShredStyle::None);
  EXPECT_EQ(r, Region(Rect{0, 0, W, H}));
  std::uint32_t seed = 42;
  for (int i = 0; i < 150; ++i) seed = seed * 134775813u + 1u;
  EXPECT_EQ(RandSeed(), seed);  // one Random(0) per strip
  // Below full size the lengths vary around XSize by up to W div 10 either way.
  SetRandSeed(7);
  const Region ragged = CreateShredRegion(200, 0, W, H, ShredStyle::FromFar, ShredStyle::None);
  EXPECT_GE(ragged.Bounds().left, W - 200 - 40);
  EXPECT_LE(ragged.Bounds().left, W - 200 + 40);
  EXPECT_GT(ragged.BandCount(), 10u);
  SetRandSeed(0);
}

TEST(CreateSpeckleRegion, SolidPartAndSpecksAhead) {
  const int W = 400, H = 300;
  SetRandSeed(3);
  // zone 40, speck 2, 20 specks per row at most, every row has the solid part.
  const Region r = CreateSpeckleRegion(100, 0, W, H, SpeckleStyle::FromNear, SpeckleStyle::None);
  EXPECT_EQ(r.Intersected(Rect{0, 0, 100, H}), Region(Rect{0, 0, 100, H}));
  EXPECT_LE(r.Bounds().right, 100 + 40);
  EXPECT_GT(r.Bounds().right, 100);  // speck 1 ahead is certain (chance 2/1)
  EXPECT_TRUE(r.Contains(100, 0) && r.Contains(101, 150));
  // Full size: no zone, nothing random but the solid part.
  SetRandSeed(3);
  EXPECT_EQ(CreateSpeckleRegion(0, H, W, H, SpeckleStyle::None, SpeckleStyle::FromFar).Intersected(Rect{0, 0, W, H}),
            Region(Rect{0, 0, W, H}));
  SetRandSeed(0);
}

}  // namespace
}  // namespace lmv
