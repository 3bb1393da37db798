/*
 * Runs the program's message loop and turns escaping exceptions into an error box. Run records the
 * main form, shows it if its window exists but is hidden, and repeats HandleMessage until a quit
 * message or a failed wait ends the loop. ProcessMessages handles what is waiting without
 * blocking, and puts back any quit it takes so that the blocking loop still ends. Every message
 * then goes through ProcessOne: the onMessage hook, the form's key preview, its accelerators and
 * dialog keys, and then the usual translate and dispatch. HandleException shows ExceptionText in a
 * stop box, owned by the main form while that form has a window.
 */
#include "win/Application.h"

#include <new>
#include <stdexcept>

#include "common/UserError.h"
#include "win/Form.h"
#include "win/Prompt.h"
#include "win/Text.h"
#include "win/Texts.h"

namespace lmv::win {

Application& Application::Instance() {
  static Application app;
  return app;
}

int Application::Run(Form& mainForm) {
  mainForm_ = &mainForm;
  terminated_ = false;
  if (mainForm.hwnd() && !mainForm.Visible()) mainForm.Show();
  while (HandleMessage()) {
  }
  return exitCode_;
}

bool Application::HandleMessage() {
  // A quit already taken, here or by ProcessMessages, ends the loop without waiting on the queue
  // again.
  if (terminated_) return false;
  MSG msg;
  BOOL r = GetMessageW(&msg, nullptr, 0, 0);
  // GetMessageW returns 0 only for WM_QUIT, whose wParam carries the code given to
  // PostQuitMessage.
  if (r == 0) {
    terminated_ = true;
    exitCode_ = static_cast<int>(msg.wParam);
    return false;
  }
  // -1 is a failure of GetMessageW itself; the loop ends but terminated_ and the exit code stay as
  // they were.
  if (r == -1) return false;
  ProcessOne(msg);
  return true;
}

void Application::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      exitCode_ = static_cast<int>(msg.wParam);
      // Leave it for the loop that runs the program.
      PostQuitMessage(exitCode_);
      break;
    }
    ProcessOne(msg);
  }
}

namespace {

Form* FormOf(HWND hwnd) {
  // GA_ROOT gives the top-level window, so a message for any child control finds the form it sits
  // on.
  HWND root = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
  return dynamic_cast<Form*>(Window::FromHandle(root));
}

}  // namespace

void Application::ProcessOne(MSG& msg) {
  if (onMessage) {
    try {
      if (onMessage(msg)) return;
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
  Form* form = FormOf(msg.hwnd);
  if (form && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && form->KeyPreview() &&
      form->onKeyDown) {
    int key = static_cast<int>(msg.wParam);
    try {
      form->onKeyDown(key, KeyboardShift());
    } catch (...) {
      HandleException(std::current_exception());
    }
    // The handler may change `key` through its reference: 0 swallows the key, and any other value
    // goes on in place of the original.
    if (key == 0) return;
    msg.wParam = static_cast<WPARAM>(key);
    if (!form->hwnd()) return;  // the handler closed the form
  }
  if (form && form->hwnd()) {
    // A key taken as an accelerator, or by dialog navigation (Tab, arrows, the default and cancel
    // buttons), ends here without a translate or dispatch.
    if (HACCEL accel = form->Accelerators(); accel && TranslateAcceleratorW(form->hwnd(), accel, &msg)) return;
    if (IsDialogMessageW(form->hwnd(), &msg)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

std::wstring Application::ExceptionText(std::exception_ptr error) {
  try {
    // A null exception_ptr rethrows nothing and falls through to the general text.
    if (error) std::rethrow_exception(error);
  } catch (const UserError& e) {
    return Instance().userErrorText_ ? Instance().userErrorText_(e) : ToWide(e.UserText());
  } catch (const std::bad_alloc&) {
    return Tr(WinText::OutOfMemory);
  } catch (...) {
  }
  // The technical text of other failures means nothing to the user.
  return Tr(WinText::UnexpectedError);
}

void Application::HandleException(std::exception_ptr error) {
  Application& app = Instance();
  HWND owner = nullptr;
  if (app.mainForm_ && app.mainForm_->hwnd()) owner = app.mainForm_->hwnd();
  try {
    // With no main form window the box has no owner.
    CurrentPrompts().MessageBox(owner, ExceptionText(error), app.title_, MB_OK | MB_ICONSTOP);
  } catch (...) {
    // Nothing sensible is left to do with a failure of the error box itself.
  }
}

}  // namespace lmv::win
