// Reducing a picture to the size it is shown at.
//
// A slide view with Proportional on and Stretch off shows a picture that
// does not fit its area shrunk to fit, and it shrinks by dropping pixels.
// The programs therefore hand it pictures already reduced to exactly that
// size with an area-averaging filter: the transition then runs on a bitmap
// of screen size instead of camera size, and the picture looks better.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/raster/Bitmap.h"

namespace lmv {

struct PictureSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The size of a w x h picture scaled to fit an area of cw x ch, keeping its
// aspect ratio: when the area's height per picture row exceeds its width per
// picture column, the width limits (w = cw, h = MulDiv(h, cw, w)); otherwise,
// ties included, the height limits (h = ch, w = MulDiv(w, ch, h)). This is the
// arithmetic of the slide view's placement for a proportional picture.
PictureSize ProportionalSize(int w, int h, int cw, int ch);

// The size a slide view with Proportional (and not Stretch) shows a w x h
// picture at in a cw x ch area: the picture's own size when it fits or when
// either size is not positive, else ProportionalSize. Never below 1 x 1 for a
// picture that has pixels, so that a very long, thin picture keeps a line.
PictureSize ShownSize(int w, int h, int cw, int ch);

// Area-averaging reduction of the sw x sh pixels at `src` to the dw x dh
// pixels at `dst` (1 <= dw <= sw, 1 <= dh <= sh). Strides are in pixels
// between the starts of consecutive rows, top row first, and may be
// negative. Each destination pixel is the average of the source area it
// covers, source pixels cut by its edges counting by the part they lie in:
// per channel (blue, green, red), the rounded value of
//   sum(weight * value) / (sw * sh), halves rounded up,
// with whole-number weights (the overlap measured in 1 / (dw * dh) of a
// source pixel). The fourth byte of every destination pixel is 0. Only the
// sw x sh source pixels are read.
void BoxDownscale(const Pixel* src, int sw, int sh, std::ptrdiff_t srcStride, Pixel* dst, int dw, int dh,
                  std::ptrdiff_t dstStride);

// The same reduction fed one source row at a time, top row first, so that a
// decoder can hand over its rows as it makes them and the picture never has
// to exist at its full size. Each destination row is written to `dst` (row y
// at dst + y * dstStride) as soon as the source rows it covers have come.
class BoxReducer {
 public:
  BoxReducer(int sw, int sh, int dw, int dh, Pixel* dst, std::ptrdiff_t dstStride);
  ~BoxReducer();
  BoxReducer(const BoxReducer&) = delete;
  BoxReducer& operator=(const BoxReducer&) = delete;

  // The next source row: sw pixels. Rows past the sh-th are ignored.
  void AddRow(const Pixel* row);
  // All sh rows have come, so every destination row is written.
  bool Done() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// `picture` reduced to dw x dh with BoxDownscale. A size below 1 or larger
// than the picture on either side is refused with std::invalid_argument.
Bitmap BoxDownscale(const Bitmap& picture, int dw, int dh);

// `picture` as a slide view would show it in a cw x ch area: reduced with
// BoxDownscale to ShownSize when it is larger, else returned unchanged.
Bitmap FitForShow(Bitmap picture, int cw, int ch);

}  // namespace lmv
