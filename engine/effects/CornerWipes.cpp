// The corner and centre wipes, effects 35-54: the two-axis counterparts of
// the axis wipes.
// The new picture comes in from one corner, or out from (in to) the centre,
// by one of four motions:
//   expand              35-38, 52: the whole picture squeezed into a box growing
//                       from the corner (the centre);
//   slide in            39-42: the whole picture, unscaled, moving in from the corner;
//   reveal              43-46, 53, 54: the standing picture uncovered from the
//                       corner (from the centre; from the edges inwards);
//   appear and contract 47-51: a corner (the centre) of the picture blown up
//                       over more than the frame, shrinking until it fits.
// X and Y grow together, so the boxes keep the picture's proportions. Block
// copies read (left, top, width, height) <- (source left, source top); stretch
// copies also give the source width and height.
#include "engine/effects/Families.h"
#include "engine/effects/OverOldFrame.h"
#include "engine/raster/Blit.h"
#include "engine/raster/Region.h"

namespace lmv {
namespace {

// 35 "Expand from bottom right"
void ExpandFromBottomRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, W - X, H - Y, X, Y, P, 0, 0, W, H);
}
// 36 "Expand from top right"
void ExpandFromTopRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, W - X, 0, X, Y, P, 0, 0, W, H);
}
// 37 "Expand from top left"
void ExpandFromTopLeft(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, 0, 0, X, Y, P, 0, 0, W, H);
}
// 38 "Expand from bottom left"
void ExpandFromBottomLeft(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, 0, H - Y, X, Y, P, 0, 0, W, H);
}
// 39 "Slide in from bottom right"
void SlideInFromBottomRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, W - X, H - Y, W, H, P, 0, 0);
}
// 40 "Slide in from top right"
void SlideInFromTopRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, W - X, Y - H, W, H, P, 0, 0);
}
// 41 "Slide in from top left"
void SlideInFromTopLeft(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, X - W, Y - H, W, H, P, 0, 0);
}
// 42 "Slide in from bottom left"
void SlideInFromBottomLeft(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, X - W, H - Y, W, H, P, 0, 0);
}
// 43 "Reveal from top left"
void RevealFromTopLeft(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, 0, 0, X, Y, P, 0, 0);
}
// 44 "Reveal from bottom left"
void RevealFromBottomLeft(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, 0, H - Y, X, Y, P, 0, H - Y);
}
// 45 "Reveal from bottom right"
void RevealFromBottomRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, W - X, H - Y, X, Y, P, W - X, H - Y);
}
// 46 "Reveal from top right"
void RevealFromTopRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, W - X, 0, X, Y, P, W - X, 0);
}
// 47 "Appear and Contract to top left": the top-left X x Y box over
// (2W - X) x (2H - Y), its top-left corner fixed.
void AppearAndContractToTopLeft(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, 0, 0, 2 * W - X, 2 * H - Y, P, 0, 0, X, Y);
}
// 48 "Appear and Contract to bottom left"
void AppearAndContractToBottomLeft(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, 0, Y - H, 2 * W - X, 2 * H - Y, P, 0, H - Y, X, Y);
}
// 49 "Appear and Contract to bottom right"
void AppearAndContractToBottomRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, X - W, Y - H, 2 * W - X, 2 * H - Y, P, W - X, H - Y, X, Y);
}
// 50 "Appear and Contract to top right"
void AppearAndContractToTopRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, X - W, 0, 2 * W - X, 2 * H - Y, P, W - X, 0, X, Y);
}
// 51 "Appear and Contract to middle": the central X x Y box over a box centred
// on the frame, (3W - 2X) / X times larger; no part of the old frame stays.
void AppearAndContractToMiddle(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, X - W, Y - H, 3 * W - 2 * X, 3 * H - 2 * Y, P, (W - X) / 2, (H - Y) / 2, X, Y);
}
// 52 "Expand out from centre"
void ExpandOutFromCentre(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  StretchCopy(S, (W - X) / 2, (H - Y) / 2, X, Y, P, 0, 0, W, H);
}
// 53 "Reveal out from centre"
void RevealOutFromCentre(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  BlockCopy(S, (W - X) / 2, (H - Y) / 2, X, Y, P, (W - X) / 2, (H - Y) / 2);
}
// 54 "Reveal in to centre": everything but a central box of the old frame
// that shrinks to nothing. The clip lives only for this one copy.
void RevealInToCentre(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  const Region clip = ClipExcluding(S, Rect{X / 2, Y / 2, W - X / 2, H - Y / 2});
  BlockCopy(S, 0, 0, W, H, P, 0, 0, &clip);
}

// What the wipes above draw: an X x Y box in a corner or the centre, the
// whole frame once the blown-up box is not empty, everything but the
// shrinking centre.
Region BottomRightBox(int W, int H, int X, int Y) { return Box(W - X, H - Y, W, H); }
Region TopRightBox(int W, int H, int X, int Y) { return Box(W - X, 0, W, Y); }
Region TopLeftBox(int W, int H, int X, int Y) { return Box(0, 0, X, Y); }
Region BottomLeftBox(int W, int H, int X, int Y) { return Box(0, H - Y, X, H); }
Region CentreBox(int W, int H, int X, int Y) { return Box((W - X) / 2, (H - Y) / 2, (W - X) / 2 + X, (H - Y) / 2 + Y); }
Region WholeOnceDrawn(int W, int H, int X, int Y) { return WholeFrameIf(X > 0 && Y > 0, W, H); }
Region AllButCentre(int W, int H, int X, int Y) { return Box(0, 0, W, H) - Box(X / 2, Y / 2, W - X / 2, H - Y / 2); }

constexpr TEffectRow kCornerWipes[] = {
    {35, ExpandFromBottomRight, BottomRightBox},
    {36, ExpandFromTopRight, TopRightBox},
    {37, ExpandFromTopLeft, TopLeftBox},
    {38, ExpandFromBottomLeft, BottomLeftBox},
    {39, SlideInFromBottomRight, BottomRightBox},
    {40, SlideInFromTopRight, TopRightBox},
    {41, SlideInFromTopLeft, TopLeftBox},
    {42, SlideInFromBottomLeft, BottomLeftBox},
    {43, RevealFromTopLeft, TopLeftBox},
    {44, RevealFromBottomLeft, BottomLeftBox},
    {45, RevealFromBottomRight, BottomRightBox},
    {46, RevealFromTopRight, TopRightBox},
    {47, AppearAndContractToTopLeft, WholeOnceDrawn},
    {48, AppearAndContractToBottomLeft, WholeOnceDrawn},
    {49, AppearAndContractToBottomRight, WholeOnceDrawn},
    {50, AppearAndContractToTopRight, WholeOnceDrawn},
    {51, AppearAndContractToMiddle, WholeOnceDrawn},
    {52, ExpandOutFromCentre, CentreBox},
    {53, RevealOutFromCentre, CentreBox},
    {54, RevealInToCentre, AllButCentre},
};

}  // namespace

TEffectFamily CornerWipes() { return kCornerWipes; }

}  // namespace lmv
