// Building blocks for the Compose procedures of the effect table: the whole
// frame drawn straight from the old frame and the new picture, so that the
// part of the old frame an effect overwrites is never copied first.
#pragma once

#include "engine/SVEffect.h"
#include "engine/raster/Bitmap.h"
#include "engine/raster/Blit.h"
#include "engine/raster/Region.h"

namespace lmv {

// The pixels an effect procedure sets at extents X, Y on a W x H frame, each
// to a value that does not depend on what Screen held before (an empty or
// inverted rectangle adds nothing).
using TCoverProc = Region (*)(int W, int H, int X, int Y);

// Screen := OldFrame everywhere outside `covered`.
inline void KeepOldFrameOutside(Bitmap& Screen, const Bitmap& OldFrame, const Region& covered) {
  const Region keep = Region(Screen.bounds()) - covered;
  if (!keep.IsEmpty()) BlockCopy(Screen, 0, 0, Screen.width(), Screen.height(), OldFrame, 0, 0, &keep);
}

// The Compose procedure of an effect whose procedure Proc sets the pixels
// Covers names and leaves the rest of the frame alone: the old frame goes
// only where the effect does not draw.
template <TEffectProc Proc, TCoverProc Covers>
void OverOldFrame(Bitmap& Screen, const Bitmap& OldFrame, const Bitmap& Picture, int W, int H, int X, int Y,
                  int Progress) {
  KeepOldFrameOutside(Screen, OldFrame, Covers(W, H, X, Y));
  Proc(Screen, Picture, W, H, X, Y, Progress);
}

// Covers for the common shapes.
inline Region Box(int left, int top, int right, int bottom) { return Region(Rect{left, top, right, bottom}); }
// The whole frame once `drawn` holds (a stretch from an empty block draws nothing).
inline Region WholeFrameIf(bool drawn, int W, int H) { return drawn ? Box(0, 0, W, H) : Region(); }

}  // namespace lmv
