// Hand-offs to the shell, behind a seam so that tests record them instead of
// starting a browser (testsupport/RecordingShell.h); and the screen and cursor helpers of the programs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace lmv::win {

class Shell {
 public:
  virtual ~Shell() = default;
  // ShellExecute of `target` with `verb` ("open"; empty: the default action)
  // in a normal window. The result is not examined.
  virtual void Open(HWND owner, const std::wstring& target, const std::wstring& verb) = 0;
};

Shell& CurrentShell();
// Installs a shell (null: the system's again) and returns the one installed
// before (null for the system's).
Shell* SetShell(Shell* shell);

inline void ShellOpen(const std::wstring& target, const std::wstring& verb = L"open", HWND owner = nullptr) {
  CurrentShell().Open(owner, target, verb);
}

class SystemShell : public Shell {
 public:
  void Open(HWND owner, const std::wstring& target, const std::wstring& verb) override;
};

// Size of the primary screen in pixels.
int ScreenWidth();
int ScreenHeight();
// Shows or hides the mouse cursor: the system's show count goes up or down
// by one (the cursor shows while it is 0 or more). Returns the new count.
int ShowMouseCursor(bool show);
// While it lives the mouse cursor is the busy one (IDC_WAIT), for work the
// window thread does without serving messages; the cursor before comes back
// when it ends.
class BusyCursor {
 public:
  BusyCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~BusyCursor() { SetCursor(previous_); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  HCURSOR previous_;
};

// A top-level window of this class and title, or null.
HWND FindTopLevelWindow(const std::wstring& className, const std::wstring& title);
void HideWindow(HWND hwnd);

}  // namespace lmv::win
