// Drawing a whole frame straight from the old frame and the new picture, for
// the effects that draw over a part of the old frame (the areas of the family
// tables, see TCoverProc): the part of the old frame an effect overwrites is
// never copied first.
#pragma once

#include "engine/EffectTable.h"
#include "engine/raster/Bitmap.h"
#include "engine/raster/Blit.h"
#include "engine/raster/Region.h"

namespace lmv {

// Screen := OldFrame everywhere outside `covered`.
inline void KeepOldFrameOutside(Bitmap& Screen, const Bitmap& OldFrame, const Region& covered) {
  const Region keep = Region(Screen.Bounds()) - covered;
  if (!keep.IsEmpty()) BlockCopy(Screen, 0, 0, Screen.Width(), Screen.Height(), OldFrame, 0, 0, &keep);
}

// Areas of the common shapes.
inline Region Box(int left, int top, int right, int bottom) { return Region(Rect{left, top, right, bottom}); }
// The whole frame once `drawn` holds (a stretch from an empty block draws nothing).
inline Region WholeFrameIf(bool drawn, int W, int H) { return drawn ? Box(0, 0, W, H) : Region(); }

}  // namespace lmv
