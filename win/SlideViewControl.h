// The slide-view control as a Win32 child window: an opaque window (no
// background erase) that owns a TSlideView and gives it its window services.
// Transition frames reach the screen as one nearest-pixel stretch of the frame
// bitmap into DisplayRect; other paints render the client area through the
// portable canvas and copy it to the screen.
#pragma once

// The engine headers come before <windows.h>, whose RGB macro would clash
// with the engine's RGB function.
#include "engine/SlideView.h"
#include "engine/SlideViewHost.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

namespace lmv::win {

class SlideViewControl : private TSlideViewHost {
 public:
  static constexpr const wchar_t* kClassName = L"LumiverSlideView";

  // Creates the child window, by default 100 x 100 pixels.
  explicit SlideViewControl(HWND parent, int x = 0, int y = 0, int width = 100, int height = 100, int id = 0);
  ~SlideViewControl() override;
  SlideViewControl(const SlideViewControl&) = delete;
  SlideViewControl& operator=(const SlideViewControl&) = delete;

  HWND hwnd() const { return hwnd_; }
  TSlideView& view() { return *view_; }
  void SetBounds(int x, int y, int width, int height);

  // Window events for the host program (the view has its own OnMouseEnter and
  // OnMouseLeave, which fire first).
  std::function<void()> onClick;
  std::function<void()> onDblClick;
  std::function<void()> onMouseEnter;
  std::function<void()> onMouseLeave;

 private:
  static void RegisterWindowClass();
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  void CreateHandle();
  LRESULT Paint(HDC given);

  // TSlideViewHost
  bool HandleAllocated() const override { return hwnd_ != nullptr; }
  void HandleNeeded() override;
  TWindowSize ClientSize() const override;
  TWindowSize WindowSize() const override;
  void SetWindowSize(TWindowSize size) override;
  void Invalidate(const Rect* r) override;
  void RepaintNow(const Rect& r) override;
  void PostAnimationDone() override;
  bool DispatchAnimationDone() override;
  void ProcessMessages() override;
  void WaitForMessages(std::uint32_t ms) override;
  std::uint32_t TickCount() override;
  void Sleep(std::uint32_t ms) override;
  void SetCurrentThreadPriority(TThreadPriority priority) override;
  void WaitForWorker(const std::function<bool()>& ended) override;
  void WorkerEnded() override;

  HWND parent_;
  int id_;
  RECT initial_;
  std::atomic<HWND> hwnd_{nullptr};
  DWORD windowThread_ = 0;
  HANDLE workerEnded_ = nullptr;
  bool mouseInside_ = false;
  bool leftDown_ = false;
  std::unique_ptr<TSlideView> view_;
};

}  // namespace lmv::win
