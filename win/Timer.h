// A window timer with the behaviour of a component timer: setting Enabled or
// Interval to the value it has does nothing; changing either restarts the
// count; an Interval of 0 stops it. Ticks arrive through the message loop of
// the thread that created the timer.
#pragma once

#include <windows.h>

#include <functional>

namespace lmv::win {

class Timer {
 public:
  struct CreateArgs {
    UINT interval = 1000;
    bool enabled = true;
  };
  Timer() : Timer(CreateArgs{}) {}
  explicit Timer(const CreateArgs& args);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }
  void SetInterval(UINT ms);
  UINT Interval() const { return interval_; }

  std::function<void()> onTimer;

 private:
  friend class TimerWindow;
  void Update();
  UINT_PTR id_;
  UINT interval_;
  bool enabled_;
  bool running_ = false;
};

// The hidden message-only window of the thread that timers and the media
// player's notifications use.
HWND HiddenMessageWindow();

}  // namespace lmv::win
