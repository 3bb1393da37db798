// LumiverPlayer: the self-running slideshow. Every slideshow is this program
// with a package appended to its file.
#include "player/PlayerWindow.h"

#include <windows.h>
#include <mmsystem.h>

#include <exception>

#include "win/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Transition frames are timed in tens of milliseconds; the default timer
  // resolution (15.6 ms) would stretch every frame's delay.
  timeBeginPeriod(1);
  auto& app = lmv::win::Application::Instance();
  app.SetTitle(lmv::PlayerWindow::kCaption);
  int code = 0;
  try {
    lmv::PlayerWindow window;
    code = app.Run(window);
  } catch (...) {
    lmv::win::Application::HandleException(std::current_exception());
    code = 1;
  }
  timeEndPeriod(1);
  return code;
}
