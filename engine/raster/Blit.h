// Copies between bitmaps, in the coordinates of the bitmaps (x to the right,
// y downwards), optionally restricted to a clip region of the destination.
// Whatever falls outside the destination or the source is left out.
#pragma once

#include "Bitmap.h"
#include "Region.h"

namespace lmv {

// Copies the w x h block at (sx, sy) of src to (dx, dy) of dst, unscaled.
// src and dst may be the same bitmap, with overlapping blocks.
void BlockCopy(Bitmap& dst, int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy,
               const Region* clip = nullptr);

// Scales the source rectangle onto the destination rectangle by nearest pixel
// (no blending: whole pixels are dropped or repeated). The scale is that of the
// whole destination rectangle, even where it reaches outside dst; only the part
// inside dst is drawn. src and dst may be the same bitmap.
void StretchCopy(Bitmap& dst, int dx, int dy, int dw, int dh, const Bitmap& src, int sx, int sy, int sw, int sh,
                 const Region* clip = nullptr);

void FillRect(Bitmap& dst, const Rect& r, Pixel color, const Region* clip = nullptr);

}  // namespace lmv
