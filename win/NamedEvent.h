// The single-instance guard: a named auto-reset event that starts signalled.
// The first process to wait on it takes the signal and keeps the event
// unsignalled for as long as it holds the handle; every later process times
// out. The handle stays open for the life of the object (the program keeps it
// for its whole run).
#pragma once

#include <string>

#include "win/Handles.h"

namespace lmv::win {

class NamedEvent {
 public:
  // Creates or opens the event and waits for it up to `waitMs` milliseconds.
  explicit NamedEvent(const std::wstring& name, unsigned waitMs = 10);
  // True when this process got the signal (no other instance runs).
  bool Claimed() const { return claimed_; }

 private:
  UniqueHandle event_;
  bool claimed_ = false;
};

}  // namespace lmv::win
