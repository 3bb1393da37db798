// The window base of the toolkit. Every window and control of the programs is
// a Window: one static window procedure finds the object (through the
// creation parameter for our own classes, through a subclass for the system
// controls) and calls its HandleMessage. Notifications a control sends to its
// parent (WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL, WM_CTLCOLOR*,
// WM_DRAWITEM) are handed back to the control's own object.
//
// Sizes and positions are given in design units (96 DPI) and scaled to the
// window's DPI. Children with an Align share their parent's client area the
// way VCL forms do: first the Top ones, then Bottom, Left, Right and Client,
// each kind in creation order; hidden children take no room.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/Dpi.h"
#include "win/Handles.h"

namespace lmv::win {

class PopupMenu;

enum class Align { None, Top, Bottom, Left, Right, Client };

// Shift state of key and mouse events (bit set).
enum ShiftFlags : unsigned { kShift = 1, kAlt = 2, kCtrl = 4, kLeftButton = 8, kRightButton = 16 };
using Shift = unsigned;
// The state of Shift, Ctrl and Alt right now.
Shift KeyboardShift();

// A rectangle in design units: left, top, width, height.
struct Bounds {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Bounds&) const = default;
};

enum class Cursor { Default, Hand, SizeWE, SizeNS };

class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND hwnd() const { return hwnd_; }
  // The wrapper of a window created by this toolkit, or null.
  static Window* FromHandle(HWND hwnd);
  Window* Parent() const { return parent_; }
  const std::vector<Window*>& Children() const { return children_; }

  // Destroys the window now; the object stays, without a handle.
  void Destroy();

  void SetText(std::wstring_view text);
  std::wstring Text() const;

  void SetVisible(bool visible);
  bool Visible() const;
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  void SetEnabled(bool enabled);
  bool Enabled() const;
  void SetFocus();
  bool Focused() const;
  void Invalidate();
  void Update();

  // Position and size in design units, relative to the parent's client area
  // (to the screen for top-level windows).
  void SetBounds(Bounds b);
  Bounds GetBounds() const { return design_; }
  // The same in pixels of the window's DPI.
  void SetBoundsPx(int x, int y, int w, int h);
  RECT BoundsPx() const;
  RECT ClientRectPx() const;

  void SetAlign(Align align);
  Align GetAlign() const { return align_; }

  int DpiValue() const { return dpi_; }
  int Scale(int v) const { return MulDiv(v, dpi_, kDesignDpi); }

  // The font; without one of its own a window uses its parent's.
  void SetFont(const FontSpec& font);
  const FontSpec& Font() const;
  HFONT FontHandleForDpi() const { return GetFont(Font(), dpi_); }

  // Background colour of our own windows and of the system controls on them;
  // without one of its own a window uses its parent's (the button face at the top).
  void SetColor(COLORREF color);
  void ResetColor();
  COLORREF Color() const;
  HBRUSH BackgroundBrush() const;

  void SetCursor(Cursor cursor) { cursor_ = cursor; }
  // Tool tip text shown when the mouse rests over the window; empty removes it.
  void SetHint(std::wstring_view text);
  // Shown on a right click (or the context-menu key).
  void SetPopupMenu(PopupMenu* menu) { popup_ = menu; }
  // Registers the window as a target of files dropped from the shell.
  void AcceptFiles(bool accept);

  // Moves the window under another parent; null makes it a top-level popup
  // window (WS_POPUP) that keeps this object and its children.
  void SetParentWindow(Window* parent);

  // Lays the children out again (normally done on WM_SIZE).
  void Realign();

  // Events. Key handlers may set the key to 0 to keep it from the control.
  std::function<void()> onClick;
  std::function<void()> onDblClick;
  std::function<void(int x, int y, Shift shift)> onMouseMove;
  std::function<void()> onMouseLeave;
  std::function<void(int& key, Shift shift)> onKeyDown;
  std::function<void(const std::vector<std::wstring>& paths)> onDropFiles;

 protected:
  Window();

  struct CreateSpec {
    Window* parent = nullptr;  // null: top-level
    HWND owner = nullptr;      // owner of a top-level window
    const wchar_t* className = nullptr;  // null: the toolkit's own class
    bool ownClass = false;               // className names a class of RegisterClassOnce
    std::wstring text;
    DWORD style = 0;
    DWORD exStyle = 0;
    Bounds bounds;
    Align align = Align::None;
    bool visible = true;
    std::optional<FontSpec> font;
    int id = 0;  // the control's id (IDOK, IDCANCEL), for children
  };
  // Creates the window. Our own class dispatches straight to HandleMessage; a
  // system class (className set) is subclassed so that it does too.
  void Create(const CreateSpec& spec);

  // The CreateSpec of a control under `parent` (of the system class `className`,
  // or of our own class when null) with the fields its CreateArgs shares
  // with every control: text, bounds, align, visible and font, each taken
  // when the Args has it. The control adds its styles before Create.
  template <class Args>
  static CreateSpec ChildSpec(Window* parent, const wchar_t* className, const Args& args) {
    CreateSpec spec;
    spec.parent = parent;
    spec.className = className;
    if constexpr (requires { args.text; }) spec.text = args.text;
    if constexpr (requires { args.bounds; }) spec.bounds = args.bounds;
    if constexpr (requires { args.align; }) spec.align = args.align;
    if constexpr (requires { args.visible; }) spec.visible = args.visible;
    if constexpr (requires { args.font; }) spec.font = args.font;
    return spec;
  }
  // What a CreateArgs says of the window once it exists: disabled, a hint,
  // a background colour, each where the Args has the field.
  template <class Args>
  void ApplyCommonArgs(const Args& args) {
    if constexpr (requires { args.enabled; }) {
      if (!args.enabled) SetEnabled(false);
    }
    if constexpr (requires { args.hint; }) {
      if (!args.hint.empty()) SetHint(args.hint);
    }
    if constexpr (requires { args.color; }) {
      if (args.color) SetColor(*args.color);
    }
  }
  // Registers a window class of ours with the common window procedure.
  static void RegisterClassOnce(const wchar_t* name, UINT style, HICON icon = nullptr);

  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  // What the window would do without us: DefWindowProc or the control's own procedure.
  LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp);
  // A notification the parent received about this control. Return true and
  // set `result` when handled.
  virtual bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  // Painting of our own windows; the background is already erased.
  virtual void Paint(HDC dc, const RECT& client) {}
  // The part of the client area that aligned children share.
  virtual RECT AlignRect() const;
  // After a DPI change (the font has been sent again already).
  virtual void DpiChanged() {}
  // Sets the DPI of this window and its children, re-sends fonts and lays out.
  void ApplyDpiTree(int dpi);
  void ApplyFontTree();
  bool OwnClass() const { return ownClass_; }
  // The top-level window of this one (itself when it is top-level).
  Window* Root();
  // Paints the parent's background under this window (transparent controls).
  void PaintParentBackground(HDC dc, const RECT& r);

  // Resizes to pixels, keeping the design position (auto-sized controls).
  void ResizePx(int w, int h);

 private:
  friend class Form;
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
  LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);
  void Attach(HWND hwnd);
  void Detach();
  void LinkParent(Window* parent);
  void UnlinkParent();
  void PlaceFromDesign();
  bool ReflectToChild(HWND child, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  void HandleMouseButton(UINT msg, LPARAM lp);

  HWND hwnd_ = nullptr;
  Window* parent_ = nullptr;
  std::vector<Window*> children_;
  bool ownClass_ = true;
  bool subclassed_ = false;
  int dpi_ = kDesignDpi;
  Bounds design_;
  Align align_ = Align::None;
  std::optional<FontSpec> font_;
  std::optional<COLORREF> color_;
  mutable Brush brush_;
  Cursor cursor_ = Cursor::Default;
  PopupMenu* popup_ = nullptr;
  bool trackingMouse_ = false;
  bool mouseDown_ = false;
  bool realigning_ = false;
};

}  // namespace lmv::win
