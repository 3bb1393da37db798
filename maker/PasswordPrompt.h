// The question for a slideshow's password when a build needs its key and the
// maker has none: a project opened from a file holds only the password
// record, and the pictures can be sealed only with a key derived from the
// password itself.
//
// The question goes through CurrentPasswordPrompt(), a seam like the message
// boxes' (win::CurrentPrompts()): the program asks with PasswordDialog, the
// window tests answer from a script.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string_view>

#include "win/Controls.h"
#include "win/Form.h"

namespace lmv {

// What the asker does with an entry: true takes it (the question ends), false
// refuses it (the question stays, emptied, for another try). `prompt` is the
// question's window, the owner of a message about the entry (null when there
// is none); `typed` lives in a buffer that is wiped when the check returns.
using PasswordCheck = std::function<bool(HWND prompt, std::u16string_view typed)>;

class PasswordPrompt {
 public:
  virtual ~PasswordPrompt() = default;
  // Asks over `owner` until `check` takes an entry (true) or the user
  // cancels (false).
  virtual bool Ask(win::Form& owner, const PasswordCheck& check) = 0;
};

// The prompt in force: PasswordDialog unless a test installed another.
PasswordPrompt& CurrentPasswordPrompt();
// Installs a prompt (null: the dialog again).
void SetPasswordPrompt(PasswordPrompt* prompt);

// The question as the user sees it: a small modal dialog with the maker's
// title, MakerText::PasswordInstruction, the entry shown as "*", "Принять"
// (Enter) and "Отмена" (Esc, the close box).
class PasswordDialog : public win::Form {
 public:
  explicit PasswordDialog(win::Form& owner);
  ~PasswordDialog() override;

  // Shows the dialog modally until `check` takes an entry (true) or the user
  // cancels (false). The entry is wiped after every try and when the dialog
  // closes. A check that throws ends the question, and Ask throws it on.
  bool Ask(const PasswordCheck& check);

  // ---- Components.
  win::Label Label1;
  win::Edit passedit;
  win::Button ok;
  win::Button otmena;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // "Принять": the entry to the check; taken, the dialog closes.
  void Accept();

  const PasswordCheck* check_ = nullptr;
  bool taken_ = false;
  std::exception_ptr failure_;
};

}  // namespace lmv
