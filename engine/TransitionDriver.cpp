// The transition driver: the worker thread of a threaded transition and the
// steps of the slide-view control that run a transition, from Execute through
// the composition of each frame to Finish or Stop.
#include "engine/TransitionDriver.h"

#include <algorithm>

#include "engine/ScopeExit.h"
#include "engine/SlideView.h"
#include "engine/raster/Blit.h"
#include "engine/raster/MulDiv.h"

namespace lmv {
namespace {

void CopyWhole(Bitmap& dst, const Bitmap& src) { BlockCopy(dst, 0, 0, src.Width(), src.Height(), src, 0, 0); }

}  // namespace

// ---------------------------------------------------------------------------
// TAnimateThread

TAnimateThread::TAnimateThread(TCustomSlideView* AOwner) : Owner(AOwner) {
  thread_ = std::thread(&TAnimateThread::Run, this, AOwner->ThreadPriority());
}

TAnimateThread::~TAnimateThread() {
  Terminate();
  if (thread_.joinable()) thread_.join();
}

void TAnimateThread::Run(TThreadPriority priority) {
  Owner->Host.SetCurrentThreadPriority(priority);
  try {
    Execute();
  } catch (...) {
    // A failure ends the worker; the transition is finished on the window
    // thread as if it had completed.
  }
  Owner->Host.PostAnimationDone();
  TSlideViewHost& host = Owner->Host;
  finished_ = true;
  // From here on the owner may free this object at any moment.
  host.WorkerEnded();
}

void TAnimateThread::Execute() {
  Started = true;
  int s = Owner->Step();
  while (!Terminated()) {
    const TCustomSlideView::TStepResult step = Owner->StepProgress(s);
    if (!step.More) {
      Terminate();
    } else if (!Terminated()) {
      const std::int64_t r = std::int64_t{Owner->Delay()} - step.Elapsed;
      if (r >= 0) {
        Owner->Host.Sleep(static_cast<std::uint32_t>(r));
        s = Owner->Step();
      } else if (Owner->ExactTiming()) {
        s = Owner->LateStep(step.Elapsed);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The transition driver

void TCustomSlideView::Execute() {
  if (!FPicture.HasGraphic() || FBusy) return;
  FBusy = true;
  ++FRunCount;
  try {
    Host.HandleNeeded();
    Prepare();
    if (!FManual && !FStopping) Animate();
  } catch (...) {
    FPictureBitmap.reset();
    FOldFrameBitmap.reset();
    FBusy = false;
    throw;
  }
}

void TCustomSlideView::Prepare() {
  const int W = FPicture.Width(), H = FPicture.Height();
  // The bitmaps of the last transition are used again when they have this
  // one's size: fresh memory for two screen-sized bitmaps at every slide
  // costs more than filling them. Each is a new bitmap all the same, with an
  // identity of its own.
  const auto reused = [W, H](std::unique_ptr<TBitmap>& spare) {
    std::unique_ptr<TBitmap> b = std::move(spare);
    if (!b || b->Width() != W || b->Height() != H) return std::unique_ptr<TBitmap>();
    b->SetIdentity(Bitmap().Identity());
    return b;
  };
  if (FOverDraw && !FScreenBitmap.IsEmpty() && FScreenBitmap.Width() == W && FScreenBitmap.Height() == H) {
    FOldFrameIsBackground = false;
    TCanvasLock locked(FScreenBitmap);
    FOldFrameBitmap = reused(FSpareOldFrame);
    if (FOldFrameBitmap)
      CopyWhole(*FOldFrameBitmap, FScreenBitmap);
    else
      FOldFrameBitmap = std::make_unique<TBitmap>(static_cast<const Bitmap&>(FScreenBitmap));
  } else {
    FOldFrameIsBackground = true;
    FOldFrameBitmap = reused(FSpareOldFrame);
    if (FOldFrameBitmap)
      FOldFrameBitmap->Fill(0);
    else
      FOldFrameBitmap = std::make_unique<TBitmap>(W, H);
  }
  FPictureBitmap = reused(FSparePicture);
  if (FPictureBitmap)
    FPictureBitmap->Fill(FColor);
  else
    FPictureBitmap = std::make_unique<TBitmap>(W, H, FColor);
  {
    TDetachedNotification detached(FPicture);
    CopyWhole(*FPictureBitmap, *FPicture.Graphic());
  }
  {
    TCanvasLock locked(FScreenBitmap);
    // A frame of the same size keeps its memory: fresh memory for a
    // screen-sized frame at every slide costs more than clearing it.
    if (FScreenBitmap.Width() == W && FScreenBitmap.Height() == H)
      FScreenBitmap.Fill(0);
    else
      FScreenBitmap.Resize(W, H);
  }
  {
    std::lock_guard<std::mutex> g(FGeometryLock);
    FPictureRect = {0, 0, W, H};
  }
  CalculateDisplayRect();
  {
    TCanvasLock locked(FScreenBitmap);
    CopyWhole(FScreenBitmap, *FOldFrameBitmap);
  }
  FProgress = FReverse ? 100 : 0;
  Host.Invalidate(nullptr);
  DoStart(*FPictureBitmap, *FOldFrameBitmap);
}

void TCustomSlideView::Animate() {
  if (FThreaded) {
    FThread = std::make_unique<TAnimateThread>(this);
    return;
  }
  const unsigned run = FRunCount;
  // This transition is over or frozen (or another one has taken its place).
  auto leave = [&] { return FManual || FStopping || !FBusy || FRunCount != run; };
  int s = FStep;
  for (;;) {
    const TStepResult step = StepProgress(s);
    if (!step.More || leave()) break;
    const std::int64_t r = std::int64_t{FDelay} - step.Elapsed;
    if (r >= 0) {
      const std::uint32_t deadline = Host.TickCount() + static_cast<std::uint32_t>(r);
      for (;;) {
        Host.ProcessMessages();
        if (leave()) break;
        // Compared as a signed difference, so that the tick counter wrapping
        // around cannot make the wait last for weeks.
        const std::int32_t left = static_cast<std::int32_t>(deadline - Host.TickCount());
        if (left <= 0) break;
        Host.WaitForMessages(static_cast<std::uint32_t>(left));
      }
      if (leave()) break;
      s = FStep;
    } else if (FExactTiming) {
      s = LateStep(step.Elapsed);
    }
  }
  if (!FBusy || FRunCount != run) return;
  if (FStopping || !FManual) Finish();
}

int TCustomSlideView::LateStep(std::uint32_t elapsed) const {
  const int step = FStep, delay = FDelay;
  // With no delay there is nothing to scale by.
  if (delay == 0) return step;
  const int e = static_cast<int>(std::min<std::uint32_t>(elapsed, 1u << 20));
  return MulDiv(step, e, delay);
}

TCustomSlideView::TStepResult TCustomSlideView::StepProgress(int s) {
  const std::uint32_t t0 = Host.TickCount();
  const int p = FProgress;
  int value;
  if (FReverse)
    value = s >= p ? 0 : p - s;
  else
    value = p >= 100 - s ? 100 : p + s;
  SetProgress(value);
  TStepResult result;
  result.More = !(FReverse && FProgress == 0) && !(!FReverse && FProgress == 100);
  result.Elapsed = Host.TickCount() - t0;
  return result;
}

void TCustomSlideView::SetProgress(int Value) {
  Value = std::clamp(Value, 0, 100);
  if (!FBusy || Value == FProgress) return;
  {
    std::lock_guard<std::recursive_mutex> g(Lock);
    FProgress = Value;
    ComposeFrame();
  }
  if (Host.HandleAllocated()) Host.RepaintNow(DisplayRect());
  DoProgress();
}

void TCustomSlideView::ComposeFrame() {
  TBitmap& picture = *FPictureBitmap;
  TBitmap& screen = FScreenBitmap;
  TCanvasLock pictureLocked(picture);
  TCanvasLock screenLocked(screen);
  if (OnBeforeNewFrame || FStyle == 0) {
    // The handlers see the old frame on Screen; the old frame is not held
    // locked while they run.
    {
      TCanvasLock oldLocked(*FOldFrameBitmap);
      CopyWhole(screen, *FOldFrameBitmap);
    }
    if (OnBeforeNewFrame) DoBeforeNewFrame(picture, screen);
    DrawTransitionStep(screen, picture, FStyle, FProgress, [&] { DoCustomDraw(picture, screen); });
  } else {
    // An effect alone: it may draw the frame straight from the old one.
    TCanvasLock oldLocked(*FOldFrameBitmap);
    ComposeTransitionFrame(screen, *FOldFrameBitmap, picture, FStyle, FProgress);
  }
  if (OnAfterNewFrame) DoAfterNewFrame(picture, screen);
}

void TCustomSlideView::Finish() {
  const bool stopped = FStopping || FStopRequested.exchange(false);
  FBusy = false;
  FSparePicture = std::move(FPictureBitmap);
  FSpareOldFrame = std::move(FOldFrameBitmap);
  if (FDestroying) return;
  if (!stopped) DoComplete();
  DoStop();
}

void TCustomSlideView::WMAnimationDone() {
  // A late message whose worker is already gone finishes nothing.
  if (!FThread) return;
  FThread.reset();
  if (FStopping || FStopRequested || !FManual) Finish();
}

bool TCustomSlideView::StopThread() {
  if (!FThread) return false;
  TAnimateThread* thread = FThread.get();
  thread->Terminate();
  if (std::this_thread::get_id() == thread->ThreadId()) {
    // Called by a handler on the worker itself, which cannot wait for its own
    // end: the worker ends after this step, and its WM_ANIMATIONDONE finishes
    // the transition as stopped.
    if (FStopping) FStopRequested = true;
    return true;
  }
  Host.WaitForWorker([thread] { return thread->Finished(); });
  if (thread->Started) {
    while (FThread) {
      // The message is posted before the worker ends; should it be missing
      // (the window is gone), handle it directly.
      if (!Host.DispatchAnimationDone()) WMAnimationDone();
    }
  } else {
    WMAnimationDone();
  }
  return true;
}

void TCustomSlideView::Stop() {
  if (!FBusy || FStopping) return;
  FStopping = true;
  ScopeExit done([this] { FStopping = false; });
  if (FManual || !StopThread()) Finish();
}

}  // namespace lmv
