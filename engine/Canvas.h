// A small drawing surface over a Bitmap, with the drawing state a window's
// device context has: a clip region (kept in device coordinates, always within
// the bitmap) and a viewport origin (logical point p lands on device pixel
// p + origin). The state can be saved and restored. Drawing operations take
// logical coordinates and draw only inside the clip region.
#pragma once

#include <vector>

#include "engine/raster/Bitmap.h"
#include "engine/raster/Region.h"

namespace lmv {

class TCanvas {
 public:
  explicit TCanvas(Bitmap& target);

  Bitmap& Target() const { return target_; }

  Point ViewportOrg() const { return state_.origin; }
  void SetViewportOrg(Point origin) { state_.origin = origin; }

  // Pushes the state and returns its level; RestoreDC(level) pops back to the
  // state as it was before that save.
  int SaveDC();
  void RestoreDC(int level);

  // No clip region: the whole bitmap.
  void SelectNoClip();
  void SelectClipRegion(const Region& deviceRegion);
  void IntersectClipRect(const Rect& r);
  void ExcludeClipRect(const Rect& r);
  // The clip region in device coordinates.
  const Region& ClipRegion() const { return state_.clip; }
  // The bounding box of the clip region, in logical coordinates.
  Rect ClipBox() const;
  // Whether any pixel of r lies inside the clip region.
  bool RectVisible(const Rect& r) const;

  void FillRect(const Rect& r, Pixel color);
  // The whole graphic at its natural size with its top-left corner at (x, y).
  void Draw(int x, int y, const Bitmap& graphic);
  // The whole graphic scaled into dest.
  void StretchDraw(const Rect& dest, const Bitmap& graphic);
  // srcRect of src scaled into dest, nearest pixel.
  void CopyRect(const Rect& dest, const Bitmap& src, const Rect& srcRect);
  // The outline of r drawn with a pen of the given width that lies wholly
  // inside r; the inside is left alone.
  void FrameRectInside(const Rect& r, int width, Pixel color);

 private:
  struct State {
    Region clip;
    Point origin;
  };
  Rect ToDevice(const Rect& r) const { return r.Translated(state_.origin.x, state_.origin.y); }

  Bitmap& target_;
  State state_;
  std::vector<State> saved_;
};

// Saves the canvas state and restores it when it goes out of scope.
class TSavedCanvasState {
 public:
  explicit TSavedCanvasState(TCanvas& canvas) : canvas_(canvas), level_(canvas.SaveDC()) {}
  ~TSavedCanvasState() { canvas_.RestoreDC(level_); }
  TSavedCanvasState(const TSavedCanvasState&) = delete;
  TSavedCanvasState& operator=(const TSavedCanvasState&) = delete;

 private:
  TCanvas& canvas_;
  int level_;
};

}  // namespace lmv
