/*
 * Implements the program's controls on native Win32 windows. Each Create fills a CreateSpec
 * through ChildSpec, adds the styles of its kind, calls Window::Create and then ApplyCommonArgs or
 * its own setup. Notifications reflected back from the parent reach HandleReflected, which turns
 * them into onClick, onChange and similar callbacks and reports whether it consumed them. Controls
 * painted here draw in Paint with the font for their DPI, and with theme parts when visual styles
 * are on, and DpiChanged recomputes whatever depends on scale. An owner-drawn ListBox keeps its
 * horizontal extent and a tooltip in step with its items, and MakeImageList builds alpha icons for
 * the page control's tabs.
 */
#include "win/Controls.h"

#include "win/Dib.h"
#include "win/Form.h"

#include <uxtheme.h>
#include <vsstyle.h>
#include <vssym32.h>
#include <windowsx.h>

#include <algorithm>
#include <stdexcept>

namespace lmv::win {

namespace {

// Traits for UniqueResource, so that an opened theme is closed with CloseThemeData when its Theme
// goes out of scope; a null handle counts as no theme.
struct ThemeTraits {
  using Handle = HTHEME;
  static constexpr bool kImplicit = false;
  static bool IsValid(HTHEME h) { return h != nullptr; }
  static void Release(HTHEME h) { CloseThemeData(h); }
};
using Theme = UniqueResource<ThemeTraits>;

// The open theme of a window's class; null when the window is not themed
// (classic look, or no visual styles).
Theme OpenTheme(HWND hwnd, const wchar_t* cls) { return Theme(IsAppThemed() ? OpenThemeData(hwnd, cls) : nullptr); }

// The height of one line in the font currently selected into `dc`; callers select the font for the
// DPI first.
int TextHeight(HDC dc) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  return tm.tmHeight;
}

}  // namespace

// ---------------------------------------------------------------- Button, CheckBox

bool ButtonControl::HandleReflected(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  // BN_CLICKED reaches the button through its parent's WM_COMMAND; true marks it as handled, and
  // every other reflected message is left alone with false.
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    if (onClick) onClick();
    result = 0;
    return true;
  }
  return false;
}

void Button::Create(Window* parent, const CreateArgs& args) {
  CreateSpec spec = ChildSpec(parent, WC_BUTTONW, args);
  // BS_DEFPUSHBUTTON gives the button the default frame; WS_TABSTOP puts it in the Tab order.
  spec.style = (args.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP;
  Window::Create(spec);
  // The form finds its default button by this identifier (Form::DefaultButton).
  if (args.defaultButton) SetWindowLongPtrW(hwnd(), GWLP_ID, kDefaultButtonId);
  if (args.cancelButton) {
    // A button whose root window is not a Form is never registered as a cancel button.
    if (auto* form = dynamic_cast<Form*>(Root())) form->SetCancelButton(this);
  }
  ApplyCommonArgs(args);
}

// BM_CLICK makes the control act as if pressed, so the BN_CLICKED it produces reaches onClick just
// as a mouse click does.
void Button::Click() { SendMessageW(hwnd(), BM_CLICK, 0, 0); }

void CheckBox::Create(Window* parent, const CreateArgs& args) {
  CreateSpec spec = ChildSpec(parent, WC_BUTTONW, args);
  // BS_AUTOCHECKBOX flips its own check on every click, so no code here has to toggle it.
  spec.style = BS_AUTOCHECKBOX | WS_TABSTOP;
  Window::Create(spec);
  // BM_SETCHECK sends no notification, so the initial check calls no onClick.
  if (args.checked) SendMessageW(hwnd(), BM_SETCHECK, BST_CHECKED, 0);
  ApplyCommonArgs(args);
}

bool CheckBox::Checked() const { return SendMessageW(hwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) {
  // A call that changes nothing calls no onClick; a real change calls it by hand, because
  // BM_SETCHECK alone raises no notification.
  if (Checked() == checked) return;
  SendMessageW(hwnd(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (onClick) onClick();
}

// ---------------------------------------------------------------- Edit

void Edit::Create(Window* parent, const CreateArgs& args) {
  CreateSpec spec = ChildSpec(parent, WC_EDITW, args);
  // ES_AUTOHSCROLL lets the text run past the right edge instead of stopping at the control's
  // width.
  spec.style = ES_AUTOHSCROLL | WS_TABSTOP | (args.password ? ES_PASSWORD : 0) | (args.readOnly ? ES_READONLY : 0);
  spec.exStyle = WS_EX_CLIENTEDGE;
  Window::Create(spec);
  // Every character is shown as '*'; the text itself stays as typed.
  if (args.password) SendMessageW(hwnd(), EM_SETPASSWORDCHAR, L'*', 0);
  ApplyCommonArgs(args);
}

void Edit::SetReadOnly(bool readOnly) { SendMessageW(hwnd(), EM_SETREADONLY, readOnly, 0); }

bool Edit::Modified() const { return SendMessageW(hwnd(), EM_GETMODIFY, 0, 0) != 0; }

void Edit::SetModified(bool modified) { SendMessageW(hwnd(), EM_SETMODIFY, modified, 0); }

void Edit::Wipe() {
  const int n = GetWindowTextLengthW(hwnd());
  // Written over the old text first, so that the edit's buffer no longer holds it.
  if (n > 0) SetText(std::wstring(static_cast<std::size_t>(n), L' '));
  SetText(L"");
  // The undo buffer would otherwise still hold the old text, and Ctrl+Z could bring it back.
  SendMessageW(hwnd(), EM_EMPTYUNDOBUFFER, 0, 0);
}

// Copies the edit's text into a buffer the object owns: n + 1 characters leave room for the
// terminator, and a failed read gives length 0. For "abc", n is 3, the buffer has 4 characters and
// length_ is 3.
SecretText::SecretText(const Edit& edit) {
  const int n = GetWindowTextLengthW(edit.hwnd());
  buffer_.assign(static_cast<std::size_t>(std::max(n, 0)) + 1, L'\0');
  length_ = static_cast<std::size_t>(std::max(0, GetWindowTextW(edit.hwnd(), buffer_.data(), n + 1)));
}

// SecureZeroMemory is not removed by the optimiser as a write to memory about to be freed, so the
// copy of the text does not outlive the object.
SecretText::~SecretText() { SecureZeroMemory(buffer_.data(), buffer_.size() * sizeof(wchar_t)); }

bool Edit::HandleReflected(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  if (msg == WM_COMMAND && HIWORD(wp) == EN_CHANGE) {
    if (onChange) onChange();
    result = 0;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- ListBox

ListBox::~ListBox() {
  // The tooltip is a separate window, so it is destroyed together with the list.
  if (tips_) DestroyWindow(tips_);
}

void ListBox::Create(Window* parent, const CreateArgs& args) {
  // display_ is stored before the window exists, because the styles below already depend on
  // OwnerDrawn().
  display_ = args.display;
  CreateSpec spec = ChildSpec(parent, WC_LISTBOXW, args);
  // LBS_HASSTRINGS keeps the texts inside the control even when owner drawn, so Item can read them
  // back; LBS_NOINTEGRALHEIGHT keeps the given height instead of rounding it to whole items; the
  // horizontal scroll bar uses the extent set by SetExtent.
  spec.style = LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP |
               (args.multiSelect ? LBS_EXTENDEDSEL : 0) | (OwnerDrawn() ? LBS_OWNERDRAWFIXED | WS_HSCROLL : 0);
  spec.exStyle = WS_EX_CLIENTEDGE;
  Window::Create(spec);
  if (OwnerDrawn()) {
    SetItemHeightForFont();
    // One tool for the whole list, whose text is asked for when it shows:
    // the item under the mouse at that moment.
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(), nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    if (tips_) {
      TTTOOLINFOW ti{};
      ti.cbSize = sizeof ti;
      // TTF_IDISHWND makes the list's whole window the tool, TTF_SUBCLASS lets the tooltip watch
      // the list's mouse messages itself, and LPSTR_TEXTCALLBACKW makes it ask for its text
      // through TTN_GETDISPINFOW in HandleMessage.
      ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      ti.hwnd = hwnd();
      ti.uId = reinterpret_cast<UINT_PTR>(hwnd());
      ti.lpszText = LPSTR_TEXTCALLBACKW;
      SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
      // With the maximum width set to the screen's width, a long item text wraps only at that
      // width.
      SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN));
    }
  }
  ApplyCommonArgs(args);
}

void ListBox::SetItemHeightForFont() {
  WindowDc dc(hwnd());
  SelectObjectScope font(dc, FontHandleForDpi());
  // The item height is a line of the font plus Scale(2): a 16-pixel line gives 18 where Scale(2)
  // is 2.
  SendMessageW(hwnd(), LB_SETITEMHEIGHT, 0, TextHeight(dc) + Scale(2));
}

int ListBox::ItemWidth(HDC dc, const std::wstring& item) const {
  // The width is the text with Scale(2) on each side, plus Scale(8) and the detail when there is
  // one: a 100-pixel text and a 40-pixel detail give 2 + 100 + 2 + 8 + 40 = 152 at a scale of 1.
  const ItemDisplay shown = display_(item);
  SIZE text{}, detail{};
  GetTextExtentPoint32W(dc, shown.text.c_str(), static_cast<int>(shown.text.size()), &text);
  int width = Scale(2) + text.cx + Scale(2);
  if (!shown.detail.empty()) {
    GetTextExtentPoint32W(dc, shown.detail.c_str(), static_cast<int>(shown.detail.size()), &detail);
    width += Scale(8) + detail.cx;
  }
  return width;
}

void ListBox::SetExtent(int widest) {
  // widest_ lets Insert and Delete decide whether the extent changes without measuring every item
  // again.
  widest_ = widest;
  SendMessageW(hwnd(), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);
}

void ListBox::MeasureAll() {
  WindowDc dc(hwnd());
  SelectObjectScope font(dc, FontHandleForDpi());
  int widest = 0;
  // Measures every item, so its cost grows with the list; only DpiChanged and deletion of the
  // widest item call it.
  for (int i = 0, n = Count(); i < n; ++i) widest = std::max(widest, ItemWidth(dc, Item(i)));
  SetExtent(widest);
}

void ListBox::DpiChanged() {
  // Only an owner-drawn list takes its item height and extent from the font.
  if (!OwnerDrawn()) return;
  SetItemHeightForFont();
  MeasureAll();
}

int ListBox::ItemAt(POINT client) const {
  const LRESULT r = SendMessageW(hwnd(), LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
  if (HIWORD(r) != 0) return -1;  // outside every item
  const int index = LOWORD(r);
  // An index not below Count is treated as no item.
  return index < Count() ? index : -1;
}

void ListBox::DrawItem(const DRAWITEMSTRUCT& item) {
  const HDC dc = item.hDC;
  const RECT& r = item.rcItem;
  // itemID -1 is an empty list that has the focus: only the focus rectangle is drawn.
  if (item.itemID == static_cast<UINT>(-1)) {
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
    return;
  }
  const bool selected = item.itemState & ODS_SELECTED;
  // The text goes grey when either the item or the whole list is disabled.
  const bool enabled = !(item.itemState & ODS_DISABLED) && Enabled();
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const ItemDisplay shown = display_(Item(static_cast<int>(item.itemID)));
  SavedDcState saved(dc);
  SelectObject(dc, FontHandleForDpi());
  SetBkMode(dc, TRANSPARENT);
  RECT text = r;
  text.left += Scale(2);
  ::SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT;
  // DT_NOPREFIX shows '&' as itself instead of as an underline marker.
  DrawTextW(dc, shown.text.c_str(), static_cast<int>(shown.text.size()), &text, format);
  if (!shown.detail.empty()) {
    SIZE width{};
    // The detail starts where the text ends, measured with the same font, plus a gap of Scale(8),
    // matching the widths ItemWidth reports.
    GetTextExtentPoint32W(dc, shown.text.c_str(), static_cast<int>(shown.text.size()), &width);
    text.left += width.cx + Scale(8);
    // Grey on the window colour; on the selection the highlight's text
    // colour, which grey would not stand out from.
    ::SetTextColor(dc, GetSysColor(selected && enabled ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, shown.detail.c_str(), static_cast<int>(shown.detail.size()), &text, format);
  }
  // The focus rectangle is drawn last, over the text.
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

LRESULT ListBox::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (tips_) {
    if (msg == WM_NOTIFY) {
      auto* nm = reinterpret_cast<NMHDR*>(lp);
      // The tooltip's owner is the list, so its request for text arrives here; the text is chosen
      // for the item under the mouse at that moment.
      if (nm && nm->hwndFrom == tips_ && nm->code == TTN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
        POINT at{};
        GetCursorPos(&at);
        ScreenToClient(hwnd(), &at);
        tipItem_ = ItemAt(at);
        tipText_ = tipItem_ >= 0 ? Item(tipItem_) : std::wstring();
        // The tooltip reads this pointer after the return, so the text lives in the member
        // tipText_ rather than in a local; no item gives an empty tip.
        info->lpszText = tipText_.data();
        info->hinst = nullptr;
        return 0;
      }
    } else if (msg == WM_MOUSEMOVE) {
      // Another item under the mouse: the tip of the last one goes, and the
      // tip comes again after its delay, with the new item.
      POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (ItemAt(at) != tipItem_ && IsWindowVisible(tips_)) {
        SendMessageW(tips_, TTM_POP, 0, 0);
        // A MSG is built from this message, with the cursor position in screen coordinates,
        // because the relayed event needs a whole MSG.
        MSG move{hwnd(), msg, wp, lp, static_cast<DWORD>(GetMessageTime()), {}};
        GetCursorPos(&move.pt);
        SendMessageW(tips_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
      }
    }
  }
  return Window::HandleMessage(msg, wp, lp);
}

void ListBox::CheckIndex(int index, int limit) const {
  // `limit` is Count for an existing item and Count + 1 for a position to insert at, where Count
  // itself means appending.
  if (index < 0 || index >= limit) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

int ListBox::Count() const { return static_cast<int>(SendMessageW(hwnd(), LB_GETCOUNT, 0, 0)); }

std::wstring ListBox::Item(int index) const {
  CheckIndex(index, Count());
  auto len = SendMessageW(hwnd(), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // One extra character for the terminator; LB_GETTEXT returns the length without it, and LB_ERR
  // clamps to an empty string.
  std::wstring s(static_cast<size_t>(len) + 1, L'\0');
  len = SendMessageW(hwnd(), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(std::max<LRESULT>(len, 0)));
  return s;
}

std::vector<std::wstring> ListBox::Items() const {
  std::vector<std::wstring> v;
  int n = Count();
  v.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v.push_back(Item(i));
  return v;
}

void ListBox::Add(std::wstring_view text) { Insert(Count(), text); }

void ListBox::Insert(int index, std::wstring_view text) {
  CheckIndex(index, Count() + 1);
  std::wstring t(text);
  auto r = SendMessageW(hwnd(), LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(t.c_str()));
  // Either error code means nothing was added, so the extent stays as it was.
  if (r == LB_ERR || r == LB_ERRSPACE) throw std::runtime_error("Out of memory for the list");
  if (OwnerDrawn()) {
    WindowDc dc(hwnd());
    SelectObjectScope font(dc, FontHandleForDpi());
    const int width = ItemWidth(dc, t);
    // A new item can only widen the list, so a narrower one leaves the extent alone.
    if (width > widest_) SetExtent(width);
  }
}

void ListBox::Delete(int index) {
  CheckIndex(index, Count());
  int width = 0;
  if (OwnerDrawn()) {
    WindowDc dc(hwnd());
    SelectObjectScope font(dc, FontHandleForDpi());
    // The width is measured before the deletion, while the text can still be read.
    width = ItemWidth(dc, Item(index));
  }
  SendMessageW(hwnd(), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  // Only the widest item's going can make the list narrower.
  if (OwnerDrawn() && width >= widest_) MeasureAll();
}

void ListBox::Move(int from, int to) {
  int n = Count();
  CheckIndex(from, n);
  CheckIndex(to, n);
  if (from == to) return;
  std::wstring text = Item(from);
  // Redraw stays off between the delete and the insert; the catch takes the update count back down
  // before passing a failure on. After the delete Count is n - 1 and `to` is at most n - 1, so the
  // insert always passes its check: from 0 to 2 in three items puts the item last.
  BeginUpdate();
  try {
    Delete(from);
    Insert(to, text);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void ListBox::Clear() {
  SendMessageW(hwnd(), LB_RESETCONTENT, 0, 0);
  // With no items the widest width is 0.
  if (OwnerDrawn()) SetExtent(0);
}

bool ListBox::Selected(int index) const {
  CheckIndex(index, Count());
  // LB_GETSEL returns a positive value for a selected item, 0 otherwise and LB_ERR on failure, so
  // only a positive value counts.
  return SendMessageW(hwnd(), LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

void ListBox::SetSelected(int index, bool selected) {
  CheckIndex(index, Count());
  // In a multi-selection list one item is selected or cleared on its own; in a single-selection
  // list clearing any index clears the selection, whichever item held it.
  if (GetWindowLongPtrW(hwnd(), GWL_STYLE) & LBS_EXTENDEDSEL) {
    SendMessageW(hwnd(), LB_SETSEL, selected, index);
  } else {
    SendMessageW(hwnd(), LB_SETCURSEL, selected ? static_cast<WPARAM>(index) : static_cast<WPARAM>(-1), 0);
  }
}

std::vector<int> ListBox::SelectedIndices() const {
  if (!(GetWindowLongPtrW(hwnd(), GWL_STYLE) & LBS_EXTENDEDSEL)) {
    // LB_ERR here means no item is selected.
    auto i = SendMessageW(hwnd(), LB_GETCURSEL, 0, 0);
    if (i == LB_ERR) return {};
    return {static_cast<int>(i)};
  }
  auto n = SendMessageW(hwnd(), LB_GETSELCOUNT, 0, 0);
  if (n <= 0) return {};
  std::vector<int> v(static_cast<size_t>(n));
  // The vector is cut down to the number of indices actually written.
  n = SendMessageW(hwnd(), LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(v.data()));
  v.resize(static_cast<size_t>(std::max<LRESULT>(n, 0)));
  return v;
}

int ListBox::ItemIndex() const {
  // Without extended selection this is the selected item, or -1 for none; with it this is the
  // caret item, which need not be selected.
  if (Count() == 0) return -1;
  if (!(GetWindowLongPtrW(hwnd(), GWL_STYLE) & LBS_EXTENDEDSEL))
    return static_cast<int>(SendMessageW(hwnd(), LB_GETCURSEL, 0, 0));
  return static_cast<int>(SendMessageW(hwnd(), LB_GETCARETINDEX, 0, 0));
}

void ListBox::SetItemIndex(int index) {
  CheckIndex(index, Count());
  if (GetWindowLongPtrW(hwnd(), GWL_STYLE) & LBS_EXTENDEDSEL) {
    // FALSE scrolls the list until the item is wholly in view.
    SendMessageW(hwnd(), LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
  } else {
    SendMessageW(hwnd(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void ListBox::BeginUpdate() {
  // updates_ counts nested calls: only the first turns redraw off and only the matching last
  // EndUpdate turns it on again; an EndUpdate without a BeginUpdate does nothing.
  if (updates_++ == 0) SendMessageW(hwnd(), WM_SETREDRAW, FALSE, 0);
}

void ListBox::EndUpdate() {
  if (updates_ == 0) return;
  if (--updates_ == 0) {
    SendMessageW(hwnd(), WM_SETREDRAW, TRUE, 0);
    // Turning redraw on does not paint what changed meanwhile, so the whole list is invalidated.
    InvalidateRect(hwnd(), nullptr, TRUE);
  }
}

bool ListBox::HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  if (msg == WM_COMMAND && HIWORD(wp) == LBN_SELCHANGE) {
    if (onClick) onClick();
    result = 0;
    return true;
  }
  // The parent reflects WM_DRAWITEM to the list; TRUE tells the system the item is drawn.
  if (msg == WM_DRAWITEM && OwnerDrawn()) {
    DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    result = TRUE;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- GroupBox

void GroupBox::Create(Window* parent, const CreateArgs& args) {
  // WS_EX_CONTROLPARENT lets Tab and the arrow keys move into the children, and WS_CLIPCHILDREN
  // keeps the frame's painting off them.
  CreateSpec spec = ChildSpec(parent, nullptr, args);
  spec.style = WS_CLIPCHILDREN;
  spec.exStyle = WS_EX_CONTROLPARENT;
  textColor_ = args.textColor;
  Window::Create(spec);
  ApplyCommonArgs(args);
}

void GroupBox::SetTextColor(COLORREF c) {
  textColor_ = c;
  Invalidate();
}

RECT GroupBox::AlignRect() const {
  RECT r = ClientRectPx();
  WindowDc dc(hwnd());
  SelectObjectScope font(dc, FontHandleForDpi());
  // Children start below the caption line: with a 16-pixel line and a scale of 1 the top moves
  // down by 17, then every side moves in by 2.
  r.top += TextHeight(dc) + Scale(1);
  InflateRect(&r, -Scale(2), -Scale(2));
  return r;
}

void GroupBox::Paint(HDC dc, const RECT& client) {
  SavedDcState saved(dc);
  SelectObject(dc, FontHandleForDpi());
  std::wstring text = Text();
  int th = TextHeight(dc);
  RECT frame = client;
  // The frame starts half a line down, so its top edge runs through the middle of the caption.
  frame.top += th / 2;
  RECT textRect{Scale(8), 0, Scale(8), th};
  if (!text.empty()) {
    RECT calc{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // The caption's slot is its measured width plus Scale(4); clipping it out keeps the frame line
    // from crossing the caption.
    textRect.right = textRect.left + calc.right + Scale(4);
    ExcludeClipRect(dc, textRect.left, textRect.top, textRect.right, textRect.bottom);
  }
  bool enabled = Enabled();
  Theme theme = OpenTheme(hwnd(), L"BUTTON");
  COLORREF color = textColor_.value_or(GetSysColor(COLOR_WINDOWTEXT));
  if (theme) {
    DrawThemeBackground(theme.get(), dc, BP_GROUPBOX, enabled ? GBS_NORMAL : GBS_DISABLED, &frame, nullptr);
    // A colour set through args or SetTextColor wins over the theme's caption colour.
    if (!textColor_) GetThemeColor(theme.get(), BP_GROUPBOX, GBS_NORMAL, TMT_TEXTCOLOR, &color);
  } else {
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  }
  // The clipping is removed so that the caption can be drawn in the slot the frame left open.
  SelectClipRgn(dc, nullptr);
  if (!text.empty()) {
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, enabled ? color : GetSysColor(COLOR_GRAYTEXT));
    // Moved in by Scale(2), the caption sits in the middle of its slot.
    textRect.left += Scale(2);
    DrawTextW(dc, text.c_str(), -1, &textRect, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
  }
}

// ---------------------------------------------------------------- RadioGroup

class RadioGroup::Item : public Window {
 public:
  // BS_RADIOBUTTON checks nothing by itself; the group sets every check in SetItemIndex. WS_GROUP
  // on the first button starts a group for arrow-key navigation.
  Item(RadioGroup* group, int index, const std::wstring& text) : group_(group), index_(index) {
    CreateSpec spec;
    spec.parent = group;
    spec.className = WC_BUTTONW;
    spec.text = text;
    spec.style = BS_RADIOBUTTON | WS_TABSTOP | (index == 0 ? WS_GROUP : 0);
    Create(spec);
  }

 protected:
  bool HandleReflected(UINT msg, WPARAM wp, LPARAM, LRESULT& result) override {
    // A quick second click arrives as BN_DOUBLECLICKED and must select the item too.
    if (msg == WM_COMMAND && (HIWORD(wp) == BN_CLICKED || HIWORD(wp) == BN_DOUBLECLICKED)) {
      group_->SetItemIndex(index_);
      result = 0;
      return true;
    }
    return false;
  }

 private:
  RadioGroup* group_;
  int index_;
};

RadioGroup::~RadioGroup() = default;

void RadioGroup::Create(Window* parent, const CreateArgs& args) {
  // The box is always created enabled; a disabled group disables each of its buttons at the end
  // instead.
  GroupBox::Create(parent, GroupBox::CreateArgs{.text = args.text,
                                                .bounds = args.bounds,
                                                .align = args.align,
                                                .visible = args.visible,
                                                .enabled = true});
  for (size_t i = 0; i < args.items.size(); ++i)
    buttons_.push_back(std::make_unique<Item>(this, static_cast<int>(i), args.items[i]));
  ArrangeItems();
  // An initial index outside the items checks no button, and setting the initial check calls no
  // onClick.
  if (args.itemIndex >= 0 && args.itemIndex < Count()) {
    itemIndex_ = args.itemIndex;
    SendMessageW(buttons_[static_cast<size_t>(itemIndex_)]->hwnd(), BM_SETCHECK, BST_CHECKED, 0);
  }
  ApplyCommonArgs(args);
  if (!args.enabled) {
    for (auto& b : buttons_) b->SetEnabled(false);
  }
}

void RadioGroup::SetItemIndex(int index) {
  // -1 is allowed and clears every check; an unchanged index returns before onClick.
  if (index < -1 || index >= Count()) throw std::out_of_range("radio item index out of range");
  if (index == itemIndex_) return;
  itemIndex_ = index;
  for (int i = 0; i < Count(); ++i)
    SendMessageW(buttons_[static_cast<size_t>(i)]->hwnd(), BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
  if (onClick) onClick();
}

void RadioGroup::ArrangeItems() {
  if (buttons_.empty()) return;
  RECT area = AlignRect();
  int n = Count();
  // The area is shared out evenly by integer division: 100 pixels and 3 items give 33 each, and 1
  // pixel stays empty at the bottom.
  int h = (area.bottom - area.top) / n;
  for (int i = 0; i < n; ++i) {
    SetWindowPos(buttons_[static_cast<size_t>(i)]->hwnd(), nullptr, area.left + Scale(6), area.top + i * h,
                 std::max(0, static_cast<int>(area.right - area.left) - Scale(8)), h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void RadioGroup::DpiChanged() { ArrangeItems(); }

LRESULT RadioGroup::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // A new size spreads the buttons over the new area before the default handling.
  if (msg == WM_SIZE) ArrangeItems();
  return GroupBox::HandleMessage(msg, wp, lp);
}

// ---------------------------------------------------------------- Label

void Label::Create(Window* parent, const CreateArgs& args) {
  textColor_ = args.textColor;
  transparent_ = args.transparent;
  // Only a label with no size and no alignment fits its text, which it does again on every caption
  // change and DPI change.
  autoSize_ = args.bounds.w == 0 && args.bounds.h == 0 && args.align == Align::None;
  Window::Create(ChildSpec(parent, nullptr, args));
  SetCursor(args.cursor);
  if (autoSize_) FitToText();
}

void Label::SetCaption(std::wstring_view text) {
  SetText(text);
  if (autoSize_) FitToText();
  // What was under the old text must be painted again.
  if (Parent()) {
    RECT r = BoundsPx();
    InvalidateRect(Parent()->hwnd(), &r, TRUE);
  }
}

void Label::SetTextColor(COLORREF c) {
  textColor_ = c;
  Invalidate();
}

void Label::FitToText() {
  WindowDc dc(hwnd());
  SelectObjectScope font(dc, FontHandleForDpi());
  std::wstring text = Text();
  RECT calc{0, 0, 0, 0};
  // Empty text still takes one line's height and no width.
  if (text.empty()) {
    calc.bottom = TextHeight(dc);
  } else {
    // Without DT_SINGLELINE the measure covers every line of a text broken by newlines.
    DrawTextW(dc, text.c_str(), -1, &calc, DT_CALCRECT | DT_NOPREFIX);
  }
  ResizePx(calc.right, calc.bottom);
}

void Label::DpiChanged() {
  if (autoSize_) FitToText();
}

LRESULT Label::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) return 1;  // Paint draws the background too
  return Window::HandleMessage(msg, wp, lp);
}

void Label::Paint(HDC dc, const RECT& client) {
  if (transparent_) {
    // A transparent label first paints what its parent shows behind it, as Label::HandleMessage
    // skips the erase.
    PaintParentBackground(dc, client);
  } else {
    FillRect(dc, &client, BackgroundBrush());
  }
  SavedDcState saved(dc);
  SelectObject(dc, FontHandleForDpi());
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, Enabled() ? textColor_.value_or(GetSysColor(COLOR_WINDOWTEXT)) : GetSysColor(COLOR_GRAYTEXT));
  RECT r = client;
  std::wstring text = Text();
  DrawTextW(dc, text.c_str(), -1, &r, DT_NOPREFIX | DT_LEFT | DT_TOP);
}

// ---------------------------------------------------------------- Panel

void Panel::Create(Window* parent, const CreateArgs& args) {
  CreateSpec spec = ChildSpec(parent, nullptr, args);
  spec.style = WS_CLIPCHILDREN;
  spec.exStyle = WS_EX_CONTROLPARENT;
  border_ = args.border;
  Window::Create(spec);
  ApplyCommonArgs(args);
}

RECT Panel::AlignRect() const {
  RECT r = ClientRectPx();
  // The bordered panel gives its aligned children a client area one scaled pixel smaller on each
  // side, so they leave the raised edge visible.
  if (border_) InflateRect(&r, -Scale(1), -Scale(1));
  return r;
}

void Panel::Paint(HDC dc, const RECT& client) {
  RECT r = client;
  if (border_) DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  std::wstring text = Text();
  if (text.empty()) return;
  SavedDcState saved(dc);
  SelectObject(dc, FontHandleForDpi());
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // The panel's text is drawn centred on a single line.
  DrawTextW(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// ---------------------------------------------------------------- PaintBox

void PaintBox::Create(Window* parent, const CreateArgs& args) { Window::Create(ChildSpec(parent, nullptr, args)); }

void PaintBox::Paint(HDC dc, const RECT& client) {
  if (onPaint) {
    SavedDcState saved(dc);
    // The handler gets the DPI so that it can scale its own drawing.
    onPaint(dc, client, DpiValue());
  }
}

// ---------------------------------------------------------------- TrackBar

void TrackBar::Create(Window* parent, const CreateArgs& args) {
  CreateSpec spec = ChildSpec(parent, TRACKBAR_CLASSW, args);
  // Tick marks are drawn only when a frequency above 0 is given.
  spec.style = TBS_HORZ | TBS_BOTTOM | WS_TABSTOP | (args.tickFrequency > 0 ? TBS_AUTOTICKS : TBS_NOTICKS);
  Window::Create(spec);
  // The range is set before the position, so that SetPosition clamps against the new range.
  SetRange(args.min, args.max);
  SetLineSize(args.lineSize);
  SetPageSize(args.pageSize);
  if (args.tickFrequency > 0) SetTickFrequency(args.tickFrequency);
  SetPosition(args.position);
  ApplyCommonArgs(args);
}

void TrackBar::SetRange(int min, int max) {
  SendMessageW(hwnd(), TBM_SETRANGEMIN, FALSE, min);
  // Only the second message asks for a redraw, so the control repaints once for both ends.
  SendMessageW(hwnd(), TBM_SETRANGEMAX, TRUE, max);
  // The control may move its position into the new range; last_ takes that position so the next
  // scroll message does not report it as the user's change.
  last_ = Position();
}

int TrackBar::Min() const { return static_cast<int>(SendMessageW(hwnd(), TBM_GETRANGEMIN, 0, 0)); }
int TrackBar::Max() const { return static_cast<int>(SendMessageW(hwnd(), TBM_GETRANGEMAX, 0, 0)); }

void TrackBar::SetPosition(int position) {
  // The upper bound is at least Min, so a reversed range still gives a valid clamp: Min 10 and Max
  // 5 clamp every position to 10.
  position = std::clamp(position, Min(), std::max(Min(), Max()));
  SendMessageW(hwnd(), TBM_SETPOS, TRUE, position);
  // Recording the position here keeps this change by code from calling onChange on the next scroll
  // message.
  last_ = position;
}

int TrackBar::Position() const { return static_cast<int>(SendMessageW(hwnd(), TBM_GETPOS, 0, 0)); }

void TrackBar::SetLineSize(int v) { SendMessageW(hwnd(), TBM_SETLINESIZE, 0, v); }
int TrackBar::LineSize() const { return static_cast<int>(SendMessageW(hwnd(), TBM_GETLINESIZE, 0, 0)); }
void TrackBar::SetPageSize(int v) { SendMessageW(hwnd(), TBM_SETPAGESIZE, 0, v); }
int TrackBar::PageSize() const { return static_cast<int>(SendMessageW(hwnd(), TBM_GETPAGESIZE, 0, 0)); }
void TrackBar::SetTickFrequency(int v) { SendMessageW(hwnd(), TBM_SETTICFREQ, static_cast<WPARAM>(v), 0); }

bool TrackBar::HandleReflected(UINT msg, WPARAM, LPARAM, LRESULT& result) {
  if (msg != WM_HSCROLL && msg != WM_VSCROLL) return false;
  // Every scroll message compares against last_, so a thumb dragged back to where it was calls no
  // onChange.
  int pos = Position();
  if (pos != last_) {
    last_ = pos;
    if (onChange) onChange();
  }
  result = 0;
  return true;
}

// ---------------------------------------------------------------- SpinButton

void SpinButton::Create(Window* parent, const CreateArgs& args) {
  Window::Create(ChildSpec(parent, UPDOWN_CLASSW, args));
  // The position never moves (every change is refused below): only the
  // direction of each press matters.
  SendMessageW(hwnd(), UDM_SETRANGE32, 0, 100);
  // 50 in the middle of 0 to 100 leaves room for a step either way.
  SendMessageW(hwnd(), UDM_SETPOS32, 0, 50);
  ApplyCommonArgs(args);
}

bool SpinButton::HandleReflected(UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
  if (msg != WM_NOTIFY) return false;
  auto* nm = reinterpret_cast<NMUPDOWN*>(lp);
  if (nm->hdr.code != UDN_DELTAPOS) return false;
  // The sign of iDelta gives the direction of the press; 0 calls neither handler.
  if (nm->iDelta > 0) {
    if (onUpClick) onUpClick();
  } else if (nm->iDelta < 0) {
    if (onDownClick) onDownClick();
  }
  result = TRUE;
  return true;
}

// ---------------------------------------------------------------- StatusBar

void StatusBar::Create(Window* parent, const CreateArgs& args) {
  CreateSpec spec = ChildSpec(parent, STATUSCLASSNAMEW, args);
  // CCS_NOPARENTALIGN and CCS_NORESIZE keep the bar from placing and sizing itself, leaving both
  // to the bounds and alignment it was given.
  spec.style = CCS_NOPARENTALIGN | CCS_NORESIZE | (args.sizeGrip ? SBARS_SIZEGRIP : 0);
  // With no widths given there is one panel, and -1 makes it stretch to the right edge.
  widths_ = args.panelWidths.empty() ? std::vector<int>{-1} : args.panelWidths;
  Window::Create(spec);
  ApplyParts();
}

void StatusBar::ApplyParts() {
  std::vector<int> edges;
  int x = 0;
  // Each width becomes the right edge of its panel and a -1 stretches to the bar's end and ends
  // the list: widths {100, 50, -1} at a scale of 1 give edges 100, 150, -1.
  for (int w : widths_) {
    if (w < 0) {
      edges.push_back(-1);
      break;
    }
    x += Scale(w);
    edges.push_back(x);
  }
  SendMessageW(hwnd(), SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void StatusBar::DpiChanged() { ApplyParts(); }

void StatusBar::SetPanelText(int panel, std::wstring_view text) {
  if (panel < 0 || panel >= PanelCount()) throw std::out_of_range("status panel out of range");
  std::wstring t(text);
  SendMessageW(hwnd(), SB_SETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(t.c_str()));
}

std::wstring StatusBar::PanelText(int panel) const {
  if (panel < 0 || panel >= PanelCount()) throw std::out_of_range("status panel out of range");
  // The low word holds the length; the high word holds how the text is drawn.
  auto len = LOWORD(SendMessageW(hwnd(), SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel), 0));
  std::wstring t(static_cast<size_t>(len) + 1, L'\0');
  SendMessageW(hwnd(), SB_GETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(t.data()));
  t.resize(len);
  return t;
}

// ---------------------------------------------------------------- Splitter

void Splitter::Create(Window* parent, const CreateArgs& args) {
  // A splitter works only at an edge, next to a window aligned to the same edge.
  if (args.align == Align::None || args.align == Align::Client) throw std::invalid_argument("splitter needs an edge");
  CreateSpec spec = ChildSpec(parent, nullptr, args);
  spec.bounds = Bounds{0, 0, args.size, args.size};
  minSize_ = args.minSize;
  Window::Create(spec);
  SetCursor(Horizontal() ? Cursor::SizeWE : Cursor::SizeNS);
}

bool Splitter::Horizontal() const { return GetAlign() == Align::Left || GetAlign() == Align::Right; }

// The neighbour is the visible sibling aligned to the same edge whose border touches the splitter
// on the side toward that edge, the window this splitter resizes.
Window* Splitter::Neighbour() const {
  if (!Parent()) return nullptr;
  RECT me = BoundsPx();
  for (Window* c : Parent()->Children()) {
    if (c == this || c->GetAlign() != GetAlign() || !c->Visible()) continue;
    RECT r = c->BoundsPx();
    switch (GetAlign()) {
      case Align::Left: if (r.right == me.left) return c; break;
      case Align::Right: if (r.left == me.right) return c; break;
      case Align::Top: if (r.bottom == me.top) return c; break;
      case Align::Bottom: if (r.top == me.bottom) return c; break;
      default: break;
    }
  }
  return nullptr;
}

void Splitter::MoveTo(int size) {
  Window* n = Neighbour();
  if (!n) return;
  bool horizontal = Horizontal();
  RECT nr = n->BoundsPx();
  int current = horizontal ? nr.right - nr.left : nr.bottom - nr.top;
  int lo = Scale(minSize_);
  int hi = INT_MAX;
  for (Window* c : Parent()->Children()) {
    if (c->GetAlign() == Align::Client && c->Visible()) {
      RECT cr = c->BoundsPx();
      // The first visible client-aligned sibling limits growth so it keeps at least the minimum
      // size: a 200-pixel neighbour, a 300-pixel client and a minimum of 50 at a scale of 1 give
      // hi = 450.
      hi = current + (horizontal ? cr.right - cr.left : cr.bottom - cr.top) - Scale(minSize_);
      break;
    }
  }
  size = std::max(lo, std::min(size, hi));
  Bounds b = n->GetBounds();
  Dpi d{DpiValue()};
  // Bounds are kept unscaled, so the new pixel size is converted back at the window's DPI.
  if (horizontal) b.w = d.Unscale(size); else b.h = d.Unscale(size);
  n->SetBounds(b);
}

LRESULT Splitter::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (Window* n = Neighbour()) {
        dragging_ = true;
        SetCapture(hwnd());
        // Screen coordinates keep the start point fixed while the splitter itself moves under the
        // mouse.
        GetCursorPos(&start_);
        RECT r = n->BoundsPx();
        startSize_ = Horizontal() ? r.right - r.left : r.bottom - r.top;
      }
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_) {
        POINT p;
        GetCursorPos(&p);
        int delta = Horizontal() ? p.x - start_.x : p.y - start_.y;
        // A left or top splitter grows its neighbour as the mouse moves right or down; a right or
        // bottom one grows it the other way.
        bool grows = GetAlign() == Align::Left || GetAlign() == Align::Top;
        MoveTo(startSize_ + (grows ? delta : -delta));
      }
      break;
    case WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture, for instance to another window, ends the drag without a button
      // release.
      dragging_ = false;
      break;
    default:
      break;
  }
  return Window::HandleMessage(msg, wp, lp);
}

// ---------------------------------------------------------------- SpeedButton

void SpeedButton::Create(Window* parent, const CreateArgs& args) {
  glyph_ = args.glyph;
  images_ = args.images;
  imageIndex_ = args.imageIndex;
  Window::Create(ChildSpec(parent, nullptr, args));
  ApplyCommonArgs(args);
}

void SpeedButton::SetGlyph(GlyphPainter glyph) {
  glyph_ = std::move(glyph);
  Invalidate();
}

void SpeedButton::SetImage(HIMAGELIST images, int index) {
  images_ = images;
  imageIndex_ = index;
  Invalidate();
}

void SpeedButton::Click() {
  if (onClick) onClick();
}

LRESULT SpeedButton::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEMOVE: {
      RECT rc = ClientRectPx();
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      bool inside = PtInRect(&rc, pt) != FALSE;
      // Leave tracking is asked for on entering, so a WM_MOUSELEAVE follows once the mouse goes.
      if (!hot_ && inside) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd(), 0};
        TrackMouseEvent(&tme);
      }
      if (hot_ != inside) {
        hot_ = inside;
        Invalidate();
      }
      break;
    }
    case WM_MOUSELEAVE:
      hot_ = false;
      Invalidate();
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      pressed_ = true;
      Invalidate();
      if (msg == WM_LBUTTONDBLCLK) {
        // A quick second press is a second click, not a double-click.
        SetCapture(hwnd());
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      // Only a release while this button holds the capture after a press can click, and only
      // inside the button while it is enabled; a release outside ends the press without a click.
      if (pressed_ && GetCapture() == hwnd()) {
        pressed_ = false;
        Invalidate();
        ReleaseCapture();
        RECT rc = ClientRectPx();
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (PtInRect(&rc, pt) && Enabled() && onClick) onClick();
        return 0;
      }
      pressed_ = false;
      Invalidate();
      break;
    case WM_CAPTURECHANGED:
      pressed_ = false;
      Invalidate();
      break;
    default:
      break;
  }
  return Window::HandleMessage(msg, wp, lp);
}

void SpeedButton::Paint(HDC dc, const RECT& client) {
  bool enabled = Enabled();
  // The pushed look needs both the press and the mouse over the button, so dragging off shows it
  // raised again.
  bool down = pressed_ && hot_;
  if (enabled && (hot_ || pressed_)) {
    Theme theme = OpenTheme(hwnd(), L"TOOLBAR");
    RECT r = client;
    if (theme) {
      DrawThemeBackground(theme.get(), dc, TP_BUTTON, down ? TS_PRESSED : TS_HOT, &r, nullptr);
    } else {
      DrawEdge(dc, &r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
  }
  RECT area = client;
  // The picture gets a margin of Scale(4), and shifts one scaled pixel right and down while
  // pushed.
  InflateRect(&area, -Scale(4), -Scale(4));
  if (down) OffsetRect(&area, Scale(1), Scale(1));
  if (glyph_) {
    SavedDcState saved(dc);
    glyph_(dc, area, enabled, DpiValue());
  } else if (images_ && imageIndex_ >= 0) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images_, &cx, &cy);
    // The image is centred in the area; an image larger than the area starts above and left of it.
    int x = area.left + (area.right - area.left - cx) / 2;
    int y = area.top + (area.bottom - area.top - cy) / 2;
    ImageList_DrawEx(images_, imageIndex_, dc, x, y, cx, cy, CLR_NONE, CLR_NONE,
                     ILD_TRANSPARENT | (enabled ? 0 : ILD_BLEND50));
  }
}

// ---------------------------------------------------------------- PageControl

PageControl::~PageControl() {
  // The pages go first, then the image list the tab control draws from.
  pages_.clear();
  if (images_) ImageList_Destroy(images_);
}

void PageControl::Create(Window* parent, const CreateArgs& args) {
  CreateSpec spec = ChildSpec(parent, WC_TABCONTROLW, args);
  spec.style = WS_TABSTOP | WS_CLIPCHILDREN;
  spec.exStyle = WS_EX_CONTROLPARENT;
  Window::Create(spec);
}

Page& PageControl::AddPage(std::wstring_view caption, int imageIndex) {
  int index = PageCount();
  std::wstring text(caption);
  TCITEMW item{};
  item.mask = TCIF_TEXT | TCIF_IMAGE;
  item.pszText = text.data();
  item.iImage = imageIndex;
  SendMessageW(hwnd(), TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  auto page = std::make_unique<Page>();
  CreateSpec spec;
  spec.parent = this;
  spec.style = WS_CLIPCHILDREN;
  spec.exStyle = WS_EX_CONTROLPARENT;
  spec.align = Align::Client;
  // A new page starts hidden; ShowOnly shows the one page that is active.
  spec.visible = false;
  page->Create(spec);
  pages_.push_back(std::move(page));
  // The first page is shown at once; a later page is shown only when it is the one selected.
  if (index == 0 || ActivePage() == index) ShowOnly(ActivePage());
  return *pages_.back();
}

int PageControl::ActivePage() const {
  if (pages_.empty()) return -1;
  // TCM_GETCURSEL gives -1 when no tab is selected.
  return static_cast<int>(SendMessageW(hwnd(), TCM_GETCURSEL, 0, 0));
}

void PageControl::SetActivePage(int index) {
  if (index < 0 || index >= PageCount()) throw std::out_of_range("page index out of range");
  SendMessageW(hwnd(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowOnly(index);
}

void PageControl::ShowOnly(int index) {
  for (int i = 0; i < PageCount(); ++i)
    if (i != index) pages_[static_cast<size_t>(i)]->Hide();
  if (index >= 0 && index < PageCount()) pages_[static_cast<size_t>(index)]->Show();
}

RECT PageControl::AlignRect() const {
  RECT r = ClientRectPx();
  // FALSE turns the control's whole area into the display area below the tabs, where the pages are
  // aligned.
  SendMessageW(hwnd(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  return r;
}

bool PageControl::HandleReflected(UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
  if (msg != WM_NOTIFY) return false;
  auto* nm = reinterpret_cast<NMHDR*>(lp);
  // TCN_SELCHANGE is a negative constant, so it is cast to compare with the unsigned code.
  if (nm->code != static_cast<UINT>(TCN_SELCHANGE)) return false;
  ShowOnly(ActivePage());
  if (onChange) onChange();
  result = 0;
  return true;
}

void PageControl::SetImages(int count, ImagePainter draw) {
  imageCount_ = count;
  drawImage_ = std::move(draw);
  BuildImages();
}

void PageControl::BuildImages() {
  if (!drawImage_ || imageCount_ <= 0) return;
  HIMAGELIST old = images_;
  // The new list is made and handed to the control before the old one is destroyed, so the control
  // never keeps a destroyed list.
  images_ = MakeImageList(Scale(16), imageCount_, drawImage_, DpiValue());
  SendMessageW(hwnd(), TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
  if (old) ImageList_Destroy(old);
}

void PageControl::DpiChanged() {
  BuildImages();
  Realign();
}

// ---------------------------------------------------------------- images

HIMAGELIST MakeImageList(int size, int count, const ImagePainter& draw, int dpi) {
  // ILC_COLOR32 keeps the alpha channel that the loop below computes.
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32, count, 0);
  if (!list) throw std::runtime_error("ImageList_Create failed");
  MemoryDc dc;
  RECT r{0, 0, size, size};
  // Each image is drawn once over black and once over white; the difference
  // gives its coverage (alpha), so anti-aliased edges blend over any background.
  DibSection onBlack(size, size, RowOrder::TopDown, dc);
  DibSection onWhite(size, size, RowOrder::TopDown, dc);
  BitmapHandle mask(CreateBitmap(size, size, 1, 1, nullptr));
  if (!onBlack || !onWhite || !mask) {
    ImageList_Destroy(list);
    throw std::runtime_error("CreateDIBSection failed");
  }
  for (int i = 0; i < count; ++i) {
    for (bool white : {false, true}) {
      SelectObjectScope s(dc, white ? onWhite.get() : onBlack.get());
      FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(white ? WHITE_BRUSH : BLACK_BRUSH)));
      SavedDcState saved(dc);
      draw(dc, r, i, dpi);
    }
    // GdiFlush finishes pending drawing before the pixels are read directly from memory.
    GdiFlush();
    auto* b = reinterpret_cast<unsigned char*>(onBlack.Pixels());
    auto* w = reinterpret_cast<const unsigned char*>(onWhite.Pixels());
    for (int p = 0; p < size * size; ++p) {
      unsigned char* pb = b + p * 4;
      const unsigned char* pw = w + p * 4;
      // Coverage is 255 minus the largest white-minus-black difference: an opaque pixel looks the
      // same on both, giving 255; an untouched one is 0 and 255, giving 0; 64 and 191 give 128,
      // and the colour becomes 64 × 255 / 128 = 127.
      int alpha = 255 - std::max({pw[0] - pb[0], pw[1] - pb[1], pw[2] - pb[2], 0});
      // Over black the colour is premultiplied by alpha; icons take it straight.
      for (int c = 0; c < 3; ++c) pb[c] = static_cast<unsigned char>(alpha ? std::min(255, pb[c] * 255 / alpha) : 0);
      pb[3] = static_cast<unsigned char>(alpha);
    }
    // TRUE makes an icon from the colour bitmap that now holds the alpha; ImageList_ReplaceIcon
    // with -1 appends a copy, so the icon can be destroyed when `icon` goes out of scope.
    ICONINFO ii{TRUE, 0, 0, mask.get(), onBlack.get()};
    IconHandle icon(CreateIconIndirect(&ii));
    ImageList_ReplaceIcon(list, -1, icon.get());
  }
  return list;
}

}  // namespace lmv::win
