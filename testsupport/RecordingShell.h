// Records what the programs hand to the shell instead of starting a browser.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "win/Shell.h"

namespace lmv::win {

// Records shell requests; installs itself while it lives.
class RecordingShell : public Shell {
 public:
  struct Call {
    std::wstring target, verb;
  };
  RecordingShell();
  ~RecordingShell() override;
  void Open(HWND owner, const std::wstring& target, const std::wstring& verb) override;
  const std::vector<Call>& Calls() const { return calls_; }

 private:
  std::vector<Call> calls_;
  Shell* previous_;
};

}  // namespace lmv::win
