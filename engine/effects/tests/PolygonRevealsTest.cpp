// Polygon reveals on 800 x 600, against the ideal polygons written out with
// the numbers of each example (pixels within 1.5 of an edge are left to the
// rasteriser).
#include <gtest/gtest.h>

#include <vector>

#include "engine/effects/tests/MaskTesting.h"

namespace lmv {
namespace {

using namespace lmv::testing;

struct PolygonCase {
  int style, progress;
  IdealShape shape;
};

// 800 x 600: at 25 X = 200, Y = 150; at 50 X = 400, Y = 300; hw = 400, hh = 300.
const PolygonCase kCases[] = {
    // Right triangles from a corner; at half-way the hypotenuse joins the
    // two neighbouring corners.
    {110, 50, {{{{0, 0}, {800, 0}, {0, 600}}}}},
    {111, 50, {{{{800, 0}, {0, 0}, {800, 600}}}}},
    {112, 50, {{{{0, 600}, {800, 600}, {0, 0}}}}},
    {113, 50, {{{{800, 600}, {0, 600}, {800, 0}}}}},
    {110, 25, {{{{0, 0}, {400, 0}, {0, 300}}}}},
    // Wedges about opposite corners, and from the centre.
    {114, 50, {{{{0, 600}, {0, 0}, {400, 600}}, {{800, 600}, {800, 0}, {400, 0}}}}},
    {115, 50, {{{{800, 0}, {0, 0}, {800, 300}}, {{800, 600}, {0, 600}, {0, 300}}}}},
    {116, 50,
     {{{{400, 300}, {0, 0}, {400, 0}},
       {{400, 300}, {0, 600}, {0, 300}},
       {{400, 300}, {800, 600}, {400, 600}},
       {{400, 300}, {800, 0}, {800, 300}}}}},
    {117, 25,
     {{{{400, 300}, {0, 0}, {0, 150}},
       {{400, 300}, {0, 600}, {200, 600}},
       {{400, 300}, {800, 600}, {800, 450}},
       {{400, 300}, {800, 0}, {600, 0}}}}},
    // V shapes: the tip 2X (2Y) in from the edge.
    {154, 25, {{{{0, 150}, {400, 300}, {0, 450}}}}},
    {155, 25, {{{{800, 150}, {400, 300}, {800, 450}}}}},
    {156, 25, {{{{200, 0}, {400, 300}, {600, 0}}}}},
    {157, 25, {{{{200, 600}, {400, 300}, {600, 600}}}}},
    // Bow ties at 25: the vertical tips meet at the centre (2Y = 300 = hh),
    // the horizontal ones have come only 200 from each side.
    {158, 25, {{{{0, 150}, {200, 300}, {0, 450}}, {{800, 150}, {600, 300}, {800, 450}}}}},
    {159, 25, {{{{200, 0}, {400, 300}, {600, 0}}, {{200, 600}, {400, 300}, {600, 600}}}}},
    // Diagonal cross in at 50: x2 = 200, y2 = 150.
    {160, 50,
     {{{{0, 150}, {200, 300}, {0, 450}},
       {{800, 150}, {600, 300}, {800, 450}},
       {{200, 0}, {400, 150}, {600, 0}},
       {{200, 600}, {400, 450}, {600, 600}}}}},
    // Diagonal cross out at 1: X = 8, Y = 6, so x2 = 396, y2 = 297; the
    // picture outside the four triangles is a thin diagonal cross.
    {161, 1,
     {{{{0, 3}, {396, 300}, {0, 597}},
       {{800, 3}, {404, 300}, {800, 597}},
       {{4, 0}, {400, 297}, {796, 0}},
       {{4, 600}, {400, 303}, {796, 600}}},
      true}},
    // Zigzags at 50: horizontal a = 60, step = 80, half = 30 + 150 = 180,
    // upper levels 180 (even points) and 60 (odd), lower 540 and 420;
    // vertical a = 80, step = 60, half = 40 + 200 = 240, levels 240 / 80 and
    // 720 / 560 about hw = 400.
    {162, 50, {{[] {
       PolygonF p(24);
       for (int i = 0; i <= 11; ++i) {
         p[i] = {i * 80.0, i % 2 ? 60.0 : 180.0};
         p[23 - i] = {i * 80.0, i % 2 ? 420.0 : 540.0};
       }
       return p;
     }()}}},
    {163, 50, {{[] {
       PolygonF p(24);
       for (int i = 0; i <= 11; ++i) {
         p[i] = {i % 2 ? 80.0 : 240.0, i * 60.0};
         p[23 - i] = {i % 2 ? 560.0 : 720.0, i * 60.0};
       }
       return p;
     }()}}},
    // Diamonds at 50: out from the centre, the corners outside the inscribed
    // one, and the ring between (-200, 300) ... (400, 750) and (200, 300) ...
    // (400, 450).
    {165, 50, {{{{0, 300}, {400, 0}, {800, 300}, {400, 600}}}}},
    {166, 50, {{{{0, 300}, {400, 0}, {800, 300}, {400, 600}}}, true}},
    {166, 25, {{{{-200, 300}, {400, -150}, {1000, 300}, {400, 750}}}, true}},
    {167, 50,
     {{{{-200, 300}, {400, -150}, {1000, 300}, {400, 750}}, {{200, 300}, {400, 150}, {600, 300}, {400, 450}}},
      false,
      true}},
};

TEST(PolygonReveals, ShapesOn800x600) {
  for (const PolygonCase& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.style << " at " << c.progress);
    const ShapeComparison cmp = CompareWithShape(NewPixels(Frame(c.style, 800, 600, c.progress)), 800, 600, c.shape);
    EXPECT_EQ(cmp.wrong, 0);
    EXPECT_GT(cmp.compared, 460000);
  }
}

TEST(PolygonReveals, DiagonalTriangleAtHalfWayCoversHalfThePicture) {
  const Region f = NewPixels(Frame(110, 800, 600, 50));
  EXPECT_NEAR(static_cast<double>(Area(f)), 800 * 600 / 2, 800);
  EXPECT_TRUE(f.Contains(0, 0));
  EXPECT_TRUE(f.Contains(797, 0));
  EXPECT_TRUE(f.Contains(0, 597));
  EXPECT_FALSE(f.Contains(799, 599));
}

TEST(PolygonReveals, BowTieTipsAtAQuarter) {
  const Region vertical = NewPixels(Frame(159, 800, 600, 25));
  EXPECT_TRUE(vertical.Contains(400, 296));
  EXPECT_TRUE(vertical.Contains(400, 303));
  const Region horizontal = NewPixels(Frame(158, 800, 600, 25));
  EXPECT_TRUE(horizontal.Contains(197, 300));
  EXPECT_FALSE(horizontal.Contains(203, 300));
  EXPECT_TRUE(horizontal.Contains(603, 300));
  EXPECT_FALSE(horizontal.Contains(597, 300));
}

TEST(PolygonReveals, DiagonalCrossOutLeavesSmallTrianglesAt99) {
  // x2 = 4, y2 = 3: only small triangles at the middles of the edges keep
  // the old frame.
  const Region old = Region(Rect{0, 0, 800, 600}) - NewPixels(Frame(161, 800, 600, 99));
  const Region edgeMiddles = Region(Rect{0, 296, 5, 304}) | Region(Rect{795, 296, 800, 304}) |
                             Region(Rect{395, 0, 405, 4}) | Region(Rect{395, 596, 405, 600});
  EXPECT_EQ(old - edgeMiddles, Region());
  EXPECT_TRUE(old.Contains(0, 300));
  EXPECT_TRUE(old.Contains(400, 0));
  // At 1 the cross runs through the centre.
  EXPECT_TRUE(NewPixels(Frame(161, 800, 600, 1)).Contains(400, 300));
}

TEST(PolygonReveals, ZigzagOfAPictureLessThan10WideHasNoArea) {
  for (int progress = 1; progress <= 99; ++progress) {
    ASSERT_TRUE(NewPixels(Frame(162, 9, 50, progress)).IsEmpty()) << progress;
    ASSERT_TRUE(NewPixels(Frame(163, 50, 9, progress)).IsEmpty()) << progress;
  }
}

}  // namespace
}  // namespace lmv
