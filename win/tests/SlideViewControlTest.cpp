// The slide-view control as a real Win32 window: threaded and in-line
// transitions, Stop from the window thread while the worker asks for
// repaints, and the pixels that reach the screen.
#include "win/SlideViewControl.h"
#include "win/Form.h"
#include "testsupport/ProcessDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace lmv::win {
namespace {

// Pictures whose screen pixels (24 bits) tell picture, column and row apart.
constexpr Pixel kOldTag = 0xA00000, kNewTag = 0x500000;
// Packs the tag, the row and the column into one pixel as tag | y << 12 | x, so pixel (3, 2) of a
// new picture is 0x502003. Columns stay below 4096 and rows below 256, so the three parts never
// overlap and every pixel of both pictures is distinct.
Bitmap Picture(int w, int h, Pixel tag) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, tag | static_cast<Pixel>(y) << 12 | static_cast<Pixel>(x));
  return b;
}

// Ends the process if a test hangs (a deadlock would otherwise hold the run
// until CTest's time-out).
class Watchdog {
 public:
  // The predicate both survives spurious wake-ups and catches a done_ set before the wait began.
  // std::_Exit ends the process without running destructors or atexit handlers, so threads that
  // are stuck cannot hold up the exit.
  explicit Watchdog(int seconds) : thread_([this, seconds] {
    std::unique_lock<std::mutex> l(m_);
    if (!cv_.wait_for(l, std::chrono::seconds(seconds), [this] { return done_; })) {
      std::fprintf(stderr, "watchdog: the test hangs\n");
      std::fflush(stderr);
      std::_Exit(3);
    }
  }) {}
  // Sets done_ under the mutex before notifying: otherwise the watcher could test the predicate,
  // miss the notify and sleep until the time-out. The join is required because destroying a
  // joinable std::thread calls std::terminate.
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> g(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  // Declared last because members are built in declaration order: the mutex, the condition
  // variable and done_ must exist before the thread's lambda touches them.
  std::thread thread_;
};

// A top-most form centred on the screen, sized by its client area. UpdateWindow paints it at once,
// so screenshots do not catch an unpainted window.
class HostWindow {
 public:
  HostWindow(int clientW, int clientH) {
    form.Create({.caption = L"slide view", .clientWidth = clientW, .clientHeight = clientH, .stayOnTop = true,
                 .position = FormPosition::ScreenCenter});
    form.Show();
    UpdateWindow(form.hwnd());
  }
  Form form;
};

// The condition is tested only after the queue is drained, so a condition that a just-posted
// message makes true is seen on the same pass. The unsigned tick subtraction stays correct when
// GetTickCount wraps.
bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 20000) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (cond()) return true;
    if (GetTickCount() - start > static_cast<DWORD>(timeoutMs)) return false;
    // With no handles, this call acts as a sleep of up to 5 ms that ends early when any message
    // arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// A 32-bit BMP file, to look at what the test saw.
void SaveBmp(const char* name, const Bitmap& b) {
  std::ofstream f(name, std::ios::binary);
  auto put32 = [&f](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&f](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  // At 32 bits per pixel, rows need no padding. A 200×150 bitmap gives 120000 bytes of pixels and
  // a 120054-byte file, because the 14-byte file header and the 40-byte info header add 54.
  const std::uint32_t size = static_cast<std::uint32_t>(b.PixelCount() * 4);
  f.write("BM", 2);
  put32(54 + size);
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<std::uint32_t>(b.Width()));
  put32(static_cast<std::uint32_t>(b.Height()));
  put16(1);
  put16(32);
  put32(0);
  put32(size);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  f.write(reinterpret_cast<const char*>(b.PixelRun()), size);
}

// OnProgress may run on the worker thread, so the vectors are guarded by the mutex. The counters
// are atomic for the same reason.
struct Events {
  std::mutex m;
  std::vector<int> progress;
  std::vector<DWORD> progressThreads;
  std::atomic<int> complete{0}, stop{0};
  void Hook(TSlideView& view) {
    view.OnProgress = [this](TCustomSlideView& v) {
      std::lock_guard<std::mutex> g(m);
      progress.push_back(v.Progress());
      progressThreads.push_back(GetCurrentThreadId());
    };
    view.OnComplete = [this](TCustomSlideView&) { ++complete; };
    view.OnStop = [this](TCustomSlideView&) { ++stop; };
  }
  // Returns -1 before the first progress event, so waits for a progress of at least some value
  // keep waiting.
  int Last() {
    std::lock_guard<std::mutex> g(m);
    return progress.empty() ? -1 : progress.back();
  }
};

// Compares a screenshot with expected(x, y); reports the first differences.
void ExpectShot(const Bitmap& shot, const std::function<Pixel(int, int)>& expected) {
  // The && evaluates ++wrong only on a mismatch; every mismatch is counted, but only the first
  // five are reported.
  int wrong = 0;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x)
      if (shot.PixelAt(x, y) != expected(x, y) && ++wrong <= 5)
        ADD_FAILURE() << "(" << x << ", " << y << ") is " << std::hex << shot.PixelAt(x, y) << ", expected "
                      << expected(x, y);
  EXPECT_EQ(wrong, 0);
}

// Serves messages until the window's client area shows expected(x, y) (the
// paint may still be on its way), then returns what the screen shows; the
// caller's ExpectShot reports any difference left after the wait.
Bitmap ShotOnceShown(HWND hwnd, const std::function<Pixel(int, int)>& expected) {
  Bitmap shot;
  // The pump's result is ignored: on time-out, the last screenshot is returned anyway and
  // ExpectShot reports the differences.
  PumpUntil(
      [&] {
        shot = driver::Screenshot(hwnd);
        for (int y = 0; y < shot.Height(); ++y)
          for (int x = 0; x < shot.Width(); ++x)
            if (shot.PixelAt(x, y) != expected(x, y)) return false;
        return true;
      },
      5000);
  return shot;
}

// Steps of 10 must give exactly ten progress events from 10 to 100, all off the test thread.
// OnStop fires once even though the transition ended normally.
TEST(SlideViewControl, AThreadedTransitionRunsToTheEndAndShowsThePicture) {
  Watchdog watchdog(60);
  HostWindow host(320, 240);
  SlideViewControl control;
  control.Create(&host.form, {.bounds = {0, 0, 200, 150}});
  TSlideView& view = control.view();
  Events events;
  events.Hook(view);
  view.SetStyle(5);
  view.SetStep(10);
  view.SetDelay(10);
  const Bitmap picture = Picture(200, 150, kNewTag);
  view.Picture().SetGraphic(picture);
  view.Execute();
  EXPECT_TRUE(view.Busy());
  // The window thread must keep serving messages while the worker runs, because the worker asks it
  // for repaints.
  ASSERT_TRUE(PumpUntil([&] { return !view.Busy(); }));
  EXPECT_EQ(events.progress, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  for (DWORD t : events.progressThreads) EXPECT_NE(t, GetCurrentThreadId());
  EXPECT_EQ(events.complete, 1);
  EXPECT_EQ(events.stop, 1);
  EXPECT_EQ(view.Thread(), nullptr);
  const auto expected = [&](int x, int y) { return picture.PixelAt(x, y); };
  const Bitmap shot = ShotOnceShown(control.hwnd(), expected);
  SaveBmp("slideview-threaded.bmp", shot);
  ExpectShot(shot, expected);
}

TEST(SlideViewControl, StopFromTheWindowThreadDuringATransitionReturns) {
  Watchdog watchdog(60);
  HostWindow host(320, 240);
  SlideViewControl control;
  control.Create(&host.form, {.bounds = {0, 0, 200, 150}});
  TSlideView& view = control.view();
  view.SetStyle(2);
  view.SetStep(1);
  // With no delay the worker asks for a repaint almost all the time, so the
  // Stop finds it waiting for the window thread.
  for (int delay : {0, 0, 0, 15}) {
    SCOPED_TRACE(delay);
    Events events;
    events.Hook(view);
    view.SetDelay(static_cast<std::uint16_t>(delay));
    view.Picture().SetGraphic(Picture(200, 150, delay ? kOldTag : kNewTag));
    view.Execute();
    // With steps of 1, a progress of 5 puts the worker mid-transition, far from 100.
    ASSERT_TRUE(PumpUntil([&] { return events.Last() >= 5; }));
    // Stop runs here without any pumping, so the checks below show it returning only after the
    // worker is gone.
    view.Stop();
    EXPECT_FALSE(view.Busy());
    EXPECT_EQ(view.Thread(), nullptr);
    EXPECT_EQ(events.stop, 1);
    EXPECT_EQ(events.complete, 0);
    EXPECT_LT(view.Progress(), 100);
    // No progress event arrives after Stop.
    EXPECT_EQ(events.Last(), view.Progress());
    // Serves 50 ms of late messages; a second OnStop from them would fail the next check.
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(events.stop, 1);
  }
}

TEST(SlideViewControl, AnInlineTransitionEndsWhenATimerStopsIt) {
  Watchdog watchdog(60);
  HostWindow host(320, 240);
  SlideViewControl control;
  control.Create(&host.form, {.bounds = {0, 0, 200, 150}});
  // Static so the captureless lambda, which is converted to a TIMERPROC, can reach the view.
  static TSlideView* view = &control.view();
  Events events;
  events.Hook(*view);
  view->SetThreaded(false);
  view->SetStep(1);
  view->SetDelay(20);
  view->Picture().SetGraphic(Picture(200, 150, kNewTag));
  // With steps of 1 and a 20 ms delay, the full run takes about 2 s, so the 200 ms timer stops it
  // early. A thread timer is dispatched by the message loop that Execute itself runs.
  const UINT_PTR timer = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR, DWORD) { view->Stop(); });
  view->Execute();  // returns once the timer has stopped the loop
  KillTimer(nullptr, timer);
  EXPECT_FALSE(view->Busy());
  EXPECT_EQ(events.stop, 1);
  EXPECT_EQ(events.complete, 0);
  EXPECT_GT(events.Last(), 0);
  EXPECT_LT(events.Last(), 100);
  for (DWORD t : events.progressThreads) EXPECT_EQ(t, GetCurrentThreadId());
  // The next transition runs normally.
  view->SetStep(25);
  view->SetDelay(0);
  view->Execute();
  EXPECT_EQ(events.complete, 1);
  EXPECT_EQ(events.stop, 2);
}

TEST(SlideViewControl, TheScreenShowsFrameBorderAndBackgroundAndTheStretchedFrame) {
  HostWindow host(440, 340);
  SlideViewControl control;
  // Centring a 200×150 picture in 400×300 gives the display rect (100, 75)–(300, 225). A 10-pixel
  // frame widens it to the band (90, 65)–(310, 235).
  control.Create(&host.form, {.bounds = {0, 0, 400, 300}});
  TSlideView& view = control.view();
  constexpr Pixel kColor = 0x204060, kFrame = 0xC0C000;
  view.SetColor(kColor);
  view.SetFrameColor(kFrame);
  view.SetFrameWidth(10);
  view.SetCenter(true);
  view.SetStyle(5);  // "Reveal from left"
  const Bitmap first = Picture(200, 150, kOldTag), second = Picture(200, 150, kNewTag);
  // In manual mode, SetProgress drives the transition. Bringing the first picture to 100 and
  // stopping leaves it on screen as the old picture for the second Execute.
  view.SetManual(true);
  view.Picture().SetGraphic(first);
  view.Execute();
  view.SetProgress(100);
  view.Stop();
  view.Picture().SetGraphic(second);
  view.Execute();
  view.SetProgress(50);  // picture columns 0..99 are new
  const Rect display{100, 75, 300, 225}, band{90, 65, 310, 235};
  ASSERT_EQ(view.DisplayRect(), display);
  // Inside the display, the pixel comes from a picture; in the band, it is the frame colour;
  // everywhere else, the background colour.
  const auto framed = [&](int x, int y) {
    if (display.Contains(x, y)) {
      const int px = x - display.left, py = y - display.top;
      return (px < 100 ? second : first).PixelAt(px, py);
    }
    return band.Contains(x, y) ? kFrame : kColor;
  };
  Bitmap shot = ShotOnceShown(control.hwnd(), framed);
  SaveBmp("slideview-screenshot.bmp", shot);
  ExpectShot(shot, framed);

  // Stretched twice over the whole control; the next frame takes the
  // one-stretch path to the screen.
  view.SetFrameWidth(0);
  view.SetCenter(false);
  view.SetStretch(true);
  view.SetProgress(60);  // picture columns 0..119 are new
  ASSERT_EQ(view.DisplayRect(), (Rect{0, 0, 400, 300}));
  // Each picture pixel covers 2×2 screen pixels. At 60, columns 0–119 are new: screen x 239 maps
  // to new column 119, and x 240 maps to old column 120.
  const auto stretched = [&](int x, int y) { return (x / 2 < 120 ? second : first).PixelAt(x / 2, y / 2); };
  shot = ShotOnceShown(control.hwnd(), stretched);
  SaveBmp("slideview-stretched.bmp", shot);
  ExpectShot(shot, stretched);
  // Ends the manual transition that the second Execute began.
  view.Stop();
}

TEST(SlideViewControl, MouseAndClickMessagesReachTheCallbacks) {
  HostWindow host(320, 240);
  SlideViewControl control;
  control.Create(&host.form, {.bounds = {0, 0, 200, 150}});
  std::string got;
  control.view().OnMouseEnter = [&](TCustomSlideView&) { got += "view-enter "; };
  control.view().OnMouseLeave = [&](TCustomSlideView&) { got += "view-leave "; };
  control.onMouseEnter = [&] { got += "enter "; };
  control.onMouseLeave = [&] { got += "leave "; };
  control.onClick = [&] { got += "click "; };
  control.onDblClick = [&] { got += "dblclick "; };
  HWND h = control.hwnd();
  // The second move must not repeat the enter callbacks.
  SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(11, 10));
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  SendMessageW(h, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  SendMessageW(h, WM_MOUSELEAVE, 0, 0);
  // The view's callbacks fire before the control's. Double-click plus button-up yields only
  // dblclick, with no second click.
  EXPECT_EQ(got, "view-enter enter click dblclick view-leave leave ");
}

}  // namespace
}  // namespace lmv::win
