// A top-level window: the programs' main windows and dialogs.
#pragma once

#include "win/Window.h"

namespace lmv::win {

class MainMenu;

enum class BorderStyle {
  Sizeable,  // resizable frame
  Single,    // fixed single border
  None,      // no border and no title bar (full screen)
};

enum class FormPosition {
  Default,       // where the system puts it
  ScreenCenter,  // centred on the screen
  OwnerCenter,   // centred over the owner each time it is shown (on the screen without one)
};

class Form : public Window {
 public:
  struct CreateArgs {
    std::wstring caption;
    Form* owner = nullptr;
    // Either the client size or the window size, in design units.
    int clientWidth = 0, clientHeight = 0;
    int width = 0, height = 0;
    int minWidth = 0, minHeight = 0;  // smallest window size the user can drag to
    BorderStyle border = BorderStyle::Sizeable;
    bool minimizeBox = true;
    bool maximizeBox = true;
    bool stayOnTop = false;
    FormPosition position = FormPosition::Default;
    std::optional<COLORREF> color;  // none: the button face colour
    bool keyPreview = false;
    // Icon resource of the program (by name); empty: the program's "MAINICON" if it has one.
    std::wstring icon;
  };

  Form() = default;
  explicit Form(const CreateArgs& args) { Create(args); }
  ~Form() override;
  void Create(const CreateArgs& args);

  void SetCaption(std::wstring_view caption) { SetText(caption); }

  void SetBorderStyle(BorderStyle border);
  BorderStyle GetBorderStyle() const { return border_; }
  // Removes or restores the minimise and maximise buttons of the title bar.
  void SetBorderIcons(bool minimizeBox, bool maximizeBox);
  void SetStayOnTop(bool onTop);
  void SetClientSize(int width, int height);  // design units
  void CenterOnScreen();
  void CenterOverOwner();

  // Sends key presses of every window of the form to onKeyDown first.
  void SetKeyPreview(bool on) { keyPreview_ = on; }
  bool KeyPreview() const { return keyPreview_; }

  void SetMenu(MainMenu* menu);
  MainMenu* Menu() const { return menu_; }
  HACCEL Accelerators() const;

  // Shows the form, disables the other windows of the program and runs
  // messages until the form is hidden or closed; the form is then hidden,
  // never destroyed. Returns the result given to EndModal (0 otherwise).
  int ShowModal();
  void EndModal(int result);
  bool IsModal() const { return modal_; }

  // Asks the form to close: asks onCloseQuery, runs onClose, then hides the
  // form, or destroys it when it is the main form (which ends the program's
  // message loop).
  void Close();

  // Scales the form and everything on it to a DPI, as a move to a monitor of
  // that DPI does (WM_DPICHANGED); tests use it to simulate one.
  void ApplyDpi(int dpi);

  // Tool tips for the form's windows; false keeps them from showing.
  void SetShowHints(bool show);

  // Asked before the form closes and before the Windows session ends; false
  // keeps the form open (and the session going).
  std::function<bool()> onCloseQuery;
  // The button that Esc presses, as a dialog's Cancel button (Button's
  // `cancelButton`); null for none.
  void SetCancelButton(Window* button) { cancelButton_ = button; }

  std::function<void()> onClose;
  std::function<void()> onDestroy;
  std::function<void()> onShow;  // each time the form becomes visible

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  friend class Window;
  friend class Application;
  void SetToolHint(HWND tool, std::wstring_view text);
  // The default button (Button::CreateArgs::defaultButton) that Enter would
  // press now: shown and enabled; null when there is none.
  HWND DefaultButton() const;
  // A button pressed by Enter, as the dialog manager tells the form (a
  // BN_CLICKED of control `id` from `from`, null when it names none). True
  // when the form has handled it; false when it is the button's own click.
  bool PressedByEnter(WORD id, HWND from);
  DWORD StyleFor(BorderStyle border) const;
  void ApplyStyle();
  void PositionForShow();
  void ResizeClientPx(int width, int height);

  Form* owner_ = nullptr;
  BorderStyle border_ = BorderStyle::Sizeable;
  bool minimizeBox_ = true;
  bool maximizeBox_ = true;
  bool keyPreview_ = false;
  bool modal_ = false;
  bool shown_ = false;
  int modalResult_ = 0;
  int clientW_ = 0, clientH_ = 0, width_ = 0, height_ = 0, minW_ = 0, minH_ = 0;
  FormPosition position_ = FormPosition::Default;
  MainMenu* menu_ = nullptr;
  HWND tooltip_ = nullptr;
  Window* cancelButton_ = nullptr;
  IconHandle bigIcon_, smallIcon_;
  std::wstring iconName_;
};

}  // namespace lmv::win
