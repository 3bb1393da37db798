/*
 * Runs every Timer as a SetTimer on one hidden message-only window, with ids from a counter and a
 * map from id to Timer through which that window's WM_TIMER finds the object to call. The window
 * also forwards MCI notifications to the media player. Update alone kills and restarts the system
 * timer.
 */
#include "win/Timer.h"

#include <mmsystem.h>

#include <map>

#include "win/MediaPlayer.h"
#include "win/Window.h"

namespace lmv::win {

namespace {

std::map<UINT_PTR, Timer*>& Timers() {
  static std::map<UINT_PTR, Timer*> timers;
  return timers;
}

UINT_PTR NextTimerId() {
  static UINT_PTR next = 1;
  return next++;
}

}  // namespace

class TimerWindow : public Window {
 public:
  TimerWindow() {
    CreateSpec spec;
    spec.owner = HWND_MESSAGE;
    spec.visible = false;
    Create(spec);
  }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_TIMER) {
      auto it = Timers().find(wp);
      if (it != Timers().end() && it->second->running_ && it->second->onTimer) it->second->onTimer();
      return 0;
    }
    if (msg == MM_MCINOTIFY) {
      DispatchMciNotify(wp, lp);
      return 0;
    }
    return Window::HandleMessage(msg, wp, lp);
  }
};

HWND HiddenMessageWindow() {
  // Created on the first call, on the calling thread, and kept until exit.
  static TimerWindow window;
  return window.hwnd();
}

Timer::Timer(const CreateArgs& args) : id_(NextTimerId()), interval_(args.interval), enabled_(args.enabled) {
  Timers()[id_] = this;
  Update();
}

Timer::~Timer() {
  if (running_) KillTimer(HiddenMessageWindow(), id_);
  Timers().erase(id_);
}

void Timer::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Update();
}

void Timer::SetInterval(UINT ms) {
  if (interval_ == ms) return;
  interval_ = ms;
  Update();
}

void Timer::Update() {
  HWND w = HiddenMessageWindow();
  if (running_) KillTimer(w, id_);
  running_ = false;
  // running_ records only a SetTimer that succeeded, so KillTimer runs only for a live timer.
  if (enabled_ && interval_ > 0) running_ = SetTimer(w, id_, interval_, nullptr) != 0;
}

}  // namespace lmv::win
