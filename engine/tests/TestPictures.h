// Small pictures whose pixels tell where they came from.
#pragma once

#include <string>

#include "engine/raster/Bitmap.h"

namespace lmv::testing {

// Pixel (x, y) = tag | y << 12 | x, for pictures up to 4096 pixels a side;
// tag uses the top byte.
inline Bitmap Pattern(int w, int h, Pixel tag) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, tag | static_cast<Pixel>(y) << 12 | static_cast<Pixel>(x));
  return b;
}
// Every byte of every pixel random (the fourth included), from `seed`: a pixel
// taken from the wrong place or the wrong bitmap shows.
inline Bitmap Noise(int w, int h, Pixel seed) {
  Bitmap b(w, h);
  Pixel v = seed;
  for (std::size_t i = 0; i < b.PixelCount(); ++i) b.PixelRun()[i] = v = v * 1664525u + 1013904223u;
  return b;
}

inline Pixel TagOf(Pixel p) { return p & 0xFF000000u; }
inline int XOf(Pixel p) { return static_cast<int>(p & 0xFFF); }
inline int YOf(Pixel p) { return static_cast<int>((p >> 12) & 0xFFF); }

inline std::string Describe(Pixel p) {
  return "tag " + std::to_string(p >> 24) + " x " + std::to_string(XOf(p)) + " y " + std::to_string(YOf(p));
}

}  // namespace lmv::testing
