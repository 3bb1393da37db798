// The slide-view control: shows one picture placed in its client area over a
// background, optionally inside a coloured border, and moves from what it
// shows to a new picture through an animated transition, frame by frame, on a
// worker thread or in a loop on the window thread.
//
// The logic here is portable; the window comes from a TSlideViewHost. The
// steps of a transition, and the worker that runs them, are the transition
// driver's (TransitionDriver.h, TransitionDriver.cpp).
//
// Threads. The window thread runs Execute, Stop, the setters, painting and
// Finish; the worker (when Threaded) runs the steps: StepProgress,
// SetProgress, ComposeFrame, the effect and the handlers of OnBeforeNewFrame,
// OnCustomDraw, OnAfterNewFrame and OnProgress. OnStart runs on the caller of
// Execute, OnComplete and OnStop on the window thread.
//
// Locks. `Lock` guards a change of Progress together with the composition of
// its frame, and a change of Style. The three bitmaps have canvas locks:
// composition takes PictureBitmap's, then ScreenBitmap's (both held), then
// OldFrameBitmap's briefly; painting takes ScreenBitmap's; RebuildOldFrame
// takes OldFrameBitmap's. Nothing takes them in another order.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/Canvas.h"
#include "engine/EffectTable.h"
#include "engine/SlideViewHost.h"
#include "engine/TransitionDriver.h"
#include "engine/raster/Bitmap.h"

namespace lmv {

// Effect number, 0..172; 0 is "Custom".
using TShowStyle = std::uint8_t;

enum TBackgroundMode : std::uint8_t { bmNone, bmTiled, bmStretched, bmCentered };

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

using TColor = Pixel;
constexpr TColor clWindow = Rgb(255, 255, 255);        // the usual system window colour
constexpr TColor clActiveBorder = Rgb(180, 180, 180);  // the usual active window border colour

class TCustomSlideView;
using TNotifyEvent = std::function<void(TCustomSlideView& Sender)>;
using TCustomDrawEvent = std::function<void(TCustomSlideView& Sender, Bitmap& Picture, Bitmap& Screen)>;

// A picture object: holds a graphic or none and tells its owner when it changes.
class TPicture {
 public:
  bool HasGraphic() const { return graphic_.has_value(); }
  const Bitmap* Graphic() const { return graphic_ ? &*graphic_ : nullptr; }
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

  void SetGraphic(Bitmap graphic);
  void Assign(const TPicture& source);
  void Clear();

  // Called after every change. The owner binds it; it can be detached for a while.
  std::function<void()> OnChange;

 private:
  void Changed();
  std::optional<Bitmap> graphic_;
};

// Detaches a picture's change notification and attaches it again when it goes out of scope.
class TDetachedNotification {
 public:
  explicit TDetachedNotification(TPicture& picture) : picture_(picture), saved_(std::move(picture.OnChange)) {
    picture.OnChange = nullptr;
  }
  ~TDetachedNotification() { picture_.OnChange = std::move(saved_); }
  TDetachedNotification(const TDetachedNotification&) = delete;
  TDetachedNotification& operator=(const TDetachedNotification&) = delete;

 private:
  TPicture& picture_;
  std::function<void()> saved_;
};

// A bitmap with a canvas that two threads can lock.
class TBitmap : public Bitmap {
 public:
  using Bitmap::Bitmap;
  explicit TBitmap(const Bitmap& copy) : Bitmap(copy) {}
  void LockCanvas() const { canvasLock_.lock(); }
  void UnlockCanvas() const { canvasLock_.unlock(); }

 private:
  mutable std::recursive_mutex canvasLock_;
};

class TCanvasLock {
 public:
  explicit TCanvasLock(const TBitmap& bitmap) : bitmap_(bitmap) { bitmap.LockCanvas(); }
  ~TCanvasLock() { bitmap_.UnlockCanvas(); }
  TCanvasLock(const TCanvasLock&) = delete;
  TCanvasLock& operator=(const TCanvasLock&) = delete;

 private:
  const TBitmap& bitmap_;
};

class TCustomSlideView {
 public:
  explicit TCustomSlideView(TSlideViewHost& host);
  virtual ~TCustomSlideView();
  TCustomSlideView(const TCustomSlideView&) = delete;
  TCustomSlideView& operator=(const TCustomSlideView&) = delete;

  // Starts a transition from what is shown now to the graphic in Picture.
  // Ignored without a graphic or while Busy. Returns at once when Threaded or
  // Manual, else after the transition has ended.
  virtual void Execute();
  // Ends the running transition where it is: OnStop, no OnComplete.
  virtual void Stop();
  // Forgets the shown frame (ignored while Busy).
  virtual void Clear();

  // Percent of the running transition done, 0..100. Writing moves a running
  // transition there (values above 100 count as 100); ignored when not Busy or
  // unchanged.
  int Progress() const { return FProgress; }
  void SetProgress(int Value);
  bool Busy() const { return FBusy; }

  // Where the shown frame goes in the client area, and its size.
  Rect DisplayRect() const;
  Rect PictureRect() const;
  // The frame shown, at picture size; empty before the first transition.
  const TBitmap& ScreenBitmap() const { return FScreenBitmap; }
  bool OldFrameIsBackground() const { return FOldFrameIsBackground; }
  // The worker of the running threaded transition, or none.
  const TAnimateThread* Thread() const { return FThread.get(); }

  // --- Window messages, forwarded by the host on the window thread.
  // WM_PAINT for the given area; 1 when a paint was already in progress.
  int WMPaint(TPaintDevice& device, const Rect& area);
  void WMSize();
  void WMDestroy();
  void WMAnimationDone();
  void CMMouseEnter();
  void CMMouseLeave();
  // The toolkit's normal paint path.
  void Paint(TCanvas& Canvas) { PaintContent(Canvas); }
  // Auto-sizing: proposes the size that fits the picture; always accepts.
  virtual bool CanAutoSize(int& NewWidth, int& NewHeight);
  // The control is going away: from now on a transition that ends fires no
  // events. The destructor calls it; a window that is destroyed together with
  // its control calls it before the window goes.
  void Destroying() { FDestroying = true; }
  // The legacy stored property "StretchFine", only ever read: it sets Proportional.
  void ReadStretchFine(bool Value) { SetProportional(Value); }

 protected:
  // --- Properties (TSlideView publishes them).
  TPicture& Picture() { return FPicture; }
  void SetPicture(const TPicture& Value) { FPicture.Assign(Value); }
  TPicture& BgPicture() { return FBgPicture; }
  void SetBgPicture(const TPicture& Value) { FBgPicture.Assign(Value); }
  TBackgroundMode BgMode() const { return FBgMode; }
  void SetBgMode(TBackgroundMode Value);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor Value);
  std::uint32_t FrameWidth() const { return FFrameWidth; }
  void SetFrameWidth(std::uint32_t Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Proportional() const { return FProportional; }
  void SetProportional(bool Value);
  bool OverDraw() const { return FOverDraw; }
  void SetOverDraw(bool Value) { FOverDraw = Value; }
  bool Threaded() const { return FThreaded; }
  void SetThreaded(bool Value) { FThreaded = Value; }
  TThreadPriority ThreadPriority() const { return FThreadPriority; }
  void SetThreadPriority(TThreadPriority Value) { FThreadPriority = Value; }
  bool Manual() const { return FManual; }
  void SetManual(bool Value);
  int Style() const { return FStyle; }
  void SetStyle(int Value);
  std::string StyleName() const;
  void SetStyleName(std::string_view Value);
  int Step() const { return FStep; }
  void SetStep(int Value);
  int Delay() const { return FDelay; }
  void SetDelay(std::uint16_t Value) { FDelay = Value; }
  bool Reverse() const { return FReverse; }
  void SetReverse(bool Value) { FReverse = Value; }
  bool ExactTiming() const { return FExactTiming; }
  void SetExactTiming(bool Value) { FExactTiming = Value; }
  // Inherited toolkit properties the control uses.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value) { FAlign = Value; }

  TNotifyEvent OnChange;
  TNotifyEvent OnProgress;
  TNotifyEvent OnComplete;
  TCustomDrawEvent OnCustomDraw;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TCustomDrawEvent OnBeforeNewFrame;
  TCustomDrawEvent OnAfterNewFrame;
  TCustomDrawEvent OnStart;
  TNotifyEvent OnStop;

  // --- Virtual operations.
  virtual void DrawBackground(TCanvas& Canvas, const Rect& R);
  virtual void PaintContent(TCanvas& Canvas);
  virtual void DoChange();
  virtual void DoProgress();
  virtual void DoCustomDraw(Bitmap& Picture, Bitmap& Screen);
  virtual void DoBeforeNewFrame(Bitmap& Picture, Bitmap& Screen);
  virtual void DoAfterNewFrame(Bitmap& Picture, Bitmap& Screen);
  virtual void DoComplete();
  virtual void DoStart(Bitmap& Picture, Bitmap& Screen);
  virtual void DoStop();

  // --- Placement, background and frames.
  void CalculateDisplayRect();
  void TileDraw(TCanvas& Canvas, const Rect& R, const Bitmap& Graphic);
  void RebuildOldFrame();
  void AdjustSize();
  Rect ClientRect() const;

  // --- The transition driver (TransitionDriver.cpp).
  struct TStepResult {
    bool More = false;        // more steps are to come
    std::uint32_t Elapsed = 0;  // milliseconds the step took
  };
  void Prepare();
  void Animate();
  TStepResult StepProgress(int s);
  // The step that follows a step that took `elapsed` ms longer than Delay.
  int LateStep(std::uint32_t elapsed) const;
  void ComposeFrame();
  void Finish();
  bool StopThread();
  void PictureChanged();
  void BgPictureChanged();

  TSlideViewHost& Host;

 private:
  friend class TAnimateThread;
  template <class Event, class... Args>
  void Fire(const Event& event, Args&... args) {
    if (event) event(*this, args...);
  }

  // Fields, in the order of the component's declaration.
  TPicture FPicture;
  TPicture FBgPicture;
  TBackgroundMode FBgMode = bmTiled;
  TColor FFrameColor = clActiveBorder;
  std::uint32_t FFrameWidth = 0;
  bool FCenter = false;
  bool FStretch = false;
  bool FProportional = false;
  bool FOverDraw = true;
  bool FThreaded = true;
  TThreadPriority FThreadPriority = tpNormal;
  std::atomic<bool> FManual{false};
  std::atomic<int> FStyle{51};
  std::atomic<int> FStep{4};
  std::atomic<int> FDelay{40};
  std::atomic<int> FProgress{0};
  std::atomic<bool> FReverse{false};
  std::atomic<bool> FBusy{false};
  std::atomic<bool> FExactTiming{false};
  TBitmap FScreenBitmap;
  Rect FDisplayRect;
  Rect FPictureRect;
  std::unique_ptr<TAnimateThread> FThread;
  std::atomic<bool> FStopping{false};
  // A Stop called on the worker itself, carried out when the worker has ended.
  std::atomic<bool> FStopRequested{false};
  bool FPainting = false;
  bool FOldFrameIsBackground = false;
  std::unique_ptr<TBitmap> FOldFrameBitmap;
  std::unique_ptr<TBitmap> FPictureBitmap;
  // The two bitmaps of the last transition, kept for the next one.
  std::unique_ptr<TBitmap> FSpareOldFrame;
  std::unique_ptr<TBitmap> FSparePicture;
  std::recursive_mutex Lock;

  // Toolkit state.
  TColor FColor = clWindow;
  bool FAutoSize = false;
  TAlign FAlign = alNone;
  bool FDestroying = false;
  // Guards DisplayRect and PictureRect, which the worker reads for its repaints.
  mutable std::mutex FGeometryLock;
  // Counts the transitions started, so that an in-line loop notices when its
  // transition was stopped and another one started while it handled messages.
  unsigned FRunCount = 0;
};

// The published control.
class TSlideView : public TCustomSlideView {
 public:
  using TCustomSlideView::TCustomSlideView;
  // Stops a running transition while this object is still whole: the worker
  // calls the virtual Do-operations. A class derived from TCustomSlideView
  // that overrides them stops the same way in its own destructor.
  ~TSlideView() override;

  using TCustomSlideView::Picture;
  using TCustomSlideView::SetPicture;
  using TCustomSlideView::BgPicture;
  using TCustomSlideView::SetBgPicture;
  using TCustomSlideView::BgMode;
  using TCustomSlideView::SetBgMode;
  using TCustomSlideView::Center;
  using TCustomSlideView::SetCenter;
  using TCustomSlideView::Stretch;
  using TCustomSlideView::SetStretch;
  using TCustomSlideView::Proportional;
  using TCustomSlideView::SetProportional;
  using TCustomSlideView::FrameWidth;
  using TCustomSlideView::SetFrameWidth;
  using TCustomSlideView::FrameColor;
  using TCustomSlideView::SetFrameColor;
  using TCustomSlideView::Style;
  using TCustomSlideView::SetStyle;
  using TCustomSlideView::StyleName;
  using TCustomSlideView::SetStyleName;
  using TCustomSlideView::Step;
  using TCustomSlideView::SetStep;
  using TCustomSlideView::Delay;
  using TCustomSlideView::SetDelay;
  using TCustomSlideView::ExactTiming;
  using TCustomSlideView::SetExactTiming;
  using TCustomSlideView::Threaded;
  using TCustomSlideView::SetThreaded;
  using TCustomSlideView::ThreadPriority;
  using TCustomSlideView::SetThreadPriority;
  using TCustomSlideView::Manual;
  using TCustomSlideView::SetManual;
  using TCustomSlideView::Reverse;
  using TCustomSlideView::SetReverse;
  using TCustomSlideView::OverDraw;
  using TCustomSlideView::SetOverDraw;
  using TCustomSlideView::Color;
  using TCustomSlideView::SetColor;
  using TCustomSlideView::AutoSize;
  using TCustomSlideView::SetAutoSize;
  using TCustomSlideView::Align;
  using TCustomSlideView::SetAlign;

  using TCustomSlideView::OnAfterNewFrame;
  using TCustomSlideView::OnBeforeNewFrame;
  using TCustomSlideView::OnChange;
  using TCustomSlideView::OnComplete;
  using TCustomSlideView::OnCustomDraw;
  using TCustomSlideView::OnMouseEnter;
  using TCustomSlideView::OnMouseLeave;
  using TCustomSlideView::OnProgress;
  using TCustomSlideView::OnStart;
  using TCustomSlideView::OnStop;
};

}  // namespace lmv
