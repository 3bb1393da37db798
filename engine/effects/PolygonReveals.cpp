// Polygon reveals, effects 110-117, 154-163 and 165-167: the new picture
// shows through one or a few growing polygons (winding fill), united, or
// combined by exclusive-or with the picture rectangle to show the picture
// outside them.
//   diagonal    110-113: a right triangle from a corner, legs 2X and 2Y;
//   sweeps      114-117: wedges turning about two opposite corners or fanning
//               out from the centre;
//   V, bow tie  154-159: triangles with their base centred on an edge,
//               pointing in;
//   crosses     160, 161: four triangles from the middles of the edges, or
//               the diagonal cross left between them;
//   zigzag      162, 163: a band with toothed edges, thickening from the
//               middle line;
//   diamonds    165-167: growing from the centre, shrinking to it, or a ring
//               between.
// Each effect is its mask: the new picture shows inside it and the old frame
// outside, drawn over the old frame or in one pass from it. hw and hh are
// half the width and height (rounded down).
#include <array>
#include <initializer_list>

#include "engine/EffectHelpers.h"
#include "engine/effects/Families.h"
#include "engine/effects/MaskCopy.h"
#include "engine/raster/MulDiv.h"
#include "engine/raster/Region.h"

namespace lmv {
namespace {

using Coords = std::initializer_list<int>;

// The union of the polygons.
Region Union(std::initializer_list<Coords> polygons) {
  Region r;
  for (const Coords& p : polygons) r |= CreatePolygonRegion(p);
  return r;
}
// 110 "Reveal diagonal from top left": the hypotenuse reaches the opposite
// corner at half-way.
Region RevealDiagonalFromTopLeft(int W, int H, int X, int Y, int) {
  return CreatePolygonRegion({0, 0, 2 * X, 0, 0, 2 * Y});
}
// 111 "Reveal diagonal from top right"
Region RevealDiagonalFromTopRight(int W, int H, int X, int Y, int) {
  return CreatePolygonRegion({W, 0, W - 2 * X, 0, W, 2 * Y});
}
// 112 "Reveal diagonal from bottom left"
Region RevealDiagonalFromBottomLeft(int W, int H, int X, int Y, int) {
  return CreatePolygonRegion({0, H, 2 * X, H, 0, H - 2 * Y});
}
// 113 "Reveal diagonal from bottom right"
Region RevealDiagonalFromBottomRight(int W, int H, int X, int Y, int) {
  return CreatePolygonRegion({W, H, W - 2 * X, H, W, H - 2 * Y});
}
// 114 "Diagonal sweep from top left bottom right anticlockwise": wedges about
// the top-left and bottom-right corners, each half the picture at full size.
Region DiagonalSweepAnticlockwise(int W, int H, int X, int Y, int) {
  return Union({{0, H, 0, 0, X, H}, {W, H, W, 0, W - X, 0}});
}
// 115 "Diagonal sweep from top left bottom right clockwise"
Region DiagonalSweepClockwise(int W, int H, int X, int Y, int) {
  return Union({{W, 0, 0, 0, W, Y}, {W, H, 0, H, 0, H - Y}});
}
// 116 "Starburst clockwise from center": four wedges from the centre, each
// starting at a corner and running along an edge.
Region StarburstClockwise(int W, int H, int X, int Y, int) {
  const int hw = W / 2, hh = H / 2;
  return Union({{hw, hh, 0, 0, X, 0}, {hw, hh, 0, H, 0, H - Y}, {hw, hh, W, H, W - X, H}, {hw, hh, W, 0, W, Y}});
}
// 117 "Starburst anticlockwise from center"
Region StarburstAnticlockwise(int W, int H, int X, int Y, int) {
  const int hw = W / 2, hh = H / 2;
  return Union({{hw, hh, 0, 0, 0, Y}, {hw, hh, 0, H, X, H}, {hw, hh, W, H, W, H - Y}, {hw, hh, W, 0, W - X, 0}});
}

// 154 "Reveal V from left": base 2Y on the left edge, the tip at 2X.
Region RevealVFromLeft(int W, int H, int X, int Y, int) {
  const int hh = H / 2;
  return CreatePolygonRegion({0, hh - Y, 2 * X, hh, 0, hh + Y});
}
// 155 "Reveal V from right"
Region RevealVFromRight(int W, int H, int X, int Y, int) {
  const int hh = H / 2;
  return CreatePolygonRegion({W, hh - Y, W - 2 * X, hh, W, hh + Y});
}
// 156 "Reveal V from top"
Region RevealVFromTop(int W, int H, int X, int Y, int) {
  const int hw = W / 2;
  return CreatePolygonRegion({hw - X, 0, hw, 2 * Y, hw + X, 0});
}
// 157 "Reveal V from bottom"
Region RevealVFromBottom(int W, int H, int X, int Y, int) {
  const int hw = W / 2;
  return CreatePolygonRegion({hw - X, H, hw, H - 2 * Y, hw + X, H});
}
// 158 "Bow Tie Horizontal": the tips advance X from each side.
Region BowTieHorizontal(int W, int H, int X, int Y, int) {
  const int hh = H / 2;
  return Union({{0, hh - Y, X, hh, 0, hh + Y}, {W, hh - Y, W - X, hh, W, hh + Y}});
}
// 159 "Bow Tie Vertical": the tips advance 2Y from each side.
Region BowTieVertical(int W, int H, int X, int Y, int) {
  const int hw = W / 2;
  return Union({{hw - X, 0, hw, 2 * Y, hw + X, 0}, {hw - X, H, hw, H - 2 * Y, hw + X, H}});
}

// The four triangles from the middles of the edges, x2 deep from the sides
// and y2 from the top and bottom; at x2 = hw and y2 = hh they tile the picture.
std::array<std::array<int, 6>, 4> EdgeTriangles(int W, int H, int x2, int y2) {
  const int hw = W / 2, hh = H / 2;
  return {{{0, hh - y2, x2, hh, 0, hh + y2},
           {W, hh - y2, W - x2, hh, W, hh + y2},
           {hw - x2, 0, hw, y2, hw + x2, 0},
           {hw - x2, H, hw, H - y2, hw + x2, H}}};
}
// 160 "Diagonal Cross In"
Region DiagonalCrossIn(int W, int H, int X, int Y, int) {
  Region mask;
  for (const auto& t : EdgeTriangles(W, H, X / 2, Y / 2)) mask |= CreatePolygonRegion(t);
  return mask;
}
// 161 "Diagonal Cross Out": the picture outside the triangles of 160 at the
// reversed size, a diagonal cross growing from the centre.
Region DiagonalCrossOut(int W, int H, int X, int Y, int) {
  Region mask(Rect{0, 0, W, H});
  for (const auto& t : EdgeTriangles(W, H, (W - X) / 2, (H - Y) / 2)) mask ^= CreatePolygonRegion(t);
  return mask;
}

// The zigzag band as one polygon of 24 points, along its upper edge from the
// start and back along its lower edge. `length` is the picture's size along
// the band (the width for 162), `thickness` its size across; a tooth is
// thickness div 10 high and length div 10 long, both edges zigzag in step, and
// the band is 2 * half thick at every tooth. `upright` exchanges the axes.
Region ZigzagBand(int length, int thickness, int extent, int Progress, bool upright) {
  const int a = thickness / 10, step = length / 10, mid = thickness / 2;
  const int half = MulDiv(a, Progress, 100) + extent / 2;
  auto at = [&](int along, int level) { return upright ? Point{level, along} : Point{along, level}; };
  std::array<Point, 24> points;
  for (int i = 0; i <= 11; ++i) {
    const int tooth = i % 2 == 0 ? a : -a;
    points[i] = at(i * step, mid + tooth - half);
    points[23 - i] = at(i * step, mid + tooth + half);
  }
  return Region::Polygon(points);
}
// 162 "Zigzag Horizontal"
Region ZigzagHorizontal(int W, int H, int, int Y, int Progress) {
  return ZigzagBand(W, H, Y, Progress, false);
}
// 163 "Zigzag Vertical"
Region ZigzagVertical(int W, int H, int X, int, int Progress) {
  return ZigzagBand(H, W, X, Progress, true);
}

// 165 "Reveal diamond out from centre"
Region RevealDiamondOut(int W, int H, int X, int Y, int) {
  const int hw = W / 2, hh = H / 2;
  return CreatePolygonRegion({hw - X, hh, hw, hh - Y, hw + X, hh, hw, hh + Y});
}
// 166 "Reveal diamond in to centre": the picture outside a diamond shrinking
// from twice the inscribed one.
Region RevealDiamondIn(int W, int H, int X, int Y, int) {
  const int hw = W / 2, hh = H / 2;
  return Region(Rect{0, 0, W, H}) ^ CreatePolygonRegion({X - hw, hh, hw, Y - hh, 3 * hw - X, hh, hw, 3 * hh - Y});
}
// 167 "Diagonal Box Out": the ring between a diamond growing outwards from the
// inscribed one and another shrinking from it towards the centre.
Region DiagonalBoxOut(int W, int H, int X, int Y, int) {
  const int hw = W / 2, hh = H / 2, x2 = X / 2, y2 = Y / 2;
  Region ring = CreatePolygonRegion({-x2, hh, hw, -y2, 2 * hw + x2, hh, hw, 2 * hh + y2});
  ring ^= CreatePolygonRegion({x2, hh, hw, y2, 2 * hw - x2, hh, hw, 2 * hh - y2});
  return ring;
}

constexpr TEffectRow kPolygonReveals[] = {
    FrameMaskRow<RevealDiagonalFromTopLeft>(110),
    FrameMaskRow<RevealDiagonalFromTopRight>(111),
    FrameMaskRow<RevealDiagonalFromBottomLeft>(112),
    FrameMaskRow<RevealDiagonalFromBottomRight>(113),
    FrameMaskRow<DiagonalSweepAnticlockwise>(114),
    FrameMaskRow<DiagonalSweepClockwise>(115),
    FrameMaskRow<StarburstClockwise>(116),
    FrameMaskRow<StarburstAnticlockwise>(117),
    FrameMaskRow<RevealVFromLeft>(154),
    FrameMaskRow<RevealVFromRight>(155),
    FrameMaskRow<RevealVFromTop>(156),
    FrameMaskRow<RevealVFromBottom>(157),
    FrameMaskRow<BowTieHorizontal>(158),
    FrameMaskRow<BowTieVertical>(159),
    FrameMaskRow<DiagonalCrossIn>(160),
    FrameMaskRow<DiagonalCrossOut>(161),
    FrameMaskRow<ZigzagHorizontal>(162),
    FrameMaskRow<ZigzagVertical>(163),
    FrameMaskRow<RevealDiamondOut>(165),
    FrameMaskRow<RevealDiamondIn>(166),
    FrameMaskRow<DiagonalBoxOut>(167),
};

}  // namespace

TEffectFamily PolygonReveals() { return kPolygonReveals; }

}  // namespace lmv
