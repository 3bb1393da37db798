// The controls the programs use, one small class each. Every control is made
// from a CreateArgs struct whose fields have the usual defaults; positions and
// sizes are design units (96 DPI). Events are the callback members of Window
// (onClick, onKeyDown, onMouseMove, ...) plus the ones declared here.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win/Window.h"

namespace lmv::win {

// What Button and CheckBox share: a control of the system BUTTON class whose
// onClick runs on the click its parent is told of (BN_CLICKED).
class ButtonControl : public Window {
 protected:
  ButtonControl() = default;
  bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

// A push button. onClick runs on a click, Space, or BM_CLICK; on Enter as
// well for the form's default button, on Esc for its cancel button (one
// button may be both).
class Button : public ButtonControl {
 public:
  struct CreateArgs {
    std::wstring text;
    Bounds bounds;
    Align align = Align::None;
    bool visible = true;
    bool enabled = true;
    std::wstring hint;
    // The form's default button: drawn with the heavier frame of one
    // (BS_DEFPUSHBUTTON) and pressed by Enter anywhere in its form, unless
    // the focused control takes Enter itself or is a button (Enter presses
    // the focused button). One to a form.
    bool defaultButton = false;
    // The form's cancel button: Esc presses it. One to a form.
    bool cancelButton = false;
  };
  // The control identifier of a default button, by which the form names it
  // to the dialog manager; no other control or menu item has it.
  static constexpr WORD kDefaultButtonId = 0x7FF0;
  Button() = default;
  Button(Window* parent, const CreateArgs& args) { Create(parent, args); }
  void Create(Window* parent, const CreateArgs& args);
  // Presses the button as the user would (BM_CLICK).
  void Click();
};

// A check box. onClick runs whenever the state changes, by the user or by SetChecked.
class CheckBox : public ButtonControl {
 public:
  struct CreateArgs {
    std::wstring text;
    Bounds bounds;
    Align align = Align::None;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    std::wstring hint;
  };
  CheckBox() = default;
  CheckBox(Window* parent, const CreateArgs& args) { Create(parent, args); }
  void Create(Window* parent, const CreateArgs& args);
  bool Checked() const;
  void SetChecked(bool checked);
};

// A one-line edit. onChange runs on every change of the text (typed or set).
class Edit : public Window {
 public:
  struct CreateArgs {
    std::wstring text;
    Bounds bounds;
    Align align = Align::None;
    bool visible = true;
    bool enabled = true;
    bool password = false;  // every character shown as "*"
    bool readOnly = false;
    std::wstring hint;
  };
  Edit() = default;
  Edit(Window* parent, const CreateArgs& args) { Create(parent, args); }
  void Create(Window* parent, const CreateArgs& args);
  void SetReadOnly(bool readOnly);
  // True once the user has changed the text since the last SetModified(false).
  bool Modified() const;
  void SetModified(bool modified);
  // Empties the edit so that its buffer no longer holds the text (a
  // password): written over first, then emptied, the undo copy dropped.
  void Wipe();

  std::function<void()> onChange;

 protected:
  bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

// The text of an edit (a password) in a buffer that is zeroed when it goes.
class SecretText {
 public:
  explicit SecretText(const Edit& edit);
  ~SecretText();
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  bool empty() const { return length_ == 0; }
  // wchar_t is UTF-16 on Windows.
  std::u16string_view view() const { return {reinterpret_cast<const char16_t*>(buffer_.data()), length_}; }

 private:
  std::vector<wchar_t> buffer_;
  std::size_t length_ = 0;
};

// An unsorted list box with extended multiple selection. onClick runs on a
// click or a selection change by the user; onKeyDown sees keys such as Delete.
//
// With a display function the items are drawn as it says, each as a main
// text followed by a detail in grey, while Item() and Items() still give
// the items themselves; the list then scrolls sideways when an item is wider
// than it, and the tool tip of the item under the mouse is the item itself.
class ListBox : public Window {
 public:
  struct ItemDisplay {
    std::wstring text;    // in the list's text colour
    std::wstring detail;  // after it, in grey; may be empty
  };
  using DisplayFunction = std::function<ItemDisplay(const std::wstring& item)>;

  struct CreateArgs {
    Bounds bounds;
    Align align = Align::None;
    bool visible = true;
    bool enabled = true;
    bool multiSelect = true;
    std::wstring hint;
    DisplayFunction display;  // null: each item shows as its text
  };
  ListBox() = default;
  ListBox(Window* parent, const CreateArgs& args) { Create(parent, args); }
  ~ListBox() override;
  void Create(Window* parent, const CreateArgs& args);

  int Count() const;
  std::wstring Item(int index) const;  // throws std::out_of_range
  std::vector<std::wstring> Items() const;
  void Add(std::wstring_view text);
  void Insert(int index, std::wstring_view text);
  void Delete(int index);
  // Takes the item's text out and inserts it at `to`; its selection is not kept.
  void Move(int from, int to);
  void Clear();

  bool Selected(int index) const;
  void SetSelected(int index, bool selected);
  std::vector<int> SelectedIndices() const;
  // The focus (caret) item: the current item; -1 for an empty list.
  int ItemIndex() const;
  void SetItemIndex(int index);

  // Stops repainting until the matching EndUpdate (nested calls count).
  void BeginUpdate();
  void EndUpdate();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  void DpiChanged() override;

 private:
  void CheckIndex(int index, int limit) const;
  bool OwnerDrawn() const { return static_cast<bool>(display_); }
  void DrawItem(const DRAWITEMSTRUCT& item);
  // Pixels an item takes when drawn, and the widest of them all.
  int ItemWidth(HDC dc, const std::wstring& item) const;
  void MeasureAll();
  void SetItemHeightForFont();
  void SetExtent(int widest);
  int ItemAt(POINT client) const;
  int updates_ = 0;
  DisplayFunction display_;
  int widest_ = 0;
  HWND tips_ = nullptr;
  int tipItem_ = -1;
  std::wstring tipText_;
};

// A group box: a frame with a caption that holds other controls. Children
// without Align are placed relative to the box's top-left corner.
class GroupBox : public Window {
 public:
  struct CreateArgs {
    std::wstring text;
    Bounds bounds;
    Align align = Align::None;
    bool visible = true;
    bool enabled = true;
    std::optional<FontSpec> font;
    std::optional<COLORREF> textColor;
  };
  GroupBox() = default;
  GroupBox(Window* parent, const CreateArgs& args) { Create(parent, args); }
  void Create(Window* parent, const CreateArgs& args);
  void SetTextColor(COLORREF c);

 protected:
  void Paint(HDC dc, const RECT& client) override;
  RECT AlignRect() const override;
  std::optional<COLORREF> textColor_;
};

// A radio group: a group box of radio items. ItemIndex is the chosen item
// (-1 for none); onClick runs whenever it changes, by the user or the program.
class RadioGroup : public GroupBox {
 public:
  struct CreateArgs {
    std::wstring text;
    std::vector<std::wstring> items;
    int itemIndex = -1;
    Bounds bounds;
    Align align = Align::None;
    bool visible = true;
    bool enabled = true;
  };
  RadioGroup() = default;
  RadioGroup(Window* parent, const CreateArgs& args) { Create(parent, args); }
  ~RadioGroup() override;
  void Create(Window* parent, const CreateArgs& args);
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  int Count() const { return static_cast<int>(buttons_.size()); }
  Window& Button(int index) { return *buttons_.at(static_cast<size_t>(index)); }

 protected:
  void DpiChanged() override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  class Item;
  void ArrangeItems();
  std::vector<std::unique_ptr<Window>> buttons_;
  int itemIndex_ = -1;
};

// A static text with a transparent background. AutoSize (w = h = 0) sizes it
// to its text. onClick and the mouse callbacks of Window work on it.
class Label : public Window {
 public:
  struct CreateArgs {
    std::wstring text;
    Bounds bounds;  // w = h = 0: sized to the text
    Align align = Align::None;
    bool visible = true;
    std::optional<FontSpec> font;
    std::optional<COLORREF> textColor;
    Cursor cursor = Cursor::Default;
    bool transparent = true;
  };
  Label() = default;
  Label(Window* parent, const CreateArgs& args) { Create(parent, args); }
  void Create(Window* parent, const CreateArgs& args);
  void SetCaption(std::wstring_view text);
  void SetTextColor(COLORREF c);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc, const RECT& client) override;
  void DpiChanged() override;

 private:
  void FitToText();
  bool autoSize_ = false;
  bool transparent_ = true;
  std::optional<COLORREF> textColor_;
};

// A container with an optional raised border and a centred caption.
class Panel : public Window {
 public:
  struct CreateArgs {
    std::wstring text;
    Bounds bounds;
    Align align = Align::None;
    bool visible = true;
    bool border = true;
    std::optional<COLORREF> color;
  };
  Panel() = default;
  Panel(Window* parent, const CreateArgs& args) { Create(parent, args); }
  void Create(Window* parent, const CreateArgs& args);
  void SetCaption(std::wstring_view text) { SetText(text); }

 protected:
  void Paint(HDC dc, const RECT& client) override;
  RECT AlignRect() const override;

 private:
  bool border_ = true;
};

// A window the program draws itself (pictures, the about box's image).
class PaintBox : public Window {
 public:
  struct CreateArgs {
    Bounds bounds;
    Align align = Align::None;
    bool visible = true;
  };
  PaintBox() = default;
  PaintBox(Window* parent, const CreateArgs& args) { Create(parent, args); }
  void Create(Window* parent, const CreateArgs& args);

  std::function<void(HDC dc, const RECT& client, int dpi)> onPaint;

 protected:
  void Paint(HDC dc, const RECT& client) override;
};

// A horizontal track bar.
class TrackBar : public Window {
 public:
  struct CreateArgs {
    int min = 0, max = 10, position = 0;
    int lineSize = 1;       // arrow keys
    int pageSize = 2;       // page keys and clicks beside the slider
    int tickFrequency = 1;  // 0: no ticks
    Bounds bounds;
    Align align = Align::None;
    bool visible = true;
    bool enabled = true;
  };
  TrackBar() = default;
  TrackBar(Window* parent, const CreateArgs& args) { Create(parent, args); }
  void Create(Window* parent, const CreateArgs& args);
  void SetRange(int min, int max);
  int Min() const;
  int Max() const;
  // Limited to the range.
  void SetPosition(int position);
  int Position() const;
  void SetLineSize(int v);
  int LineSize() const;
  void SetPageSize(int v);
  int PageSize() const;
  void SetTickFrequency(int v);

  // The user moved the slider.
  std::function<void()> onChange;

 protected:
  bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  int last_ = 0;
};

// A pair of arrow buttons (up above down).
class SpinButton : public Window {
 public:
  struct CreateArgs {
    Bounds bounds;
    Align align = Align::None;
    bool visible = true;
    bool enabled = true;
  };
  SpinButton() = default;
  SpinButton(Window* parent, const CreateArgs& args) { Create(parent, args); }
  void Create(Window* parent, const CreateArgs& args);

  std::function<void()> onUpClick;
  std::function<void()> onDownClick;

 protected:
  bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

// A status bar with panels, aligned to the bottom by default.
class StatusBar : public Window {
 public:
  struct CreateArgs {
    std::vector<int> panelWidths;  // design units; the last may be -1 (rest); empty: one panel
    Bounds bounds{0, 0, 0, 19};
    Align align = Align::Bottom;
    bool visible = true;
    bool sizeGrip = false;
  };
  StatusBar() = default;
  StatusBar(Window* parent, const CreateArgs& args) { Create(parent, args); }
  void Create(Window* parent, const CreateArgs& args);
  void SetPanelText(int panel, std::wstring_view text);
  std::wstring PanelText(int panel) const;
  int PanelCount() const { return static_cast<int>(widths_.size()); }

 protected:
  void DpiChanged() override;

 private:
  void ApplyParts();
  std::vector<int> widths_;
};

// A bar between an aligned control and the rest that the user drags to
// resize that control (its neighbour: the control with the same Align that
// touches it), keeping both the neighbour and the client part at least
// minSize wide.
class Splitter : public Window {
 public:
  struct CreateArgs {
    Align align = Align::Left;  // Left, Right, Top or Bottom
    int size = 3;               // thickness, design units
    int minSize = 30;
    bool visible = true;
  };
  Splitter() = default;
  Splitter(Window* parent, const CreateArgs& args) { Create(parent, args); }
  void Create(Window* parent, const CreateArgs& args);
  Window* Neighbour() const;
  // Gives the neighbour a new size (pixels), limited as a drag is.
  void MoveTo(int neighbourSizePx);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  bool Horizontal() const;  // true for Left/Right (a vertical bar that moves horizontally)
  int minSize_ = 30;
  bool dragging_ = false;
  POINT start_{};
  int startSize_ = 0;
};

// Draws a glyph into `area` (the button's inner square) at the window's DPI.
using GlyphPainter = std::function<void(HDC dc, const RECT& area, bool enabled, int dpi)>;
// Draws image number `index` of a list into `area` at a DPI.
using ImagePainter = std::function<void(HDC dc, const RECT& area, int index, int dpi)>;

// A flat tool button with a glyph and a hint; raised while the mouse is over it.
class SpeedButton : public Window {
 public:
  struct CreateArgs {
    Bounds bounds{0, 0, 48, 48};
    bool visible = true;
    bool enabled = true;
    std::wstring hint;
    GlyphPainter glyph;
    HIMAGELIST images = nullptr;  // used when there is no glyph painter
    int imageIndex = -1;
  };
  SpeedButton() = default;
  SpeedButton(Window* parent, const CreateArgs& args) { Create(parent, args); }
  void Create(Window* parent, const CreateArgs& args);
  void SetGlyph(GlyphPainter glyph);
  void SetImage(HIMAGELIST images, int index);
  // Runs onClick as a click would.
  void Click();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc, const RECT& client) override;

 private:
  GlyphPainter glyph_;
  HIMAGELIST images_ = nullptr;
  int imageIndex_ = -1;
  bool hot_ = false;
  bool pressed_ = false;
};

// One page of a PageControl; controls are created on it as on a panel.
class Page : public Window {
 public:
  friend class PageControl;
};

// A tab control with one page per tab. The tab labels may carry small images.
class PageControl : public Window {
 public:
  struct CreateArgs {
    Bounds bounds;
    Align align = Align::None;
    bool visible = true;
  };
  PageControl() = default;
  PageControl(Window* parent, const CreateArgs& args) { Create(parent, args); }
  ~PageControl() override;
  void Create(Window* parent, const CreateArgs& args);

  Page& AddPage(std::wstring_view caption, int imageIndex = -1);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  Page& PageAt(int index) { return *pages_.at(static_cast<size_t>(index)); }
  // The page shown; -1 when there is none.
  int ActivePage() const;
  void SetActivePage(int index);
  // Images of the tab labels, drawn by `draw` at 16x16 design size for the
  // current DPI (again after a DPI change).
  void SetImages(int count, ImagePainter draw);

  // The user chose another tab.
  std::function<void()> onChange;

 protected:
  bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  RECT AlignRect() const override;
  void DpiChanged() override;

 private:
  void ShowOnly(int index);
  void BuildImages();
  std::vector<std::unique_ptr<Page>> pages_;
  HIMAGELIST images_ = nullptr;
  int imageCount_ = 0;
  ImagePainter drawImage_;
};

// Builds an image list of `count` images of size x size pixels, each drawn by
// `draw` over a transparent background (edges keep their partial coverage).
HIMAGELIST MakeImageList(int size, int count, const ImagePainter& draw, int dpi);

}  // namespace lmv::win
