// Driving our built programs from outside, for the tests that start
// lmv.exe or a slideshow as a process of its own: starting and ending the
// process, finding its windows, posting input, and reading its memory and
// handle figures while it runs.
//
// Under wine some figures come another way than on Windows: GetGuiResources
// and GetProcessHandleCount report nothing for another process there, so the
// handles are counted from the system's handle list, the GDI objects from the
// process's GDI handle table, and the USER objects are its windows.
#pragma once

#include "engine/raster/Bitmap.h"

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace lmv::driver {

namespace fs = std::filesystem;

// A path CMake gave as text: a Unix path is reached through wine's drive Z:.
fs::path FromBuildPath(const char* text);
// The program a test starts: the one the environment variable `variable`
// names when it is set, else `built`, the one CMake built. The 32-bit tests
// point the x86_64 end-to-end tests at the installed i686 release this way.
fs::path ProgramUnderTest(const char* variable, const char* built);

// Checks `done` every `pollMs` until it holds or `timeoutMs` have passed;
// returns its last answer. Every time limit of this file's waits is
// multiplied by the environment variable LMV_WAIT_SCALE when it is set (a
// whole number from 1 to 20), for programs that run slower than on a real
// machine: the 32-bit ones, whose code qemu emulates.
bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs = 30000, DWORD pollMs = 20);

// --- Windows of another process ----------------------------------------------------

std::wstring ClassOf(HWND h);
// WM_GETTEXT, which is carried across processes (GetWindowText would not ask the window).
std::wstring TextOf(HWND h);
std::vector<HWND> TopLevelWindowsOf(DWORD pid, bool visibleOnly = true);
std::vector<HWND> ChildrenOf(HWND parent);
HWND ChildWithText(HWND parent, const std::wstring& text);
HWND ChildOfClass(HWND parent, const std::wstring& cls);
void PostKey(HWND h, int key);
void PostClick(HWND h);
// Types `text` into an edit control as the keyboard would, one WM_CHAR each.
void TypeText(HWND edit, const std::wstring& text);
// Presses the keys together and releases them, as the user does: through the
// system's input, into `window` made the foreground window.
void PressKeys(HWND window, std::initializer_list<WORD> keys);
// Types a file name into the system's file dialog and presses its OK
// button; false when the dialog has no name field or stays open.
bool AnswerFileDialog(HWND dialog, const std::wstring& name);

// --- The screen ---------------------------------------------------------------------

// The screen as it shows now (24 bits a pixel); with a window, its client area.
Bitmap Screenshot(HWND window = nullptr);
// Empty when the screen shows `picture` at its natural size centred on black
// over the whole screen; otherwise the first pixel that differs.
std::string CentredOnBlack(const Bitmap& screen, const Bitmap& picture, int tolerance = 0);
// Whether every pixel of the screen is black.
bool ScreenIsBlack(const Bitmap& screen);

// --- Figures of a running process ---------------------------------------------------

struct Figures {
  std::uint64_t workingSet = 0;
  std::uint64_t peakWorkingSet = 0;
  std::uint64_t privateBytes = 0;      // committed private memory
  std::uint64_t peakPrivateBytes = 0;
  std::uint32_t handles = 0;           // kernel handles
  std::uint32_t gdiObjects = 0;
  std::uint32_t userObjects = 0;       // windows, where the system gives no count
};
Figures Measure(HANDLE process, DWORD pid);
std::string Describe(const Figures& f);

// Where `needle` occurs in the committed, readable memory of a process
// (its heaps, stacks, images and mappings), at most `limit` places.
std::vector<std::uintptr_t> FindInMemory(HANDLE process, std::string_view needle, std::size_t limit = 8);

// Whether an exit code is that of an exception or an abort rather than of
// an orderly end.
bool IsCrashExitCode(DWORD code);
// Processes of the debugger wine starts for an unhandled exception (its
// crash dialog), of this wine session.
std::vector<DWORD> CrashDebuggers();
// Ends them, so that one crash does not hold up the next case.
void EndCrashDebuggers();

// --- A started program -----------------------------------------------------------------

class Process {
 public:
  // `temp`, when given, becomes the process's temporary-files folder (TMP and TEMP);
  // `arguments` follow the program's quoted name on its command line.
  explicit Process(const fs::path& exe, const fs::path& temp = {}, const fs::path& workingDir = {},
                   const std::wstring& arguments = {});
  ~Process();  // ends the process if it still runs
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return process_ != nullptr; }
  bool Running() const;
  bool WaitForExit(DWORD timeoutMs = 30000);
  DWORD ExitCode() const;
  void Terminate(UINT code = 99);
  HANDLE handle() const { return process_; }
  DWORD pid() const { return pid_; }
  Figures Measure() const { return driver::Measure(process_, pid_); }

  // A top-level window of the process of this class for which `also` holds;
  // null when none came within the time or the process ended.
  HWND WaitForWindow(const std::wstring& cls, const std::function<bool(HWND)>& also = nullptr,
                     DWORD timeoutMs = 30000);
  HWND WaitForTitled(const std::wstring& cls, const std::wstring& title, DWORD timeoutMs = 30000);
  // A message box of the process with this caption holding this text.
  HWND WaitForMessageBox(const std::wstring& caption, const std::wstring& text, DWORD timeoutMs = 30000);
  // The visible dialog boxes (class #32770) of the process.
  std::vector<HWND> Dialogs() const;

 private:
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// A folder of the test's in the temporary-files folder, removed at the end.
class Scratch {
 public:
  explicit Scratch(const std::wstring& prefix);
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace lmv::driver
