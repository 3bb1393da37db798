// The clip-and-copy step of the effects that reveal the new picture through a
// mask: the whole Picture is copied onto Screen at (0, 0) through the mask,
// and whatever lies outside it keeps the old frame. A mask without pixels
// draws nothing, never the whole picture.
#pragma once

#include "engine/ComplexRegion.h"
#include "engine/effects/Families.h"
#include "engine/raster/Bitmap.h"
#include "engine/raster/Blit.h"
#include "engine/raster/Region.h"

namespace lmv {

inline void CopyThrough(Bitmap& Screen, const Bitmap& Picture, int W, int H, const Region& mask) {
  if (!mask.IsEmpty()) BlockCopy(Screen, 0, 0, W, H, Picture, 0, 0, &mask);
}

// The mask of a frame of an effect that is nothing but its mask; the empty
// region where it shows nothing of the new picture yet. PictureMask for the
// masks that depend on the new picture too.
using FrameMask = Region (*)(int W, int H, int X, int Y, int Progress);
using PictureMask = Region (*)(const Bitmap& P, int W, int H, int X, int Y, int Progress);

// Such an effect drawn over Screen, or in one pass from the old frame (the
// new picture inside the mask, the old frame outside), which reads and writes
// each pixel of the frame once. One procedure draws every mask, kept out of
// line so that the players carry it once rather than once an effect.
[[gnu::noinline]] inline void DrawMaskReveal(PictureMask mask, Bitmap& S, const Bitmap* O, const Bitmap& P, int W,
                                             int H, int X, int Y, int Progress) {
  const Region m = mask(P, W, H, X, Y, Progress);
  if (O)
    CopyEither(S, P, *O, m);
  else
    CopyThrough(S, P, W, H, m);
}
template <PictureMask Mask>
void PictureMaskReveal(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  DrawMaskReveal(Mask, S, nullptr, P, W, H, X, Y, Progress);
}
template <PictureMask Mask>
void PictureMaskRevealOver(Bitmap& S, const Bitmap& O, const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  DrawMaskReveal(Mask, S, &O, P, W, H, X, Y, Progress);
}
// The row of effect `number` of a family table.
template <PictureMask Mask>
constexpr TEffectRow PictureMaskRow(int number) {
  return {number, PictureMaskReveal<Mask>, PictureMaskRevealOver<Mask>};
}
template <FrameMask Mask>
Region WithoutPicture(const Bitmap&, int W, int H, int X, int Y, int Progress) {
  return Mask(W, H, X, Y, Progress);
}
template <FrameMask Mask>
constexpr TEffectRow FrameMaskRow(int number) {
  return PictureMaskRow<WithoutPicture<Mask>>(number);
}

// The union the rectangles collected in `openings` make, as a frame's mask.
inline Region MaskOf(TComplexRegion& openings) { return openings.CreateRegion().value_or(Region()); }

}  // namespace lmv
