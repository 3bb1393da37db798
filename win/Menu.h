// Main and pop-up menus built from a small description, and the accelerator
// table of their shortcuts.
//
//   win::MenuItem* s = nullptr;
//   win::MainMenu menu({
//     {.caption = L"Файл", .items = {
//        {.caption = L"Добавить файлы", .shortcut = L"Ctrl+F", .onClick = [this] { AddFiles1Click(); }},
//        {.caption = L"-"},
//        {.caption = L"Остановить", .shortcut = L"Alt+S", .onClick = ..., .visible = false, .bind = &s}}}});
//
// Win32 menus have no hidden items: an item made invisible is taken out of its
// menu and put back at its own place among the visible ones when shown again.
// A shortcut works whether its item is visible or not, as component menus do.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lmv::win {

class MenuItem;

struct MenuSpec {
  std::wstring caption;  // "-" makes a separator
  std::wstring shortcut;  // "Ctrl+F", "Alt+P", "F1", "Ctrl+Shift+Del"
  std::function<void()> onClick;
  std::vector<MenuSpec> items;  // a submenu
  bool visible = true;
  MenuItem** bind = nullptr;  // receives the item, for changes at run time
};

class MenuItem {
 public:
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;
  ~MenuItem();

  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  void SetCaption(std::wstring_view caption);
  const std::wstring& Caption() const { return caption_; }
  const std::wstring& ShortcutText() const { return shortcut_; }
  UINT Id() const { return id_; }
  const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }
  // Runs the handler as a choice of the item would.
  void Click();

  std::function<void()> onClick;

 private:
  friend class MenuBase;
  MenuItem() = default;
  int VisibleIndex() const;  // position among the visible items of its menu
  void Fill(MENUITEMINFOW& mii, std::wstring& text) const;
  void Redraw() const;

  class MenuBase* owner_ = nullptr;
  HMENU container_ = nullptr;  // the menu the item lives in (when visible)
  const std::vector<std::unique_ptr<MenuItem>>* siblings_ = nullptr;
  HMENU submenu_ = nullptr;
  std::vector<std::unique_ptr<MenuItem>> items_;
  std::wstring caption_, shortcut_;
  bool separator_ = false;
  bool visible_ = true;
  UINT id_ = 0;
};

class MenuBase {
 public:
  MenuBase(const MenuBase&) = delete;
  MenuBase& operator=(const MenuBase&) = delete;
  virtual ~MenuBase();
  HMENU Handle() const { return menu_; }
  const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }
  // The shortcuts of every item, visible or not.
  HACCEL Accelerators() const { return accel_; }
  // Redraws the menu bar of this window after a change (main menus).
  void SetOwnerWindow(HWND hwnd) { ownerWindow_ = hwnd; }

 protected:
  MenuBase(HMENU menu, const std::vector<MenuSpec>& items);

 private:
  friend class MenuItem;
  void Build(HMENU menu, const std::vector<MenuSpec>& specs, std::vector<std::unique_ptr<MenuItem>>& out,
             std::vector<ACCEL>& accels);
  HMENU menu_;
  HACCEL accel_ = nullptr;
  HWND ownerWindow_ = nullptr;
  std::vector<std::unique_ptr<MenuItem>> items_;
};

class MainMenu : public MenuBase {
 public:
  explicit MainMenu(const std::vector<MenuSpec>& items) : MenuBase(CreateMenu(), items) {}
};

class PopupMenu : public MenuBase {
 public:
  explicit PopupMenu(const std::vector<MenuSpec>& items) : MenuBase(CreatePopupMenu(), items) {}
  // Shows the menu at a screen point and runs the chosen item's handler.
  void Popup(HWND owner, int x, int y);
};

// Runs the handler of the menu item with this command id; false if there is none.
bool DispatchMenuCommand(UINT id);
// "Ctrl+F" -> {FVIRTKEY | FCONTROL, 'F'}; nothing for text it cannot read.
std::optional<ACCEL> ParseShortcut(std::wstring_view text);

}  // namespace lmv::win
