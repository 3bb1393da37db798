// What the slide-view control needs from the window it lives in.
//
// The control's logic (SlideView.h) is portable; a host gives it a window:
// the Win32 control does so with its HWND, the tests with a simulated window
// thread. "The window thread" below is the thread that owns the window and
// runs its messages; "the worker" is the thread of a threaded transition.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/raster/Bitmap.h"
#include "engine/raster/Geometry.h"

namespace lmv {

class TCanvas;

enum TThreadPriority : std::uint8_t {
  tpIdle,
  tpLowest,
  tpLower,
  tpNormal,
  tpHigher,
  tpHighest,
  tpTimeCritical,
};

struct TWindowSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TWindowSize&, const TWindowSize&) = default;
};

// Message the worker posts to the control's window when its body ends.
constexpr unsigned WM_ANIMATIONDONE = 0x0401;  // WM_USER + 1

class TSlideViewHost {
 public:
  virtual ~TSlideViewHost() = default;

  // --- The window (window thread unless said otherwise).
  // Whether the window exists now. Any thread.
  virtual bool HandleAllocated() const = 0;
  // Creates the window if it does not exist yet.
  virtual void HandleNeeded() = 0;
  virtual TWindowSize ClientSize() const = 0;
  // The outer size and a request to change it (used by auto-sizing); a change
  // comes back as the control's WMSize.
  virtual TWindowSize WindowSize() const = 0;
  virtual void SetWindowSize(TWindowSize size) = 0;

  // --- Painting.
  // Marks r (client coordinates; the whole client area when null) as needing
  // a paint, without erasing; the paint follows when messages are handled.
  virtual void Invalidate(const Rect* r) = 0;
  // Marks r as needing a paint and has the window thread paint it now. Any
  // thread; returns only after the paint is done. Does nothing when the window
  // does not exist (it is never created here).
  virtual void RepaintNow(const Rect& r) = 0;

  // --- Messages.
  // Posts WM_ANIMATIONDONE to the control's window. Worker thread.
  virtual void PostAnimationDone() = 0;
  // Takes one pending WM_ANIMATIONDONE of the control's window out of the
  // queue and dispatches it (to the control's WMAnimationDone); false when
  // none is pending.
  virtual bool DispatchAnimationDone() = 0;
  // Handles every pending message of the window thread, then returns.
  virtual void ProcessMessages() = 0;
  // Blocks until a message arrives for the window thread or `ms` milliseconds
  // have passed, handling nothing. Lets the in-line transition loop wait for
  // its next step without spinning.
  virtual void WaitForMessages(std::uint32_t ms) = 0;

  // --- Time.
  // Milliseconds from an arbitrary start; wraps around at 2^32. Any thread.
  virtual std::uint32_t TickCount() = 0;
  // Worker thread.
  virtual void Sleep(std::uint32_t ms) = 0;

  // --- The worker.
  // Gives the calling thread (a worker that has not begun its body) a priority.
  virtual void SetCurrentThreadPriority(TThreadPriority priority) = 0;
  // Blocks the window thread until ended() is true, serving meanwhile the
  // messages other threads send to it (the worker's RepaintNow), so that the
  // two threads never wait for each other. ended() is checked again whenever
  // the worker calls WorkerEnded().
  virtual void WaitForWorker(const std::function<bool()>& ended) = 0;
  // Called by the worker as the last thing it does.
  virtual void WorkerEnded() = 0;
};

// Where a paint message draws: the window's client area, reached either by
// one stretching copy of a frame (the path of every transition frame) or
// through a canvas in client coordinates clipped to the area being painted.
class TPaintDevice {
 public:
  virtual ~TPaintDevice() = default;
  // srcRect of frame scaled into dest (client coordinates), nearest pixel.
  virtual void StretchFrame(const Rect& dest, const Bitmap& frame, const Rect& srcRect) = 0;
  virtual TCanvas& Canvas() = 0;
};

}  // namespace lmv
