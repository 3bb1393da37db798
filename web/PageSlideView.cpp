#include "web/PageSlideView.h"

#include <algorithm>
#include <cstring>

#include "engine/EffectTable.h"
#include "engine/raster/Blit.h"

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace lmv::web {
namespace {

// Copies `count` pixels, swapping the first and third byte of each and
// putting `fourth` in its fourth: the one conversion both ways need. Four
// pixels at a time where WebAssembly's vector instructions are there. The
// pointers need no alignment, and may be the same.
void SwapRedAndBlue(const std::uint8_t* from, std::uint8_t* to, std::size_t count, std::uint8_t fourth) {
  std::size_t i = 0;
#ifdef __wasm_simd128__
  const v128_t fill = wasm_i8x16_splat(static_cast<std::int8_t>(fourth));
  for (; i + 4 <= count; i += 4) {
    const v128_t p = wasm_v128_load(from + i * 4);
    wasm_v128_store(to + i * 4,
                    wasm_i8x16_shuffle(p, fill, 2, 1, 0, 16, 6, 5, 4, 16, 10, 9, 8, 16, 14, 13, 12, 16));
  }
#endif
  for (; i < count; ++i) {
    const std::uint8_t* p = from + i * 4;
    const std::uint8_t pixel[4] = {p[2], p[1], p[0], fourth};
    std::memcpy(to + i * 4, pixel, 4);
  }
}

}  // namespace

void BitmapToCanvas(const Bitmap& bitmap, std::uint8_t* rgba) {
  const std::size_t w = static_cast<std::size_t>(bitmap.Width());
  for (int y = 0; y < bitmap.Height(); ++y)
    SwapRedAndBlue(reinterpret_cast<const std::uint8_t*>(bitmap.ScanLine(y)), rgba + static_cast<std::size_t>(y) * w * 4,
                   w, 0xFF);
}

void CanvasToBitmap(const std::uint8_t* rgba, Bitmap& bitmap) {
  const std::size_t w = static_cast<std::size_t>(bitmap.Width());
  for (int y = 0; y < bitmap.Height(); ++y)
    SwapRedAndBlue(rgba + static_cast<std::size_t>(y) * w * 4, reinterpret_cast<std::uint8_t*>(bitmap.ScanLine(y)),
                   w, 0);
}

void PageSlideView::SetClient(int width, int height) {
  clientWidth_ = std::max(0, width);
  clientHeight_ = std::max(0, height);
}

PictureSize PageSlideView::ShownSize(int w, int h) const { return lmv::ShownSize(w, h, clientWidth_, clientHeight_); }

std::uint8_t* PageSlideView::PictureInput(int w, int h) {
  if (w < 1 || h < 1 || w > Bitmap::kMaxSide || h > Bitmap::kMaxSide || std::int64_t{w} * h > Bitmap::kMaxPixels)
    return nullptr;
  input_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  inputWidth_ = w;
  inputHeight_ = h;
  return input_.data();
}

void PageSlideView::TakePicture() {
  if (inputWidth_ < 1) return;
  if (graphic_.Width() != inputWidth_ || graphic_.Height() != inputHeight_) graphic_.Resize(inputWidth_, inputHeight_);
  CanvasToBitmap(input_.data(), graphic_);
  hasPicture_ = true;
}

void PageSlideView::SetStyle(int style) {
  if (style >= 0 && style <= kEffectCount) style_ = style;
}

void PageSlideView::SetStep(int step) { step_ = std::clamp(step, 1, 100); }

void PageSlideView::Prepare() {
  const int W = graphic_.Width(), H = graphic_.Height();
  // The frame on screen is where the transition starts when it has the new
  // picture's size; otherwise it starts from the control's black field.
  if (screen_.Width() == W && screen_.Height() == H) {
    oldFrame_ = screen_;
  } else {
    oldFrame_.Resize(W, H, Rgb(0, 0, 0));
  }
  picture_ = graphic_;
  // Each transition's picture is a bitmap of its own, with an identity of
  // its own that the random patterns of some effects are seeded with.
  picture_.SetIdentity(Bitmap().Identity());
  screen_ = oldFrame_;
  progress_ = 0;
}

bool PageSlideView::Execute() {
  if (!hasPicture_ || busy_) return false;
  Prepare();
  busy_ = true;
  return true;
}

bool PageSlideView::StepProgress() {
  if (!busy_) return false;
  progress_ = progress_ >= 100 - step_ ? 100 : progress_ + step_;
  ComposeTransitionFrame(screen_, oldFrame_, picture_, style_, progress_);
  if (progress_ == 100) busy_ = false;
  return busy_;
}

void PageSlideView::ShowPicture() {
  if (!hasPicture_) return;
  busy_ = false;
  screen_ = graphic_;
  progress_ = 100;
}

void PageSlideView::ShowStill(int style, int progress, std::uint32_t seed) {
  if (!hasPicture_) return;
  busy_ = false;
  Prepare();
  picture_.SetIdentity(seed);
  progress_ = std::clamp(progress, 0, 100);
  screen_ = ComposeStillFrame(oldFrame_, picture_, std::clamp(style, 0, kEffectCount), progress_);
}

Rect PageSlideView::DisplayRect() const {
  int w = screen_.Width(), h = screen_.Height();
  if (w > 0 && h > 0 && (clientWidth_ < w || clientHeight_ < h)) {
    const PictureSize fitted = ProportionalSize(w, h, clientWidth_, clientHeight_);
    w = fitted.width;
    h = fitted.height;
  }
  return Rect::FromSize((clientWidth_ - w) / 2, (clientHeight_ - h) / 2, w, h);
}

const std::uint8_t* PageSlideView::Frame() {
  const Rect display = DisplayRect();
  const int w = std::max(0, display.Width()), h = std::max(0, display.Height());
  frame_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  if (w == screen_.Width() && h == screen_.Height()) {
    BitmapToCanvas(screen_, frame_.data());
  } else if (w > 0 && h > 0) {
    placed_.Resize(w, h);
    StretchCopy(placed_, 0, 0, w, h, screen_, 0, 0, screen_.Width(), screen_.Height());
    BitmapToCanvas(placed_, frame_.data());
  }
  return frame_.data();
}

}  // namespace lmv::web
