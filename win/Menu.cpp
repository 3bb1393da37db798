/*
 * Builds Win32 menus from MenuSpec trees. Build makes a MenuItem for each spec, gives it a new
 * command id in a process-wide id-to-item map, builds submenus recursively, gathers accelerators
 * from the shortcut text and inserts the visible items. DispatchMenuCommand maps a command id back
 * to its item, so shortcuts work for hidden items too. Hiding removes an item and showing inserts
 * it again at its index among the visible items. Destructors drop ids from the map and destroy
 * menu handles that no window or visible parent holds.
 */
#include "win/Menu.h"

#include <cwctype>
#include <map>
#include <stdexcept>

namespace lmv::win {

namespace {

std::map<UINT, MenuItem*>& Registry() {
  // Raw pointers: each MenuItem's destructor removes its own entry.
  static std::map<UINT, MenuItem*> items;
  return items;
}

UINT NextId() {
  // Clear of IDOK/IDCANCEL and the other dialog ids the dialog manager sends.
  static UINT next = 1000;
  // Ids are never reused: 1000, 1001 and so on. An accelerator takes them as a WORD.
  return next++;
}

std::wstring Upper(std::wstring_view s) {
  std::wstring r(s);
  for (auto& c : r) c = static_cast<wchar_t>(std::towupper(c));
  return r;
}

}  // namespace

// "Ctrl+Shift+Del": the loop reads CTRL, then SHIFT, and leaves "Del"; upper-cased that is "DEL",
// so the result is {FVIRTKEY|FCONTROL|FSHIFT, VK_DELETE}.
std::optional<ACCEL> ParseShortcut(std::wstring_view text) {
  ACCEL a{};
  a.fVirt = FVIRTKEY;
  std::wstring rest(text);
  for (;;) {
    auto plus = rest.find(L'+');
    // A trailing '+' stops the split: "Ctrl+" leaves the key "CTRL+", which matches nothing and
    // gives nullopt.
    if (plus == std::wstring::npos || plus + 1 >= rest.size()) break;
    std::wstring mod = Upper(rest.substr(0, plus));
    if (mod == L"CTRL") a.fVirt |= FCONTROL;
    else if (mod == L"SHIFT") a.fVirt |= FSHIFT;
    else if (mod == L"ALT") a.fVirt |= FALT;
    else return std::nullopt;
    rest = rest.substr(plus + 1);
  }
  std::wstring key = Upper(rest);
  // For letters and digits the virtual-key code is the upper-case character itself.
  if (key.size() == 1 && ((key[0] >= L'A' && key[0] <= L'Z') || (key[0] >= L'0' && key[0] <= L'9'))) {
    a.key = key[0];
    return a;
  }
  // "F12" gives n = 12, so VK_F1 + 11; "F0", "F25" and "FX" are rejected.
  if (key.size() >= 2 && key[0] == L'F') {
    int n = 0;
    for (size_t i = 1; i < key.size(); ++i) {
      if (key[i] < L'0' || key[i] > L'9') return std::nullopt;
      n = n * 10 + (key[i] - L'0');
    }
    if (n < 1 || n > 24) return std::nullopt;
    a.key = static_cast<WORD>(VK_F1 + n - 1);
    return a;
  }
  static const std::map<std::wstring, WORD> named = {
      {L"DEL", VK_DELETE},   {L"DELETE", VK_DELETE}, {L"INS", VK_INSERT}, {L"INSERT", VK_INSERT},
      {L"ESC", VK_ESCAPE},   {L"ENTER", VK_RETURN},  {L"SPACE", VK_SPACE}, {L"TAB", VK_TAB},
      {L"HOME", VK_HOME},    {L"END", VK_END},       {L"PGUP", VK_PRIOR},  {L"PGDN", VK_NEXT},
      {L"LEFT", VK_LEFT},    {L"RIGHT", VK_RIGHT},   {L"UP", VK_UP},       {L"DOWN", VK_DOWN},
      {L"BKSP", VK_BACK},    {L"BACKSPACE", VK_BACK}};
  auto it = named.find(key);
  if (it == named.end()) return std::nullopt;
  a.key = it->second;
  return a;
}

bool DispatchMenuCommand(UINT id) {
  auto it = Registry().find(id);
  if (it == Registry().end()) return false;
  it->second->Click();
  return true;
}

// Children go first and clean up after themselves. A visible item's submenu is attached to its
// container and is destroyed with it, so it is destroyed here only when the item is hidden.
MenuItem::~MenuItem() {
  items_.clear();
  if (submenu_ && !visible_ && IsMenu(submenu_)) DestroyMenu(submenu_);
  if (id_) Registry().erase(id_);
}

void MenuItem::Click() {
  if (onClick) onClick();
}

// dwTypeData points into `text`, so the caller's string must outlive every use of `mii`. A tab
// before the shortcut puts it in the right-hand column.
void MenuItem::Fill(MENUITEMINFOW& mii, std::wstring& text) const {
  mii = MENUITEMINFOW{};
  mii.cbSize = sizeof mii;
  if (separator_) {
    mii.fMask = MIIM_FTYPE | MIIM_ID;
    mii.fType = MFT_SEPARATOR;
    mii.wID = id_;
    return;
  }
  text = caption_;
  if (!shortcut_.empty()) text += L"\t" + shortcut_;
  mii.fMask = MIIM_STRING | MIIM_ID | (submenu_ ? MIIM_SUBMENU : 0);
  mii.dwTypeData = text.data();
  mii.wID = id_;
  mii.hSubMenu = submenu_;
}

// Example: with siblings A visible, B hidden, C, item C gets index 1.
int MenuItem::VisibleIndex() const {
  int n = 0;
  for (auto& s : *siblings_) {
    if (s.get() == this) break;
    if (s->visible_) ++n;
  }
  return n;
}

void MenuItem::Redraw() const {
  if (owner_ && owner_->ownerWindow_) DrawMenuBar(owner_->ownerWindow_);
}

void MenuItem::SetVisible(bool visible) {
  if (visible_ == visible) return;
  // Computed before visible_ changes, so only the other items are counted.
  int pos = VisibleIndex();
  if (visible) {
    std::wstring text;
    MENUITEMINFOW mii;
    Fill(mii, text);
    InsertMenuItemW(container_, static_cast<UINT>(pos), TRUE, &mii);
  } else {
    // RemoveMenu leaves the submenu alive, so it can be inserted again later.
    RemoveMenu(container_, static_cast<UINT>(pos), MF_BYPOSITION);
  }
  visible_ = visible;
  Redraw();
}

void MenuItem::SetCaption(std::wstring_view caption) {
  caption_ = caption;
  if (!visible_ || separator_) return;
  std::wstring text;
  MENUITEMINFOW mii;
  Fill(mii, text);
  // Narrowed to the string, so the id and the submenu stay as they are.
  mii.fMask = MIIM_STRING;
  SetMenuItemInfoW(container_, static_cast<UINT>(VisibleIndex()), TRUE, &mii);
  Redraw();
}

MenuBase::MenuBase(HMENU menu, const std::vector<MenuSpec>& items) : menu_(menu) {
  if (!menu_) throw std::runtime_error("CreateMenu failed");
  std::vector<ACCEL> accels;
  Build(menu_, items, items_, accels);
  if (!accels.empty()) accel_ = CreateAcceleratorTableW(accels.data(), static_cast<int>(accels.size()));
}

MenuBase::~MenuBase() {
  if (accel_) DestroyAcceleratorTable(accel_);
  // A main menu still set on a window is destroyed with the window.
  bool attached = ownerWindow_ && IsWindow(ownerWindow_) && GetMenu(ownerWindow_) == menu_;
  HMENU menu = menu_;
  // Children clear first: hidden items destroy their own submenus, and visible ones go with
  // DestroyMenu below.
  items_.clear();
  if (!attached && IsMenu(menu)) DestroyMenu(menu);
}

void MenuBase::Build(HMENU menu, const std::vector<MenuSpec>& specs, std::vector<std::unique_ptr<MenuItem>>& out,
                     std::vector<ACCEL>& accels) {
  for (const MenuSpec& spec : specs) {
    // Plain new, because MenuItem's constructor is private to this friend.
    std::unique_ptr<MenuItem> item(new MenuItem());
    item->owner_ = this;
    item->container_ = menu;
    item->siblings_ = &out;
    item->caption_ = spec.caption;
    item->shortcut_ = spec.shortcut;
    item->separator_ = spec.caption == L"-";
    item->onClick = spec.onClick;
    item->id_ = NextId();
    // Separators get an id and an entry in the map too.
    Registry()[item->id_] = item.get();
    if (!spec.items.empty()) {
      item->submenu_ = CreatePopupMenu();
      // The submenu is filled before its item is inserted, so it is attached complete.
      Build(item->submenu_, spec.items, item->items_, accels);
    }
    if (!spec.shortcut.empty()) {
      auto a = ParseShortcut(spec.shortcut);
      // Shortcut text that cannot be read stops the whole build.
      if (!a) throw std::invalid_argument("unknown shortcut");
      a->cmd = static_cast<WORD>(item->id_);
      accels.push_back(*a);
    }
    item->visible_ = spec.visible;
    if (spec.visible) {
      std::wstring text;
      MENUITEMINFOW mii;
      item->Fill(mii, text);
      // Appending keeps spec order, because hidden items are skipped.
      InsertMenuItemW(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &mii);
    }
    if (spec.bind) *spec.bind = item.get();
    out.push_back(std::move(item));
  }
}

void PopupMenu::Popup(HWND owner, int x, int y) {
  // Bringing the owner forward before the menu, and posting WM_NULL after it, is the usual Win32
  // practice so that a click elsewhere closes the menu.
  SetForegroundWindow(owner);
  UINT cmd = static_cast<UINT>(
      TrackPopupMenuEx(Handle(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_LEFTALIGN, x, y, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND; 0 means the menu was
  // dismissed.
  if (cmd) DispatchMenuCommand(cmd);
}

}  // namespace lmv::win
