// The slide-view control as a Win32 child window: an opaque window (no
// background erase) that owns a TSlideView and gives it its window services.
// Transition frames reach the screen as one nearest-pixel stretch of the frame
// bitmap into DisplayRect; other paints render the client area through the
// portable canvas and copy it to the screen.
#pragma once

#include "engine/SlideView.h"
#include "engine/SlideViewHost.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

#include "win/Window.h"

namespace lmv::win {

class SlideViewControl : public Window, private TSlideViewHost {
 public:
  static constexpr const wchar_t* kClassName = L"LumiverSlideView";

  struct CreateArgs {
    Bounds bounds{0, 0, 100, 100};  // a new control is 100 x 100
    Align align = Align::None;
    bool visible = true;
  };

  // The view exists at once; the window comes with Create.
  SlideViewControl();
  ~SlideViewControl() override;

  void Create(Window* parent, const CreateArgs& args);
  void Create(Window* parent);

  TSlideView& view() { return *view_; }

  // Called after the view's own OnMouseEnter. The window's onClick,
  // onDblClick and onMouseLeave (after the view's OnMouseLeave) come from
  // Window.
  std::function<void()> onMouseEnter;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  LRESULT PaintNow(HDC given);

  // TSlideViewHost
  bool HandleAllocated() const override { return handle_ != nullptr; }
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

  // The window handle as the worker thread reads it.
  std::atomic<HWND> handle_{nullptr};
  DWORD windowThread_ = 0;
  HANDLE workerEnded_ = nullptr;
  bool mouseInside_ = false;
  std::unique_ptr<TSlideView> view_;
};

}  // namespace lmv::win
