// The maker, lmv.exe: the main window, the about box and the options dialog, then the
// message loop until the main window closes.
#include "maker/MainWindow.h"

#include <windows.h>
#include <mmsystem.h>

#include "maker/AboutBox.h"
#include "maker/OptionsDialog.h"
#include "maker/Texts.h"
#include "win/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Transitions and the 1 ms timer want the finest timer resolution.
  timeBeginPeriod(1);
  lmv::win::Application& app = lmv::win::Application::Instance();
  app.SetTitle(lmv::Tr(lmv::MakerText::Title));
  int code = 0;
  try {
    lmv::MainWindow mainWindow;  // a second maker ends in here
    lmv::AboutBox aboutBox(mainWindow);
    mainWindow.SetAboutBox(&aboutBox);
    lmv::OptionsDialog optionsDialog(mainWindow);
    mainWindow.SetOptionsDialog(&optionsDialog);
    code = app.Run(mainWindow);
  } catch (...) {
    lmv::win::Application::HandleException(std::current_exception());
    code = 1;
  }
  timeEndPeriod(1);
  return code;
}
