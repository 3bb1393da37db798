// The axis wipes, effects 1-11 and 18-28: the new picture comes in along one
// axis, from an edge or out from (in to) the middle line, by one of four
// motions:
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

constexpr TEffectRow kAxisWipes[] = {
    {1, ExpandFromRight, RightBand},
    {2, ExpandFromLeft, LeftBand},
    {3, SlideInFromRight, RightBand},
    {4, SlideInFromLeft, LeftBand},
    {5, RevealFromLeft, LeftBand},
    {6, RevealFromRight, RightBand},
    {7, ExpandInFromRight, WholeOnceXDrawn},
    {8, ExpandInFromLeft, WholeOnceXDrawn},
    {9, ExpandInToMiddle, WholeOnceXDrawn},
    {10, ExpandOutFromMiddle, MiddleColumns},
    {11, RevealOutFromMiddle, MiddleColumns},
    {18, ExpandFromBottom, BottomBand},
    {19, ExpandFromTop, TopBand},
    {20, SlideInFromBottom, BottomBand},
    {21, SlideInFromTop, TopBand},
    {22, RevealFromTop, TopBand},
    {23, RevealFromBottom, BottomBand},
    {24, ExpandInFromBottom, WholeOnceYDrawn},
    {25, ExpandInFromTop, WholeOnceYDrawn},
    {26, ExpandInToMiddleHoriz, WholeOnceYDrawn},
    {27, ExpandOutFromMiddleHoriz, MiddleRows},
    {28, RevealFromMiddleHoriz, MiddleRows},
};

}  // namespace

TEffectFamily AxisWipes() { return kAxisWipes; }

}  // namespace lmv
