// Blinds and grid shreds, effects 118, 137-143, 146-149, 153 and 164: the
// new picture shows through many equal openings at once.
//   blinds          137, 138: slats a fixed pitch apart, opening from their
//                   centre lines;
//   uneven blinds   139-142: slats whose pitch is the progress extent itself,
//                   so they are many and narrow early on, few and wide late,
//                   each growing from its leading edge;
//   rectangles      146-149: uneven blinds crossed by full-length strips 3n
//                   apart that open from their centre lines to at most 2n;
//   grid shreds     118, 143, 153, 164: a grid of cells, each opening (a
//                   triangle, square, circle or diamond) growing from the
//                   cell centre.
// Each effect is its mask, the union of the openings: the new picture shows
// inside it and the old frame outside, drawn over the old frame or in one
// pass from it. Rectangle openings go into one TComplexRegion and become one
// region; the other shapes are made one by one and united. Openings
// overhanging the picture are cut by the copy.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/ComplexRegion.h"
#include "engine/EffectHelpers.h"
#include "engine/effects/Families.h"
#include "engine/effects/MaskCopy.h"
#include "engine/raster/MulDiv.h"
#include "engine/raster/Region.h"

namespace lmv {
namespace {

// 137 "Blind vertically": slats centred on n, 3n, 5n, ..., 2a wide.
Region BlindVertically(int W, int H, int, int, int Progress) {
  const int n = W / 40 + 1, a = MulDiv(n, Progress, 100);
  TComplexRegion openings;
  for (int c = n; c - n < W; c += 2 * n) openings.AddRect(c - a, 0, c + a, H);
  return MaskOf(openings);
}
// 138 "Blind horizontally"
Region BlindHorizontally(int W, int H, int, int, int Progress) {
  const int n = H / 40 + 1, a = MulDiv(n, Progress, 100);
  TComplexRegion openings;
  for (int c = n; c - n < H; c += 2 * n) openings.AddRect(0, c - a, W, c + a);
  return MaskOf(openings);
}

// Uneven slats e apart (e > 0), each a wide, growing from the named edge.
void AddSlatsFromLeft(TComplexRegion& r, int W, int H, int e, int a) {
  for (int x = 0; x < W; x += e) r.AddRect(x, 0, x + a, H);
}
void AddSlatsFromRight(TComplexRegion& r, int W, int H, int e, int a) {
  for (int x = W; x > 0; x -= e) r.AddRect(x - a, 0, x, H);
}
void AddSlatsFromTop(TComplexRegion& r, int W, int H, int e, int a) {
  for (int y = 0; y < H; y += e) r.AddRect(0, y, W, y + a);
}
void AddSlatsFromBottom(TComplexRegion& r, int W, int H, int e, int a) {
  for (int y = H; y > 0; y -= e) r.AddRect(0, y - a, W, y);
}
using AddSlats = void (*)(TComplexRegion&, int W, int H, int e, int a);

// The uneven blinds: slats at every e-th line, MulDiv(e, Progress, 100) wide;
// nothing while the extent e is 0.
Region UnevenBlind(int W, int H, int e, int Progress, AddSlats add) {
  if (e == 0) return Region();
  TComplexRegion openings;
  add(openings, W, H, e, MulDiv(e, Progress, 100));
  return MaskOf(openings);
}
// 139 "Uneven blind from left"
Region UnevenBlindFromLeft(int W, int H, int X, int, int Progress) {
  return UnevenBlind(W, H, X, Progress, AddSlatsFromLeft);
}
// 140 "Uneven blind from right"
Region UnevenBlindFromRight(int W, int H, int X, int, int Progress) {
  return UnevenBlind(W, H, X, Progress, AddSlatsFromRight);
}
// 141 "Uneven blind from top"
Region UnevenBlindFromTop(int W, int H, int, int Y, int Progress) {
  return UnevenBlind(W, H, Y, Progress, AddSlatsFromTop);
}
// 142 "Uneven blind from bottom"
Region UnevenBlindFromBottom(int W, int H, int, int Y, int Progress) {
  return UnevenBlind(W, H, Y, Progress, AddSlatsFromBottom);
}

// The rectangles: strips across the slats, centred on -n, 2n, 5n, ... and 2a
// wide (at most 2n of every 3n lines), united with the uneven slats of extent
// e. Nothing when n or e is 0.
Region RowStripsAndSlats(int W, int H, int e, int Progress, AddSlats add) {
  const int n = H / 20;
  if (e == 0 || n == 0) return Region();
  const int a = MulDiv(n, Progress, 100);
  TComplexRegion openings;
  for (int y = -n; y < H; y += 3 * n) openings.AddRect(0, y - a, W, y + a);
  add(openings, W, H, e, MulDiv(e, Progress, 100));
  return MaskOf(openings);
}
Region ColumnStripsAndSlats(int W, int H, int e, int Progress, AddSlats add) {
  const int n = W / 20;
  if (e == 0 || n == 0) return Region();
  const int a = MulDiv(n, Progress, 100);
  TComplexRegion openings;
  for (int x = -n; x < W; x += 3 * n) openings.AddRect(x - a, 0, x + a, H);
  add(openings, W, H, e, MulDiv(e, Progress, 100));
  return MaskOf(openings);
}
// 146 "Rectangles apear from left and disapear to right"
Region RectanglesFromLeft(int W, int H, int X, int, int Progress) {
  return RowStripsAndSlats(W, H, X, Progress, AddSlatsFromLeft);
}
// 147 "Rectangles apear from right and disapear to left"
Region RectanglesFromRight(int W, int H, int X, int, int Progress) {
  return RowStripsAndSlats(W, H, X, Progress, AddSlatsFromRight);
}
// 148 "Rectangles apear from up and disapear to bottom"
Region RectanglesFromTop(int W, int H, int, int Y, int Progress) {
  return ColumnStripsAndSlats(W, H, Y, Progress, AddSlatsFromTop);
}
// 149 "Rectangles apear from bottom and disapear to up"
Region RectanglesFromBottom(int W, int H, int, int Y, int Progress) {
  return ColumnStripsAndSlats(W, H, Y, Progress, AddSlatsFromBottom);
}

// Unites copies of one shape placed at the cell centres. The shape is made
// once about (0, 0) and moved: the pixels of a polygon or an ellipse moved by
// whole pixels are the moved pixels. Rather than combining each copy with the
// union so far, which walks every row of that union again, it keeps the
// rectangles of all copies and sweeps them once: the same region as uniting
// them one by one, in a fraction of the time.
class ShapeUnion {
 public:
  explicit ShapeUnion(Region shape) : shape_(std::move(shape)) {}
  void AddAt(int cx, int cy) {
    shape_.ForEachRect([&](const Rect& r) { rects_.push_back(r.Translated(cx, cy)); });
  }
  Region Result() const { return Region::FromRects(rects_); }

 private:
  Region shape_;
  std::vector<Rect> rects_;
};

// Calls f(cx, cy) for the centres of a grid of cells 2cw x 2ch, column by
// column, each column top down, while the cell starts before `right` and
// `bottom`.
template <class F>
void ForEachCellCentre(int cw, int ch, int right, int bottom, F&& f) {
  for (int cx = cw; cx - cw < right; cx += 2 * cw)
    for (int cy = ch; cy - ch < bottom; cy += 2 * ch) f(cx, cy);
}

// 143 "Rectangular shred": squares 2a wide in cells 2n wide.
Region RectangularShred(int W, int H, int, int, int Progress) {
  const int n = std::min(W, H) / 10 + 1, a = MulDiv(n, Progress, 100);
  TComplexRegion openings;
  ForEachCellCentre(n, n, W, H, [&](int cx, int cy) { openings.AddRect(cx - a, cy - a, cx + a, cy + a); });
  return MaskOf(openings);
}
// 153 "Circular shred": circles of radius 1.5 n at full size.
Region CircularShred(int W, int H, int, int, int Progress) {
  const int n = std::min(W, H) / 10 + 1, r = MulDiv(3 * n, Progress, 200);
  ShapeUnion openings(Region::Ellipse({-r, -r, r, r}));
  ForEachCellCentre(n, n, W, H, [&](int cx, int cy) { openings.AddAt(cx, cy); });
  return openings.Result();
}
// 164 "Diamond shred": diamonds reaching the cell corners at full size.
Region DiamondShred(int W, int H, int, int, int Progress) {
  const int n = std::min(W, H) / 10 + 1, d = MulDiv(n, Progress, 50);
  ShapeUnion openings(CreatePolygonRegion({-d, 0, 0, -d, d, 0, 0, d}));
  ForEachCellCentre(n, n, W, H, [&](int cx, int cy) { openings.AddAt(cx, cy); });
  return openings.Result();
}
// 118 "Triangular shred": triangles pointing down, in cells of their own width
// and height, the rows running one cell below the picture.
Region TriangularShred(int W, int H, int, int, int Progress) {
  const int cw = W / 10 + 1, ch = H / 10 + 1;
  const int dx = MulDiv(cw, Progress, 50), dy = MulDiv(ch, Progress, 50);
  ShapeUnion openings(CreatePolygonRegion({-dx, -dy, 0, dy, dx, -dy}));
  ForEachCellCentre(cw, ch, W, H + ch, [&](int cx, int cy) { openings.AddAt(cx, cy); });
  return openings.Result();
}

constexpr TEffectRow kBlindsShreds[] = {
    FrameMaskRow<TriangularShred>(118),
    FrameMaskRow<BlindVertically>(137),
    FrameMaskRow<BlindHorizontally>(138),
    FrameMaskRow<UnevenBlindFromLeft>(139),
    FrameMaskRow<UnevenBlindFromRight>(140),
    FrameMaskRow<UnevenBlindFromTop>(141),
    FrameMaskRow<UnevenBlindFromBottom>(142),
    FrameMaskRow<RectangularShred>(143),
    FrameMaskRow<RectanglesFromLeft>(146),
    FrameMaskRow<RectanglesFromRight>(147),
    FrameMaskRow<RectanglesFromTop>(148),
    FrameMaskRow<RectanglesFromBottom>(149),
    FrameMaskRow<CircularShred>(153),
    FrameMaskRow<DiamondShred>(164),
};

}  // namespace

TEffectFamily BlindsShreds() { return kBlindsShreds; }

}  // namespace lmv
