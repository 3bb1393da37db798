// Curved, sector and rotating reveals, effects 58, 59, 69, 70, 80-85, 144,
// 145 and 150-152: the new picture shows through one growing shape with a
// curved or turning outline.
//   curved fronts   58, 59, 69, 70, 80-83: a rounded rectangle reaching far
//                   beyond the edge or corner it comes from, so that only its
//                   curved leading edge crosses the picture;
//   ellipses        84, 85: a rounded rectangle with corner ellipses of 0.9
//                   its size, growing from the centre, or the picture outside
//                   one that shrinks towards it;
//   sweeps          144, 145: a clock hand from twelve o'clock, 3.6 degrees
//                   a percent;
//   turning shapes  150-152: a rectangle or four-pointed star that grows while
//                   it makes one full turn over the transition, its direction
//                   taken from the parity of the new picture's identity.
// hw and hh are half the width and height (rounded down). Rounded rectangles
// follow CreateRoundRectRgn: an ellipse larger than the box is limited to it,
// and the box's right column and bottom row are left out.
#include <cmath>
#include <span>

#include "engine/EffectHelpers.h"
#include "engine/effects/Families.h"
#include "engine/effects/MaskCopy.h"
#include "engine/raster/Region.h"

namespace lmv {
namespace {

constexpr long double kPi = 3.1415926535897932385L;

// Each effect is its mask: the new picture shows inside it and the old frame
// outside. The turning shapes take their direction from the new picture.

// 58 "Curved Reveal from left": a rectangle with corners rounded by quarter
// ellipses 2W wide and high (each limited to the rectangle's size). With a
// picture wider than high its inner end is a half ellipse: a convex front,
// the middle row leading, the tip on the middle row at x = 2X.
Region CurvedRevealFromLeft(const Bitmap&, int W, int H, int X, int, int) {
  return Region::RoundRect({-2 * W, 0, 2 * X, H + 1}, 2 * W, 2 * W);
}
// 59 "Curved Reveal from right": the tip on the middle row at x = W - 2X.
Region CurvedRevealFromRight(const Bitmap&, int W, int H, int X, int, int) {
  return Region::RoundRect({W - 2 * X, 0, 3 * W, H + 1}, 2 * W, 2 * W);
}
// 69 "Curved Reveal from top": a half ellipse the full width wide, its middle
// leading its ends by H, the tip at 2Y.
Region CurvedRevealFromTop(const Bitmap&, int W, int H, int, int Y, int) {
  return Region::RoundRect({0, -2 * H, W + 1, 2 * Y}, 2 * H, 2 * H);
}
// 70 "Curved Reveal from bottom"
Region CurvedRevealFromBottom(const Bitmap&, int W, int H, int, int Y, int) {
  return Region::RoundRect({0, H - 2 * Y, W + 1, 3 * H}, 2 * H, 2 * H);
}
// 80 "Curved reveal from top left": an ellipse 2W x 2H whose bottom-right
// quarter sweeps across the picture.
Region CurvedRevealFromTopLeft(const Bitmap&, int W, int H, int X, int Y, int) {
  return Region::RoundRect({-W, -H, 3 * X / 2, 3 * Y / 2}, 2 * W, 2 * H);
}
// 81 "Curved reveal from top right"
Region CurvedRevealFromTopRight(const Bitmap&, int W, int H, int X, int Y, int) {
  return Region::RoundRect({W - 3 * X / 2, -H, 2 * W, 3 * Y / 2}, 2 * W, 2 * H);
}
// 82 "Curved reveal from bottom left"
Region CurvedRevealFromBottomLeft(const Bitmap&, int W, int H, int X, int Y, int) {
  return Region::RoundRect({-W, H - 3 * Y / 2, 3 * X / 2, 2 * H}, 2 * W, 2 * H);
}
// 83 "Curved reveal from bottom right"
Region CurvedRevealFromBottomRight(const Bitmap&, int W, int H, int X, int Y, int) {
  return Region::RoundRect({W - 3 * X / 2, H - 3 * Y / 2, 2 * W, 2 * H}, 2 * W, 2 * H);
}
// 84 "Elliptic reveal out from centre": 2X by 2Y about the centre.
Region EllipticRevealOut(const Bitmap&, int W, int H, int X, int Y, int) {
  const int hw = W / 2, hh = H / 2;
  return Region::RoundRect({hw - X, hh - Y, hw + X, hh + Y}, 9 * X / 5, 9 * Y / 5);
}
// 85 "Elliptic reveal in to centre": the picture outside a shape of the same
// kind, 2(2hw - X) by 2(2hh - Y) about the centre.
Region EllipticRevealIn(const Bitmap&, int W, int H, int X, int Y, int) {
  const int hw = W / 2, hh = H / 2;
  const Region shape =
      Region::RoundRect({X - hw, Y - hh, 3 * hw - X, 3 * hh - Y}, 9 * (W - X) / 5, 9 * (H - Y) / 5);
  return Region(Rect{0, 0, W, H}) ^ shape;
}

// The sweeps: the centre and Progress points on the circle through the
// corners, from straight up, 3.6 degrees apart in the direction `sign`
// (+1 clockwise on screen, y growing downwards).
Region Sweep(int W, int H, int Progress, int sign) {
  const int hw = W / 2, hh = H / 2;
  const int radius = static_cast<int>(std::ceil(std::hypot(static_cast<long double>(hw), static_cast<long double>(hh))));
  const long double end = sign * Progress * kPi / 50 - kPi / 2;
  return CreateSectorRegion(hw, hh, radius, -kPi / 2, end, Progress);
}
// 144 "Sweep clockwise"
Region SweepClockwise(const Bitmap&, int W, int H, int, int, int Progress) { return Sweep(W, H, Progress, +1); }
// 145 "Sweep anticlockwise"
Region SweepAnticlockwise(const Bitmap&, int W, int H, int, int, int Progress) { return Sweep(W, H, Progress, -1); }

// The turning shapes: the points turned by Progress * 3.6 degrees about
// (cx, cy), clockwise when the new picture's identity is even and
// anticlockwise when it is odd, so that the direction is fixed for one
// transition and changes from one to the next.
Region Turned(const Bitmap& P, int Progress, std::span<Point> points, int cx, int cy) {
  long double angle = Progress * kPi / 50;
  if (P.Identity() & 1) angle = -angle;
  RotatePoints(points, static_cast<int>(points.size()) - 1, cx, cy, angle);
  return Region::Polygon(points);
}
// The X by Y rectangle (halves rounded down) about the centre.
Region TurningRectangle(const Bitmap& P, int W, int H, int X, int Y, int Progress, int cx, int cy) {
  const int hw = W / 2, hh = H / 2, hx = X / 2, hy = Y / 2;
  Point points[] = {{hw - hx, hh - hy}, {hw + hx, hh - hy}, {hw + hx, hh + hy}, {hw - hx, hh + hy}};
  return Turned(P, Progress, points, cx, cy);
}
// 150 "Rotational rectangle in center"
Region RotationalRectangle(const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  return TurningRectangle(P, W, H, X, Y, Progress, W / 2, H / 2);
}
// 152 "Spiral rectangle": the rectangle about the centre turns about (X, Y),
// a point that travels from the top-left corner to the bottom-right.
Region SpiralRectangle(const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  return TurningRectangle(P, W, H, X, Y, Progress, X, Y);
}
// 151 "Rotational star in center": four points 2X and 2Y from the centre,
// the notches between them at the corners of the rectangle of 150.
Region RotationalStar(const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  const int hw = W / 2, hh = H / 2, hx = X / 2, hy = Y / 2;
  Point points[] = {{hw - 2 * X, hh}, {hw - hx, hh - hy}, {hw, hh - 2 * Y}, {hw + hx, hh - hy},
                    {hw + 2 * X, hh}, {hw + hx, hh + hy}, {hw, hh + 2 * Y}, {hw - hx, hh + hy}};
  return Turned(P, Progress, points, hw, hh);
}

constexpr TEffectRow kCurvedReveals[] = {
    PictureMaskRow<CurvedRevealFromLeft>(58),
    PictureMaskRow<CurvedRevealFromRight>(59),
    PictureMaskRow<CurvedRevealFromTop>(69),
    PictureMaskRow<CurvedRevealFromBottom>(70),
    PictureMaskRow<CurvedRevealFromTopLeft>(80),
    PictureMaskRow<CurvedRevealFromTopRight>(81),
    PictureMaskRow<CurvedRevealFromBottomLeft>(82),
    PictureMaskRow<CurvedRevealFromBottomRight>(83),
    PictureMaskRow<EllipticRevealOut>(84),
    PictureMaskRow<EllipticRevealIn>(85),
    PictureMaskRow<SweepClockwise>(144),
    PictureMaskRow<SweepAnticlockwise>(145),
    PictureMaskRow<RotationalRectangle>(150),
    PictureMaskRow<RotationalStar>(151),
    PictureMaskRow<SpiralRectangle>(152),
};

}  // namespace

TEffectFamily CurvedReveals() { return kCurvedReveals; }

}  // namespace lmv
