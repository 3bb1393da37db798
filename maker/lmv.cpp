// The maker, lmv.exe: the main window, the about box and the options dialog, then the
// message loop until the main window closes.
#include "maker/FMain.h"

#include <windows.h>
#include <mmsystem.h>

#include "maker/Unit1.h"
#include "maker/Unit2.h"
#include "win/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Transitions and the 1 ms timer want the finest timer resolution.
  timeBeginPeriod(1);
  lmv::win::Application& app = lmv::win::Application::Instance();
  app.SetTitle(lmv::TFrmMain::kTitle);
  int code = 0;
  try {
    lmv::TFrmMain FrmMain;  // a second maker ends in here
    lmv::TForm1 Form1(FrmMain);
    FrmMain.SetAboutBox(&Form1);
    lmv::TForm2 Form2(FrmMain);
    FrmMain.SetOptionsDialog(&Form2);
    code = app.Run(FrmMain);
  } catch (...) {
    lmv::win::Application::HandleException(std::current_exception());
    code = 1;
  }
  timeEndPeriod(1);
  return code;
}
