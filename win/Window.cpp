/*
 * Ties each Win32 window to a Window object stored as a window property: the toolkit's own classes
 * attach on WM_NCCREATE, system controls after CreateWindowExW, and are subclassed. Dispatch
 * detaches on WM_NCDESTROY and sends other messages to the virtual HandleMessage, passing
 * exceptions to Application. Parents reflect control notifications back to child objects, lay out
 * aligned children in Realign and pass font, colour and DPI down the tree; bounds are kept in
 * design units, scaled by the window's DPI when placed.
 */
#include "win/Window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <uxtheme.h>
#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "win/Application.h"
#include "win/Form.h"
#include "win/Menu.h"

namespace lmv::win {

namespace {

const wchar_t kWindowProp[] = L"LmvWindow";
const wchar_t kDefaultClass[] = L"LmvWindow";

HCURSOR CursorHandle(Cursor c) {
  switch (c) {
    case Cursor::Hand: return LoadCursorW(nullptr, IDC_HAND);
    case Cursor::SizeWE: return LoadCursorW(nullptr, IDC_SIZEWE);
    case Cursor::SizeNS: return LoadCursorW(nullptr, IDC_SIZENS);
    case Cursor::Default: break;
  }
  return LoadCursorW(nullptr, IDC_ARROW);
}


}  // namespace

// A negative GetKeyState means the key was down when the current message was posted.
Shift KeyboardShift() {
  Shift s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= kShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= kCtrl;
  if (GetKeyState(VK_MENU) < 0) s |= kAlt;
  return s;
}

Window::Window() = default;

// Children are not destroyed with the object: they lose their parent link, and DestroyWindow below
// destroys their handles, whose WM_NCDESTROY detaches each of them.
Window::~Window() {
  popup_ = nullptr;
  for (Window* c : children_) c->parent_ = nullptr;
  children_.clear();
  UnlinkParent();
  if (hwnd_) {
    HWND h = hwnd_;
    Detach();  // no message reaches the half-destroyed object
    DestroyWindow(h);
  }
}

Window* Window::FromHandle(HWND hwnd) {
  return hwnd ? static_cast<Window*>(GetPropW(hwnd, kWindowProp)) : nullptr;
}

// A class already known to this module returns without registering; the struct is cleared again
// because GetClassInfoExW filled it.
void Window::RegisterClassOnce(const wchar_t* name, UINT style, HICON icon) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  HINSTANCE inst = GetModuleHandleW(nullptr);
  if (GetClassInfoExW(inst, name, &wc)) return;
  wc = WNDCLASSEXW{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = &Window::WndProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = icon;
  wc.lpszClassName = name;
  if (!RegisterClassExW(&wc)) throw std::runtime_error("RegisterClassEx failed");
}

void Window::Create(const CreateSpec& spec) {
  if (hwnd_) throw std::logic_error("window already created");
  // Runs once per process, before the first window, so the common control classes are ready.
  static bool commonControls = [] {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                             ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    return InitCommonControlsEx(&icc) != FALSE;
  }();
  (void)commonControls;

  // Only the default class is registered here; a named class with ownClass is neither registered
  // nor subclassed, and any other named class is treated as a system control and subclassed.
  ownClass_ = spec.className == nullptr || spec.ownClass;
  const wchar_t* cls = spec.className ? spec.className : kDefaultClass;
  if (ownClass_ && cls == kDefaultClass) RegisterClassOnce(kDefaultClass, CS_DBLCLKS);
  design_ = spec.bounds;
  align_ = spec.align;
  font_ = spec.font;
  HWND parentHwnd = spec.owner;
  DWORD style = spec.style;
  DWORD exStyle = spec.exStyle;
  if (spec.parent) {
    if (!spec.parent->hwnd_) throw std::logic_error("parent window not created");
    dpi_ = spec.parent->dpi_;
    parentHwnd = spec.parent->hwnd_;
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    exStyle |= WS_EX_NOPARENTNOTIFY;
  }
  if (spec.visible) style |= WS_VISIBLE;
  // A child uses the DPI copied from its parent just above and sits at its scaled design bounds;
  // top-level windows leave position and size to the system.
  int x = spec.parent ? Scale(design_.x) : CW_USEDEFAULT;
  int y = spec.parent ? Scale(design_.y) : CW_USEDEFAULT;
  int w = spec.parent ? Scale(design_.w) : CW_USEDEFAULT;
  int h = spec.parent ? Scale(design_.h) : CW_USEDEFAULT;
  // CW_USEDEFAULT is meant for overlapped windows, so a top-level popup starts at zero position
  // and size.
  if ((style & WS_POPUP) && !spec.parent) x = y = w = h = 0;
  HMENU id = spec.parent ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)) : nullptr;
  // Passing this as the creation parameter lets WndProc attach on WM_NCCREATE, before
  // CreateWindowExW returns.
  HWND hwnd = CreateWindowExW(exStyle, cls, spec.text.c_str(), style, x, y, w, h, parentHwnd, id,
                              GetModuleHandleW(nullptr), this);
  if (!hwnd) throw std::runtime_error("CreateWindowEx failed (error " + std::to_string(GetLastError()) + ")");
  if (!hwnd_) Attach(hwnd);  // system classes: no WM_NCCREATE of ours
  if (!ownClass_) {
    SetWindowSubclass(hwnd_, &Window::SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
    subclassed_ = true;
  }
  if (spec.parent) {
    LinkParent(spec.parent);
  } else {
    dpi_ = DpiForWindow(hwnd_);
  }
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandleForDpi()), FALSE);
  if (parent_ && align_ != Align::None) parent_->Realign();
}

void Window::Attach(HWND hwnd) {
  hwnd_ = hwnd;
  SetPropW(hwnd, kWindowProp, this);
}

void Window::Detach() {
  if (!hwnd_) return;
  RemovePropW(hwnd_, kWindowProp);
  if (subclassed_) RemoveWindowSubclass(hwnd_, &Window::SubclassProc, 1);
  subclassed_ = false;
  if (trackingMouse_) trackingMouse_ = false;
  hwnd_ = nullptr;
}

void Window::LinkParent(Window* parent) {
  parent_ = parent;
  parent->children_.push_back(this);
}

// Siblings are laid out again only when the removed window took aligned space and the parent still
// has a handle.
void Window::UnlinkParent() {
  if (!parent_) return;
  auto& v = parent_->children_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  Window* p = parent_;
  parent_ = nullptr;
  if (align_ != Align::None && p->hwnd_) p->Realign();
}

// Messages before WM_NCCREATE, such as WM_GETMINMAXINFO for a top-level window, find no property
// yet and go to DefWindowProcW.
LRESULT CALLBACK Window::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* self = nullptr;
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    self = static_cast<Window*>(cs->lpCreateParams);
    if (self) self->Attach(hwnd);
  } else {
    self = FromHandle(hwnd);
  }
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->Dispatch(msg, wp, lp);
}

LRESULT CALLBACK Window::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<Window*>(ref);
  if (!self || self->hwnd_ != hwnd) return DefSubclassProc(hwnd, msg, wp, lp);
  return self->Dispatch(msg, wp, lp);
}

LRESULT Window::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (msg == WM_NCDESTROY) {
    // The window is going away under the object (its parent was destroyed,
    // or DestroyWindow was called): the object stays, without a handle.
    HWND h = hwnd_;
    // The handle and subclass flag are read before Detach clears them, since the default procedure
    // still needs both.
    bool sub = subclassed_;
    Detach();
    if (sub) return DefSubclassProc(h, msg, wp, lp);
    return DefWindowProcW(h, msg, wp, lp);
  }
  // An exception must not leave through the window procedure into system code; the message then
  // returns 0.
  try {
    result = HandleMessage(msg, wp, lp);
  } catch (...) {
    Application::HandleException(std::current_exception());
  }
  return result;
}

LRESULT Window::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (!hwnd_) return 0;
  if (subclassed_) return DefSubclassProc(hwnd_, msg, wp, lp);
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

bool Window::HandleReflected(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

// Notifications Win32 sends to a parent are handed to the control's own object, only when it is a
// direct child; false leaves them to the parent.
bool Window::ReflectToChild(HWND child, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  Window* w = FromHandle(child);
  if (!w || w == this || w->parent_ != this) return false;
  return w->HandleReflected(msg, wp, lp, result);
}

LRESULT Window::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  switch (msg) {
    case WM_COMMAND:
      // A nonzero lParam means a control sent it; with none, high word 0 is a menu and 1 an
      // accelerator.
      if (lp) {
        if (ReflectToChild(reinterpret_cast<HWND>(lp), msg, wp, lp, r)) return r;
      } else if (HIWORD(wp) == 0 || HIWORD(wp) == 1) {
        if (DispatchMenuCommand(LOWORD(wp))) return 0;
      }
      break;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lp);
      if (nm && ReflectToChild(nm->hwndFrom, msg, wp, lp, r)) return r;
      break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lp && ReflectToChild(reinterpret_cast<HWND>(lp), msg, wp, lp, r)) return r;
      break;
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (dis && dis->CtlType != ODT_MENU && ReflectToChild(dis->hwndItem, msg, wp, lp, r)) return r;
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
      if (ReflectToChild(reinterpret_cast<HWND>(lp), msg, wp, lp, r)) return r;
      if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN) {
        // Static-like controls (check boxes, read-only edits, track bars) sit on our background.
        SetBkColor(reinterpret_cast<HDC>(wp), Color());
        return reinterpret_cast<LRESULT>(BackgroundBrush());
      }
      break;
    case WM_SIZE:
      Realign();
      break;
    case WM_MOUSEMOVE:
      // Leave tracking is requested once per entry; WM_MOUSELEAVE clears the flag so the next move
      // asks again.
      if ((onMouseLeave || onMouseMove) && !trackingMouse_) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd_, 0};
        trackingMouse_ = TrackMouseEvent(&tme) != FALSE;
      }
      if (onMouseMove) {
        Shift s = KeyboardShift();
        if (wp & MK_LBUTTON) s |= kLeftButton;
        if (wp & MK_RBUTTON) s |= kRightButton;
        onMouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), s);
      }
      break;
    case WM_MOUSELEAVE:
      trackingMouse_ = false;
      if (onMouseLeave) onMouseLeave();
      break;
    case WM_SETCURSOR:
      // Only over this window's own client area: children, borders and caption keep their cursors;
      // TRUE stops further processing.
      if (cursor_ != Cursor::Default && reinterpret_cast<HWND>(wp) == hwnd_ && LOWORD(lp) == HTCLIENT) {
        ::SetCursor(CursorHandle(cursor_));
        return TRUE;
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // A handler that takes the key by reference may change it: zero swallows the message, any
      // other value goes to default processing in place of the original.
      if (onKeyDown) {
        int key = static_cast<int>(wp);
        onKeyDown(key, KeyboardShift());
        if (key == 0) return 0;
        wp = static_cast<WPARAM>(key);
      }
      break;
    case WM_CONTEXTMENU:
      if (popup_ && reinterpret_cast<HWND>(wp) == hwnd_) {
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (pt.x == -1 && pt.y == -1) {  // from the keyboard: at the window's corner
          pt = POINT{0, 0};
          ClientToScreen(hwnd_, &pt);
        }
        popup_->Popup(Root()->hwnd_, pt.x, pt.y);
        return 0;
      }
      break;
    case WM_DROPFILES: {
      auto drop = reinterpret_cast<HDROP>(wp);
      std::vector<std::wstring> paths;
      // Index 0xFFFFFFFF gives the file count; lengths exclude the null, so each buffer has one
      // unit more and is cut back.
      UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < n; ++i) {
        UINT len = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring p(len + 1, L'\0');
        DragQueryFileW(drop, i, p.data(), len + 1);
        p.resize(len);
        paths.push_back(std::move(p));
      }
      // DragFinish frees the drop handle, so the paths are copied out first.
      DragFinish(drop);
      if (onDropFiles) onDropFiles(paths);
      return 0;
    }
    default:
      break;
  }
  // What follows is only for the toolkit's own class; system controls erase, paint and click by
  // themselves.
  if (ownClass_) {
    switch (msg) {
      case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(hwnd_, &rc);
        FillRect(reinterpret_cast<HDC>(wp), &rc, BackgroundBrush());
        return 1;
      }
      case WM_PAINT: {
        PaintDc dc(hwnd_);
        RECT rc;
        GetClientRect(hwnd_, &rc);
        Paint(dc, rc);
        return 0;
      }
      // DrawThemeParentBackground of a child sends this message, so an own-class parent draws its
      // background into the child's DC here.
      case WM_PRINTCLIENT: {
        RECT rc;
        GetClientRect(hwnd_, &rc);
        auto dc = reinterpret_cast<HDC>(wp);
        if (lp & PRF_ERASEBKGND) FillRect(dc, &rc, BackgroundBrush());
        Paint(dc, rc);
        return 0;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_LBUTTONDBLCLK:
      case WM_CAPTURECHANGED:
        HandleMouseButton(msg, lp);
        if (msg != WM_CAPTURECHANGED) return 0;
        break;
      default:
        break;
    }
  }
  return DefaultProc(msg, wp, lp);
}

// A click is a press and a release inside the client area; capture brings the release even after
// the pointer left, and a double-click clears mouseDown_ so its release fires nothing. Release at
// (-3,10) after a press: PtInRect fails, no onClick.
void Window::HandleMouseButton(UINT msg, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      mouseDown_ = true;
      SetCapture(hwnd_);
      break;
    case WM_LBUTTONDBLCLK:
      mouseDown_ = false;
      if (onDblClick) onDblClick();
      break;
    case WM_LBUTTONUP: {
      bool wasDown = mouseDown_;
      mouseDown_ = false;
      if (GetCapture() == hwnd_) ReleaseCapture();
      RECT rc;
      GetClientRect(hwnd_, &rc);
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (wasDown && PtInRect(&rc, pt) && onClick) onClick();
      break;
    }
    case WM_CAPTURECHANGED:
      break;
  }
}

Window* Window::Root() {
  Window* w = this;
  while (w->parent_) w = w->parent_;
  return w;
}

void Window::Destroy() {
  if (hwnd_) DestroyWindow(hwnd_);
}

void Window::SetText(std::wstring_view text) {
  std::wstring t(text);
  SetWindowTextW(hwnd_, t.c_str());
  if (ownClass_) Invalidate();
}

// One extra unit holds the null; the result is cut to the count actually copied, and a failed call
// gives an empty string.
std::wstring Window::Text() const {
  int n = GetWindowTextLengthW(hwnd_);
  std::wstring t(static_cast<std::size_t>(n) + 1, L'\0');
  n = GetWindowTextW(hwnd_, t.data(), n + 1);
  t.resize(static_cast<std::size_t>(std::max(n, 0)));
  return t;
}

void Window::SetVisible(bool visible) {
  if (Visible() == visible) return;
  ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
  if (parent_ && align_ != Align::None) parent_->Realign();
}

// Reads the window's own WS_VISIBLE bit, so a child of a hidden parent still counts as visible for
// layout.
bool Window::Visible() const { return hwnd_ && (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE); }

void Window::SetEnabled(bool enabled) {
  EnableWindow(hwnd_, enabled);
  if (ownClass_) Invalidate();
}

bool Window::Enabled() const { return hwnd_ && IsWindowEnabled(hwnd_); }

void Window::SetFocus() { ::SetFocus(hwnd_); }

bool Window::Focused() const { return hwnd_ && GetFocus() == hwnd_; }

void Window::Invalidate() {
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void Window::Update() {
  if (hwnd_) UpdateWindow(hwnd_);
}

// An aligned child's size comes from design_ through the parent's layout; any other window is
// placed at the design bounds directly.
void Window::SetBounds(Bounds b) {
  design_ = b;
  if (parent_ && align_ != Align::None) {
    parent_->Realign();
  } else {
    PlaceFromDesign();
  }
}

void Window::PlaceFromDesign() {
  if (!hwnd_) return;
  SetWindowPos(hwnd_, nullptr, Scale(design_.x), Scale(design_.y), Scale(design_.w), Scale(design_.h),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The pixels are turned back into design units at the window's DPI, so a later DPI change scales
// from this place.
void Window::SetBoundsPx(int x, int y, int w, int h) {
  Dpi d{dpi_};
  design_ = Bounds{d.Unscale(x), d.Unscale(y), d.Unscale(w), d.Unscale(h)};
  SetWindowPos(hwnd_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  if (parent_ && align_ != Align::None) parent_->Realign();
}

void Window::ResizePx(int w, int h) {
  Dpi d{dpi_};
  design_.w = d.Unscale(w);
  design_.h = d.Unscale(h);
  SetWindowPos(hwnd_, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT Window::BoundsPx() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  HWND parent = GetAncestor(hwnd_, GA_PARENT);
  if ((GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_CHILD) && parent) {
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  }
  return r;
}

RECT Window::ClientRectPx() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return r;
}

void Window::SetAlign(Align align) {
  if (align_ == align) return;
  align_ = align;
  if (parent_) {
    parent_->Realign();
    if (align == Align::None) PlaceFromDesign();
  }
}

RECT Window::AlignRect() const { return ClientRectPx(); }

// Kinds are laid out in the order below, each in child-list order, taking its edge from the area
// left; Client children get the remainder. In a 400x300 client area, Top of scaled height 40 takes
// rows 0-40, Bottom of 30 rows 270-300, Left of width 100 columns 0-100 in rows 40-270, Client
// 100-400 by 40-270. The min and max keep each child inside the area; realigning_ blocks a nested
// call on this window.
void Window::Realign() {
  if (!hwnd_ || realigning_) return;
  realigning_ = true;
  RECT area = AlignRect();
  const Align order[] = {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client};
  for (Align kind : order) {
    for (Window* c : children_) {
      if (c->align_ != kind || !c->Visible() || !c->hwnd_) continue;
      RECT r = area;
      switch (kind) {
        case Align::Top:
          r.bottom = std::min(area.bottom, area.top + c->Scale(c->design_.h));
          area.top = r.bottom;
          break;
        case Align::Bottom:
          r.top = std::max(area.top, area.bottom - c->Scale(c->design_.h));
          area.bottom = r.top;
          break;
        case Align::Left:
          r.right = std::min(area.right, area.left + c->Scale(c->design_.w));
          area.left = r.right;
          break;
        case Align::Right:
          r.left = std::max(area.left, area.right - c->Scale(c->design_.w));
          area.right = r.left;
          break;
        case Align::Client:
        case Align::None:
          break;
      }
      SetWindowPos(c->hwnd_, nullptr, r.left, r.top, std::max(0L, r.right - r.left), std::max(0L, r.bottom - r.top),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  realigning_ = false;
}

void Window::SetFont(const FontSpec& font) {
  font_ = font;
  ApplyFontTree();
}

// Inherited from the nearest ancestor with a font of its own; a root without one gives the default
// FontSpec.
const FontSpec& Window::Font() const {
  static const FontSpec kInterface{};
  if (font_) return *font_;
  return parent_ ? parent_->Font() : kInterface;
}

// Children with their own font stop the descent, and their subtrees keep inheriting from them.
void Window::ApplyFontTree() {
  if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandleForDpi()), TRUE);
  for (Window* c : children_)
    if (!c->font_) c->ApplyFontTree();
  Invalidate();
}

// Depth first: each child applies the DPI and lays out its own children before this window runs
// DpiChanged, places its unaligned children and lays out the aligned ones.
void Window::ApplyDpiTree(int dpi) {
  dpi_ = dpi;
  if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandleForDpi()), FALSE);
  for (Window* c : children_) c->ApplyDpiTree(dpi);
  DpiChanged();
  // Children without an Align sit at their scaled design place.
  for (Window* c : children_)
    if (c->align_ == Align::None && c->hwnd_ && (GetWindowLongPtrW(c->hwnd_, GWL_STYLE) & WS_CHILD)) c->PlaceFromDesign();
  Realign();
  Invalidate();
}

// Dropping the brush makes BackgroundBrush create one in the new colour on next use; children
// without a colour take it through Color and BackgroundBrush when they next paint.
void Window::SetColor(COLORREF color) {
  color_ = color;
  brush_.reset();
  Invalidate();
}

void Window::ResetColor() {
  color_.reset();
  brush_.reset();
  Invalidate();
}

COLORREF Window::Color() const {
  if (color_) return *color_;
  return parent_ ? parent_->Color() : GetSysColor(COLOR_BTNFACE);
}

HBRUSH Window::BackgroundBrush() const {
  if (!color_) return parent_ ? parent_->BackgroundBrush() : GetSysColorBrush(COLOR_BTNFACE);
  if (!brush_) brush_.reset(CreateSolidBrush(*color_));
  return brush_.get();
}

// A child with a parent handle asks the theme API to have the parent draw behind it, through
// WM_ERASEBKGND and WM_PRINTCLIENT; a root fills with its own brush.
void Window::PaintParentBackground(HDC dc, const RECT& r) {
  RECT rc = r;
  if (parent_ && parent_->hwnd_) {
    DrawThemeParentBackground(hwnd_, dc, &rc);
  } else {
    FillRect(dc, &rc, BackgroundBrush());
  }
}

void Window::SetHint(std::wstring_view text) {
  if (auto* form = dynamic_cast<Form*>(Root())) form->SetToolHint(hwnd_, text);
}

void Window::AcceptFiles(bool accept) { DragAcceptFiles(hwnd_, accept); }

// Styles change in the order SetParent needs: WS_CHILD before attaching, after detaching;
// SWP_FRAMECHANGED applies them, then the old parent closes the gap and the new one places the
// window.
void Window::SetParentWindow(Window* parent) {
  if (parent == parent_) return;
  Window* old = parent_;
  if (old) {
    auto& v = old->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    parent_ = nullptr;
  }
  LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
  if (parent) {
    style = (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD;
    SetWindowLongPtrW(hwnd_, GWL_STYLE, style);
    ::SetParent(hwnd_, parent->hwnd_);
    LinkParent(parent);
    dpi_ = parent->dpi_;
  } else {
    style = (style & ~static_cast<LONG_PTR>(WS_CHILD)) | WS_POPUP;
    ::SetParent(hwnd_, nullptr);
    SetWindowLongPtrW(hwnd_, GWL_STYLE, style);
  }
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  if (old && old->hwnd_) old->Realign();
  if (parent) {
    if (align_ != Align::None) parent->Realign(); else PlaceFromDesign();
  }
}

}  // namespace lmv::win
