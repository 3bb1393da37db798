// Helpers of the Windows tests: wait for a condition while serving messages.
#pragma once

#include <windows.h>

#include <functional>

#include "win/Application.h"

namespace lmv::win::test {

// Serves messages until `done` holds or `timeoutMs` has passed; returns `done()`.
inline bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return done();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Application::Instance().ProcessMessages();
  }
  return true;
}

// Serves every message that is waiting now.
inline void Pump() { Application::Instance().ProcessMessages(); }

// Holds keys down in this thread's keyboard state (for accelerators and
// shift states) and restores the state when it goes.
class HeldKeys {
 public:
  explicit HeldKeys(std::initializer_list<int> keys) {
    GetKeyboardState(saved_);
    BYTE state[256];
    GetKeyboardState(state);
    for (int k : keys) state[k] |= 0x80;
    SetKeyboardState(state);
  }
  ~HeldKeys() { SetKeyboardState(saved_); }

 private:
  BYTE saved_[256];
};

}  // namespace lmv::win::test
