// The slide-view control of the web page: what the player's full-screen
// control does with its pictures (placed centred, reduced to fit, over a
// black field; a transition from the frame on screen when the new picture has
// its size, else from the black field), with the steps of a transition driven
// from outside. The page's script keeps the time between steps; this class
// composes each frame with the engine and hands it over as the pixels a
// canvas takes.
//
// Canvas pixels are rows from the top, bytes red, green, blue, alpha; the
// engine's bitmaps are rows from the bottom, bytes blue, green, red and a
// fourth one. The two conversions below are the only places where they meet.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/raster/Bitmap.h"
#include "engine/raster/Downscale.h"
#include "engine/raster/Geometry.h"

namespace lmv::web {

// `bitmap`'s pixels as canvas pixels (alpha 255) into `rgba`, which holds
// width * height * 4 bytes.
void BitmapToCanvas(const Bitmap& bitmap, std::uint8_t* rgba);
// Canvas pixels of bitmap's size into `bitmap`, alpha dropped (the fourth
// byte 0, as the programs' decoders leave it).
void CanvasToBitmap(const std::uint8_t* rgba, Bitmap& bitmap);

class PageSlideView {
 public:
  // The canvas, in device pixels. A shown frame is placed again.
  void SetClient(int width, int height);
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }

  // The size a w x h picture is decoded at for this canvas: its own when it
  // fits, else reduced to fit, keeping its proportions.
  PictureSize ShownSize(int w, int h) const;

  // Room for the canvas pixels of the next picture, w x h; the page writes
  // them there and then calls TakePicture. Null for a size no bitmap can have.
  std::uint8_t* PictureInput(int w, int h);
  // The picture in the input becomes the control's picture (the next
  // transition goes to it).
  void TakePicture();
  bool HasPicture() const { return hasPicture_; }

  // Effect number 0..172 (others are ignored) and step 1..100 (clamped).
  // A new style holds from the next step of a running transition on.
  void SetStyle(int style);
  int Style() const { return style_; }
  void SetStep(int step);
  int Step() const { return step_; }

  // Starts a transition from the frame on screen to the picture, at
  // progress 0. Ignored, returning false, without a picture or while a
  // transition runs.
  bool Execute();
  // The next step of the running transition: progress moves on by Step (to
  // 100 at most) and the frame is composed. False once progress is 100,
  // when the transition has ended.
  bool StepProgress();
  int Progress() const { return progress_; }
  bool Busy() const { return busy_; }
  // Ends a running transition where it is.
  void Stop() { busy_ = false; }
  // Shows the picture at once, without a transition (a running one ends).
  void ShowPicture();

  // The still of one frame: the transition to the picture at `progress`
  // with effect `style`, the picture seeded with `seed`, composed as
  // ComposeStillFrame composes it. It stays on screen; no transition runs.
  void ShowStill(int style, int progress, std::uint32_t seed);

  // Where the frame goes on the canvas: centred, at the frame's size or
  // reduced to fit when the canvas has become smaller. Empty before the
  // first frame.
  Rect DisplayRect() const;
  // The frame as canvas pixels of DisplayRect's size (nearest pixel when it
  // is reduced); valid until the next call of a member function.
  const std::uint8_t* Frame();

 private:
  void Prepare();

  int clientWidth_ = 0, clientHeight_ = 0;
  int style_ = 0, step_ = 5, progress_ = 0;
  bool busy_ = false, hasPicture_ = false;
  std::vector<std::uint8_t> input_;
  int inputWidth_ = 0, inputHeight_ = 0;
  Bitmap graphic_;  // the control's picture
  Bitmap screen_, oldFrame_, picture_;
  Bitmap placed_;  // the frame reduced to the display rectangle
  std::vector<std::uint8_t> frame_;
};

}  // namespace lmv::web
