// LumiverPlayer: the self-running slideshow. Every slideshow is this program
// with a package appended to its file; saved as an .scr it is a screensaver.
#include "player/PlayerWindow.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <exception>

#include "player/Screensaver.h"
#include "player/Texts.h"
#include "win/Application.h"
#include "win/Prompt.h"

namespace {

// The window a screensaver argument names, when it is one.
HWND WindowOf(const lmv::StartRequest& start) {
  const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(start.window));
  return start.window && IsWindow(window) ? window : nullptr;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
  auto& app = lmv::win::Application::Instance();
  app.SetTitle(lmv::PlayerWindow::kCaption);
  lmv::StartRequest start;
  try {
    const lmv::Path self = lmv::PlayerWindow::OwnFileName();
    start = lmv::ParseStartArguments(arguments ? arguments : L"", lmv::IsScreensaverFile(self.wstring()));
  } catch (...) {
    // Without its own name the program plays, as it always did.
  }
  switch (start.mode) {
    case lmv::StartMode::Configure:
      lmv::win::CurrentPrompts().MessageBox(WindowOf(start), lmv::Tr(lmv::PlayerText::ScreensaverSettings),
                                            lmv::PlayerWindow::kCaption, MB_OK | MB_ICONINFORMATION);
      return 0;
    case lmv::StartMode::Preview:
      if (!WindowOf(start)) return 0;
      break;
    case lmv::StartMode::Nothing:
      return 0;
    default:
      break;
  }
  // Transition frames are timed in tens of milliseconds; the default timer
  // resolution (15.6 ms) would stretch every frame's delay.
  timeBeginPeriod(1);
  int code = 0;
  try {
    lmv::PlayerWindow window({}, start);
    code = app.Run(window);
  } catch (...) {
    lmv::win::Application::HandleException(std::current_exception());
    code = 1;
  }
  timeEndPeriod(1);
  return code;
}
