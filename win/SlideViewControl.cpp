/*
 * Hosts a TSlideView in a Win32 child window and serves the view's host calls. WM_PAINT builds a
 * PaintDevice for the update area; the view draws through it, either as a frame stretched straight
 * to the screen or through a canvas into an offscreen bitmap, which Flush then copies out.
 * Repaints asked for by the worker thread go through RepaintNow, which sends a private message
 * when it is called off the window thread; while the window thread waits in WaitForWorker it keeps
 * serving those sent messages, so neither thread blocks the other. handle_ is atomic because the
 * worker reads it, and it is cleared on WM_DESTROY so that later host calls do nothing.
 */
#include "win/SlideViewControl.h"

#include "engine/Canvas.h"
#include "win/Dib.h"

#include <windowsx.h>

#include <algorithm>
#include <stdexcept>

namespace lmv::win {
namespace {

// Sent by the worker: repaint the invalid area now.
constexpr UINT WM_LMV_UPDATE = WM_APP + 0x100;

BITMAPINFO DibInfo(const Bitmap& b) { return Dib32Info(b.Width(), b.Height(), RowOrder::BottomUp); }

TColor FromColorRef(COLORREF c) {
  // COLORREF keeps red in its low byte, while TColor puts red high: RGB(255, 128, 0) becomes
  // 0xFF8000.
  return static_cast<TColor>(GetRValue(c)) << 16 | static_cast<TColor>(GetGValue(c)) << 8 | GetBValue(c);
}

RECT ToRECT(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
Rect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

namespace {

// The paint cycle of one WM_PAINT: begun only when something is drawn, so
// that a paint refused by the control leaves the area invalid.
class PaintDevice : public TPaintDevice {
 public:
  PaintDevice(HWND hwnd, HDC given, const Rect& area) : hwnd_(hwnd), dc_(given), area_(area) {}
  ~PaintDevice() override {
    // EndPaint only pairs a BeginPaint made by Dc(); a DC that was passed in is not this object's
    // to end.
    if (began_) EndPaint(hwnd_, &ps_);
  }

  // Example: in a 480-row frame, source rows 0 to 100 counted from the top start 380 rows up from
  // the bottom.
  void StretchFrame(const Rect& dest, const Bitmap& frame, const Rect& src) override {
    HDC dc = Dc();
    const BITMAPINFO info = DibInfo(frame);
    // COLORONCOLOR drops pixels rather than blending them, which gives the nearest-pixel stretch.
    SetStretchBltMode(dc, COLORONCOLOR);
    // Source rows of a bottom-up DIB are counted from the bottom.
    StretchDIBits(dc, dest.left, dest.top, dest.Width(), dest.Height(), src.left, frame.Height() - src.bottom,
                  src.Width(), src.Height(), frame.PixelRun(), &info, DIB_RGB_COLORS, SRCCOPY);
  }

  TCanvas& Canvas() override {
    if (!canvas_) {
      // Sized to the paint area only, never negative; the viewport origin then shifts client
      // coordinates so that the area's top-left, for example (10, 20), lands on the bitmap's (0,
      // 0).
      offscreen_.Resize(std::max(0, area_.Width()), std::max(0, area_.Height()));
      canvas_ = std::make_unique<TCanvas>(offscreen_);
      canvas_->SetViewportOrg({-area_.left, -area_.top});
      // Painted state is restored to this by the control's saves and restores.
    }
    return *canvas_;
  }

  // Copies what was drawn through the canvas to the screen.
  void Flush() {
    // Without canvas drawing Flush begins no paint cycle itself, so an area nothing was drawn into
    // stays invalid.
    if (!canvas_ || offscreen_.IsEmpty()) return;
    HDC dc = Dc();
    const BITMAPINFO info = DibInfo(offscreen_);
    // Placed back at the area's top-left, undoing the viewport shift made in Canvas.
    SetDIBitsToDevice(dc, area_.left, area_.top, offscreen_.Width(), offscreen_.Height(), 0, 0, 0,
                      offscreen_.Height(), offscreen_.PixelRun(), &info, DIB_RGB_COLORS);
  }

 private:
  HDC Dc() {
    // A DC passed in is used as it is; otherwise BeginPaint runs on the first draw only.
    if (!dc_) {
      dc_ = BeginPaint(hwnd_, &ps_);
      began_ = true;
    }
    return dc_;
  }

  HWND hwnd_;
  HDC dc_;
  Rect area_;
  PAINTSTRUCT ps_{};
  bool began_ = false;
  Bitmap offscreen_;
  std::unique_ptr<TCanvas> canvas_;
};

}  // namespace

SlideViewControl::SlideViewControl() {
  // Auto-reset and initially unset: each WorkerEnded wakes one wait in WaitForWorker.
  workerEnded_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!workerEnded_) throw std::runtime_error("cannot create an event");
  TSlideViewHost& host = *this;
  // The view is built at once with this object as its host; before Create its calls get through on
  // the handle_ checks.
  view_ = std::make_unique<TSlideView>(host);
  view_->SetColor(FromColorRef(GetSysColor(COLOR_WINDOW)));
  view_->SetFrameColor(FromColorRef(GetSysColor(COLOR_ACTIVEBORDER)));
}

SlideViewControl::~SlideViewControl() {
  // The view is told first, the window goes while the view can still answer WM_DESTROY, and the
  // view is gone before the event that WorkerEnded signals is closed.
  view_->Destroying();
  Destroy();  // WM_DESTROY stops a running transition while the view still exists
  view_.reset();
  CloseHandle(workerEnded_);
}

void SlideViewControl::Create(Window* parent, const CreateArgs& args) {
  RegisterClassOnce(kClassName, CS_DBLCLKS);
  // Recorded before the window exists, so that RepaintNow can tell the window thread from the
  // worker.
  windowThread_ = GetCurrentThreadId();
  CreateSpec spec = ChildSpec(parent, kClassName, args);
  spec.ownClass = true;
  Window::Create(spec);
  // handle_ is set only after creation returns; messages sent during creation see no handle, and
  // ClientSize then falls back to the scaled bounds.
  handle_ = hwnd();
  // The view takes the real size now that handle_ is set.
  view_->WMSize();
}

void SlideViewControl::Create(Window* parent) { Create(parent, CreateArgs{}); }

LRESULT SlideViewControl::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;  // opaque: every pixel is painted by WM_PAINT
    case WM_PAINT:
      return PaintNow(reinterpret_cast<HDC>(wp));
    // Handled on the window thread, so the worker's SendMessageW returns only after this paint.
    case WM_LMV_UPDATE:
      UpdateWindow(hwnd());
      return 0;
    case WM_SIZE:
      // Breaks rather than returns, so Window's own handling of the message still runs.
      view_->WMSize();
      break;
    case WM_ANIMATIONDONE:
      view_->WMAnimationDone();
      return 0;
    case WM_MOUSEMOVE:
      // TrackMouseEvent asks for a single WM_MOUSELEAVE, so it is asked for again on the first
      // move after each leave.
      if (!mouseInside_) {
        mouseInside_ = true;
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd(), 0};
        TrackMouseEvent(&track);
        view_->CMMouseEnter();
        if (onMouseEnter) onMouseEnter();
      }
      break;
    case WM_MOUSELEAVE:
      mouseInside_ = false;
      view_->CMMouseLeave();
      break;
    case WM_DESTROY:
      view_->WMDestroy();
      // Cleared so that the worker's later Invalidate and RepaintNow calls do nothing.
      handle_ = nullptr;
      break;
    default:
      break;
  }
  return Window::HandleMessage(msg, wp, lp);
}

LRESULT SlideViewControl::PaintNow(HDC given) {
  HWND h = hwnd();
  Rect area;
  // A DC passed in wParam is painted within its clip box; otherwise the window's update rectangle
  // is the area.
  if (given) {
    RECT box;
    GetClipBox(given, &box);
    area = FromRECT(box);
  } else {
    RECT update;
    if (!GetUpdateRect(h, &update, FALSE)) {
      // Nothing to paint; end the (empty) paint cycle so the message stops.
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    area = FromRECT(update);
  }
  PaintDevice device(h, given, area);
  const int result = view_->WMPaint(device, area);
  // Runs after WMPaint, so canvas drawing reaches the screen before the device's destructor ends
  // the paint cycle.
  device.Flush();
  return result;
}

// --- TSlideViewHost ---------------------------------------------------------

void SlideViewControl::HandleNeeded() {
  // The window is only ever made by Create; the view cannot ask for one to be made.
  if (!handle_) throw std::logic_error("the slide-view control has no window; call Create first");
}

TWindowSize SlideViewControl::ClientSize() const {
  // Before Create the size comes from the layout bounds, scaled to pixels; WindowSize does the
  // same.
  RECT r{};
  if (HWND h = handle_) {
    GetClientRect(h, &r);
  } else {
    const Bounds b = GetBounds();
    r = {0, 0, Scale(b.w), Scale(b.h)};
  }
  return {r.right - r.left, r.bottom - r.top};
}

TWindowSize SlideViewControl::WindowSize() const {
  RECT r{};
  if (HWND h = handle_) {
    GetWindowRect(h, &r);
  } else {
    const Bounds b = GetBounds();
    r = {0, 0, Scale(b.w), Scale(b.h)};
  }
  return {r.right - r.left, r.bottom - r.top};
}

void SlideViewControl::SetWindowSize(TWindowSize size) {
  // Keeps the current position and changes only width and height; nothing happens without a
  // window.
  if (!handle_) return;
  const RECT r = BoundsPx();
  SetBoundsPx(r.left, r.top, size.Width, size.Height);
}

void SlideViewControl::Invalidate(const Rect* r) {
  HWND h = handle_;
  if (!h) return;
  if (r) {
    const RECT rr = ToRECT(*r);
    // No background erase (FALSE), matching the WM_ERASEBKGND that paints nothing.
    InvalidateRect(h, &rr, FALSE);
  } else {
    InvalidateRect(h, nullptr, FALSE);
  }
}

void SlideViewControl::RepaintNow(const Rect& r) {
  HWND h = handle_;
  if (!h) return;
  const RECT rr = ToRECT(r);
  InvalidateRect(h, &rr, FALSE);
  // On the window thread the paint runs at once; from the worker, SendMessageW blocks until the
  // window thread handles WM_LMV_UPDATE, which WaitForWorker keeps serving.
  if (GetCurrentThreadId() == windowThread_)
    UpdateWindow(h);
  else
    SendMessageW(h, WM_LMV_UPDATE, 0, 0);  // returns once the window thread has painted
}

void SlideViewControl::PostAnimationDone() {
  if (HWND h = handle_) PostMessageW(h, WM_ANIMATIONDONE, 0, 0);
}

bool SlideViewControl::DispatchAnimationDone() {
  HWND h = handle_;
  if (!h) return false;
  MSG msg;
  // Takes only this window's WM_ANIMATIONDONE and leaves every other message queued; false when
  // none is waiting.
  if (!PeekMessageW(&msg, h, WM_ANIMATIONDONE, WM_ANIMATIONDONE, PM_REMOVE)) return false;
  DispatchMessageW(&msg);
  return true;
}

void SlideViewControl::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave the quit request for the program's own message loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void SlideViewControl::WaitForMessages(std::uint32_t ms) {
  // Returns when input arrives or ms pass, without removing any message.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
}

std::uint32_t SlideViewControl::TickCount() { return GetTickCount(); }

void SlideViewControl::Sleep(std::uint32_t ms) { ::Sleep(ms); }

void SlideViewControl::SetCurrentThreadPriority(TThreadPriority priority) {
  static const int kPriorities[] = {THREAD_PRIORITY_IDLE,   THREAD_PRIORITY_LOWEST,       THREAD_PRIORITY_BELOW_NORMAL,
                                    THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                                    THREAD_PRIORITY_TIME_CRITICAL};
  // A value past tpTimeCritical falls back to normal priority instead of indexing past the table.
  SetThreadPriority(GetCurrentThread(), kPriorities[priority <= tpTimeCritical ? priority : tpNormal]);
}

void SlideViewControl::WaitForWorker(const std::function<bool()>& ended) {
  while (!ended()) {
    // Wake for the worker's end and for messages sent to this thread (its
    // repaints), which PeekMessage serves; the time-out only guards the check.
    const DWORD r = MsgWaitForMultipleObjects(1, &workerEnded_, FALSE, 50, QS_SENDMESSAGE);
    // WAIT_OBJECT_0 is the worker's event, after which the loop checks ended(); WAIT_OBJECT_0 + 1
    // means a sent message is waiting, and PeekMessageW dispatches sent messages while it looks,
    // removing nothing from the queue.
    if (r == WAIT_OBJECT_0 + 1) {
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
  }
}

// Wakes the window thread in WaitForWorker; ended() still decides whether that wait returns.
void SlideViewControl::WorkerEnded() { SetEvent(workerEnded_); }

}  // namespace lmv::win
