// Curved fronts, ellipses, sweeps and turning shapes on 800 x 600.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "engine/effects/tests/MaskTesting.h"

namespace lmv {
namespace {

using namespace lmv::testing;

constexpr double kPi = 3.14159265358979323846;

// For each column, the rows new from the top down to the front: the last such
// row, -1 when the top row is old. Fails when a column is not new from its
// top row onwards up to its front (the front must be a single edge).
std::vector<int> FrontFromTop(const Region& f, int W, int H) {
  std::vector<int> front(W, -1);
  for (int x = 0; x < W; ++x) {
    int y = 0;
    while (y < H && f.Contains(x, y)) ++y;
    front[x] = y - 1;
    for (; y < H; ++y)
      if (f.Contains(x, y)) {
        ADD_FAILURE() << "column " << x << " is new again at row " << y;
        break;
      }
  }
  return front;
}

// The last new column of each row, -1 when the row has none.
std::vector<int> LastNewColumn(const Bitmap& f) {
  std::vector<int> last(f.Height(), -1);
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x)
      if (TagOf(f.PixelAt(x, y)) == kNew) last[y] = x;
  return last;
}

TEST(CurvedFronts, CurvedRevealsFromTheSidesHaveAConvexFrontWithTheMiddleRowLeading) {
  // 58 at Progress 50 on 400 x 300 (X = 200): the tip reaches column 399 on
  // the middle rows, a quarter of the height from the top about column 346;
  // the top and bottom rows are mostly old.
  const Bitmap f = Frame(58, 400, 300, 50);
  for (int y = 0; y < 300; ++y) {
    bool seenOld = false;
    for (int x = 0; x < 400; ++x) {
      // Each row is new from column 0 to its front, then old.
      const bool isNew = TagOf(f.PixelAt(x, y)) == kNew;
      ASSERT_FALSE(isNew && seenOld) << x << ", " << y;
      seenOld |= !isNew;
      ASSERT_EQ(f.PixelAt(x, y) & 0xFFFFFF, static_cast<Pixel>(y) << 12 | x) << "picture pixels stay in place";
    }
  }
  const std::vector<int> last = LastNewColumn(f);
  EXPECT_NEAR(last[150], 399, 1) << "the shape's edge follows GDI to within a pixel";
  EXPECT_NEAR(last[75], 346, 2);
  EXPECT_NEAR(last[225], 346, 2);
  EXPECT_LT(last[0], 100);
  EXPECT_LT(last[299], 100);
  for (int y = 1; y <= 150; ++y) EXPECT_GE(last[y], last[y - 1]) << y;
  for (int y = 151; y < 300; ++y) EXPECT_LE(last[y], last[y - 1]) << y;

  // 59 is the mirror image.
  const Bitmap g = Frame(59, 400, 300, 50);
  for (int y : {0, 75, 150, 225, 299}) {
    int firstNew = 400;
    for (int x = 399; x >= 0; --x)
      if (TagOf(g.PixelAt(x, y)) == kNew) firstNew = x;
    EXPECT_NEAR(firstNew, last[y] < 0 ? 400 : 399 - last[y], 1) << y;
  }

  // At 99 percent nearly everything is new; at 1 percent the front has not
  // reached the frame on the outer rows.
  EXPECT_EQ(LastNewColumn(Frame(58, 400, 300, 99))[0], 399);
  EXPECT_EQ(LastNewColumn(Frame(58, 400, 300, 1))[0], -1);
}

TEST(CurvedFronts, CurvedRevealFromTopIsAHalfEllipseTheFullWidthWide) {
  // 800 x 600 at 50 (Y = 300): the box (0, -1200, 801, 600) with its corner
  // ellipse 1200 wide reduced to the box: the front is the lower half of an
  // ellipse 800 wide, its middle 600 below its ends, its tip at the box's last row.
  const Region f = NewPixels(Frame(69, 800, 600, 50));
  const std::vector<int> front = FrontFromTop(f, 800, 600);
  EXPECT_NEAR(front[400], 598, 1);
  EXPECT_LE(front[0], 40);
  EXPECT_LE(front[799], 40);
  EXPECT_GE(front[799], 0) << "the box reaches one column past the picture, so the last column takes part";
  for (int x : {100, 200, 300}) {
    // y = 600 * sqrt(1 - ((x - 400) / 400)^2), give or take the ellipse's half pixels.
    const double ideal = 600 * std::sqrt(1 - std::pow((x - 400) / 400.0, 2));
    EXPECT_NEAR(front[x], ideal, 3) << x;
    EXPECT_NEAR(front[799 - x], front[x], 1) << "symmetric about the middle: " << x;
  }
  for (int x = 1; x <= 400; ++x) EXPECT_GE(front[x], front[x - 1]) << x;

  // "Curved Reveal from bottom" is the same front upside down.
  const Region g = NewPixels(Frame(70, 800, 600, 50));
  for (int x : {0, 100, 200, 400, 600, 799}) {
    int top = 600;
    while (top > 0 && g.Contains(x, top - 1)) --top;
    EXPECT_NEAR(top, 599 - front[x], 2) << x;
    EXPECT_TRUE((g & Region(Rect{x, 0, x + 1, top})).IsEmpty()) << x;
  }
}

TEST(CurvedFronts, CornerRevealsSweepAQuarterEllipseFromTheirCorner) {
  // 80 at 50 (X = 400, Y = 300): the ellipse in the box (-800, -600, 600,
  // 450), centred near (-100, -75) with half axes 700 and 525. The others are
  // its mirror images.
  auto quarter = [](double x, double y) -> std::optional<bool> {
    const double e = std::hypot((x + 100) / 699.5, (y + 75) / 524.5);
    if (std::abs(e - 1) * 524.5 < 2.5) return std::nullopt;
    return e < 1;
  };
  struct Corner {
    int style;
    bool mirrorX, mirrorY;
  };
  for (const Corner c : {Corner{80, false, false}, Corner{81, true, false}, Corner{82, false, true}, Corner{83, true, true}}) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.style);
    const ShapeComparison cmp =
        CompareWithClassifier(NewPixels(Frame(c.style, 800, 600, 50)), 800, 600, [&](double x, double y) {
          return quarter(c.mirrorX ? 800 - x : x, c.mirrorY ? 600 - y : y);
        });
    EXPECT_EQ(cmp.wrong, 0);
    EXPECT_GT(cmp.compared, 470000);
  }
}

TEST(Ellipses, OutFromCentreAtHalfWayIsThePictureWithRoundedCorners) {
  // 84 at 50 on 800 x 600: the box (0, 0, 800, 600) with corner ellipses
  // 720 x 540, less its right column and bottom row.
  const Region out = NewPixels(Frame(84, 800, 600, 50));
  EXPECT_TRUE(out.Contains(0, 300));
  EXPECT_TRUE(out.Contains(400, 0));
  EXPECT_TRUE(out.Contains(798, 300));
  EXPECT_FALSE(out.Contains(799, 300));
  EXPECT_TRUE(out.Contains(400, 598));
  EXPECT_FALSE(out.Contains(400, 599));
  EXPECT_FALSE(out.Contains(30, 30)) << "corner cut by the quarter ellipse of radii 360 x 270";
  EXPECT_TRUE(out.Contains(150, 100));
  EXPECT_FALSE(out.Contains(770, 570));
  EXPECT_TRUE(out.Contains(650, 500));

  // 85 at 50 shows exactly the four corners outside the same shape.
  EXPECT_EQ(NewPixels(Frame(85, 800, 600, 50)), Region(Rect{0, 0, 800, 600}) - out);
}

TEST(Ellipses, InToCentreUsesTheShapeOfOutFromCentreAtTheReversedProgress) {
  const Region picture(Rect{0, 0, 800, 600});
  for (int progress : {1, 20, 37, 63, 99}) {
    SCOPED_TRACE(progress);
    EXPECT_EQ(NewPixels(Frame(85, 800, 600, progress)), picture - NewPixels(Frame(84, 800, 600, 100 - progress)));
  }
  EXPECT_TRUE(NewPixels(Frame(84, 800, 600, 1)).Contains(400, 300));
  EXPECT_FALSE(NewPixels(Frame(85, 800, 600, 99)).Contains(400, 300));
}

// The sector of radius 500 about the centre of 800 x 600, from straight up
// over `degrees`, clockwise (sign +1) or anticlockwise (-1) on screen; nothing
// within 2 pixels of its two radii and its arc.
std::optional<bool> InSector(double x, double y, double degrees, int sign) {
  const double dx = x - 400, dy = y - 300;
  auto distanceToRadius = [&](double turn) {
    const double t = -kPi / 2 + sign * turn * kPi / 180, ux = std::cos(t), uy = std::sin(t);
    const double along = dx * ux + dy * uy;
    return along < 0 ? std::hypot(dx, dy) : std::abs(dx * uy - dy * ux);
  };
  const double r = std::hypot(dx, dy);
  if (distanceToRadius(0) < 2 || distanceToRadius(degrees) < 2 || std::abs(r - 500) < 2) return std::nullopt;
  double turned = std::atan2(sign * dx, -dy) * 180 / kPi;  // from straight up, in the sweep's direction
  if (turned < 0) turned += 360;
  return r < 500 && turned < degrees;
}

TEST(Sweeps, NothingAtOnePercentAndAQuarterTurnAt26) {
  for (int style : {144, 145}) EXPECT_TRUE(NewPixels(Frame(style, 800, 600, 1)).IsEmpty()) << style;
  // At 26 the last of the 26 points on the circle lies 90 degrees on from the
  // top: the quarter of the picture right of the centre and above it (144),
  // left of it (145).
  const Region cw = NewPixels(Frame(144, 800, 600, 26));
  EXPECT_EQ(cw - Region(Rect{400, 0, 800, 300}), Region());
  EXPECT_GT(Area(cw), 400 * 300 - 10) << "all of the quarter save a few corner pixels behind the last chord";
  const Region acw = NewPixels(Frame(145, 800, 600, 26));
  EXPECT_EQ(acw - Region(Rect{0, 0, 400, 300}), Region());
  EXPECT_GT(Area(acw), 400 * 300 - 10);
}

TEST(Sweeps, TheSectorSpansProgressLessOneSteps) {
  for (int progress : {10, 51, 80, 99}) {
    SCOPED_TRACE(progress);
    const double degrees = (progress - 1) * 3.6;
    for (auto [style, sign] : {std::pair{144, 1}, std::pair{145, -1}}) {
      const int turn = sign;  // clang 14 (the web build's) captures no structured binding
      const ShapeComparison c =
          CompareWithClassifier(NewPixels(Frame(style, 800, 600, progress)), 800, 600,
                                [&](double x, double y) { return InSector(x, y, degrees, turn); });
      EXPECT_EQ(c.wrong, 0) << style;
    }
  }
}

// The points turned by `angle` (radians, clockwise on screen) about (cx, cy).
PolygonF Turned(PolygonF points, double cx, double cy, double angle) {
  for (PointF& p : points) {
    const double dx = p.x - cx, dy = p.y - cy;
    p = {cx + dx * std::cos(angle) - dy * std::sin(angle), cy + dx * std::sin(angle) + dy * std::cos(angle)};
  }
  return points;
}

TEST(TurningShapes, TurnClockwiseForAnEvenIdentityAndAnticlockwiseForAnOddOne) {
  // 800 x 600 at 10 (X = 80, Y = 60): 36 degrees of a full turn.
  const double angle = 36 * kPi / 180;
  const PolygonF rectangle{{360, 270}, {440, 270}, {440, 330}, {360, 330}};
  const PolygonF star{{240, 300}, {360, 270}, {400, 180}, {440, 270}, {560, 300}, {440, 330}, {400, 420}, {360, 330}};
  struct Case {
    int style;
    PolygonF shape;
    double cx, cy;
  };
  const Case cases[] = {{150, rectangle, 400, 300}, {151, star, 400, 300}, {152, rectangle, 80, 60}};
  for (const Case& c : cases)
    for (std::uint32_t identity : {0x1000u, 0x2345u}) {
      SCOPED_TRACE(::testing::Message() << "effect " << c.style << " identity " << identity);
      const double a = identity % 2 ? -angle : angle;
      const Region f = NewPixels(Frame(c.style, 800, 600, 10, identity));
      const ShapeComparison cmp = CompareWithShape(f, 800, 600, {{Turned(c.shape, c.cx, c.cy, a)}});
      EXPECT_EQ(cmp.wrong, 0);
      EXPECT_GT(Area(f), 0);
    }
  // Two transitions whose pictures' identities differ in parity turn the
  // rectangle in opposite directions: the frames differ.
  EXPECT_NE(NewPixels(Frame(150, 800, 600, 10, 6)), NewPixels(Frame(150, 800, 600, 10, 7)));
  EXPECT_EQ(NewPixels(Frame(150, 800, 600, 10, 6)), NewPixels(Frame(150, 800, 600, 10, 8)));
}

}  // namespace
}  // namespace lmv
