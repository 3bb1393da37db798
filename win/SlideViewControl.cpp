#include "win/SlideViewControl.h"

#include "engine/Canvas.h"

#include <windowsx.h>

#include <algorithm>
#include <stdexcept>

namespace lmv::win {
namespace {

// Sent by the worker: repaint the invalid area now.
constexpr UINT WM_LMV_UPDATE = WM_APP + 0x100;

BITMAPINFO DibInfo(const Bitmap& b) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = b.width();
  info.bmiHeader.biHeight = b.height();  // positive: rows bottom-up, as Bitmap keeps them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

TColor FromColorRef(COLORREF c) {
  return static_cast<TColor>(GetRValue(c)) << 16 | static_cast<TColor>(GetGValue(c)) << 8 | GetBValue(c);
}

RECT ToRECT(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
Rect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

void SlideViewControl::RegisterWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &SlideViewControl::WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = nullptr;                                  // opaque: nothing is erased
    wc.lpszClassName = SlideViewControl::kClassName;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!registered) throw std::runtime_error("cannot register the slide-view window class");
}

namespace {

// The paint cycle of one WM_PAINT: begun only when something is drawn, so
// that a paint refused by the control leaves the area invalid.
class PaintDevice : public TPaintDevice {
 public:
  PaintDevice(HWND hwnd, HDC given, const Rect& area) : hwnd_(hwnd), dc_(given), area_(area) {}
  ~PaintDevice() override {
    if (began_) EndPaint(hwnd_, &ps_);
  }

  void StretchFrame(const Rect& dest, const Bitmap& frame, const Rect& src) override {
    HDC dc = Dc();
    const BITMAPINFO info = DibInfo(frame);
    SetStretchBltMode(dc, COLORONCOLOR);
    // Source rows of a bottom-up DIB are counted from the bottom.
    StretchDIBits(dc, dest.left, dest.top, dest.width(), dest.height(), src.left, frame.height() - src.bottom,
                  src.width(), src.height(), frame.run(), &info, DIB_RGB_COLORS, SRCCOPY);
  }

  TCanvas& Canvas() override {
    if (!canvas_) {
      offscreen_.resize(std::max(0, area_.width()), std::max(0, area_.height()));
      canvas_ = std::make_unique<TCanvas>(offscreen_);
      canvas_->SetViewportOrg({-area_.left, -area_.top});
      // Painted state is restored to this by the control's saves and restores.
    }
    return *canvas_;
  }

  // Copies what was drawn through the canvas to the screen.
  void Flush() {
    if (!canvas_ || offscreen_.isEmpty()) return;
    HDC dc = Dc();
    const BITMAPINFO info = DibInfo(offscreen_);
    SetDIBitsToDevice(dc, area_.left, area_.top, offscreen_.width(), offscreen_.height(), 0, 0, 0,
                      offscreen_.height(), offscreen_.run(), &info, DIB_RGB_COLORS);
  }

 private:
  HDC Dc() {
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

SlideViewControl::SlideViewControl(HWND parent, int x, int y, int width, int height, int id)
    : parent_(parent), id_(id), initial_{x, y, x + width, y + height} {
  RegisterWindowClass();
  workerEnded_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!workerEnded_) throw std::runtime_error("cannot create an event");
  TSlideViewHost& host = *this;
  view_ = std::make_unique<TSlideView>(host);
  view_->SetColor(FromColorRef(GetSysColor(COLOR_WINDOW)));
  view_->SetFrameColor(FromColorRef(GetSysColor(COLOR_ACTIVEBORDER)));
  CreateHandle();
}

SlideViewControl::~SlideViewControl() {
  view_->Destroying();
  if (HWND h = hwnd_) DestroyWindow(h);
  view_.reset();
  CloseHandle(workerEnded_);
}

void SlideViewControl::CreateHandle() {
  windowThread_ = GetCurrentThreadId();
  HWND h = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, initial_.left, initial_.top,
                           initial_.right - initial_.left, initial_.bottom - initial_.top, parent_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), GetModuleHandleW(nullptr), this);
  if (!h) throw std::runtime_error("cannot create the slide-view window");
  view_->WMSize();
}

void SlideViewControl::SetBounds(int x, int y, int width, int height) {
  initial_ = {x, y, x + width, y + height};
  if (hwnd_) MoveWindow(hwnd_, x, y, width, height, TRUE);
}

LRESULT CALLBACK SlideViewControl::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<SlideViewControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<SlideViewControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self || !self->view_) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return self->Handle(msg, wParam, lParam);
}

LRESULT SlideViewControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND h = hwnd_;
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return Paint(reinterpret_cast<HDC>(wParam));
    case WM_LMV_UPDATE:
      UpdateWindow(h);
      return 0;
    case WM_SIZE:
      view_->WMSize();
      return 0;
    case WM_ANIMATIONDONE:
      view_->WMAnimationDone();
      return 0;
    case WM_MOUSEMOVE:
      if (!mouseInside_) {
        mouseInside_ = true;
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = h;
        TrackMouseEvent(&track);
        view_->CMMouseEnter();
        if (onMouseEnter) onMouseEnter();
      }
      break;
    case WM_MOUSELEAVE:
      mouseInside_ = false;
      view_->CMMouseLeave();
      if (onMouseLeave) onMouseLeave();
      return 0;
    case WM_LBUTTONDOWN:
      leftDown_ = true;
      SetCapture(h);
      return 0;
    case WM_LBUTTONUP: {
      const bool wasDown = leftDown_;
      leftDown_ = false;
      ReleaseCapture();
      RECT client;
      GetClientRect(h, &client);
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (wasDown && PtInRect(&client, p) && onClick) onClick();
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (onDblClick) onDblClick();
      return 0;
    case WM_DESTROY:
      view_->WMDestroy();
      break;
    case WM_NCDESTROY: {
      const LRESULT r = DefWindowProcW(h, msg, wParam, lParam);
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      return r;
    }
    default:
      break;
  }
  return DefWindowProcW(h, msg, wParam, lParam);
}

LRESULT SlideViewControl::Paint(HDC given) {
  Rect area;
  if (given) {
    RECT box;
    GetClipBox(given, &box);
    area = FromRECT(box);
  } else {
    RECT update;
    if (!GetUpdateRect(hwnd_, &update, FALSE)) {
      // Nothing to paint; end the (empty) paint cycle so the message stops.
      PAINTSTRUCT ps;
      BeginPaint(hwnd_, &ps);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    area = FromRECT(update);
  }
  PaintDevice device(hwnd_, given, area);
  const int result = view_->WMPaint(device, area);
  device.Flush();
  return result;
}

// --- TSlideViewHost ---------------------------------------------------------

void SlideViewControl::HandleNeeded() {
  if (!hwnd_) CreateHandle();
}

TWindowSize SlideViewControl::ClientSize() const {
  RECT r{};
  if (HWND h = hwnd_)
    GetClientRect(h, &r);
  else
    r = {0, 0, initial_.right - initial_.left, initial_.bottom - initial_.top};
  return {r.right - r.left, r.bottom - r.top};
}

TWindowSize SlideViewControl::WindowSize() const {
  RECT r = initial_;
  if (HWND h = hwnd_) GetWindowRect(h, &r);
  return {r.right - r.left, r.bottom - r.top};
}

void SlideViewControl::SetWindowSize(TWindowSize size) {
  initial_.right = initial_.left + size.Width;
  initial_.bottom = initial_.top + size.Height;
  if (HWND h = hwnd_) SetWindowPos(h, nullptr, 0, 0, size.Width, size.Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SlideViewControl::Invalidate(const Rect* r) {
  HWND h = hwnd_;
  if (!h) return;
  if (r) {
    const RECT rr = ToRECT(*r);
    InvalidateRect(h, &rr, FALSE);
  } else {
    InvalidateRect(h, nullptr, FALSE);
  }
}

void SlideViewControl::RepaintNow(const Rect& r) {
  HWND h = hwnd_;
  if (!h) return;
  const RECT rr = ToRECT(r);
  InvalidateRect(h, &rr, FALSE);
  if (GetCurrentThreadId() == windowThread_)
    UpdateWindow(h);
  else
    SendMessageW(h, WM_LMV_UPDATE, 0, 0);  // returns once the window thread has painted
}

void SlideViewControl::PostAnimationDone() {
  if (HWND h = hwnd_) PostMessageW(h, WM_ANIMATIONDONE, 0, 0);
}

bool SlideViewControl::DispatchAnimationDone() {
  HWND h = hwnd_;
  if (!h) return false;
  MSG msg;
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
  MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
}

std::uint32_t SlideViewControl::TickCount() { return GetTickCount(); }

void SlideViewControl::Sleep(std::uint32_t ms) { ::Sleep(ms); }

void SlideViewControl::SetCurrentThreadPriority(TThreadPriority priority) {
  static const int kPriorities[] = {THREAD_PRIORITY_IDLE,   THREAD_PRIORITY_LOWEST,       THREAD_PRIORITY_BELOW_NORMAL,
                                    THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                                    THREAD_PRIORITY_TIME_CRITICAL};
  SetThreadPriority(GetCurrentThread(), kPriorities[priority <= tpTimeCritical ? priority : tpNormal]);
}

void SlideViewControl::WaitForWorker(const std::function<bool()>& ended) {
  while (!ended()) {
    // Wake for the worker's end and for messages sent to this thread (its
    // repaints), which PeekMessage serves; the time-out only guards the check.
    const DWORD r = MsgWaitForMultipleObjects(1, &workerEnded_, FALSE, 50, QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0 + 1) {
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
  }
}

void SlideViewControl::WorkerEnded() { SetEvent(workerEnded_); }

}  // namespace lmv::win
