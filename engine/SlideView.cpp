// The slide-view control: its properties, placement, painting and events.
// The steps of a transition are the transition driver's (TransitionDriver.cpp).
#include "engine/SlideView.h"

#include <algorithm>
#include <limits>

#include "engine/ScopeExit.h"
#include "engine/raster/Blit.h"
#include "engine/raster/Downscale.h"

namespace lmv {

// ---------------------------------------------------------------------------
// TPicture

void TPicture::SetGraphic(Bitmap graphic) {
  // Ownership moves in, and Changed fires after the assignment, so the handler sees the new
  // graphic.
  graphic_ = std::move(graphic);
  Changed();
}

void TPicture::Assign(const TPicture& source) {
  // Assigning a picture to itself returns early and fires no OnChange.
  if (&source == this) return;
  graphic_ = source.graphic_;
  Changed();
}

void TPicture::Clear() {
  // Changed fires even when there was no graphic to clear.
  graphic_.reset();
  Changed();
}

void TPicture::Changed() {
  // An empty OnChange makes every notification a no-op.
  if (OnChange) OnChange();
}

// ---------------------------------------------------------------------------
// TCustomSlideView: life

TCustomSlideView::TCustomSlideView(TSlideViewHost& host) : Host(host) {
  // Both handlers capture this; the destructor resets them after Stop, so they no longer refer to
  // this view.
  FPicture.OnChange = [this] { PictureChanged(); };
  FBgPicture.OnChange = [this] { BgPictureChanged(); };
}

TCustomSlideView::~TCustomSlideView() {
  Destroying();
  // Stop runs inside try/catch because an exception leaving a destructor would terminate the
  // program.
  try {
    Stop();
  } catch (...) {
  }
  FPicture.OnChange = nullptr;
  FBgPicture.OnChange = nullptr;
}

TSlideView::~TSlideView() {
  // A derived destructor runs before the base one, so this Stop happens while TSlideView's own
  // members still exist.
  Destroying();
  try {
    Stop();
  } catch (...) {
  }
}

Rect TCustomSlideView::DisplayRect() const {
  // FGeometryLock guards both rects, which painting reads and CalculateDisplayRect and Clear
  // write; a copy is returned while the lock is held.
  std::lock_guard<std::mutex> g(FGeometryLock);
  return FDisplayRect;
}

Rect TCustomSlideView::PictureRect() const {
  std::lock_guard<std::mutex> g(FGeometryLock);
  return FPictureRect;
}

Rect TCustomSlideView::ClientRect() const {
  const TWindowSize size = Host.ClientSize();
  return {0, 0, size.Width, size.Height};
}

// ---------------------------------------------------------------------------
// Properties

void TCustomSlideView::SetBgMode(TBackgroundMode Value) {
  if (Value == FBgMode) return;
  FBgMode = Value;
  // DrawBackground falls back to plain FColor when there is no graphic, so without one the mode
  // has no visible effect and nothing is repainted.
  if (FBgPicture.HasGraphic()) {
    // The old frame is rebuilt only when it was made from the background, since only then does it
    // show the mode.
    if (FOldFrameIsBackground && FOldFrameBitmap) RebuildOldFrame();
    Host.Invalidate(nullptr);
  }
}

void TCustomSlideView::SetFrameColor(TColor Value) {
  if (Value == FFrameColor) return;
  FFrameColor = Value;
  // The frame colour is visible only when a frame is drawn and there is a screen bitmap to draw
  // around, as in PaintContent.
  if (FFrameWidth != 0 && !FScreenBitmap.IsEmpty()) Host.Invalidate(nullptr);
}

void TCustomSlideView::SetFrameWidth(std::uint32_t Value) {
  if (Value == FFrameWidth) return;
  // The frame width enters both the auto-size sum (twice the width per side pair) and the display
  // rect offset, so both are recomputed.
  FFrameWidth = Value;
  if (FAutoSize) AdjustSize();
  if (!FScreenBitmap.IsEmpty()) {
    CalculateDisplayRect();
    Host.Invalidate(nullptr);
  }
}

void TCustomSlideView::SetCenter(bool Value) {
  if (Value == FCenter) return;
  FCenter = Value;
  CalculateDisplayRect();
  if (!FScreenBitmap.IsEmpty()) Host.Invalidate(nullptr);
}

void TCustomSlideView::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  CalculateDisplayRect();
  if (!FScreenBitmap.IsEmpty()) Host.Invalidate(nullptr);
}

void TCustomSlideView::SetProportional(bool Value) {
  if (Value == FProportional) return;
  FProportional = Value;
  CalculateDisplayRect();
  if (!FScreenBitmap.IsEmpty()) Host.Invalidate(nullptr);
}

void TCustomSlideView::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Host.Invalidate(nullptr);
}

void TCustomSlideView::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  if (Value) AdjustSize();
}

// Example: 0 becomes 1, and 250 becomes 100.
void TCustomSlideView::SetStep(int Value) { FStep = std::clamp(Value, 1, 100); }

void TCustomSlideView::SetStyle(int Value) {
  // Styles outside 0..kEffectCount are ignored without any error; 0 selects the custom drawing.
  if (Value == FStyle || Value < 0 || Value > kEffectCount) return;
  {
    // Lock is a recursive mutex, so code run under it may lock it again on the same thread.
    std::lock_guard<std::recursive_mutex> g(Lock);
    FStyle = Value;
  }
  // In manual mode, during a transition, the current frame is recomposed at once in the new style.
  if (FBusy && FManual && !FStopping) {
    {
      std::lock_guard<std::recursive_mutex> g(Lock);
      ComposeFrame();
    }
    // The display rect is read after Lock is released, and only that rect is invalidated.
    const Rect r = DisplayRect();
    Host.Invalidate(&r);
  }
}

std::string TCustomSlideView::StyleName() const { return std::string(EffectName(FStyle)); }

void TCustomSlideView::SetStyleName(std::string_view Value) {
  const int n = FindEffect(Value);
  // Unknown names leave the style unchanged; a duplicated name picks the lowest number.
  if (n >= 0) SetStyle(n);
}

void TCustomSlideView::SetManual(bool Value) {
  if (Value == FManual) return;
  FManual = Value;
  // Any running thread is stopped first. When idle, progress goes back to the starting end (100
  // when reversed, else 0); when busy and switching to automatic, Animate resumes the transition.
  StopThread();
  if (!FBusy)
    FProgress = FReverse ? 100 : 0;
  else if (!FManual)
    Animate();
}

void TCustomSlideView::PictureChanged() {
  // Changes made while the view is being destroyed fire no events.
  if (FDestroying) return;
  if (FPicture.HasGraphic() && FAutoSize) AdjustSize();
  DoChange();
}

void TCustomSlideView::BgPictureChanged() {
  // With bmNone, the background picture is never drawn, so a change needs no repaint.
  if (FBgMode == bmNone) return;
  if (FOldFrameIsBackground && FOldFrameBitmap) RebuildOldFrame();
  Host.Invalidate(nullptr);
}

// ---------------------------------------------------------------------------
// Events

void TCustomSlideView::DoChange() { Fire(OnChange); }
void TCustomSlideView::DoProgress() { Fire(OnProgress); }
void TCustomSlideView::DoCustomDraw(Bitmap& Picture, Bitmap& Screen) { Fire(OnCustomDraw, Picture, Screen); }
void TCustomSlideView::DoBeforeNewFrame(Bitmap& Picture, Bitmap& Screen) { Fire(OnBeforeNewFrame, Picture, Screen); }
void TCustomSlideView::DoAfterNewFrame(Bitmap& Picture, Bitmap& Screen) { Fire(OnAfterNewFrame, Picture, Screen); }
void TCustomSlideView::DoComplete() { Fire(OnComplete); }
void TCustomSlideView::DoStart(Bitmap& Picture, Bitmap& Screen) { Fire(OnStart, Picture, Screen); }
void TCustomSlideView::DoStop() { Fire(OnStop); }

void TCustomSlideView::CMMouseEnter() { Fire(OnMouseEnter); }
void TCustomSlideView::CMMouseLeave() { Fire(OnMouseLeave); }

// ---------------------------------------------------------------------------
// Placement and auto-size

void TCustomSlideView::CalculateDisplayRect() {
  const TWindowSize client = Host.ClientSize();
  // The clamp keeps 2 * frame and the sums below within int. Example: 0xFFFFFFFF becomes INT_MAX /
  // 4 = 536870911.
  const int frame = static_cast<int>(std::min<std::uint32_t>(FFrameWidth, std::numeric_limits<int>::max() / 4));
  const int CW = client.Width - 2 * frame;
  const int CH = client.Height - 2 * frame;
  Rect pictureRect = PictureRect();
  int w = pictureRect.Width();
  int h = pictureRect.Height();
  // The proportional fit applies only when stretching or when the picture is larger than the
  // space; a smaller picture keeps its natural size unless Stretch is set.
  if (FProportional && w > 0 && h > 0 && (FStretch || CW < w || CH < h)) {
    const PictureSize fitted = ProportionalSize(w, h, CW, CH);
    w = fitted.width;
    h = fitted.height;
  } else if (FStretch) {
    // Without Proportional, Stretch fills the whole inner area, and the aspect ratio may change.
    w = CW;
    h = CH;
  }
  int dx = frame, dy = frame;
  if (FCenter) {
    // Example: frame 2, CW 500, w 300 gives dx = 2 + 100 = 102. A picture wider than the space
    // gives an offset to the left of frame.
    dx = frame + (CW - w) / 2;
    dy = frame + (CH - h) / 2;
  }
  {
    std::lock_guard<std::mutex> g(FGeometryLock);
    FDisplayRect = Rect::FromSize(dx, dy, w, h);
  }
  // The old frame shows the background under the display rect, so it is rebuilt whenever that rect
  // moves.
  if (FOldFrameIsBackground && FOldFrameBitmap) RebuildOldFrame();
}

void TCustomSlideView::AdjustSize() {
  if (!FAutoSize) return;
  const TWindowSize now = Host.WindowSize();
  int w = now.Width, h = now.Height;
  // SetWindowSize is called only when the size differs.
  if (CanAutoSize(w, h) && (w != now.Width || h != now.Height)) Host.SetWindowSize({w, h});
}

bool TCustomSlideView::CanAutoSize(int& NewWidth, int& NewHeight) {
  // With no graphic or with alClient alignment, the sizes are left untouched, yet the call still
  // reports success.
  if (!FPicture.HasGraphic() || FAlign == alClient) return true;
  const TWindowSize outer = Host.WindowSize();
  const TWindowSize client = Host.ClientSize();
  const int frame = static_cast<int>(std::min<std::uint32_t>(FFrameWidth, std::numeric_limits<int>::max() / 4));
  // The outer minus client difference adds the window's border. Example: picture 320 wide, frame
  // 4, outer 330, client 326 gives 320 + 8 + 4 = 332.
  if (FAlign != alTop && FAlign != alBottom)
    NewWidth = FPicture.Width() + 2 * frame + (outer.Width - client.Width);
  if (FAlign != alLeft && FAlign != alRight)
    NewHeight = FPicture.Height() + 2 * frame + (outer.Height - client.Height);
  return true;
}

// ---------------------------------------------------------------------------
// Painting

void TCustomSlideView::DrawBackground(TCanvas& Canvas, const Rect& R) {
  if (!Canvas.RectVisible(R)) return;
  TDetachedNotification detached(FBgPicture);
  const Bitmap* graphic = FBgPicture.Graphic();
  // A missing or empty graphic uses a plain FColor fill whatever the mode.
  const TBackgroundMode mode = graphic && !graphic->IsEmpty() ? FBgMode : bmNone;
  switch (mode) {
    case bmTiled:
      TileDraw(Canvas, R, *graphic);
      break;
    case bmStretched:
      Canvas.StretchDraw(R, *graphic);
      break;
    case bmCentered: {
      const Rect R2 = Rect::FromSize(R.left + (R.Width() - graphic->Width()) / 2,
                                     R.top + (R.Height() - graphic->Height()) / 2, graphic->Width(),
                                     graphic->Height());
      Canvas.Draw(R2.left, R2.top, *graphic);
      // The saved state restores the clip after the fill, which excludes the drawn graphic so it
      // is not overpainted.
      TSavedCanvasState saved(Canvas);
      Canvas.ExcludeClipRect(R2);
      Canvas.FillRect(R, FColor);
      break;
    }
    case bmNone:
      Canvas.FillRect(R, FColor);
      break;
  }
}

void TCustomSlideView::TileDraw(TCanvas& Canvas, const Rect& R, const Bitmap& Graphic) {
  TSavedCanvasState saved(Canvas);
  Canvas.IntersectClipRect(R);
  Rect A = Canvas.ClipBox();
  if (A.IsEmpty()) return;
  const int gw = Graphic.Width(), gh = Graphic.Height();
  // Back to the tile grid anchored at R's top-left corner.
  A.left -= (A.left - R.left) % gw;
  A.top -= (A.top - R.top) % gh;
  // Worked for x: R.left 10, tile width 64, clip left 100 gives 100 - 26 = 74 = 10 + 64, a tile
  // boundary, so the tiles line up with R.
  for (int y = A.top; y < A.bottom; y += gh)
    for (int x = A.left; x < A.right; x += gw)
      if (Canvas.RectVisible(Rect::FromSize(x, y, gw, gh))) Canvas.Draw(x, y, Graphic);
}

void TCustomSlideView::PaintContent(TCanvas& Canvas) {
  const Rect client = ClientRect();
  // With no screen bitmap, the whole client area is background.
  if (FScreenBitmap.IsEmpty()) {
    DrawBackground(Canvas, client);
    return;
  }
  const Rect display = DisplayRect();
  if (Canvas.RectVisible(display)) {
    TCanvasLock locked(FScreenBitmap);
    // The PictureRect part of the screen bitmap is scaled into the display rect.
    Canvas.CopyRect(display, FScreenBitmap, PictureRect());
  }
  Rect R = display;
  if (FFrameWidth != 0) {
    const int frame = static_cast<int>(std::min<std::uint32_t>(FFrameWidth, std::numeric_limits<int>::max() / 4));
    R = R.Inflated(frame);
    if (Canvas.RectVisible(R)) Canvas.FrameRectInside(R, frame, FFrameColor);
  }
  TSavedCanvasState saved(Canvas);
  // Display and frame are excluded, so the background fills only the area around them, without
  // flicker over the picture.
  Canvas.ExcludeClipRect(R);
  DrawBackground(Canvas, client);
}

int TCustomSlideView::WMPaint(TPaintDevice& device, const Rect& area) {
  // Reentrant paints return 1 at once; ScopeExit clears the flag even if painting throws.
  if (FPainting) return 1;
  FPainting = true;
  ScopeExit done([this] { FPainting = false; });
  const Rect display = DisplayRect();
  // When the area to paint lies inside the display rect, only the screen bitmap is drawn; anything
  // else needs the frame and background, so it goes through Paint.
  if (!FScreenBitmap.IsEmpty() && display.Contains(area)) {
    TCanvasLock locked(FScreenBitmap);
    device.StretchFrame(display, FScreenBitmap, FScreenBitmap.Bounds());
  } else {
    Paint(device.Canvas());
  }
  return 0;
}

void TCustomSlideView::WMSize() {
  CalculateDisplayRect();
  if (!FScreenBitmap.IsEmpty()) Host.Invalidate(nullptr);
}

void TCustomSlideView::WMDestroy() { Stop(); }

void TCustomSlideView::RebuildOldFrame() {
  const Rect display = DisplayRect();
  // Sized to the display rect, with negative sizes clamped to 0.
  Bitmap background(std::max(0, display.Width()), std::max(0, display.Height()));
  {
    TCanvas canvas(background);
    // The origin shift makes drawing in client coordinates land in the bitmap at the display
    // rect's offset; it is reset before the canvas goes away.
    canvas.SetViewportOrg({-display.left, -display.top});
    DrawBackground(canvas, ClientRect());
    canvas.SetViewportOrg({0, 0});
  }
  {
    TCanvasLock locked(*FOldFrameBitmap);
    const Rect picture = PictureRect();
    // The background is scaled into the old frame's PictureRect, so it lines up with the picture
    // at its own scale.
    StretchCopy(*FOldFrameBitmap, picture.left, picture.top, picture.Width(), picture.Height(), background, 0, 0,
                background.Width(), background.Height());
  }
  if (FBusy && FManual && !FStopping) {
    std::lock_guard<std::recursive_mutex> g(Lock);
    ComposeFrame();
  }
}

void TCustomSlideView::Clear() {
  // Does nothing during a transition or when already cleared.
  if (FBusy || FScreenBitmap.IsEmpty()) return;
  FSparePicture.reset();
  FSpareOldFrame.reset();
  {
    TCanvasLock locked(FScreenBitmap);
    FScreenBitmap.Resize(0, 0);
  }
  {
    std::lock_guard<std::mutex> g(FGeometryLock);
    // The rects are zeroed under the same lock their readers take.
    FPictureRect = {};
    FDisplayRect = {};
  }
  Host.Invalidate(nullptr);
}

}  // namespace lmv
