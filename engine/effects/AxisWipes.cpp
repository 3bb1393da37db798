// The axis wipes: the new picture comes in along one axis, from an edge or
// out from (in to) the middle line, by one of four motions:
//   expand     the whole picture squeezed into a band growing from the edge;
//   slide in   the whole picture, unscaled, moving in from the edge;
//   reveal     the picture standing still, uncovered from the edge;
//   expand in  a small part of the picture blown up over more than the frame,
//              shrinking until it fits.
// The horizontal members use X and the full height, the vertical ones Y and
// the full width. Block copies read (left, top, width, height) <- (source
// left, source top); stretch copies also give the source width and height.
#include "engine/effects/Families.h"
#include "engine/effects/OverOldFrame.h"
#include "engine/raster/Blit.h"
#include "engine/raster/Region.h"

namespace lmv {
namespace {

// 1 "Expand from right"
void ExpandFromRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, W - X, 0, X, H, P, 0, 0, W, H);
}
// 2 "Expand from left"
void ExpandFromLeft(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, 0, 0, X, H, P, 0, 0, W, H);
}
// 3 "Slide in from right"
void SlideInFromRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, W - X, 0, W, H, P, 0, 0);
}
// 4 "Slide in from left"
void SlideInFromLeft(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, X - W, 0, W, H, P, 0, 0);
}
// 5 "Reveal from left"
void RevealFromLeft(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, 0, 0, X, H, P, 0, 0);
}
// 6 "Reveal from right"
void RevealFromRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, W - X, 0, X, H, P, W - X, 0);
}
// 7 "Expand in from right": the picture's left edge stays at the frame's left edge.
void ExpandInFromRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, 0, 0, 2 * W - X, H, P, 0, 0, X, H);
}
// 8 "Expand in from left"
void ExpandInFromLeft(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, X - W, 0, 2 * W - X, H, P, W - X, 0, X, H);
}
// 9 "Expand in to middle": the middle X columns over a band 3W - 2X wide centred on the frame.
void ExpandInToMiddle(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, X - W, 0, 3 * W - 2 * X, H, P, (W - X) / 2, 0, X, H);
}
// 10 "Expand out from middle"
void ExpandOutFromMiddle(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, (W - X) / 2, 0, X, H, P, 0, 0, W, H);
}
// 11 "Reveal out from middle"
void RevealOutFromMiddle(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, (W - X) / 2, 0, X, H, P, (W - X) / 2, 0);
}
// 18 "Expand from bottom"
void ExpandFromBottom(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, 0, H - Y, W, Y, P, 0, 0, W, H);
}
// 19 "Expand from top"
void ExpandFromTop(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, 0, 0, W, Y, P, 0, 0, W, H);
}
// 20 "Slide in from bottom"
void SlideInFromBottom(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, 0, H - Y, W, H, P, 0, 0);
}
// 21 "Slide in from top"
void SlideInFromTop(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, 0, Y - H, W, H, P, 0, 0);
}
// 22 "Reveal from top"
void RevealFromTop(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, 0, 0, W, Y, P, 0, 0);
}
// 23 "Reveal from bottom"
void RevealFromBottom(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, 0, H - Y, W, Y, P, 0, H - Y);
}
// 24 "Expand in from bottom": the picture's top edge stays at the frame's top edge.
void ExpandInFromBottom(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, 0, 0, W, 2 * H - Y, P, 0, 0, W, Y);
}
// 25 "Expand in from top"
void ExpandInFromTop(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, 0, Y - H, W, 2 * H - Y, P, 0, H - Y, W, Y);
}
// 26 "Expand in to middle (horiz)"
void ExpandInToMiddleHoriz(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, 0, Y - H, W, 3 * H - 2 * Y, P, 0, (H - Y) / 2, W, Y);
}
// 27 "Expand out from middle (horiz)"
void ExpandOutFromMiddleHoriz(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, 0, (H - Y) / 2, W, Y, P, 0, 0, W, H);
}
// 28 "Reveal from middle (horiz)"
void RevealFromMiddleHoriz(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, 0, (H - Y) / 2, W, Y, P, 0, (H - Y) / 2);
}

// The whole picture copied through a rectangle with corners rounded by
// quarter ellipses 2W wide and high (each limited to the rectangle's size).
// With a picture wider than high its inner end is a half ellipse: a convex
// front, the middle row leading.
void CurvedReveal(Bitmap& S, const Bitmap& P, int W, int H, const Rect& shape) {
  const Region clip = Region::RoundRect(shape, 2 * W, 2 * W);
  BlockCopy(S, 0, 0, W, H, P, 0, 0, &clip);
}
// 58 "Curved Reveal from left": the tip on the middle row at x = 2X.
void CurvedRevealFromLeft(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  CurvedReveal(S, P, W, H, Rect{-2 * W, 0, 2 * X, H + 1});
}
// 59 "Curved Reveal from right": the tip on the middle row at x = W - 2X.
void CurvedRevealFromRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  CurvedReveal(S, P, W, H, Rect{W - 2 * X, 0, 3 * W, H + 1});
}

// What the wipes above draw: a band at an edge or in the middle, X wide (Y
// high), or the whole frame once the stretched block is not empty.
Region RightBand(int W, int H, int X, int) { return Box(W - X, 0, W, H); }
Region LeftBand(int W, int H, int X, int) { return Box(0, 0, X, H); }
Region MiddleColumns(int W, int H, int X, int) { return Box((W - X) / 2, 0, (W - X) / 2 + X, H); }
Region WholeOnceXDrawn(int W, int H, int X, int) { return WholeFrameIf(X > 0, W, H); }
Region BottomBand(int W, int H, int, int Y) { return Box(0, H - Y, W, H); }
Region TopBand(int W, int H, int, int Y) { return Box(0, 0, W, Y); }
Region MiddleRows(int W, int H, int, int Y) { return Box(0, (H - Y) / 2, W, (H - Y) / 2 + Y); }
Region WholeOnceYDrawn(int W, int H, int, int Y) { return WholeFrameIf(Y > 0, W, H); }

}  // namespace

void RegisterAxisWipes(TEffect* rows) {
  rows[1].Proc = ExpandFromRight;
  rows[2].Proc = ExpandFromLeft;
  rows[3].Proc = SlideInFromRight;
  rows[4].Proc = SlideInFromLeft;
  rows[5].Proc = RevealFromLeft;
  rows[6].Proc = RevealFromRight;
  rows[7].Proc = ExpandInFromRight;
  rows[8].Proc = ExpandInFromLeft;
  rows[9].Proc = ExpandInToMiddle;
  rows[10].Proc = ExpandOutFromMiddle;
  rows[11].Proc = RevealOutFromMiddle;
  rows[18].Proc = ExpandFromBottom;
  rows[19].Proc = ExpandFromTop;
  rows[20].Proc = SlideInFromBottom;
  rows[21].Proc = SlideInFromTop;
  rows[22].Proc = RevealFromTop;
  rows[23].Proc = RevealFromBottom;
  rows[24].Proc = ExpandInFromBottom;
  rows[25].Proc = ExpandInFromTop;
  rows[26].Proc = ExpandInToMiddleHoriz;
  rows[27].Proc = ExpandOutFromMiddleHoriz;
  rows[28].Proc = RevealFromMiddleHoriz;
  rows[58].Proc = CurvedRevealFromLeft;
  rows[59].Proc = CurvedRevealFromRight;

  rows[1].Compose = OverOldFrame<ExpandFromRight, RightBand>;
  rows[2].Compose = OverOldFrame<ExpandFromLeft, LeftBand>;
  rows[3].Compose = OverOldFrame<SlideInFromRight, RightBand>;
  rows[4].Compose = OverOldFrame<SlideInFromLeft, LeftBand>;
  rows[5].Compose = OverOldFrame<RevealFromLeft, LeftBand>;
  rows[6].Compose = OverOldFrame<RevealFromRight, RightBand>;
  rows[7].Compose = OverOldFrame<ExpandInFromRight, WholeOnceXDrawn>;
  rows[8].Compose = OverOldFrame<ExpandInFromLeft, WholeOnceXDrawn>;
  rows[9].Compose = OverOldFrame<ExpandInToMiddle, WholeOnceXDrawn>;
  rows[10].Compose = OverOldFrame<ExpandOutFromMiddle, MiddleColumns>;
  rows[11].Compose = OverOldFrame<RevealOutFromMiddle, MiddleColumns>;
  rows[18].Compose = OverOldFrame<ExpandFromBottom, BottomBand>;
  rows[19].Compose = OverOldFrame<ExpandFromTop, TopBand>;
  rows[20].Compose = OverOldFrame<SlideInFromBottom, BottomBand>;
  rows[21].Compose = OverOldFrame<SlideInFromTop, TopBand>;
  rows[22].Compose = OverOldFrame<RevealFromTop, TopBand>;
  rows[23].Compose = OverOldFrame<RevealFromBottom, BottomBand>;
  rows[24].Compose = OverOldFrame<ExpandInFromBottom, WholeOnceYDrawn>;
  rows[25].Compose = OverOldFrame<ExpandInFromTop, WholeOnceYDrawn>;
  rows[26].Compose = OverOldFrame<ExpandInToMiddleHoriz, WholeOnceYDrawn>;
  rows[27].Compose = OverOldFrame<ExpandOutFromMiddleHoriz, MiddleRows>;
  rows[28].Compose = OverOldFrame<RevealFromMiddleHoriz, MiddleRows>;
}

}  // namespace lmv
