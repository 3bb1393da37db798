// A simulated window for the slide-view control: the thread that creates it
// is the window thread; it has a message queue with posted messages (the
// worker's WM_ANIMATIONDONE, tasks the test posts as if they were clicks) and
// sent messages (the worker's immediate repaints, which block the sender until
// the window thread has handled them), an update region painted into a
// client-sized bitmap, and a clock that is either real or driven by the test.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/Canvas.h"
#include "engine/SlideView.h"
#include "engine/SlideViewHost.h"
#include "engine/raster/Blit.h"

namespace lmv::testing {

class SimWindow : public TSlideViewHost {
 public:
  SimWindow(int width, int height) : windowThread_(std::this_thread::get_id()) { SetClient(width, height); }

  void Attach(TCustomSlideView* view) { view_ = view; }

  // --- What the test looks at.
  Bitmap screen;                 // the client area as painted
  std::atomic<int> fastPaints{0};  // paints that took the one-stretch path
  std::atomic<int> fullPaints{0};  // paints through the canvas
  std::vector<Rect> paintAreas;  // window thread only
  std::atomic<int> priority{-1};
  std::atomic<bool> priorityOnOtherThread{false};
  std::function<void()> onPaint;  // called after every paint, on the window thread
  int nonClientExtra = 0;         // outer size = client size + this on each axis

  // --- Clock.
  // From now on time moves only when the test or the control's waits move it.
  void UseFakeClock(std::uint32_t start) {
    fake_ = true;
    clock_ = start;
  }
  void AdvanceClock(std::uint32_t ms) { clock_ += ms; }
  // Fake time each ProcessMessages call takes, and the most fake time one
  // WaitForMessages lets pass.
  std::uint32_t pumpCost = 0;
  std::uint32_t waitCap = 0xFFFFFFFFu;

  // --- Things the test does as the window system.
  void SetClient(int width, int height) {
    width_ = width;
    height_ = height;
    screen.Resize(width, height, kUnpainted);
  }
  // A resize by the user: new client size, then WM_SIZE.
  void Resize(int width, int height) {
    SetClient(width, height);
    if (view_) view_->WMSize();
  }
  // Posts a task as if it were a message such as a click.
  void PostTask(std::function<void()> task) {
    std::lock_guard<std::mutex> g(m_);
    posted_.push_back(Posted{false, std::move(task)});
    cv_.notify_all();
  }
  // Handles messages until cond() holds; false after the (real) time-out.
  bool PumpUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      ProcessMessages();
      if (cond()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::unique_lock<std::mutex> l(m_);
      cv_.wait_for(l, std::chrono::milliseconds(2), [this] { return !sent_.empty() || !posted_.empty(); });
    }
  }
  // Paints whatever is invalid now.
  void PaintNow() {
    Region area;
    {
      std::lock_guard<std::mutex> g(m_);
      area = std::move(invalid_);
      invalid_ = Region();
    }
    if (area.IsEmpty() || !view_) return;
    Device device(*this, area);
    paintAreas.push_back(area.Bounds());
    view_->WMPaint(device, area.Bounds());
    if (onPaint) onPaint();
  }
  Region Invalid() {
    std::lock_guard<std::mutex> g(m_);
    return invalid_;
  }
  // Forgets the invalid area without painting it.
  void ValidateAll() {
    std::lock_guard<std::mutex> g(m_);
    invalid_ = Region();
  }
  // Marks the whole client area invalid and paints it.
  void PaintAll() {
    Invalidate(nullptr);
    PaintNow();
  }
  int postedAnimationDone() {
    std::lock_guard<std::mutex> g(m_);
    int n = 0;
    for (const Posted& p : posted_) n += p.animationDone;
    return n;
  }
  std::atomic<bool> windowExists{true};

  static constexpr Pixel kUnpainted = 0xFEEDFACE;

  // --- TSlideViewHost.
  bool HandleAllocated() const override { return windowExists; }
  void HandleNeeded() override {
    CheckWindowThread();
    windowExists = true;
  }
  TWindowSize ClientSize() const override { return {width_, height_}; }
  TWindowSize WindowSize() const override { return {width_ + nonClientExtra, height_ + nonClientExtra}; }
  void SetWindowSize(TWindowSize size) override { Resize(size.Width - nonClientExtra, size.Height - nonClientExtra); }

  void Invalidate(const Rect* r) override {
    std::lock_guard<std::mutex> g(m_);
    invalid_ |= Region(r ? *r : Rect{0, 0, width_, height_});
    cv_.notify_all();
  }
  void RepaintNow(const Rect& r) override {
    if (!windowExists) return;
    auto repaint = [this, r] {
      Invalidate(&r);
      PaintNow();
      if (onRepaintNow) onRepaintNow();
    };
    if (std::this_thread::get_id() == windowThread_)
      repaint();
    else
      Send(repaint);
  }
  void PostAnimationDone() override {
    std::lock_guard<std::mutex> g(m_);
    posted_.push_back(Posted{true, {}});
    cv_.notify_all();
  }
  bool DispatchAnimationDone() override {
    CheckWindowThread();
    {
      std::lock_guard<std::mutex> g(m_);
      auto it = posted_.begin();
      while (it != posted_.end() && !it->animationDone) ++it;
      if (it == posted_.end()) return false;
      posted_.erase(it);
    }
    if (view_) view_->WMAnimationDone();
    return true;
  }
  void ProcessMessages() override {
    CheckWindowThread();
    if (++pumps > maxPumps) throw std::runtime_error("the message loop does not end");
    if (fake_) clock_ += pumpCost;
    for (;;) {
      ServeSent();
      std::optional<Posted> next;
      {
        std::lock_guard<std::mutex> g(m_);
        if (!posted_.empty()) {
          next = std::move(posted_.front());
          posted_.pop_front();
        }
      }
      if (!next) break;
      if (next->animationDone) {
        if (view_) view_->WMAnimationDone();
      } else {
        next->task();
      }
    }
    // WM_PAINT comes when nothing else is waiting.
    PaintNow();
  }
  void WaitForMessages(std::uint32_t ms) override {
    CheckWindowThread();
    ++waits;
    if (fake_) {
      clock_ += std::min(ms, waitCap);
      return;
    }
    std::unique_lock<std::mutex> l(m_);
    cv_.wait_for(l, std::chrono::milliseconds(ms),
                 [this] { return !sent_.empty() || !posted_.empty() || !invalid_.IsEmpty(); });
  }
  std::uint32_t TickCount() override {
    if (fake_) return clock_;
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }
  void Sleep(std::uint32_t ms) override {
    if (fake_)
      clock_ += ms;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  void SetCurrentThreadPriority(TThreadPriority p) override {
    priority = p;
    priorityOnOtherThread = std::this_thread::get_id() != windowThread_;
  }
  void WaitForWorker(const std::function<bool()>& ended) override {
    CheckWindowThread();
    for (;;) {
      ServeSent();
      std::unique_lock<std::mutex> l(m_);
      if (ended()) return;
      cv_.wait(l, [&] { return ended() || !sent_.empty(); });
    }
  }
  void WorkerEnded() override {
    std::lock_guard<std::mutex> g(m_);
    cv_.notify_all();
  }

  std::atomic<int> waits{0};
  int pumps = 0;
  int maxPumps = 1 << 30;
  // Called after each paint that RepaintNow asked for, on the window thread.
  std::function<void()> onRepaintNow;

 private:
  struct Posted {
    bool animationDone = false;
    std::function<void()> task;
  };
  struct Sent {
    std::function<void()> call;
    bool done = false;
  };
  struct Device : TPaintDevice {
    Device(SimWindow& w, const Region& clip) : window(w), clip(clip), canvas(w.screen) {
      canvas.SelectClipRegion(clip);
    }
    void StretchFrame(const Rect& dest, const Bitmap& frame, const Rect& src) override {
      ++window.fastPaints;
      StretchCopy(window.screen, dest.left, dest.top, dest.Width(), dest.Height(), frame, src.left, src.top,
                  src.Width(), src.Height(), &clip);
    }
    TCanvas& Canvas() override {
      ++window.fullPaints;
      return canvas;
    }
    SimWindow& window;
    Region clip;
    TCanvas canvas;
  };

  void CheckWindowThread() const {
    if (std::this_thread::get_id() != windowThread_) throw std::logic_error("window service called off the window thread");
  }
  // A sent message: runs on the window thread while the sender waits.
  void Send(std::function<void()> call) {
    Sent sent{std::move(call)};
    std::unique_lock<std::mutex> l(m_);
    sent_.push_back(&sent);
    cv_.notify_all();
    cv_.wait(l, [&] { return sent.done; });
  }
  void ServeSent() {
    for (;;) {
      Sent* next = nullptr;
      {
        std::lock_guard<std::mutex> g(m_);
        if (sent_.empty()) return;
        next = sent_.front();
        sent_.pop_front();
      }
      next->call();
      std::lock_guard<std::mutex> g(m_);
      next->done = true;
      cv_.notify_all();
    }
  }

  const std::thread::id windowThread_;
  TCustomSlideView* view_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool fake_ = false;
  std::atomic<std::uint32_t> clock_{0};
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Posted> posted_;
  std::deque<Sent*> sent_;
  Region invalid_;
};

}  // namespace lmv::testing
