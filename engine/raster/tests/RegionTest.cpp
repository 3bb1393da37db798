#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "engine/raster/Region.h"

namespace lmv {
namespace {

// A plain pixel mask over a fixed window, the slow obvious model the regions
// are checked against.
struct Mask {
  static constexpr int kLo = -10, kHi = 50, kSize = kHi - kLo;
  std::vector<std::uint8_t> px = std::vector<std::uint8_t>(kSize * kSize, 0);
  std::uint8_t& at(int x, int y) { return px[(y - kLo) * kSize + (x - kLo)]; }
  std::uint8_t at(int x, int y) const { return px[(y - kLo) * kSize + (x - kLo)]; }
  void addRect(const Rect& r) {
    for (int y = std::max(r.top, kLo); y < std::min(r.bottom, kHi); ++y)
      for (int x = std::max(r.left, kLo); x < std::min(r.right, kHi); ++x) at(x, y) = 1;
  }
  static Mask Of(const Region& r) {
    Mask m;
    r.ForEachRect([&](const Rect& rc) { m.addRect(rc); });
    return m;
  }
  static Mask Combine(const Mask& a, const Mask& b, RegionOp op) {
    Mask m;
    for (std::size_t i = 0; i < m.px.size(); ++i) {
      const bool x = a.px[i], y = b.px[i];
      m.px[i] = op == RegionOp::Or ? (x || y) : op == RegionOp::And ? (x && y) : op == RegionOp::Xor ? (x != y) : (x && !y);
    }
    return m;
  }
  friend bool operator==(const Mask&, const Mask&) = default;
};

// Winding number of the point (x, y) nudged right and down by an infinitesimal
// amount, straight from the edges: the rule Region::Polygon promises.
bool WindingInside(const std::vector<Point>& pts, int x, int y) {
  int wind = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    Point p = pts[i], q = pts[(i + 1) % pts.size()];
    if (p.y == q.y) continue;
    int dir = 1;
    if (p.y > q.y) std::swap(p, q), dir = -1;
    if (y < p.y || y >= q.y) continue;
    // the crossing lies at or left of x: (x - px) * dy >= (y - py) * dx
    const long long lhs = static_cast<long long>(x - p.x) * (q.y - p.y);
    const long long rhs = static_cast<long long>(y - p.y) * (q.x - p.x);
    if (lhs >= rhs) wind += dir;
  }
  return wind != 0;
}

// Checks the band rules of the layout written at the top of Region.h.
void ExpectCanonical(const Region& r) {
  int lastBottom = INT32_MIN;
  std::vector<Region::Span> lastSpans;
  for (std::size_t i = 0; i < r.BandCount(); ++i) {
    const Region::BandView b = r.BandAt(i);
    ASSERT_LT(b.top, b.bottom);
    ASSERT_GE(b.top, lastBottom);
    ASSERT_FALSE(b.spans.empty());
    for (std::size_t k = 0; k < b.spans.size(); ++k) {
      ASSERT_LT(b.spans[k].left, b.spans[k].right);
      if (k > 0) {
        ASSERT_LT(b.spans[k - 1].right, b.spans[k].left);
      }
    }
    std::vector<Region::Span> spans(b.spans.begin(), b.spans.end());
    if (b.top == lastBottom) {
      ASSERT_NE(spans, lastSpans) << "touching bands with equal spans were not merged";
    }
    lastBottom = b.bottom;
    lastSpans = spans;
  }
}

std::string Code(const std::vector<Rect>& rs) {
  std::ostringstream os;
  os << "{";
  for (const Rect& r : rs) os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}, ";
  os << "}";
  return os.str();
}

TEST(Region, RightAndBottomEdgesAreExclusive) {
  const Region r(Rect{2, 3, 5, 7});
  EXPECT_TRUE(r.Contains(2, 3));
  EXPECT_TRUE(r.Contains(4, 6));
  EXPECT_FALSE(r.Contains(5, 3));
  EXPECT_FALSE(r.Contains(2, 7));
  EXPECT_FALSE(r.Contains(1, 3));
  EXPECT_FALSE(r.Contains(2, 2));
  EXPECT_EQ(r.Bounds(), (Rect{2, 3, 5, 7}));
  EXPECT_TRUE(r.IsRect());
}

TEST(Region, EmptyAndInvertedRectanglesGiveTheEmptyRegion) {
  for (const Rect& rc : {Rect{0, 0, 0, 0}, Rect{5, 5, 5, 9}, Rect{5, 5, 9, 5}, Rect{9, 9, 5, 5}, Rect{5, 9, 9, 5}}) {
    const Region r(rc);
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(r.Bounds(), (Rect{0, 0, 0, 0}));
    EXPECT_FALSE(r.Contains(rc.left, rc.top));
  }
  EXPECT_TRUE(Region::FromRects(std::vector<Rect>{{5, 5, 5, 9}, {9, 9, 5, 5}}).IsEmpty());
  EXPECT_EQ(Region(), Region(Rect{3, 3, 1, 1}));
}

TEST(Region, TouchingPiecesMergeIntoOneRepresentation) {
  // Side by side, one above the other, and overlapping: all the same 10 x 10 block.
  const Region whole(Rect{0, 0, 10, 10});
  EXPECT_EQ(Region::FromRects(std::vector<Rect>{{0, 0, 5, 10}, {5, 0, 10, 10}}), whole);
  EXPECT_EQ(Region::FromRects(std::vector<Rect>{{0, 0, 10, 4}, {0, 4, 10, 10}}), whole);
  EXPECT_EQ(Region(Rect{0, 0, 10, 4}) | Region(Rect{0, 4, 10, 10}), whole);
  EXPECT_EQ(Region(Rect{0, 0, 7, 10}) | Region(Rect{3, 0, 10, 10}), whole);
  EXPECT_TRUE((Region(Rect{0, 0, 10, 4}) | Region(Rect{0, 4, 10, 10})).IsRect());
  // A gap of one pixel keeps two spans.
  const Region two = Region::FromRects(std::vector<Rect>{{0, 0, 4, 2}, {5, 0, 9, 2}});
  EXPECT_EQ(two.RectCount(), 2u);
  EXPECT_FALSE(two.Contains(4, 0));
}

TEST(Region, PolygonOfARectangleIsThatRectangle) {
  const std::vector<Point> box{{2, 3}, {9, 3}, {9, 8}, {2, 8}};
  EXPECT_EQ(Region::Polygon(box), Region(Rect{2, 3, 9, 8}));
  std::vector<Point> reversed(box.rbegin(), box.rend());
  EXPECT_EQ(Region::Polygon(reversed), Region(Rect{2, 3, 9, 8}));
}

TEST(Region, DegeneratePolygonsAreEmpty) {
  EXPECT_TRUE(Region::Polygon(std::vector<Point>{}).IsEmpty());
  EXPECT_TRUE(Region::Polygon(std::vector<Point>{{1, 1}, {5, 5}}).IsEmpty());
  EXPECT_TRUE(Region::Polygon(std::vector<Point>{{1, 1}, {5, 5}, {9, 9}}).IsEmpty());     // a line
  EXPECT_TRUE(Region::Polygon(std::vector<Point>{{1, 1}, {9, 1}, {4, 1}}).IsEmpty());     // flat
  EXPECT_TRUE(Region::Polygon(std::vector<Point>{{3, 3}, {3, 3}, {3, 3}}).IsEmpty());     // a point
}

TEST(Region, TriangleCoversTheUpperLeftHalf) {
  // 800 x 600, the diagonal through the corners: rows shrink from the left edge.
  const Region r = Region::Polygon(std::vector<Point>{{0, 0}, {800, 0}, {0, 600}});
  EXPECT_EQ(r.Bounds(), (Rect{0, 0, 800, 600}));
  for (int y : {0, 1, 299, 300, 599}) {
    // row y ends at the first column at or right of 800 - 4y/3
    const int end = (800 * 3 - 4 * y + 2) / 3;
    EXPECT_TRUE(r.Contains(end - 1, y)) << y;
    EXPECT_FALSE(r.Contains(end, y)) << y;
  }
}

TEST(Region, PolygonsFollowTheWindingRule) {
  const std::vector<std::vector<Point>> shapes = {
      {{0, 0}, {20, 0}, {0, 20}},
      {{5, 0}, {9, 18}, {-3, 7}, {13, 7}, {1, 18}},                  // pentagram: the middle winds twice
      {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 0}},  // self-overlap
      {{3, 1}, {17, 9}, {3, 17}, {17, 1}, {10, 25}},
      {{-5, -5}, {45, 2}, {7, 44}},                                  // reaching past the window
      {{10, 10}, {11, 10}, {11, 11}},                                // tiny
      {{0, 0}, {7, 1}, {14, 2}, {3, 30}},                            // collinear points
  };
  for (const auto& pts : shapes) {
    const Region r = Region::Polygon(pts);
    ExpectCanonical(r);
    for (int y = Mask::kLo; y < Mask::kHi; ++y)
      for (int x = Mask::kLo; x < Mask::kHi; ++x) ASSERT_EQ(r.Contains(x, y), WindingInside(pts, x, y)) << x << "," << y;
  }
}

TEST(Region, EllipseFacts) {
  // Pinned from GDI: the ellipse of a 10 x 10 box covers 9 x 9 pixels.
  const Region e = Region::Ellipse(Rect{0, 0, 10, 10});
  EXPECT_EQ(e.Bounds(), (Rect{0, 0, 9, 9}));
  const std::vector<Rect> rows = {{3, 0, 6, 1}, {1, 1, 8, 3}, {0, 3, 9, 6}, {1, 6, 8, 8}, {3, 8, 6, 9}};
  EXPECT_EQ(e.Rects(), rows);
  // Box edges in any order; a box one pixel wide or high holds nothing.
  EXPECT_EQ(Region::Ellipse(Rect{10, 10, 0, 0}), e);
  EXPECT_TRUE(Region::Ellipse(Rect{0, 0, 1, 50}).IsEmpty());
  // Symmetric about both axes, and offset like any region.
  const Region big = Region::Ellipse(Rect{0, 0, 37, 24});
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 36; ++x) ASSERT_EQ(big.Contains(x, y), big.Contains(35 - x, 22 - y)) << x << "," << y;
  Region moved = big;
  moved.Translate(-100, 40);
  EXPECT_EQ(moved, Region::Ellipse(Rect{-100, 40, -63, 64}));
}

TEST(Region, RoundRectCornersAndLimits) {
  // No rounding: the box less its right column and bottom row.
  EXPECT_EQ(Region::RoundRect(Rect{0, 0, 30, 20}, 0, 0), Region(Rect{0, 0, 29, 19}));
  // An ellipse larger than the box is cut to it: the whole shape is the ellipse.
  EXPECT_EQ(Region::RoundRect(Rect{0, 0, 30, 20}, 400, 500), Region::Ellipse(Rect{0, 0, 30, 20}));
  EXPECT_EQ(Region::RoundRect(Rect{5, 7, 35, 27}, 30, 20), Region::Ellipse(Rect{5, 7, 35, 27}));
  // Each corner is a quarter of the ellipse that fills an ew x eh block.
  const int ew = 10, eh = 8;
  const Region rr = Region::RoundRect(Rect{0, 0, 40, 30}, ew, eh);
  const Region e = Region::Ellipse(Rect{0, 0, ew + 1, eh + 1});
  for (int y = 0; y < eh / 2; ++y)
    for (int x = 0; x < ew / 2; ++x) {
      EXPECT_EQ(rr.Contains(x, y), e.Contains(x, y)) << x << "," << y;                       // top left
      EXPECT_EQ(rr.Contains(38 - x, 28 - y), e.Contains(ew - 1 - x, eh - 1 - y)) << x << "," << y;  // bottom right
    }
  EXPECT_TRUE(rr.Contains(20, 0));
  EXPECT_TRUE(rr.Contains(0, 15));
  EXPECT_TRUE(Region::RoundRect(Rect{5, 5, 6, 40}, 4, 4).IsEmpty());
}

TEST(Region, IntersectedCutsToTheRectangle) {
  const Region e = Region::Ellipse(Rect{0, 0, 40, 40});
  const Rect cut{10, 5, 60, 25};
  EXPECT_EQ(e.Intersected(cut), e & Region(cut));
  EXPECT_EQ(e.Intersected(Rect{100, 100, 200, 200}), Region());
}

// Random regions made of rectangles and polygons inside the mask window.
Region RandomRegion(std::mt19937& rng, std::vector<Rect>* rectsOut) {
  std::uniform_int_distribution<int> coord(-12, 52), kind(0, 3), count(0, 12);
  if (kind(rng) == 0) {
    std::vector<Point> pts(static_cast<std::size_t>(3 + count(rng) % 6));
    for (Point& p : pts) p = {coord(rng), coord(rng)};
    return Region::Polygon(pts);
  }
  std::vector<Rect> rs(static_cast<std::size_t>(count(rng)));
  for (Rect& r : rs) r = {coord(rng), coord(rng), coord(rng), coord(rng)};
  if (rectsOut) *rectsOut = rs;
  return Region::FromRects(rs);
}

TEST(Region, FromRectsAgreesWithUnionsAndTheMask) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> coord(-12, 52), count(0, 40);
  for (int iter = 0; iter < 500; ++iter) {
    std::vector<Rect> rs(static_cast<std::size_t>(count(rng)));
    for (Rect& r : rs) r = {coord(rng), coord(rng), coord(rng), coord(rng)};
    const Region fast = Region::FromRects(rs);
    Region folded;
    Mask m;
    for (const Rect& r : rs) {
      folded |= Region(r);
      m.addRect(r);
    }
    ExpectCanonical(fast);
    ASSERT_EQ(fast, folded) << "rects: " << Code(rs);
    ASSERT_EQ(Mask::Of(fast), m) << "rects: " << Code(rs);
  }
}

TEST(Region, SetOperationsMatchThePixelMask) {
  std::mt19937 rng(99);
  const RegionOp ops[] = {RegionOp::Or, RegionOp::And, RegionOp::Xor, RegionOp::Diff};
  for (int iter = 0; iter < 400; ++iter) {
    const Region a = RandomRegion(rng, nullptr), b = RandomRegion(rng, nullptr);
    const Mask ma = Mask::Of(a), mb = Mask::Of(b);
    for (RegionOp op : ops) {
      const Region r = Region::Combine(a, b, op);
      ExpectCanonical(r);
      ASSERT_EQ(Mask::Of(r), Mask::Combine(ma, mb, op)) << "iteration " << iter << " op " << static_cast<int>(op);
    }
    // Identities between the operations.
    ASSERT_EQ(a ^ b, (a - b) | (b - a));
    ASSERT_EQ(a & b, a - (a - b));
    ASSERT_EQ(a | b, b | a);
    ASSERT_EQ((a | b) - b, a - b);
    // Bounds and Contains agree with the spans.
    Rect box{};
    bool first = true;
    a.ForEachRect([&](const Rect& rc) {
      box = first ? rc : Rect{std::min(box.left, rc.left), std::min(box.top, rc.top), std::max(box.right, rc.right),
                              std::max(box.bottom, rc.bottom)};
      first = false;
    });
    ASSERT_EQ(a.Bounds(), box);
    for (int k = 0; k < 50; ++k) {
      const int x = static_cast<int>(rng() % Mask::kSize) + Mask::kLo, y = static_cast<int>(rng() % Mask::kSize) + Mask::kLo;
      ASSERT_EQ(a.Contains(x, y), ma.at(x, y) != 0);
    }
  }
}

TEST(Region, OffsetMovesEveryPixel) {
  std::mt19937 rng(5);
  for (int iter = 0; iter < 50; ++iter) {
    std::vector<Rect> rs;
    const Region a = RandomRegion(rng, &rs);
    Region b = a;
    b.Translate(3, -4);
    for (int y = Mask::kLo; y < Mask::kHi; ++y)
      for (int x = Mask::kLo; x < Mask::kHi; ++x) ASSERT_EQ(a.Contains(x, y), b.Contains(x + 3, y - 4));
  }
}

}  // namespace
}  // namespace lmv
