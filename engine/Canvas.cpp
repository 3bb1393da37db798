/*
 * Implements TCanvas over a Bitmap. Rectangles given in logical coordinates are shifted by the
 * viewport origin through ToDevice, the clip stays in device coordinates, and every drawing call
 * passes that clip to the raster routines. SaveDC pushes a copy of the state; RestoreDC(level)
 * brings back the copy at that level and drops it and every later save.
 */
#include "engine/Canvas.h"

#include <algorithm>

#include "engine/raster/Blit.h"

namespace lmv {

TCanvas::TCanvas(Bitmap& target) : target_(target) { state_.clip = Region(target.Bounds()); }

int TCanvas::SaveDC() {
  saved_.push_back(state_);
  return static_cast<int>(saved_.size());
}

void TCanvas::RestoreDC(int level) {
  // A level out of range, including 0 or one already popped, changes nothing. After three saves,
  // RestoreDC(2) restores the second copy and leaves one on the stack.
  if (level < 1 || level > static_cast<int>(saved_.size())) return;
  state_ = std::move(saved_[level - 1]);
  saved_.resize(level - 1);
}

void TCanvas::SelectNoClip() { state_.clip = Region(target_.Bounds()); }

void TCanvas::SelectClipRegion(const Region& deviceRegion) {
  state_.clip = deviceRegion;
  // The intersection keeps the clip inside the target, whatever region was passed.
  state_.clip &= Region(target_.Bounds());
}

void TCanvas::IntersectClipRect(const Rect& r) { state_.clip &= Region(ToDevice(r)); }

void TCanvas::ExcludeClipRect(const Rect& r) { state_.clip -= Region(ToDevice(r)); }

Rect TCanvas::ClipBox() const {
  // With origin (10, 5) and clip bounds (10, 5, 110, 105) this gives (0, 0, 100, 100).
  return state_.clip.Bounds().Translated(-state_.origin.x, -state_.origin.y);
}

bool TCanvas::RectVisible(const Rect& r) const {
  if (r.IsEmpty()) return false;
  Region visible(ToDevice(r));
  visible &= state_.clip;
  return !visible.IsEmpty();
}

void TCanvas::FillRect(const Rect& r, Pixel color) { lmv::FillRect(target_, ToDevice(r), color, &state_.clip); }

void TCanvas::Draw(int x, int y, const Bitmap& graphic) {
  BlockCopy(target_, x + state_.origin.x, y + state_.origin.y, graphic.Width(), graphic.Height(), graphic, 0, 0,
            &state_.clip);
}

void TCanvas::StretchDraw(const Rect& dest, const Bitmap& graphic) { CopyRect(dest, graphic, graphic.Bounds()); }

void TCanvas::CopyRect(const Rect& dest, const Bitmap& src, const Rect& srcRect) {
  const Rect d = ToDevice(dest);
  // srcRect is in src's own pixels, not shifted by the origin.
  StretchCopy(target_, d.left, d.top, d.Width(), d.Height(), src, srcRect.left, srcRect.top, srcRect.Width(),
              srcRect.Height(), &state_.clip);
}

void TCanvas::FrameRectInside(const Rect& r, int width, Pixel color) {
  if (r.IsEmpty() || width <= 0) return;
  // The pen is capped at r's width and height. For r = (0, 0, 10, 10) and width 3, the bands are
  // rows 0-2 and 7-9, and the sides are columns 0-2 and 7-9 of rows 3-6.
  const int wx = std::min(width, r.Width()), wy = std::min(width, r.Height());
  FillRect({r.left, r.top, r.right, r.top + wy}, color);
  FillRect({r.left, r.bottom - wy, r.right, r.bottom}, color);
  FillRect({r.left, r.top + wy, r.left + wx, r.bottom - wy}, color);
  FillRect({r.right - wx, r.top + wy, r.right, r.bottom - wy}, color);
}

}  // namespace lmv
