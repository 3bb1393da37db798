#include "maker/PasswordPrompt.h"

#include <exception>
#include <utility>

#include "maker/Texts.h"

namespace lmv {

namespace {

// Asks with a PasswordDialog made for the question and gone after it.
class DialogPasswordPrompt : public PasswordPrompt {
 public:
  bool Ask(win::Form& owner, const PasswordCheck& check) override {
    PasswordDialog dialog(owner);
    return dialog.Ask(check);
  }
};

PasswordPrompt* g_prompt = nullptr;

}  // namespace

PasswordPrompt& CurrentPasswordPrompt() {
  static DialogPasswordPrompt dialog;
  return g_prompt ? *g_prompt : dialog;
}

void SetPasswordPrompt(PasswordPrompt* prompt) { g_prompt = prompt; }

PasswordDialog::PasswordDialog(win::Form& owner) {
  Create({.caption = Tr(MakerText::Title),
          .owner = &owner,
          .clientWidth = 380,
          .clientHeight = 92,
          .border = win::BorderStyle::Single,
          .minimizeBox = false,
          .maximizeBox = false,
          .position = win::FormPosition::OwnerCenter});
  Label1.Create(this, {.text = Tr(MakerText::PasswordInstruction), .bounds = {10, 12, 0, 0}});
  passedit.Create(this, {.bounds = {10, 32, 360, 21}, .password = true});
  ok.Create(this, {.text = Tr(MakerText::Accept), .bounds = {205, 62, 80, 25}, .defaultButton = true});
  ok.onClick = [this] { Accept(); };
  otmena.Create(this, {.text = Tr(MakerText::Cancel), .bounds = {290, 62, 80, 25}, .cancelButton = true});
  otmena.onClick = [this] { Close(); };
  onShow = [this] { passedit.SetFocus(); };
  onClose = [this] { passedit.Wipe(); };
}

PasswordDialog::~PasswordDialog() { onClose = nullptr; }

LRESULT PasswordDialog::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = Form::HandleMessage(msg, wp, lp);
  // The system gives the focus to the window itself when it is activated;
  // the question wants it in the entry.
  if (msg == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE && GetFocus() == hwnd()) passedit.SetFocus();
  return result;
}

bool PasswordDialog::Ask(const PasswordCheck& check) {
  check_ = &check;
  taken_ = false;
  failure_ = nullptr;
  passedit.Wipe();
  ShowModal();
  check_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return taken_;
}

void PasswordDialog::Accept() {
  if (!check_) return;
  bool taken = false;
  try {
    const win::SecretText typed(passedit);
    passedit.Wipe();
    taken = (*check_)(hwnd(), typed.view());
  } catch (...) {
    // Not the entry's fault: the question ends, and Ask passes the failure on.
    failure_ = std::current_exception();
    Close();
    return;
  }
  if (taken) {
    taken_ = true;
    Close();
  } else {
    passedit.SetFocus();
  }
}

}  // namespace lmv
