// The transition driver's worker thread. The steps it runs are members of
// the slide-view control (TCustomSlideView, SlideView.h): Execute, the
// stepping of Progress, the composition of each frame, Finish and Stop, all
// in TransitionDriver.cpp.
#pragma once

#include <atomic>
#include <thread>

#include "engine/SlideViewHost.h"

namespace lmv {

class TCustomSlideView;

// The worker of a threaded transition. It starts at its owner's
// ThreadPriority, steps the owner's progress until the transition is complete
// or it is told to terminate, and posts WM_ANIMATIONDONE to the owner's window
// however its body ends. It does not free itself: the owner frees it when
// WM_ANIMATIONDONE arrives.
class TAnimateThread {
 public:
  explicit TAnimateThread(TCustomSlideView* AOwner);
  // Tells the thread to terminate and waits for it.
  ~TAnimateThread();
  TAnimateThread(const TAnimateThread&) = delete;
  TAnimateThread& operator=(const TAnimateThread&) = delete;

  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // The body has ended and WM_ANIMATIONDONE is posted.
  bool Finished() const { return finished_; }
  std::thread::id ThreadId() const { return thread_.get_id(); }

  std::atomic<bool> Started{false};  // set as soon as the body begins
  TCustomSlideView* const Owner;

 private:
  void Run(TThreadPriority priority);
  void Execute();

  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace lmv
