// The split, unroll and build-up wipes, effects 12-17, 29-34 and 55-57: the
// new picture comes in from two or four sides at once, unrolls like a sheet
// from a roller, or is built up behind a smeared edge.
//   split      12, 13, 29, 30: from both opposite edges towards the middle;
//   unroll     14, 15, 31, 32: flat up to the extent, then the roll: a band
//              showing, flipped, the part of the picture just beyond it,
//              shaded like a cylinder;
//   build-up   16, 17, 33, 34: exact up to the extent, the rest of the frame
//              filled with the next tenth of the picture stretched out;
//   quarters   55, 56, 57: the four quarters at once.
// Block copies read (left, top, width, height) <- (source left, source top);
// stretch copies also give the source width and height.
#include "engine/EffectHelpers.h"
#include "engine/effects/Families.h"
#include "engine/effects/OverOldFrame.h"
#include "engine/raster/Blit.h"
#include "engine/raster/PixelCopy.h"

#include <algorithm>
#include <cstring>

namespace lmv {
namespace {

// How deep the roll's shading darkens its edges, in levels per channel.
constexpr int kRollShade = 64;

// The width of the roll for a sheet laid flat over `extent` of `size` pixels:
// a tenth of the size, thinner at the start (never wider than what is laid)
// and at the end (twice the roll always fits beyond the extent).
int RollWidth(int size, int extent) {
  int r = size / 10;
  if (extent < r)
    r = extent;
  else if (size - extent < 2 * r)
    r = (size - extent) / 2;
  return r;
}

// Screen column D - k receives Picture column S + k, k = 0 .. r - 1, full height.
void MirrorColumns(Bitmap& S, const Bitmap& P, int H, int D, int Src, int r) {
  StretchCopy(S, D, 0, -r, H, P, Src, 0, r, H);
}
// Screen row D - k receives Picture row S + k, k = 0 .. r - 1, full width.
void MirrorRows(Bitmap& S, const Bitmap& P, int W, int D, int Src, int r) {
  StretchCopy(S, 0, D, W, -r, P, 0, Src, W, r);
}

// 12 "Reveal in from sides"
void RevealInFromSides(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, 0, 0, X / 2, H, P, 0, 0);
  BlockCopy(S, W - X / 2, 0, X / 2, H, P, W - X / 2, 0);
}
// 13 "Expand in from sides": each half squeezed into a band growing from its edge.
void ExpandInFromSides(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, 0, 0, X / 2, H, P, 0, 0, W / 2, H);
  StretchCopy(S, W - X / 2, 0, X / 2, H, P, W / 2, 0, W / 2, H);
}
// The same over the old frame, row by row: each row gets the left band
// (columns 0 .. X / 2 - 1), the old frame, the right band (W - X / 2 .. W - 1),
// in the order they lie in memory, so that the frame is walked once and each
// pixel written once (the stretches scale only across; the rows map one to
// one). Below progress 100, X is at most W: the bands do not meet.
void ExpandInFromSidesOver(Bitmap& S, const Bitmap& O, const Bitmap& P, int W, int H, int X, int Y, int) {
  const int band = std::clamp(X / 2, 0, W / 2);
  const RowStretch left(0, X / 2, 0, W / 2, W, W), right(W - X / 2, X / 2, W / 2, W / 2, W, W);
  for (int y = H - 1; y >= 0; --y) {
    Pixel* row = S.ScanLine(y);
    const Pixel* picture = P.ScanLine(y);
    // The old frame's piece of the next row in memory, asked for ahead (see
    // FetchPixels); the picture's rows are read mostly whole, one stream.
    if (y > 0) FetchPixels(O.ScanLine(y - 1) + band, static_cast<std::size_t>(W - 2 * band));
    left.Copy(row, picture);
    CopyPixels(row + band, O.ScanLine(y) + band, static_cast<std::size_t>(W - 2 * band));
    right.Copy(row, picture);
  }
}
// 14 "Unroll from left": the roll lies on columns X .. X + r - 1 and shows
// picture columns X + 2r - 1 down to X + r.
void UnrollFromLeft(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  const int r = RollWidth(W, X);
  MirrorColumns(S, P, H, X + r - 1, X + r, r);
  BlockCopy(S, 0, 0, X, H, P, 0, 0);
  ShadeColumnBand(S, kRollShade, X, r);
}
// 15 "Unroll from right": the roll lies on columns W - X - r .. W - X - 1 and
// shows picture columns W - X - 2r .. W - X - r - 1 flipped.
void UnrollFromRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  const int r = RollWidth(W, X);
  MirrorColumns(S, P, H, W - X - 1, W - X - 2 * r, r);
  BlockCopy(S, W - X, 0, X, H, P, W - X, 0);
  ShadeColumnBand(S, kRollShade, W - X - r, r);
}
// The unrolls over the old frame, row by row: the old frame, the roll and
// the laid part, in the order they lie in memory, each row shaded while it
// is at hand, so that the frame is walked once and each pixel written once.
// The roll's columns map one to one within a row, and the rows to themselves.
void UnrollFromLeftOver(Bitmap& S, const Bitmap& O, const Bitmap& P, int W, int H, int X, int Y, int) {
  const int r = RollWidth(W, X);
  const RowStretch roll(X + r - 1, -r, X + r, r, W, W);
  const ColumnBandShade shade(kRollShade, X, r, W);
  for (int y = H - 1; y >= 0; --y) {
    Pixel* row = S.ScanLine(y);
    const Pixel* picture = P.ScanLine(y);
    if (y > 0) {
      FetchPixels(P.ScanLine(y - 1), static_cast<std::size_t>(X + 2 * r));
      FetchPixels(O.ScanLine(y - 1) + X + r, static_cast<std::size_t>(W - X - r));
    }
    CopyPixels(row, picture, static_cast<std::size_t>(X));
    roll.Copy(row, picture);
    shade.Apply(row);
    CopyPixels(row + X + r, O.ScanLine(y) + X + r, static_cast<std::size_t>(W - X - r));
  }
}
void UnrollFromRightOver(Bitmap& S, const Bitmap& O, const Bitmap& P, int W, int H, int X, int Y, int) {
  const int r = RollWidth(W, X);
  const RowStretch roll(W - X - 1, -r, W - X - 2 * r, r, W, W);
  const ColumnBandShade shade(kRollShade, W - X - r, r, W);
  for (int y = H - 1; y >= 0; --y) {
    Pixel* row = S.ScanLine(y);
    const Pixel* picture = P.ScanLine(y);
    if (y > 0) {
      FetchPixels(O.ScanLine(y - 1), static_cast<std::size_t>(W - X - r));
      FetchPixels(P.ScanLine(y - 1) + W - X - 2 * r, static_cast<std::size_t>(X + 2 * r));
    }
    CopyPixels(row, O.ScanLine(y), static_cast<std::size_t>(W - X - r));
    roll.Copy(row, picture);
    shade.Apply(row);
    CopyPixels(row + W - X, picture + W - X, static_cast<std::size_t>(X));
  }
}
// 16 "Build up from right": the r columns from X stretched over the rest.
void BuildUpFromRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, 0, 0, X, H, P, 0, 0);
  const int r = std::min(W - X, W / 10);
  StretchCopy(S, X, 0, W - X, H, P, X, 0, r, H);
}
// 17 "Build up from left": the tenth of the width left of W - X stretched over the rest.
void BuildUpFromLeft(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, W - X, 0, X, H, P, W - X, 0);
  const int s = std::max(W - X - W / 10, 0);
  StretchCopy(S, 0, 0, W - X, H, P, s, 0, W - X - s, H);
}
// 29 "Slide in from top / bottom"
void SlideInFromTopBottom(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, 0, 0, W, Y / 2, P, 0, 0);
  BlockCopy(S, 0, H - Y / 2, W, Y / 2, P, 0, H - Y / 2);
}
// 30 "Expand in from top / bottom"
void ExpandInFromTopBottom(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, 0, 0, W, Y / 2, P, 0, 0, W, H / 2);
  StretchCopy(S, 0, H - Y / 2, W, Y / 2, P, 0, H / 2, W, H / 2);
}
// 31 "Unroll from top"
void UnrollFromTop(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  const int r = RollWidth(H, Y);
  MirrorRows(S, P, W, Y + r - 1, Y + r, r);
  BlockCopy(S, 0, 0, W, Y, P, 0, 0);
  ShadeRowBand(S, kRollShade, Y, r);
}
// 32 "Unroll from bottom"
void UnrollFromBottom(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  const int r = RollWidth(H, Y);
  MirrorRows(S, P, W, H - Y - 1, H - Y - 2 * r, r);
  BlockCopy(S, 0, H - Y, W, Y, P, 0, H - Y);
  ShadeRowBand(S, kRollShade, H - Y - r, r);
}
// 33 "Expand from bottom" (a build-up downwards, despite the name it shares with 18)
void BuildUpDownwards(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, 0, 0, W, Y, P, 0, 0);
  const int r = std::min(H - Y, H / 10);
  StretchCopy(S, 0, Y, W, H - Y, P, 0, Y, W, r);
}
// 34 "Expand in from top" (a build-up upwards, despite the name it shares with 25)
void BuildUpUpwards(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, 0, H - Y, W, Y, P, 0, H - Y);
  const int s = std::max(H - Y - H / 10, 0);
  StretchCopy(S, 0, 0, W, H - Y, P, 0, s, W, H - Y - s);
}
// 55 "Quarters Reveal in to middle": the four corners in boxes growing inwards.
void QuartersRevealInToMiddle(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  const int a = X / 2, b = Y / 2;
  BlockCopy(S, 0, 0, a, b, P, 0, 0);
  BlockCopy(S, 0, H - b, a, b, P, 0, H - b);
  BlockCopy(S, W - a, H - b, a, b, P, W - a, H - b);
  BlockCopy(S, W - a, 0, a, b, P, W - a, 0);
}
// 56 "Quarters Expand to middle": each quarter squeezed into its corner box.
void QuartersExpandToMiddle(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  const int a = X / 2, b = Y / 2, hw = W / 2, hh = H / 2;
  StretchCopy(S, 0, 0, a, b, P, 0, 0, hw, hh);
  StretchCopy(S, 0, H - b, a, b, P, 0, hh, hw, hh);
  StretchCopy(S, W - a, H - b, a, b, P, hw, hh, hw, hh);
  StretchCopy(S, W - a, 0, a, b, P, hw, 0, hw, hh);
}
// The same over the old frame in one pass.
void QuartersExpandToMiddleOver(Bitmap& S, const Bitmap& O, const Bitmap& P, int W, int H, int X, int Y, int) {
  const int a = X / 2, b = Y / 2, hw = W / 2, hh = H / 2;
  const StretchBlock quarters[] = {{0, 0, a, b, 0, 0, hw, hh},
                                   {0, H - b, a, b, 0, hh, hw, hh},
                                   {W - a, H - b, a, b, hw, hh, hw, hh},
                                   {W - a, 0, a, b, hw, 0, hw, hh}};
  StretchBlocksOver(S, O, P, quarters);
}
// 57 "Quarters Slide in to middle": top-left from the left, top-right from the
// top, bottom-right from the right, bottom-left from the bottom.
void QuartersSlideInToMiddle(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  const int hw = W / 2, hh = H / 2;
  BlockCopy(S, X / 2 - hw, 0, hw, hh, P, 0, 0);
  BlockCopy(S, hw, Y / 2 - hh, hw, hh, P, hw, 0);
  BlockCopy(S, W - X / 2, hh, hw, hh, P, hw, hh);
  BlockCopy(S, 0, H - Y / 2, hw, hh, P, 0, hh);
}

// What the wipes above draw.
Region SideBands(int W, int H, int X, int) { return Box(0, 0, X / 2, H) | Box(W - X / 2, 0, W, H); }
Region EdgeBands(int W, int H, int, int Y) { return Box(0, 0, W, Y / 2) | Box(0, H - Y / 2, W, H); }
// The laid part and the roll.
Region UnrolledFromTop(int W, int H, int, int Y) { return Box(0, 0, W, Y + RollWidth(H, Y)); }
Region UnrolledFromBottom(int W, int H, int, int Y) { return Box(0, H - Y - RollWidth(H, Y), W, H); }
// The exact part, and the rest once its stretched source is not empty.
Region BuiltUpFromRight(int W, int H, int X, int) {
  return std::min(W - X, W / 10) > 0 ? Box(0, 0, W, H) : Box(0, 0, X, H);
}
Region BuiltUpFromLeft(int W, int H, int X, int) {
  return W - X - std::max(W - X - W / 10, 0) > 0 ? Box(0, 0, W, H) : Box(W - X, 0, W, H);
}
Region BuiltUpDownwards(int W, int H, int, int Y) {
  return std::min(H - Y, H / 10) > 0 ? Box(0, 0, W, H) : Box(0, 0, W, Y);
}
Region BuiltUpUpwards(int W, int H, int, int Y) {
  return H - Y - std::max(H - Y - H / 10, 0) > 0 ? Box(0, 0, W, H) : Box(0, H - Y, W, H);
}
// The four corner boxes X / 2 by Y / 2.
Region CornerBoxes(int W, int H, int X, int Y) {
  const int a = X / 2, b = Y / 2;
  return Box(0, 0, a, b) | Box(0, H - b, a, H) | Box(W - a, H - b, W, H) | Box(W - a, 0, W, b);
}

constexpr TEffectRow kSplitWipes[] = {
    {12, RevealInFromSides, SideBands},
    {13, ExpandInFromSides, ExpandInFromSidesOver},
    {14, UnrollFromLeft, UnrollFromLeftOver},
    {15, UnrollFromRight, UnrollFromRightOver},
    {16, BuildUpFromRight, BuiltUpFromRight},
    {17, BuildUpFromLeft, BuiltUpFromLeft},
    {29, SlideInFromTopBottom, EdgeBands},
    {30, ExpandInFromTopBottom, EdgeBands},
    {31, UnrollFromTop, UnrolledFromTop},
    {32, UnrollFromBottom, UnrolledFromBottom},
    {33, BuildUpDownwards, BuiltUpDownwards},
    {34, BuildUpUpwards, BuiltUpUpwards},
    {55, QuartersRevealInToMiddle, CornerBoxes},
    {56, QuartersExpandToMiddle, QuartersExpandToMiddleOver},
    {57, QuartersSlideInToMiddle},
};

}  // namespace

TEffectFamily SplitWipes() { return kSplitWipes; }

}  // namespace lmv
