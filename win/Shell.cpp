/*
 * Keeps a replaceable Shell: CurrentShell returns the installed object or a SystemShell made on
 * first use, and SetShell swaps an unowned pointer. The screen, cursor and window helpers are thin
 * wrappers over user32 calls.
 */
#include "win/Shell.h"

#include <shellapi.h>

namespace lmv::win {

namespace {

Shell* g_shell = nullptr;

SystemShell& System() {
  static SystemShell shell;
  return shell;
}

}  // namespace

Shell& CurrentShell() { return g_shell ? *g_shell : System(); }

Shell* SetShell(Shell* shell) {
  Shell* previous = g_shell;
  g_shell = shell;
  return previous;
}

void SystemShell::Open(HWND owner, const std::wstring& target, const std::wstring& verb) {
  // A null verb lets ShellExecuteW use the target's default action.
  ShellExecuteW(owner, verb.empty() ? nullptr : verb.c_str(), target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }

int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

int ShowMouseCursor(bool show) { return ShowCursor(show ? TRUE : FALSE); }

HWND FindTopLevelWindow(const std::wstring& className, const std::wstring& title) {
  return FindWindowW(className.c_str(), title.c_str());
}

void HideWindow(HWND hwnd) {
  if (hwnd) ShowWindow(hwnd, SW_HIDE);
}

}  // namespace lmv::win
