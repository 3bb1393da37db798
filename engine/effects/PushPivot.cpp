// Push, squeeze and pivot, effects 120-123 and 129-136: the picture moves as
// a whole instead of being revealed in place.
//   push               129, 130, 133, 134: the new picture pushes the old frame
//                      out; the old frame slides within Screen itself;
//   push and squeeze   131, 132, 135, 136: the new picture enters the same way
//                      while the whole old frame is squeezed into what is left;
//   pivot              120-123: the new picture swings into place about a
//                      corner, from a quarter turn out of view towards none.
// Each push is two copies, the old frame within Screen first (its source read
// as it was before the copy), then the entering part of Picture. Block copies
// read (left, top, width, height) <- (source left, source top); stretch
// copies also give the source width and height.
#include "engine/EffectHelpers.h"
#include "engine/effects/Families.h"
#include "engine/raster/Blit.h"

namespace lmv {
namespace {

// Each push is written once, reading the old frame from `Old`: as its own
// procedure with Old = Screen (the first copy reads Screen as it was before
// the copy, so only old pixels), and as its Compose procedure with the old
// frame itself. Both copies together cover the whole frame.
using PushProc = void (*)(Bitmap& S, const Bitmap& Old, const Bitmap& P, int W, int H, int X, int Y);

// 129 "Push right"
void PushRight(Bitmap& S, const Bitmap& Old, const Bitmap& P, int W, int H, int X, int Y) {
  BlockCopy(S, X, 0, W - X, H, Old, 0, 0);
  BlockCopy(S, 0, 0, X, H, P, W - X, 0);
}
// 130 "Push left"
void PushLeft(Bitmap& S, const Bitmap& Old, const Bitmap& P, int W, int H, int X, int Y) {
  BlockCopy(S, 0, 0, W - X, H, Old, X, 0);
  BlockCopy(S, W - X, 0, X, H, P, 0, 0);
}
// 131 "Push and squeeze right"
void PushAndSqueezeRight(Bitmap& S, const Bitmap& Old, const Bitmap& P, int W, int H, int X, int Y) {
  StretchCopy(S, X, 0, W - X, H, Old, 0, 0, W, H);
  BlockCopy(S, 0, 0, X, H, P, W - X, 0);
}
// 132 "Push and squeeze left"
void PushAndSqueezeLeft(Bitmap& S, const Bitmap& Old, const Bitmap& P, int W, int H, int X, int Y) {
  StretchCopy(S, 0, 0, W - X, H, Old, 0, 0, W, H);
  BlockCopy(S, W - X, 0, X, H, P, 0, 0);
}
// 133 "Push down"
void PushDown(Bitmap& S, const Bitmap& Old, const Bitmap& P, int W, int H, int X, int Y) {
  BlockCopy(S, 0, Y, W, H - Y, Old, 0, 0);
  BlockCopy(S, 0, 0, W, Y, P, 0, H - Y);
}
// 134 "Push up"
void PushUp(Bitmap& S, const Bitmap& Old, const Bitmap& P, int W, int H, int X, int Y) {
  BlockCopy(S, 0, 0, W, H - Y, Old, 0, Y);
  BlockCopy(S, 0, H - Y, W, Y, P, 0, 0);
}
// 135 "Push and sqeeze down"
void PushAndSqueezeDown(Bitmap& S, const Bitmap& Old, const Bitmap& P, int W, int H, int X, int Y) {
  StretchCopy(S, 0, Y, W, H - Y, Old, 0, 0, W, H);
  BlockCopy(S, 0, 0, W, Y, P, 0, H - Y);
}
// 136 "Push and sqeeze up"
void PushAndSqueezeUp(Bitmap& S, const Bitmap& Old, const Bitmap& P, int W, int H, int X, int Y) {
  StretchCopy(S, 0, 0, W, H - Y, Old, 0, 0, W, H);
  BlockCopy(S, 0, H - Y, W, Y, P, 0, 0);
}

template <PushProc Push>
void PushWithinScreen(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  Push(S, S, P, W, H, X, Y);
}
template <PushProc Push>
void PushFromOldFrame(Bitmap& S, const Bitmap& O, const Bitmap& P, int W, int H, int X, int Y, int) {
  Push(S, O, P, W, H, X, Y);
}

// The pivots turn the picture back by a quarter turn times the share still to
// go, in extended precision. RotateBitmap counts rows from the bottom: -1 lies
// just below the bottom row, H just above the top row; a positive angle turns
// the picture counter-clockwise on screen.
constexpr long double kPi = 3.1415926535897932385L;
long double QuarterTurnsLeft(int Progress) { return (100 - Progress) * kPi / 200; }

// A pivot's turn: its corner and angle.
struct PivotTurn {
  int CX, CY;
  long double Angle;
};
using PivotProc = PivotTurn (*)(int W, int H, int Progress);

// 120 "Pivot from top left": about the bottom-left corner, turned
// counter-clockwise, swinging in clockwise through the top left.
PivotTurn PivotFromTopLeft(int W, int H, int Progress) { return {-1, -1, QuarterTurnsLeft(Progress)}; }
// 121 "Pivot from bottom left": about the top-left corner, turned clockwise,
// swinging in counter-clockwise through the bottom left.
PivotTurn PivotFromBottomLeft(int W, int H, int Progress) { return {-1, H, -QuarterTurnsLeft(Progress)}; }
// 122 "Pivot from top right": about the bottom-right corner, turned clockwise,
// swinging in counter-clockwise through the top right.
PivotTurn PivotFromTopRight(int W, int H, int Progress) { return {W, -1, -QuarterTurnsLeft(Progress)}; }
// 123 "Pivot from bottom right": about the top-right corner, turned
// counter-clockwise, swinging in clockwise through the bottom right.
PivotTurn PivotFromBottomRight(int W, int H, int Progress) { return {W, H, QuarterTurnsLeft(Progress)}; }

// A pivot drawn over Screen, or straight over the old frame: the turned
// picture and the old frame around it in one pass, which writes each pixel of
// the frame once.
template <PivotProc Pivot>
void PivotWithinScreen(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  const PivotTurn t = Pivot(W, H, Progress);
  RotateBitmap(S, P, t.CX, t.CY, t.Angle);
}
template <PivotProc Pivot>
void PivotFromOldFrame(Bitmap& S, const Bitmap& O, const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  const PivotTurn t = Pivot(W, H, Progress);
  RotateBitmapOver(S, O, P, t.CX, t.CY, t.Angle);
}
template <PivotProc Pivot>
constexpr TEffectRow PivotRow(int number) {
  return {number, PivotWithinScreen<Pivot>, PivotFromOldFrame<Pivot>};
}

// A push: drawn within Screen, or straight from the old frame.
template <PushProc Push>
constexpr TEffectRow PushRow(int number) {
  return {number, PushWithinScreen<Push>, PushFromOldFrame<Push>};
}

constexpr TEffectRow kPushPivot[] = {
    PivotRow<PivotFromTopLeft>(120),
    PivotRow<PivotFromBottomLeft>(121),
    PivotRow<PivotFromTopRight>(122),
    PivotRow<PivotFromBottomRight>(123),
    PushRow<PushRight>(129),
    PushRow<PushLeft>(130),
    PushRow<PushAndSqueezeRight>(131),
    PushRow<PushAndSqueezeLeft>(132),
    PushRow<PushDown>(133),
    PushRow<PushUp>(134),
    PushRow<PushAndSqueezeDown>(135),
    PushRow<PushAndSqueezeUp>(136),
};

}  // namespace

TEffectFamily PushPivot() { return kPushPivot; }

}  // namespace lmv
