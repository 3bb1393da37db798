// Blinds, rectangles and grid shreds: which pixels show the new picture, on
// the pictures the examples name.
#include <gtest/gtest.h>

#include <vector>

#include "engine/effects/tests/MaskTesting.h"

namespace lmv {
namespace {

using namespace lmv::testing;

// Full-height slats over the given column ranges (or full-width ones over the
// given row ranges), cut to the picture.
Region Slats(int W, int H, const std::vector<std::pair<int, int>>& ranges, bool rows) {
  std::vector<Rect> rects;
  for (auto [from, to] : ranges) rects.push_back(rows ? Rect{0, from, W, to} : Rect{from, 0, to, H});
  return Region::FromRects(rects).Intersected({0, 0, W, H});
}

TEST(Blinds, SlatsOn800WideOpenFromCentres42Apart) {
  // n = 21: centres 21, 63, ..., 819 (20 slats, the last outside the picture).
  EXPECT_TRUE(NewPixels(Frame(137, 800, 50, 1)).IsEmpty()) << "zero-width slats at progress 1";
  std::vector<std::pair<int, int>> two, full;
  for (int c = 21; c <= 819; c += 42) {
    two.push_back({c - 1, c + 1});      // progress 3: a = 1
    full.push_back({c - 21, c + 21});   // progress 99: a = 21, the cells touch
  }
  ASSERT_EQ(two.size(), 20u);
  EXPECT_EQ(NewPixels(Frame(137, 800, 50, 3)), Slats(800, 50, two, false));
  EXPECT_EQ(NewPixels(Frame(137, 800, 50, 99)), Region(Rect{0, 0, 800, 50}));
  // "Blind horizontally" does the same on the rows of an 800-high picture.
  EXPECT_EQ(NewPixels(Frame(138, 50, 800, 3)), Slats(50, 800, two, true));
  // Progress 50 on 800: a = 11 (10.5 rounded up).
  std::vector<std::pair<int, int>> half;
  for (int c = 21; c <= 819; c += 42) half.push_back({c - 11, c + 11});
  EXPECT_EQ(NewPixels(Frame(137, 800, 50, 50)), Slats(800, 50, half, false));
}

struct UnevenCase {
  int style;
  int W, H, progress;
  std::vector<std::pair<int, int>> slats;  // along the axis of the extent
  bool rows;
};

TEST(Blinds, UnevenSlatsAreTheExtentApartAndGrowFromTheirLeadingEdge) {
  // 300 along the axis at progress 30: extent 90, slats 27 wide.
  const UnevenCase cases[] = {
      {139, 300, 20, 30, {{0, 27}, {90, 117}, {180, 207}, {270, 297}}, false},
      {140, 300, 20, 30, {{273, 300}, {183, 210}, {93, 120}, {3, 30}}, false},
      {141, 20, 300, 30, {{0, 27}, {90, 117}, {180, 207}, {270, 297}}, true},
      {142, 20, 300, 30, {{273, 300}, {183, 210}, {93, 120}, {3, 30}}, true},
      // Progress 80 on 100: extent 80, slats 64 wide; the second is cut.
      {139, 100, 20, 80, {{0, 64}, {80, 144}}, false},
      {140, 100, 20, 80, {{36, 100}, {-44, 20}}, false},
  };
  for (const UnevenCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.style << " at " << c.progress);
    EXPECT_EQ(NewPixels(Frame(c.style, c.W, c.H, c.progress)), Slats(c.W, c.H, c.slats, c.rows));
  }
}

TEST(Blinds, UnevenBlindsDrawNothingWhileTheExtentIsZero) {
  // 40 x 30 at progress 1: X = MulDiv(40, 1, 100) = 0; 30 x 40: Y = 0.
  for (int style : {139, 140, 146, 147}) EXPECT_TRUE(NewPixels(Frame(style, 40, 30, 1)).IsEmpty()) << style;
  for (int style : {141, 142, 148, 149}) EXPECT_TRUE(NewPixels(Frame(style, 30, 40, 1)).IsEmpty()) << style;
}

TEST(Rectangles, NothingOnAPictureLessThan20PixelsHigh) {
  // n = H div 20 = 0: nothing at any progress, however wide the slats would be.
  for (int progress = 1; progress <= 99; ++progress) {
    ASSERT_TRUE(NewPixels(Frame(146, 300, 19, progress)).IsEmpty()) << progress;
    ASSERT_TRUE(NewPixels(Frame(147, 300, 19, progress)).IsEmpty()) << progress;
    ASSERT_TRUE(NewPixels(Frame(148, 19, 300, progress)).IsEmpty()) << progress;
    ASSERT_TRUE(NewPixels(Frame(149, 19, 300, progress)).IsEmpty()) << progress;
  }
}

TEST(Rectangles, StripsAcrossTheUnevenSlats) {
  // 300 x 200 at progress 30: n = 10, strips 2 * 3 wide centred on -10, 20,
  // 50, ..., 170; X = 90, slats 27 wide as in 139 and 140.
  std::vector<std::pair<int, int>> strips;
  for (int y = -10; y < 200; y += 30) strips.push_back({y - 3, y + 3});
  const Region rowStrips = Slats(300, 200, strips, true);
  EXPECT_EQ(NewPixels(Frame(146, 300, 200, 30)),
            rowStrips | Slats(300, 200, {{0, 27}, {90, 117}, {180, 207}, {270, 297}}, false));
  EXPECT_EQ(NewPixels(Frame(147, 300, 200, 30)),
            rowStrips | Slats(300, 200, {{273, 300}, {183, 210}, {93, 120}, {3, 30}}, false));
  // Turned: 200 x 300, n = W div 20 = 10, Y = 90.
  const Region columnStrips = Slats(200, 300, strips, false);
  EXPECT_EQ(NewPixels(Frame(148, 200, 300, 30)),
            columnStrips | Slats(200, 300, {{0, 27}, {90, 117}, {180, 207}, {270, 297}}, true));
  EXPECT_EQ(NewPixels(Frame(149, 200, 300, 30)),
            columnStrips | Slats(200, 300, {{273, 300}, {183, 210}, {93, 120}, {3, 30}}, true));
}

// The cell centres of the 800 x 600 grid: n = 61, 7 columns and 5 rows.
const int kCentresX[] = {61, 183, 305, 427, 549, 671, 793};
const int kCentresY[] = {61, 183, 305, 427, 549};

TEST(GridShreds, RectangularShredGridOn800x600) {
  // Progress 50: a = 31 (30.5 rounded up); the last column overhangs the
  // right edge and is cut by the copy.
  std::vector<Rect> squares;
  for (int cx : kCentresX)
    for (int cy : kCentresY) squares.push_back({cx - 31, cy - 31, cx + 31, cy + 31});
  const Region expected = Region::FromRects(squares).Intersected({0, 0, 800, 600});
  EXPECT_EQ(NewPixels(Frame(143, 800, 600, 50)), expected);
  EXPECT_EQ(expected.Bounds(), (Rect{30, 30, 800, 580}));
  // At 1, a = MulDiv(61, 1, 100) = 1: a 2 x 2 square at each of the 35 centres.
  EXPECT_EQ(Area(NewPixels(Frame(143, 800, 600, 1))), 35 * 4);
}

TEST(GridShreds, CircularShredRadiusAtHalfWay) {
  // r = MulDiv(183, 50, 200) = 46: each circle is the ellipse in the box
  // (cx - 46, cy - 46, cx + 46, cy + 46), at most 91 pixels across.
  const Region f = NewPixels(Frame(153, 800, 600, 50));
  for (int cx : kCentresX)
    for (int cy : kCentresY) {
      SCOPED_TRACE(::testing::Message() << "cell " << cx << ", " << cy);
      int left = cx, right = cx, top = cy, bottom = cy;
      while (f.Contains(left - 1, cy)) --left;
      while (right + 1 < 800 && f.Contains(right + 1, cy)) ++right;
      while (f.Contains(cx, top - 1)) --top;
      while (f.Contains(cx, bottom + 1)) ++bottom;
      EXPECT_NEAR(left, cx - 46, 1);
      if (cx + 46 < 800) {
        EXPECT_NEAR(right, cx + 44, 1);
      }
      EXPECT_NEAR(top, cy - 46, 1);
      EXPECT_NEAR(bottom, cy + 44, 1);
      // Round, not square: the box corner is old, a point at radius 40 new.
      EXPECT_FALSE(f.Contains(cx - 40, cy - 40));
      EXPECT_TRUE(f.Contains(cx - 28, cy - 28));
      // The circles do not reach their neighbours' cells.
      EXPECT_FALSE(f.Contains(cx - 61, cy));
      EXPECT_FALSE(f.Contains(cx, cy - 61));
    }
}

TEST(GridShreds, DiamondShredReachesTheCellEdgesAtHalfWay) {
  // d = MulDiv(61, 50, 50) = 61: the diamonds of neighbouring cells touch.
  IdealShape diamonds;
  for (int cx : kCentresX)
    for (int cy : kCentresY)
      diamonds.polygons.push_back({{cx - 61.0, double(cy)}, {double(cx), cy - 61.0}, {cx + 61.0, double(cy)}, {double(cx), cy + 61.0}});
  const ShapeComparison c = CompareWithShape(NewPixels(Frame(164, 800, 600, 50)), 800, 600, diamonds, 1.5, 2);
  EXPECT_EQ(c.wrong, 0);
  EXPECT_GT(c.compared, 100000);
}

TEST(GridShreds, TriangularShredPointsDownInCellsOfItsOwnSize) {
  // 800 x 600 at 50: cw = 81, ch = 61, dx = 81, dy = 61; 5 columns, and 6
  // rows of centres because the rows run one cell below the picture.
  IdealShape triangles;
  for (int cx : {81, 243, 405, 567, 729})
    for (int cy : {61, 183, 305, 427, 549, 671})
      triangles.polygons.push_back({{cx - 81.0, cy - 61.0}, {double(cx), cy + 61.0}, {cx + 81.0, cy - 61.0}});
  const ShapeComparison c = CompareWithShape(NewPixels(Frame(118, 800, 600, 50)), 800, 600, triangles, 1.5, 2);
  EXPECT_EQ(c.wrong, 0);
  EXPECT_GT(c.compared, 100000);
  // Late on, the triangles of the sixth row (centres at y = 671) reach up into
  // the picture: at 99, (160, 580) lies between the tips of the fifth row
  // and inside the sixth row's triangle (cx 81, dx 160, dy 121).
  EXPECT_TRUE(NewPixels(Frame(118, 800, 600, 99)).Contains(160, 580));
}

}  // namespace
}  // namespace lmv
