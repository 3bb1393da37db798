// The program's message loop and its standard error box.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lmv {
class UserError;
}

namespace lmv::win {

class Form;

class Application {
 public:
  static Application& Instance();

  // Shown on the task bar entry of the main form and as the caption of the error box.
  void SetTitle(std::wstring_view title) { title_ = title; }
  const std::wstring& Title() const { return title_; }

  void SetMainForm(Form* form) { mainForm_ = form; }
  Form* MainForm() const { return mainForm_; }

  // Shows the main form and handles messages until it is destroyed (or
  // Terminate). Returns the exit code of the quit message.
  int Run(Form& mainForm);
  // Handles every message that is waiting, without blocking.
  void ProcessMessages();
  // Waits for one message and handles it; false once the loop must end.
  bool HandleMessage();
  // Sees every message the loops take, before anything else does; true
  // keeps it from going further (a screensaver ends on any input).
  std::function<bool(const MSG& msg)> onMessage;
  void Terminate() { PostQuitMessage(0); }
  bool Terminated() const { return terminated_; }

  // The standard error box for a failure no handler caught: stop icon, the
  // application title as caption and the failure's text. Window procedures
  // and timers send every escaping exception here.
  static void HandleException(std::exception_ptr error);
  // The failure's text in the interface's language: a UserError's text for
  // the user, a general text for any other failure.
  static std::wstring ExceptionText(std::exception_ptr error);
  // How the text of a UserError is made: its UserText() unless a program
  // gives its own way (the maker puts the errors of files in English).
  void SetUserErrorText(std::wstring (*text)(const UserError& error)) { userErrorText_ = text; }

 private:
  friend class Form;
  Application() = default;
  void ProcessOne(MSG& msg);

  std::wstring title_;
  std::wstring (*userErrorText_)(const UserError&) = nullptr;
  Form* mainForm_ = nullptr;
  Form* activeForm_ = nullptr;
  bool terminated_ = false;
  int exitCode_ = 0;
};

// Disables every enabled, visible top-level window of this thread but `keep`
// (for modal windows and dialogs) and enables them again.
std::vector<HWND> DisableThreadWindows(HWND keep);
void EnableWindows(const std::vector<HWND>& windows);

}  // namespace lmv::win
