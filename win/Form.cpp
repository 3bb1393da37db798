/*
 * Builds and runs the top-level window: creation from CreateArgs, sizes in design units scaled to
 * the window's DPI, positioning, modal runs, closing, Enter and Esc for dialogs, tool tips and DPI
 * changes. Create must run first, because it stores the arguments in fields that StyleFor,
 * PositionForShow and WM_GETMINMAXINFO read back later. ShowModal disables the thread's other
 * windows and runs Application's messages until Close or EndModal hides the form. Close destroys
 * only the main form, whose WM_DESTROY posts the quit message.
 */
#include "win/Form.h"

#include <commctrl.h>

#include <stdexcept>

#include "win/Application.h"
#include "win/Controls.h"
#include "win/Menu.h"

namespace lmv::win {

namespace {

const wchar_t kFormClass[] = L"LmvForm";

}  // namespace

Form::~Form() {
  // Clears the application's main-form pointer so it does not point at this object after
  // destruction.
  if (Application::Instance().MainForm() == this) Application::Instance().SetMainForm(nullptr);
  if (tooltip_) DestroyWindow(tooltip_);
}

DWORD Form::StyleFor(BorderStyle border) const {
  DWORD boxes = (minimizeBox_ ? WS_MINIMIZEBOX : 0) | (maximizeBox_ ? WS_MAXIMIZEBOX : 0);
  switch (border) {
    case BorderStyle::Sizeable: return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | boxes;
    case BorderStyle::Single: return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | boxes;
    // No caption or frame, so the minimise and maximise settings have no effect here.
    case BorderStyle::None: return WS_POPUP;
  }
  // Reached only for a value outside the three enumerators.
  return WS_OVERLAPPEDWINDOW;
}

void Form::Create(const CreateArgs& args) {
  // CS_DBLCLKS lets the form receive double-click messages.
  RegisterClassOnce(kFormClass, CS_DBLCLKS);
  owner_ = args.owner;
  border_ = args.border;
  minimizeBox_ = args.minimizeBox;
  maximizeBox_ = args.maximizeBox;
  keyPreview_ = args.keyPreview;
  clientW_ = args.clientWidth;
  clientH_ = args.clientHeight;
  width_ = args.width;
  height_ = args.height;
  minW_ = args.minWidth;
  minH_ = args.minHeight;
  position_ = args.position;
  // When the program has no such resource, LoadImageW returns null below and no icon is set.
  iconName_ = args.icon.empty() ? L"MAINICON" : args.icon;

  CreateSpec spec;
  spec.className = kFormClass;
  spec.ownClass = true;
  spec.owner = owner_ ? owner_->hwnd() : nullptr;
  spec.text = args.caption;
  spec.style = StyleFor(border_) | WS_CLIPCHILDREN;
  spec.exStyle = WS_EX_CONTROLPARENT | (args.stayOnTop ? WS_EX_TOPMOST : 0);
  // Created hidden so that size and position are set before the first show.
  spec.visible = false;
  Window::Create(spec);
  ApplyCommonArgs(args);

  HINSTANCE inst = GetModuleHandleW(nullptr);
  // Icon sizes are taken at the form's DPI, so each loaded image matches the size the title bar
  // and taskbar use.
  int big = SystemMetricForDpi(SM_CXICON, DpiValue());
  int small = SystemMetricForDpi(SM_CXSMICON, DpiValue());
  bigIcon_.reset(static_cast<HICON>(LoadImageW(inst, iconName_.c_str(), IMAGE_ICON, big, big, 0)));
  smallIcon_.reset(static_cast<HICON>(LoadImageW(inst, iconName_.c_str(), IMAGE_ICON, small, small, 0)));
  if (bigIcon_.get()) SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
  if (smallIcon_.get()) SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));

  // The client size wins over the window size; with neither, the system's default size stays.
  if (clientW_ > 0 && clientH_ > 0) {
    SetClientSize(clientW_, clientH_);
  } else if (width_ > 0 && height_ > 0) {
    SetWindowPos(hwnd_, nullptr, 0, 0, Scale(width_), Scale(height_), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // OwnerCenter is not applied here but on each show, in PositionForShow.
  if (position_ == FormPosition::ScreenCenter) CenterOnScreen();
}

void Form::SetClientSize(int width, int height) {
  clientW_ = width;
  clientH_ = height;
  ResizeClientPx(Scale(width), Scale(height));
}

void Form::ResizeClientPx(int width, int height) {
  // The frame is what the window has now around its client area: right for
  // the window's real DPI, also when a test only simulates another one.
  RECT window, client;
  GetWindowRect(hwnd_, &window);
  GetClientRect(hwnd_, &client);
  // The frame is the window size minus the client size: an 816x639 window around an 800x600 client
  // adds 16x39 to the requested size.
  int frameW = (window.right - window.left) - client.right;
  int frameH = (window.bottom - window.top) - client.bottom;
  SetWindowPos(hwnd_, nullptr, 0, 0, width + frameW, height + frameH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::CenterOnScreen() {
  RECT r;
  GetWindowRect(hwnd_, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // Uses the primary screen's full size, so the form is centred on that screen only.
  SetWindowPos(hwnd_, nullptr, (sw - w) / 2, (sh - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::CenterOverOwner() {
  if (!owner_ || !owner_->hwnd()) {
    CenterOnScreen();
    return;
  }
  RECT o, r;
  GetWindowRect(owner_->hwnd(), &o);
  GetWindowRect(hwnd_, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  // Owner at 100..900 wide with a 400-wide form gives x = 100 + (800 - 400) / 2 = 300.
  int x = o.left + ((o.right - o.left) - w) / 2;
  int y = o.top + ((o.bottom - o.top) - h) / 2;
  // Keep the title bar on the screen.
  x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - w));
  y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - h));
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::PositionForShow() {
  if (position_ == FormPosition::OwnerCenter) CenterOverOwner();
}

void Form::ApplyStyle() {
  // Keeps the state bits and replaces only the frame bits; SWP_FRAMECHANGED makes the system
  // recompute and redraw the non-client area.
  LONG_PTR keep = GetWindowLongPtrW(hwnd_, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED | WS_CLIPCHILDREN | WS_MINIMIZE | WS_MAXIMIZE);
  SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(StyleFor(border_)) | keep);
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Form::SetBorderStyle(BorderStyle border) {
  // Skips the style rewrite when nothing changes.
  if (border_ == border) return;
  border_ = border;
  ApplyStyle();
}

void Form::SetBorderIcons(bool minimizeBox, bool maximizeBox) {
  minimizeBox_ = minimizeBox;
  maximizeBox_ = maximizeBox;
  ApplyStyle();
}

void Form::SetStayOnTop(bool onTop) {
  SetWindowPos(hwnd_, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Form::SetMenu(MainMenu* menu) {
  // The menu is not owned; the form keeps only the pointer, and a null menu removes the bar.
  menu_ = menu;
  if (menu) menu->SetOwnerWindow(hwnd_);
  ::SetMenu(hwnd_, menu ? menu->Handle() : nullptr);
  DrawMenuBar(hwnd_);
}

HACCEL Form::Accelerators() const { return menu_ ? menu_->Accelerators() : nullptr; }

namespace {

struct DisableContext {
  HWND keep;
  std::vector<HWND> disabled;
};

BOOL CALLBACK DisableOne(HWND hwnd, LPARAM lp) {
  auto* ctx = reinterpret_cast<DisableContext*>(lp);
  // Records only the windows it actually disables, so EnableWindows later leaves already-disabled
  // or hidden windows as they were.
  if (hwnd != ctx->keep && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
    EnableWindow(hwnd, FALSE);
    ctx->disabled.push_back(hwnd);
  }
  return TRUE;
}

}  // namespace

// EnumThreadWindows visits the calling thread's top-level windows only.
std::vector<HWND> DisableThreadWindows(HWND keep) {
  DisableContext ctx{keep, {}};
  EnumThreadWindows(GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(&ctx));
  return ctx.disabled;
}

void EnableWindows(const std::vector<HWND>& windows) {
  for (HWND h : windows)
    if (IsWindow(h)) EnableWindow(h, TRUE);
}

int Form::ShowModal() {
  if (modal_) throw std::logic_error("form is already modal");
  if (Visible()) throw std::logic_error("cannot make a visible window modal");
  modalResult_ = 0;
  // Remembered so that activation can return to it after the modal run.
  HWND active = GetActiveWindow();
  std::vector<HWND> disabled = DisableThreadWindows(hwnd_);
  modal_ = true;
  Show();
  SetActiveWindow(hwnd_);
  Application& app = Application::Instance();
  while (modal_ && hwnd_ && Visible() && !app.Terminated()) app.HandleMessage();
  modal_ = false;
  // Enable the others before hiding, so that activation goes back to them.
  EnableWindows(disabled);
  if (active && IsWindow(active)) SetActiveWindow(active);
  // Hidden, not destroyed, so the caller can still read the form's controls.
  if (hwnd_) Hide();
  return modalResult_;
}

void Form::EndModal(int result) {
  // Stored before Close, so it stays set even when onCloseQuery refuses and the form stays open.
  modalResult_ = result;
  Close();
}

void Form::Close() {
  if (!hwnd_) return;
  // hwnd_ is checked again after each callback, because a callback may destroy the window.
  if (onCloseQuery && !onCloseQuery()) return;
  if (!hwnd_) return;
  if (onClose) onClose();
  if (!hwnd_) return;
  if (Application::Instance().MainForm() == this) {
    DestroyWindow(hwnd_);
  } else {
    Hide();
  }
}

void Form::ApplyDpi(int dpi) {
  // The client size is read before ApplyDpiTree changes the DPI: a 400x300 client at 96 DPI
  // becomes 600x450 at 144 DPI, and Realign then lays the children out again.
  RECT client = ClientRectPx();
  int oldDpi = DpiValue();
  ApplyDpiTree(dpi);
  ResizeClientPx(MulDiv(client.right, dpi, oldDpi), MulDiv(client.bottom, dpi, oldDpi));
  Realign();
}

void Form::SetShowHints(bool show) {
  if (tooltip_) SendMessageW(tooltip_, TTM_ACTIVATE, show, 0);
}

void Form::SetToolHint(HWND tool, std::wstring_view text) {
  if (!tooltip_) {
    // Created on the first hint and owned by the form.
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (!tooltip_) return;
    // A maximum width of 400 design units makes long tips wrap onto several lines.
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, Scale(400));
  }
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  // With TTF_IDISHWND, uId is the tool's own handle and hwnd its parent; TTF_SUBCLASS lets the
  // tool tip see the tool's mouse messages itself.
  ti.hwnd = GetAncestor(tool, GA_PARENT);
  ti.uId = reinterpret_cast<UINT_PTR>(tool);
  // Deleting first makes a repeated call replace the text; empty text only removes the tip.
  SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  if (text.empty()) return;
  // A null-terminated copy, since a string_view need not end in a null and lpszText is not const.
  std::wstring t(text);
  ti.lpszText = t.data();
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

namespace {

BOOL CALLBACK FindDefaultButton(HWND hwnd, LPARAM lp) {
  // Returning FALSE stops the enumeration at the first visible, enabled button with the default
  // id.
  if (GetDlgCtrlID(hwnd) == Button::kDefaultButtonId && dynamic_cast<Button*>(Window::FromHandle(hwnd)) &&
      IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
    *reinterpret_cast<HWND*>(lp) = hwnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND Form::DefaultButton() const {
  HWND found = nullptr;
  // EnumChildWindows visits all descendants, so a default button inside a panel or group box is
  // found too.
  EnumChildWindows(hwnd_, &FindDefaultButton, reinterpret_cast<LPARAM>(&found));
  return found;
}

bool Form::PressedByEnter(WORD id, HWND from) {
  // A button straight on the form takes the message as its own click.
  if (from && GetParent(from) == hwnd_) return false;
  // With no sender and the default id, the default button is meant: the dialog manager sends the
  // id that DM_GETDEFID returned.
  HWND button = from ? from : (id == Button::kDefaultButtonId ? DefaultButton() : nullptr);
  if (!button || !IsChild(hwnd_, button) || !dynamic_cast<Button*>(FromHandle(button))) return false;
  if (IsWindowVisible(button) && IsWindowEnabled(button)) {
    // The click a button sends to its parent, which hands it back to the
    // button's object; the focus stays where it is, as Enter leaves it.
    SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  }
  // True also for a hidden or disabled button, so the message is consumed without a click.
  return true;
}

LRESULT Form::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case DM_GETDEFID:
      // Asked by the dialog manager (IsDialogMessage) when Enter is pressed.
      if (DefaultButton()) return MAKELRESULT(Button::kDefaultButtonId, DC_HASDEFID);
      break;
    case WM_COMMAND:
      // Enter's press of the focused or the default button comes to the form
      // itself, also when the button sits on a group box or a panel.
      if (HIWORD(wp) == BN_CLICKED && PressedByEnter(LOWORD(wp), reinterpret_cast<HWND>(lp))) return 0;
      // Esc, as the dialog manager reports it (no control has the id
      // IDCANCEL): the cancel button is pressed.
      if (LOWORD(wp) == IDCANCEL && HIWORD(wp) == 0 && lp == 0 && cancelButton_ && cancelButton_->hwnd() &&
          IsWindowEnabled(cancelButton_->hwnd()) && IsWindowVisible(cancelButton_->hwnd())) {
        SendMessageW(cancelButton_->hwnd(), BM_CLICK, 0, 0);
        return 0;
      }
      break;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_QUERYENDSESSION:
      // TRUE lets the session end; onCloseQuery can refuse it.
      return !onCloseQuery || onCloseQuery() ? TRUE : FALSE;
    case WM_DESTROY:
      if (onDestroy) onDestroy();
      // Only the main form ends the message loop; other forms are just destroyed.
      if (Application::Instance().MainForm() == this) PostQuitMessage(0);
      return 0;
    case WM_SHOWWINDOW:
      // A non-zero wp means the form is being shown, not hidden.
      if (wp) {
        PositionForShow();
        if (onShow) onShow();
      }
      break;
    case WM_GETMINMAXINFO: {
      auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
      // The minimums are kept in design units and scaled to the current DPI on every query.
      if (minW_ > 0) mmi->ptMinTrackSize.x = Scale(minW_);
      if (minH_ > 0) mmi->ptMinTrackSize.y = Scale(minH_);
      return 0;
    }
    case WM_DPICHANGED: {
      // LOWORD(wp) is the new DPI and lp the window rectangle the system suggests for it.
      ApplyDpiTree(LOWORD(wp));
      auto* r = reinterpret_cast<RECT*>(lp);
      SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // With key preview the message loop has shown the key to onKeyDown already.
      if (keyPreview_) return DefaultProc(msg, wp, lp);
      break;
    case WM_ACTIVATE:
      // Application reads this field through friendship; deactivation leaves it unchanged.
      if (LOWORD(wp) != WA_INACTIVE) Application::Instance().activeForm_ = this;
      break;
    default:
      break;
  }
  return Window::HandleMessage(msg, wp, lp);
}

}  // namespace lmv::win
