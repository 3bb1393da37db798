// Forms, layout, menus and timers.
#include "win/Form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestUtil.h"
#include "win/Application.h"
#include "win/Controls.h"
#include "win/Menu.h"
#include "win/Shell.h"
#include "win/Timer.h"

namespace lmv::win {
namespace {

using test::HeldKeys;
using test::Pump;
using test::WaitUntil;

// Builds forms, controls, menus and timers, then checks their pixel bounds, window styles, message
// order, menu texts and timer ticks through the Windows API directly. Docked children take their
// edge from the space left by those created before them, and a client-aligned child fills whatever
// remains. Tests that call Application::Run post WM_CLOSE or key messages first, so the loop has
// work that ends it. Timer tests measure elapsed time by counting ticks of a second timer rather
// than by sleeping.
bool SameRect(const RECT& r, int l, int t, int rr, int b) {
  return r.left == l && r.top == t && r.right == rr && r.bottom == b;
}

::testing::AssertionResult RectIs(const RECT& r, int l, int t, int rr, int b) {
  // Returns an AssertionResult rather than a bool, so a failed EXPECT_TRUE prints both rectangles
  // as {left,top,right,bottom}.
  if (SameRect(r, l, t, rr, b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom
                                       << "} != {" << l << "," << t << "," << rr << "," << b << "}";
}

// The maker's main window in small: toolbar, status bar, list panel,
// splitter and the preview filling the rest.
struct MakerLayout {
  // Creation order decides the docking. The toolbar goes first, then the status bar, list,
  // splitter and the client preview. count and items are laid out inside the group box. The button
  // has no align and keeps its own bounds.
  explicit MakerLayout(Form& form) {
    toolbar.Create(&form, {.bounds = {0, 0, 0, 53}, .align = Align::Top});
    status.Create(&form, {});
    // For a right-aligned control only the width, 227, counts. Its height comes from the space
    // left between toolbar and status bar.
    list.Create(&form, {.text = L"Список картинок", .bounds = {0, 0, 227, 0}, .align = Align::Right});
    splitter.Create(&form, {.align = Align::Right, .size = 10, .minSize = 100});
    preview.Create(&form, {.align = Align::Client});
    count.Create(&list, {.text = L"Кол-во: 0", .bounds = {0, 0, 0, 20}, .align = Align::Bottom});
    items.Create(&list, {.align = Align::Client});
    // Bounds are left, top, width, height: {10,20,40,30} is read back as 10,20 to 50,50.
    button.Create(&preview, {.bounds = {10, 20, 40, 30}});
  }
  Panel toolbar;
  StatusBar status;
  GroupBox list;
  Splitter splitter;
  Panel preview;
  Panel count;
  ListBox items;
  PaintBox button;
};

TEST(Layout, AlignAt96And144Dpi) {
  Form form({.caption = L"Layout", .clientWidth = 600, .clientHeight = 400});
  MakerLayout m(form);
  // Every expected pixel below assumes 96 DPI.
  ASSERT_EQ(form.DpiValue(), 96) << "the test display runs at 96 DPI";
  EXPECT_TRUE(RectIs(form.ClientRectPx(), 0, 0, 600, 400));
  EXPECT_TRUE(RectIs(m.toolbar.BoundsPx(), 0, 0, 600, 53));
  // The status bar takes 19 pixels at the bottom: 400 - 19 = 381.
  EXPECT_TRUE(RectIs(m.status.BoundsPx(), 0, 381, 600, 400));
  // The list spans 600 - 227 = 373 to 600, between the toolbar's 53 and the status bar's 381.
  EXPECT_TRUE(RectIs(m.list.BoundsPx(), 373, 53, 600, 381));
  // The splitter's size of 10 is its width, just left of the list: 363 to 373.
  EXPECT_TRUE(RectIs(m.splitter.BoundsPx(), 363, 53, 373, 381));
  EXPECT_TRUE(RectIs(m.preview.BoundsPx(), 0, 53, 363, 381));
  EXPECT_TRUE(RectIs(m.button.BoundsPx(), 10, 20, 50, 50));
  // Inside the group: below the caption, the count panel at the bottom.
  RECT items = m.items.BoundsPx(), count = m.count.BoundsPx();
  EXPECT_EQ(items.bottom, count.top);
  // The items list starts below the group box caption, more than 8 pixels down.
  EXPECT_GT(items.top, 8);
  EXPECT_EQ(count.bottom - count.top, 20);

  // Scales every stored size by 144 / 96 = 1.5 and lays out again. The 600 by 400 client becomes
  // 900 by 600.
  form.ApplyDpi(144);
  EXPECT_EQ(m.items.DpiValue(), 144);
  EXPECT_TRUE(RectIs(form.ClientRectPx(), 0, 0, 900, 600));
  EXPECT_TRUE(RectIs(m.toolbar.BoundsPx(), 0, 0, 900, 80));  // 53 * 1.5 = 79.5 -> 80
  EXPECT_TRUE(RectIs(m.status.BoundsPx(), 0, 571, 900, 600));  // 19 * 1.5 = 28.5 -> 29
  EXPECT_TRUE(RectIs(m.list.BoundsPx(), 559, 80, 900, 571));   // 227 * 1.5 = 340.5 -> 341
  // The splitter becomes 10 * 1.5 = 15 wide: 559 - 15 = 544.
  EXPECT_TRUE(RectIs(m.splitter.BoundsPx(), 544, 80, 559, 571));
  EXPECT_TRUE(RectIs(m.preview.BoundsPx(), 0, 80, 544, 571));
  // {10,20,40,30} * 1.5 = {15,30,60,45}, so the right and bottom edges are both 75.
  EXPECT_TRUE(RectIs(m.button.BoundsPx(), 15, 30, 75, 75));
  // The count panel's height becomes 20 * 1.5 = 30.
  EXPECT_EQ(m.count.BoundsPx().bottom - m.count.BoundsPx().top, 30);
  // The fonts follow: Tahoma 8 pt is 11 pixels high at 96 DPI, 16 at 144.
  LOGFONTW lf{};
  // WM_GETFONT gives the control's font. A negative lfHeight is a character height in pixels.
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(m.items.hwnd(), WM_GETFONT, 0, 0)), sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, -16);
  EXPECT_STREQ(lf.lfFaceName, L"Tahoma");

  form.ApplyDpi(96);
  // Going back to 96 DPI must restore the first layout exactly.
  EXPECT_TRUE(RectIs(m.list.BoundsPx(), 373, 53, 600, 381));
}

TEST(Layout, HiddenAlignedControlsTakeNoRoom) {
  Form form({.caption = L"Layout", .clientWidth = 300, .clientHeight = 200});
  Panel top(&form, {.bounds = {0, 0, 0, 40}, .align = Align::Top});
  Panel rest(&form, {.align = Align::Client});
  EXPECT_EQ(rest.BoundsPx().top, 40);
  top.Hide();
  // A hidden top panel gives its 40 pixels back to the client panel.
  EXPECT_EQ(rest.BoundsPx().top, 0);
  top.Show();
  EXPECT_EQ(rest.BoundsPx().top, 40);
  // Aligning at run time (the preview leaving and re-entering its dock).
  rest.SetAlign(Align::None);
  // With Align::None, bounds set by hand are kept as they are.
  rest.SetBoundsPx(0, 0, 50, 50);
  EXPECT_TRUE(RectIs(rest.BoundsPx(), 0, 0, 50, 50));
  rest.SetAlign(Align::Client);
  // Docked again as Client, it once more fills what the top panel leaves: 40 to 200 high and the
  // full 300 wide.
  EXPECT_TRUE(RectIs(rest.BoundsPx(), 0, 40, 300, 200));
}

TEST(Layout, SplitterResizesItsNeighbourWithinLimits) {
  Form form({.caption = L"Layout", .clientWidth = 600, .clientHeight = 300});
  Panel list(&form, {.bounds = {0, 0, 227, 0}, .align = Align::Right});
  Splitter splitter(&form, {.align = Align::Right, .size = 10, .minSize = 227});
  Panel preview(&form, {.align = Align::Client});
  // The splitter resizes the right-aligned list that was created before it.
  EXPECT_EQ(splitter.Neighbour(), &list);
  // MoveTo sets the list's width. 300 puts the list at 300 to 600 and the splitter at 290 to 300,
  // where the preview ends.
  splitter.MoveTo(300);
  EXPECT_EQ(list.BoundsPx().left, 300);
  EXPECT_EQ(preview.BoundsPx().right, 290);
  splitter.MoveTo(100);  // narrower than the minimum
  // A width of 100 is raised to minSize 227, giving a left edge of 373.
  EXPECT_EQ(list.BoundsPx().left, 600 - 227);
  splitter.MoveTo(1000);  // the preview keeps its minimum too
  // A width of 1000 is cut so that the preview keeps 227. The splitter then sits at 227 to 237 and
  // the list is 363 wide.
  EXPECT_EQ(preview.BoundsPx().right, 227);
  // A drag with the mouse: 20 pixels to the left widens the list by 20.
  splitter.MoveTo(227);
  SetCursorPos(300, 300);
  // Neither message carries a position in lParam, so the drag distance comes from the cursor
  // positions set around them.
  SendMessageW(splitter.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SetCursorPos(280, 300);
  SendMessageW(splitter.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, 0);
  SendMessageW(splitter.hwnd(), WM_LBUTTONUP, 0, 0);
  POINT p;
  GetCursorPos(&p);
  // The width is checked only when the cursor really reached 280, since SetCursorPos may leave it
  // where it was.
  if (p.x == 280) {
    EXPECT_EQ(list.BoundsPx().right - list.BoundsPx().left, 247);
  }
}

TEST(Forms, BorderStylesAndBoxes) {
  Form dialog({.caption = L"Настройки слайдшоу", .clientWidth = 373, .clientHeight = 251,
               .border = BorderStyle::Single, .minimizeBox = false, .maximizeBox = false});
  // A single border with both boxes off keeps the system menu but has no minimize box, maximize
  // box or sizing frame.
  LONG_PTR style = GetWindowLongPtrW(dialog.hwnd(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  // The client size asked for is kept exactly, and the frame is added around it.
  EXPECT_TRUE(RectIs(dialog.ClientRectPx(), 0, 0, 373, 251));

  Form player({.caption = L"LumiverPlayer", .clientWidth = 286, .clientHeight = 45,
               .border = BorderStyle::Single, .stayOnTop = true, .keyPreview = true});
  EXPECT_TRUE(GetWindowLongPtrW(player.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  // The maximize box is present by default, even with a single border.
  EXPECT_TRUE(GetWindowLongPtrW(player.hwnd(), GWL_STYLE) & WS_MAXIMIZEBOX);
  player.SetBorderIcons(true, false);
  player.SetBorderIcons(false, false);
  // After both SetBorderIcons calls neither box is left. The client size is unchanged although the
  // frame was rebuilt.
  style = GetWindowLongPtrW(player.hwnd(), GWL_STYLE);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(RectIs(player.ClientRectPx(), 0, 0, 286, 45));  // the size stays
  player.CenterOnScreen();
  RECT r = player.BoundsPx();
  // Compared within 1 pixel, because integer halving of the two centres can differ by one.
  EXPECT_NEAR((r.left + r.right) / 2, ScreenWidth() / 2, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, ScreenHeight() / 2, 1);

  // Full screen: no border, no title bar, the whole screen.
  player.SetBorderStyle(BorderStyle::None);
  player.SetStayOnTop(true);
  player.SetBoundsPx(0, 0, ScreenWidth(), ScreenHeight());
  player.SetColor(RGB(0, 0, 0));
  style = GetWindowLongPtrW(player.hwnd(), GWL_STYLE);
  // With BorderStyle::None there is no caption, frame or border, so client and window bounds both
  // cover the whole screen.
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER));
  EXPECT_TRUE(RectIs(player.ClientRectPx(), 0, 0, ScreenWidth(), ScreenHeight()));
  EXPECT_TRUE(RectIs(player.BoundsPx(), 0, 0, ScreenWidth(), ScreenHeight()));
  EXPECT_EQ(player.Color(), RGB(0, 0, 0));
}

TEST(Screen, FindHideAndCursorCount) {
  Form console({.caption = L"C:\\Program Files\\Лумивер\\lmv.exe", .clientWidth = 100, .clientHeight = 50});
  console.Show();
  // The lookup has to match both the class and the caption. The same caption under another class
  // finds nothing.
  EXPECT_EQ(FindTopLevelWindow(L"LmvForm", L"C:\\Program Files\\Лумивер\\lmv.exe"), console.hwnd());
  EXPECT_EQ(FindTopLevelWindow(L"ConsoleWindowClass", L"C:\\Program Files\\Лумивер\\lmv.exe"), nullptr);
  HideWindow(FindTopLevelWindow(L"LmvForm", L"C:\\Program Files\\Лумивер\\lmv.exe"));
  EXPECT_FALSE(console.Visible());
  HideWindow(nullptr);  // nothing found: nothing to do
  // Each call moves the returned display count by one: every false lowers it and every true raises
  // it.
  int shown = ShowMouseCursor(true);
  EXPECT_EQ(ShowMouseCursor(false), shown - 1);
  EXPECT_EQ(ShowMouseCursor(false), shown - 2);
  ShowMouseCursor(true);
  EXPECT_EQ(ShowMouseCursor(true), shown);
  // This last false undoes the first true, leaving the count where the test found it.
  ShowMouseCursor(false);
  EXPECT_GT(ScreenWidth(), 0);
  EXPECT_GT(ScreenHeight(), 0);
}

TEST(Forms, ShowModalReturnsWhenClosedAndOnlyHides) {
  Form owner({.caption = L"Main", .clientWidth = 300, .clientHeight = 200});
  owner.Show();
  Form dialog({.caption = L"Dialog", .owner = &owner, .clientWidth = 200, .clientHeight = 100,
               .position = FormPosition::OwnerCenter});
  int closes = 0;
  bool ownerDisabledWhileModal = false;
  dialog.onClose = [&] { ++closes; };
  dialog.onShow = [&] { ownerDisabledWhileModal = !IsWindowEnabled(owner.hwnd()); };
  // Posted before ShowModal, so the close arrives inside the modal loop after onShow has seen the
  // owner disabled.
  PostMessageW(dialog.hwnd(), WM_CLOSE, 0, 0);
  // A close that gives no result ends the modal loop with 0.
  EXPECT_EQ(dialog.ShowModal(), 0);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(ownerDisabledWhileModal);
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  EXPECT_TRUE(IsWindow(dialog.hwnd()));  // hidden, not destroyed
  EXPECT_FALSE(dialog.Visible());

  // Shown again, ended from a timer with a result; centred over the owner.
  Timer t({.interval = 20});
  t.onTimer = [&] {
    t.SetEnabled(false);
    dialog.EndModal(IDOK);
  };
  EXPECT_EQ(dialog.ShowModal(), IDOK);
  // Ending through EndModal also runs onClose, which makes two closes.
  EXPECT_EQ(closes, 2);
  RECT o = owner.BoundsPx(), d = dialog.BoundsPx();
  EXPECT_NEAR((o.left + o.right) / 2, (d.left + d.right) / 2, 1);
}

TEST(Forms, ClosingTheMainFormEndsTheLoop) {
  // Allocated on the heap so it can be deleted after Run, to check that the application then
  // reports no main form.
  auto* form = new Form({.caption = L"Main", .clientWidth = 100, .clientHeight = 100});
  int closes = 0, destroys = 0;
  form->onClose = [&] { ++closes; };
  form->onDestroy = [&] { ++destroys; };
  PostMessageW(form->hwnd(), WM_CLOSE, 0, 0);
  // Run returns once the main form closes. The posted WM_CLOSE is what ends it.
  int code = Application::Instance().Run(*form);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(destroys, 1);
  // Closing the main form destroys its window, unlike a modal form, which is only hidden.
  EXPECT_EQ(form->hwnd(), nullptr);
  delete form;
  EXPECT_EQ(Application::Instance().MainForm(), nullptr);
}

// The application's message hook sees posted input before the key preview
// and the window do, and what it keeps goes no further.
TEST(Forms, TheMessageHookSeesInputFirstAndKeepsWhatItTakes) {
  auto* form = new Form({.caption = L"Main", .clientWidth = 100, .clientHeight = 100, .keyPreview = true});
  std::vector<std::string> seen;
  form->onKeyDown = [&](int& key, Shift) { seen.push_back("preview " + std::to_string(key)); };
  form->onClick = [&] { seen.push_back("click"); };
  Application& app = Application::Instance();
  app.onMessage = [&](const MSG& msg) {
    if (msg.message == WM_KEYDOWN) seen.push_back("hook " + std::to_string(msg.wParam));
    if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONUP) seen.push_back("hook button");
    // 'K' is kept by the hook. Neither the key preview nor the window sees it, so it adds only
    // "hook 75".
    if (msg.message == WM_KEYDOWN && msg.wParam == 'K') return true;
    // Escape closes the form from inside the hook and is kept, so the loop ends after "hook 27".
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) form->Close();
    return msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE;
  };
  PostMessageW(form->hwnd(), WM_KEYDOWN, 'K', 1);
  PostMessageW(form->hwnd(), WM_KEYDOWN, 'L', 1);
  PostMessageW(form->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(form->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  PostMessageW(form->hwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_EQ(app.Run(*form), 0);
  // Cleared because the application is a single instance, and the hook captures this test's
  // locals.
  app.onMessage = nullptr;
  // 'L' reaches the hook, then the preview (76). Both button messages reach the hook before the
  // window's click.
  EXPECT_EQ(seen, (std::vector<std::string>{"hook 75", "hook 76", "preview 76", "hook button", "hook button", "click",
                                            "hook 27"}));
  EXPECT_EQ(form->hwnd(), nullptr) << "closed by the hook";
  delete form;
}

// A close the form refuses leaves it open, the main form too; the end of
// the Windows session is asked the same question and closes nothing itself.
TEST(Forms, ACloseCanBeRefused) {
  auto* form = new Form({.caption = L"Main", .clientWidth = 100, .clientHeight = 100});
  form->Show();
  bool allow = false;
  int asked = 0, closes = 0;
  form->onCloseQuery = [&] {
    ++asked;
    return allow;
  };
  form->onClose = [&] { ++closes; };
  // The end of the session asks onCloseQuery, and the refusal answers FALSE.
  EXPECT_EQ(SendMessageW(form->hwnd(), WM_QUERYENDSESSION, 0, 0), FALSE);
  SendMessageW(form->hwnd(), WM_CLOSE, 0, 0);
  form->Close();
  // Three asks: the session end, the sent WM_CLOSE and Close().
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(form->Visible());

  allow = true;
  // Allowed, the session end answers TRUE but closes nothing and leaves onClose unrun.
  EXPECT_EQ(SendMessageW(form->hwnd(), WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(closes, 0);
  PostMessageW(form->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(Application::Instance().Run(*form), 0);
  // Two more asks, from the session end and the posted WM_CLOSE, give five.
  EXPECT_EQ(asked, 5);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(form->hwnd(), nullptr);
  delete form;
}

// Names of the items of a menu as the system shows them.
std::vector<std::wstring> MenuTexts(HMENU menu) {
  // Separators read as "-". Other items give their caption, with the shortcut after a tab.
  std::vector<std::wstring> texts;
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    wchar_t buf[256] = {};
    // The buffer holds 256 wide characters, so a longer text is cut short.
    GetMenuStringW(menu, static_cast<UINT>(i), buf, 256, MF_BYPOSITION);
    texts.push_back((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) ? L"-" : buf);
  }
  return texts;
}

TEST(Menus, HiddenItemsComeBackInTheirPlace) {
  MenuItem* pl = nullptr;
  MenuItem* s = nullptr;
  MenuItem* save = nullptr;
  MenuItem* file = nullptr;
  // Each bind receives a pointer to the item it was created for, used below to change that item.
  // "Остановить" starts hidden, so five of the six items show.
  MainMenu menu({{.caption = L"Файл",
                  .items = {{.caption = L"Открыть проект", .shortcut = L"Ctrl+O"},
                            {.caption = L"Сохранить проект как...", .shortcut = L"Ctrl+S", .bind = &save},
                            {.caption = L"Проиграть!", .shortcut = L"Alt+P", .bind = &pl},
                            {.caption = L"Остановить", .shortcut = L"Alt+S", .visible = false, .bind = &s},
                            {.caption = L"-"},
                            {.caption = L"Выход"}},
                  .bind = &file}});
  HMENU sub = GetSubMenu(menu.Handle(), 0);
  std::vector<std::wstring> stopped = {L"Открыть проект\tCtrl+O", L"Сохранить проект как...\tCtrl+S",
                                       L"Проиграть!\tAlt+P", L"-", L"Выход"};
  EXPECT_EQ(MenuTexts(sub), stopped);
  // Hiding one item and showing the other puts the shown one in the same third place.
  pl->SetVisible(false);
  s->SetVisible(true);
  EXPECT_EQ(MenuTexts(sub), (std::vector<std::wstring>{L"Открыть проект\tCtrl+O", L"Сохранить проект как...\tCtrl+S",
                                                       L"Остановить\tAlt+S", L"-", L"Выход"}));
  s->SetVisible(false);
  pl->SetVisible(true);
  EXPECT_EQ(MenuTexts(sub), stopped);
  // Both hidden, then shown in the other order.
  pl->SetVisible(false);
  s->SetVisible(true);
  pl->SetVisible(true);
  // Shown back in the other order, each item returns to its declared place: play at index 2, stop
  // at index 3.
  EXPECT_EQ(MenuTexts(sub)[2], L"Проиграть!\tAlt+P");
  EXPECT_EQ(MenuTexts(sub)[3], L"Остановить\tAlt+S");
  s->SetVisible(false);
  // A new caption keeps the shortcut text after the tab.
  save->SetCaption(L"Сохранить");
  EXPECT_EQ(MenuTexts(sub)[1], L"Сохранить\tCtrl+S");
  // A hidden submenu keeps its items.
  file->SetVisible(false);
  // Hiding the only top-level item empties the bar. Showing it again brings back its submenu with
  // the changed caption.
  EXPECT_EQ(GetMenuItemCount(menu.Handle()), 0);
  file->SetVisible(true);
  EXPECT_EQ(MenuTexts(GetSubMenu(menu.Handle(), 0)), (std::vector<std::wstring>{L"Открыть проект\tCtrl+O",
                                                                                 L"Сохранить\tCtrl+S", L"Проиграть!\tAlt+P",
                                                                                 L"-", L"Выход"}));
}

TEST(Menus, AcceleratorsReachTheirHandlers) {
  Form form({.caption = L"Menu", .clientWidth = 200, .clientHeight = 100});
  std::vector<std::wstring> ran;
  MainMenu menu({{.caption = L"Файл",
                  .items = {{.caption = L"Добавить файлы", .shortcut = L"Ctrl+F", .onClick = [&] { ran.push_back(L"F"); }},
                            {.caption = L"Остановить", .shortcut = L"Alt+S", .onClick = [&] { ran.push_back(L"S"); },
                             .visible = false}}},
                 {.caption = L"Справка",
                  .items = {{.caption = L"Справка", .shortcut = L"F1", .onClick = [&] { ran.push_back(L"F1"); }}}}});
  form.SetMenu(&menu);
  form.Show();
  // Created after Show and given focus, so the keys go to a child control rather than to the form.
  Edit edit(&form, {.bounds = {0, 0, 100, 21}});
  edit.SetFocus();
  Pump();
  {
    // HeldKeys marks Ctrl as down only within this block, so the accelerator sees Ctrl+F.
    HeldKeys ctrl({VK_CONTROL});
    PostMessageW(edit.hwnd(), WM_KEYDOWN, 'F', 0);
    Pump();
  }
  {
    HeldKeys alt({VK_MENU});
    // Bit 29 of lParam is the context code that marks Alt as down, as in a real WM_SYSKEYDOWN.
    PostMessageW(edit.hwnd(), WM_SYSKEYDOWN, 'S', 1 << 29);  // works while its item is hidden
    Pump();
  }
  PostMessageW(edit.hwnd(), WM_KEYDOWN, VK_F1, 0);
  PostMessageW(edit.hwnd(), WM_KEYDOWN, 'F', 0);  // no Ctrl: just a letter for the edit
  Pump();
  EXPECT_EQ(ran, (std::vector<std::wstring>{L"F", L"S", L"F1"}));
  // Menu commands from the menu bar arrive as WM_COMMAND with the item's id.
  SendMessageW(form.hwnd(), WM_COMMAND, MAKEWPARAM(menu.Items()[1]->Items()[0]->Id(), 0), 0);
  EXPECT_EQ(ran.size(), 4u);
  // Locals are destroyed in reverse order, so the menu goes before the form and is detached from
  // it first.
  form.SetMenu(nullptr);
}

TEST(Menus, ShortcutTexts) {
  // Each text paired with the ACCEL flags and virtual key it must parse to. Lower-case modifier
  // names are accepted.
  struct Case {
    const wchar_t* text;
    BYTE virt;
    WORD key;
  } cases[] = {
      {L"Ctrl+F", FVIRTKEY | FCONTROL, 'F'}, {L"Alt+P", FVIRTKEY | FALT, 'P'},   {L"F1", FVIRTKEY, VK_F1},
      {L"Ctrl+Shift+Del", FVIRTKEY | FCONTROL | FSHIFT, VK_DELETE},             {L"ctrl+o", FVIRTKEY | FCONTROL, 'O'},
      {L"F12", FVIRTKEY, VK_F12},
  };
  for (const auto& c : cases) {
    auto a = ParseShortcut(c.text);
    ASSERT_TRUE(a) << c.text;
    EXPECT_EQ(a->fVirt, c.virt);
    EXPECT_EQ(a->key, c.key);
  }
  // Rejected inputs: an empty text, a modifier with no key, an unknown modifier, F0 and F25, and
  // an unknown key name.
  for (const wchar_t* bad : {L"", L"Ctrl+", L"Hyper+F", L"F0", L"F25", L"Foo"}) EXPECT_FALSE(ParseShortcut(bad)) << bad;
}

TEST(Menus, PopupMenuOfAControl) {
  Form form({.caption = L"Popup", .clientWidth = 200, .clientHeight = 100});
  int deletes = 0;
  PopupMenu popup({{.caption = L"Удалить", .onClick = [&] { ++deletes; }}});
  ListBox list(&form, {.bounds = {0, 0, 100, 100}});
  list.SetPopupMenu(&popup);
  // DispatchMenuCommand runs the item with that id and returns true. An id with no item gives
  // false.
  EXPECT_TRUE(DispatchMenuCommand(popup.Items()[0]->Id()));
  EXPECT_EQ(deletes, 1);
  EXPECT_FALSE(DispatchMenuCommand(65000));
}

TEST(Timers, FireStopAndChangeInterval) {
  Timer t({.interval = 30, .enabled = false});
  int ticks = 0;
  t.onTimer = [&] { ++ticks; };
  // clock is a second timer, used as the measure of elapsed time.
  Timer clock({.interval = 15});
  int clockTicks = 0;
  clock.onTimer = [&] { ++clockTicks; };

  EXPECT_TRUE(WaitUntil([&] { return clockTicks >= 5; }));
  // Five clock ticks with no tick of t show that t was created stopped.
  EXPECT_EQ(ticks, 0);  // created disabled
  t.SetEnabled(true);
  EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }));
  t.SetEnabled(false);
  int at = ticks;
  clockTicks = 0;
  // Ten clock ticks of 15 ms give t's 30 ms interval several chances to fire, and it must not.
  EXPECT_TRUE(WaitUntil([&] { return clockTicks >= 10; }));
  EXPECT_EQ(ticks, at);  // stopped

  // Interval 0 stops an enabled timer; a new interval starts it again.
  t.SetEnabled(true);
  // Interval 0 stops an enabled timer. SetInterval(1) then restarts it without SetEnabled, and
  // Enabled() stays true.
  t.SetInterval(0);
  clockTicks = 0;
  EXPECT_TRUE(WaitUntil([&] { return clockTicks >= 10; }));
  EXPECT_EQ(ticks, at);
  t.SetInterval(1);
  EXPECT_TRUE(WaitUntil([&] { return ticks >= at + 3; }));
  EXPECT_EQ(t.Interval(), 1u);
  EXPECT_TRUE(t.Enabled());

  // A handler may stop its own timer.
  t.onTimer = [&] {
    ++ticks;
    t.SetEnabled(false);
  };
  at = ticks;
  clockTicks = 0;
  EXPECT_TRUE(WaitUntil([&] { return clockTicks >= 10; }));
  // The handler disables its own timer on its first tick, so ticks rises by exactly one.
  EXPECT_EQ(ticks, at + 1);
}

TEST(Timers, DestroyedTimerNeverFires) {
  int ticks = 0;
  {
    // t lives only within this block. Its handler captures ticks by reference and must never run
    // after t is destroyed.
    Timer t({.interval = 1});
    t.onTimer = [&] { ++ticks; };
  }
  Timer clock({.interval = 15});
  int clockTicks = 0;
  clock.onTimer = [&] { ++clockTicks; };
  // Five ticks of the 15 ms clock give the destroyed 1 ms timer ample time to fire, had it
  // survived.
  EXPECT_TRUE(WaitUntil([&] { return clockTicks >= 5; }));
  EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace lmv::win
