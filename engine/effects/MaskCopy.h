// The clip-and-copy step of the effects that reveal the new picture through a
// mask: the whole Picture is copied onto Screen at (0, 0) through the mask,
// and whatever lies outside it keeps the old frame. A mask without pixels
// draws nothing, never the whole picture.
#pragma once

#include "engine/ComplexRegion.h"
#include "engine/raster/Bitmap.h"
#include "engine/raster/Blit.h"
#include "engine/raster/Region.h"

namespace lmv {

inline void CopyThrough(Bitmap& Screen, const Bitmap& Picture, int W, int H, const Region& mask) {
  if (!mask.IsEmpty()) BlockCopy(Screen, 0, 0, W, H, Picture, 0, 0, &mask);
}

// The union of the rectangles collected in `openings`; a builder that received
// no rectangle at all gives no region, and nothing is drawn.
inline void CopyThrough(Bitmap& Screen, const Bitmap& Picture, int W, int H, TComplexRegion& openings) {
  if (const std::optional<Region> mask = openings.CreateRegion()) CopyThrough(Screen, Picture, W, H, *mask);
}

}  // namespace lmv
