// Controls created in a real window: their messages must reach the right
// callbacks, and their state must read back as the programs expect.
#include "win/Controls.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <stdexcept>

#include "TestUtil.h"
#include "common/UserError.h"
#include "win/Dib.h"
#include "win/Form.h"
#include "win/Texts.h"
#include "testsupport/ScriptedPrompts.h"
#include "win/Prompt.h"

namespace lmv::win {
namespace {

using test::Pump;
using test::WaitUntil;

// Every test gets a fresh form with a 400 by 300 client area, shown and pumped before the test
// body runs. Its controls are locals of the test, so they are destroyed before the form.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.Create({.caption = L"Test", .clientWidth = 400, .clientHeight = 300, .border = BorderStyle::Single});
    form.Show();
    Pump();
  }
  Form form;
};

TEST_F(ControlsTest, ButtonClickReachesOnClick) {
  Button b(&form, {.text = L"Принять", .bounds = {10, 10, 80, 25}});
  int clicks = 0;
  b.onClick = [&] { ++clicks; };
  // A program click must reach onClick exactly once.
  b.Click();
  EXPECT_EQ(clicks, 1);
  // The notification arrives through the parent, as a real click's does.
  SendMessageW(form.hwnd(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(b.hwnd()));
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(b.Text(), L"Принять");
}

TEST_F(ControlsTest, ReflectionWorksInsideContainers) {
  // The password panel of the player: a button inside a group box.
  GroupBox group(&form, {.text = L"Введите пароль!", .bounds = {0, 0, 285, 45}});
  Edit edit(&group, {.bounds = {3, 16, 214, 21}, .password = true});
  Button button(&group, {.text = L"Принять", .bounds = {224, 13, 57, 25}});
  int clicks = 0, changes = 0;
  button.onClick = [&] { ++clicks; };
  edit.onChange = [&] { ++changes; };
  button.Click();
  // Setting the text programmatically counts as one change notification from the edit.
  edit.SetText(L"abc");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(changes, 1);
  RECT r = button.BoundsPx();
  // At the design DPI of 96 Scale is the identity, so pixels equal design units, relative to the
  // group box's client area.
  EXPECT_EQ(r.left, 224);
  EXPECT_EQ(r.top, 13);
}

// The box shows a UserError's text for the user, and a general text in the
// interface's language for any other failure, never the technical one.
TEST_F(ControlsTest, ExceptionInAHandlerGoesToTheErrorBox) {
  Application::Instance().SetTitle(L"LumiverPlayer");
  Button b(&form, {.text = L"x", .bounds = {10, 10, 80, 25}});
  for (const bool user : {true, false}) {
    SCOPED_TRACE(user ? "UserError" : "another failure");
    // A new recorder for each pass, so Calls() holds only this pass's message box, answered with
    // IDOK.
    ScriptedPrompts prompts;
    prompts.AnswerMessageBox(IDOK);
    b.onClick = [user] {
      if (user) throw UserError("boom", "Бум. Повторите.");
      throw std::runtime_error("boom");
    };
    // The exception must not leave Click: the toolkit catches it and shows the box, and the
    // assertions below check that box.
    b.Click();
    ASSERT_EQ(prompts.Calls().size(), 1u);
    const std::wstring& text = prompts.Calls()[0].text;
    if (user) {
      EXPECT_EQ(text, L"Бум. Повторите.");
    } else {
      EXPECT_EQ(text, Tr(WinText::UnexpectedError));
    }
    EXPECT_EQ(prompts.Calls()[0].caption, L"LumiverPlayer");
    // MB_ICONMASK isolates the icon bits of the flags, which must be the stop icon.
    EXPECT_EQ(prompts.Calls()[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  }
}

TEST_F(ControlsTest, CheckBoxFiresOnUserAndProgramChangesOnly) {
  CheckBox c(&form, {.text = L"Включить", .bounds = {10, 10, 120, 20}});
  std::vector<bool> seen;
  c.onClick = [&] { seen.push_back(c.Checked()); };
  // BM_CLICK goes through the control like a user click and checks the box.
  SendMessageW(c.hwnd(), BM_CLICK, 0, 0);  // the user checks it
  c.SetChecked(false);                     // the program unchecks it
  c.SetChecked(false);                     // no change: no event
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(ControlsTest, RadioGroupItemIndexFiresOnClick) {
  RadioGroup g(&form, {.text = L"Режим показа слайдов",
                       .items = {L"Использовать клик мышью", L"Использовать интервал (в секундах)"},
                       .itemIndex = 0,
                       .bounds = {8, 8, 330, 64}});
  std::vector<int> seen;
  g.onClick = [&] { seen.push_back(g.ItemIndex()); };
  EXPECT_EQ(g.ItemIndex(), 0);
  // 0 to 1 by the program fires once, the repeat does not fire, and the user's click on item 0
  // fires again with 0.
  g.SetItemIndex(1);  // by the program
  g.SetItemIndex(1);  // unchanged
  SendMessageW(g.Button(0).hwnd(), BM_CLICK, 0, 0);  // by the user
  EXPECT_EQ(seen, (std::vector<int>{1, 0}));
  EXPECT_EQ(SendMessageW(g.Button(0).hwnd(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(g.Button(1).hwnd(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // Only indices 0 and 1 exist.
  EXPECT_THROW(g.SetItemIndex(2), std::out_of_range);
  // Items stay inside the group, one under the other.
  RECT a = g.Button(0).BoundsPx(), b = g.Button(1).BoundsPx();
  EXPECT_LT(a.top, b.top);
  // The bottom of the second button is within the group's 64 pixels at 96 DPI.
  EXPECT_LE(b.bottom, 64);
}

TEST_F(ControlsTest, TrackBarKeysMoveByLineAndPageSize) {
  TrackBar t(&form, {.min = 1000, .max = 10000, .position = 3000, .lineSize = 2000, .pageSize = 500,
                     .tickFrequency = 1000, .bounds = {10, 10, 300, 30}});
  std::vector<int> seen;
  t.onChange = [&] { seen.push_back(t.Position()); };
  t.SetFocus();
  // Right moves by lineSize (3000 to 5000) and Page Down by pageSize (5000 to 5500). A line step
  // larger than a page step is allowed.
  SendMessageW(t.hwnd(), WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageW(t.hwnd(), WM_KEYUP, VK_RIGHT, 0);
  SendMessageW(t.hwnd(), WM_KEYDOWN, VK_NEXT, 0);
  SendMessageW(t.hwnd(), WM_KEYUP, VK_NEXT, 0);
  EXPECT_EQ(seen, (std::vector<int>{5000, 5500}));
  // The program's own changes are limited to the range and fire nothing.
  t.SetPosition(20000);
  EXPECT_EQ(t.Position(), 10000);
  t.SetPosition(500);
  EXPECT_EQ(t.Position(), 1000);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(t.LineSize(), 2000);
  EXPECT_EQ(t.PageSize(), 500);
}

TEST_F(ControlsTest, EditMasksPasswordsAndTracksUserChanges) {
  Edit pass(&form, {.bounds = {10, 10, 200, 21}, .password = true});
  EXPECT_EQ(SendMessageW(pass.hwnd(), EM_GETPASSWORDCHAR, 0, 0), L'*');
  pass.SetText(L"********");
  // The flag is cleared after the program's own text, so only the typed character below sets it.
  pass.SetModified(false);
  EXPECT_FALSE(pass.Modified());
  pass.SetFocus();
  // The caret goes after the 8 characters, so 'x' is appended.
  SendMessageW(pass.hwnd(), EM_SETSEL, 8, 8);
  SendMessageW(pass.hwnd(), WM_CHAR, L'x', 0);
  EXPECT_TRUE(pass.Modified());
  EXPECT_EQ(pass.Text(), L"********x");
  Edit ro(&form, {.text = L"C:\\m.mp3", .bounds = {10, 40, 200, 21}, .readOnly = true});
  EXPECT_TRUE(GetWindowLongPtrW(ro.hwnd(), GWL_STYLE) & ES_READONLY);
}

// A password read out of an edit and the edit wiped: the text read whole,
// then nothing left in the edit, nor in its undo copy.
TEST_F(ControlsTest, EditSecretTextAndWipe) {
  Edit pass(&form, {.bounds = {10, 10, 200, 21}, .password = true});
  pass.SetFocus();
  // Each UTF-16 unit is sent on its own, so the key emoji arrives as two WM_CHAR messages. lParam
  // 1 is a repeat count of one.
  for (wchar_t c : std::wstring(L"Пароль \U0001F511 x")) SendMessageW(pass.hwnd(), WM_CHAR, c, 1);
  {
    // The block ends the SecretText before the wipe; the text must read back whole, including the
    // surrogate pair.
    const SecretText typed(pass);
    EXPECT_FALSE(typed.empty());
    EXPECT_EQ(typed.view(), u"Пароль \U0001F511 x");
  }
  // Typing left an undo copy. Wipe must clear it as well as the text, so EM_UNDO afterwards
  // restores nothing.
  EXPECT_NE(SendMessageW(pass.hwnd(), EM_CANUNDO, 0, 0), 0);
  pass.Wipe();
  EXPECT_EQ(pass.Text(), L"");
  EXPECT_EQ(SendMessageW(pass.hwnd(), EM_CANUNDO, 0, 0), 0) << "Undo would bring the password back";
  SendMessageW(pass.hwnd(), EM_UNDO, 0, 0);
  EXPECT_EQ(pass.Text(), L"");
  EXPECT_TRUE(SecretText(pass).empty());
}

TEST_F(ControlsTest, ListBoxMultiSelectMoveAndFocusItem) {
  ListBox l(&form, {.bounds = {10, 10, 200, 200}});
  // No focus item in an empty list.
  EXPECT_EQ(l.ItemIndex(), -1);
  for (const wchar_t* s : {L"a", L"b", L"c", L"d"}) l.Add(s);
  l.Add(L"b");  // duplicates stand twice
  EXPECT_EQ(l.Count(), 5);
  l.SetSelected(1, true);
  l.SetSelected(3, true);
  // Indices come back in ascending order.
  EXPECT_EQ(l.SelectedIndices(), (std::vector<int>{1, 3}));
  l.SetItemIndex(4);
  EXPECT_EQ(l.ItemIndex(), 4);
  EXPECT_FALSE(l.Selected(4));  // the focus item need not be selected

  // Move removes the item and inserts it at the target index: a b c d b becomes b c d b a.
  l.Move(0, 4);  // first to last
  EXPECT_EQ(l.Items(), (std::vector<std::wstring>{L"b", L"c", L"d", L"b", L"a"}));
  l.Move(4, 0);  // and back
  EXPECT_EQ(l.Items(), (std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"b"}));
  // z a b c d b, then Delete(5) drops the trailing b.
  l.Insert(0, L"z");
  l.Delete(5);
  EXPECT_EQ(l.Items(), (std::vector<std::wstring>{L"z", L"a", L"b", L"c", L"d"}));
  // With five items, 5 is out of range for Item and as a Move target, and -1 is out of range for
  // Delete.
  EXPECT_THROW(l.Item(5), std::out_of_range);
  EXPECT_THROW(l.Move(0, 5), std::out_of_range);
  EXPECT_THROW(l.Delete(-1), std::out_of_range);

  // BeginUpdate nests; after both EndUpdate calls the list holds just the one item added after
  // Clear.
  l.BeginUpdate();
  l.BeginUpdate();
  l.Clear();
  l.Add(L"x");
  l.EndUpdate();
  l.EndUpdate();
  EXPECT_EQ(l.Count(), 1);
}

TEST_F(ControlsTest, ListBoxSelectionChangeAndKeys) {
  ListBox l(&form, {.bounds = {10, 10, 200, 200}});
  for (const wchar_t* s : {L"a", L"b", L"c"}) l.Add(s);
  int clicks = 0;
  std::vector<int> keys;
  l.onClick = [&] { ++clicks; };
  l.onKeyDown = [&](int& key, Shift) {
    keys.push_back(key);
    if (key == VK_DELETE) key = 0;
  };
  l.SetFocus();
  // A click on the second item, as the mouse makes it.
  RECT r;
  // Item 1's rectangle in client coordinates; the click lands 2 pixels inside it.
  SendMessageW(l.hwnd(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  LPARAM at = MAKELPARAM(r.left + 2, r.top + 2);
  SendMessageW(l.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(l.hwnd(), WM_LBUTTONUP, 0, at);
  EXPECT_GE(clicks, 1);
  EXPECT_EQ(l.ItemIndex(), 1);
  EXPECT_EQ(l.SelectedIndices(), (std::vector<int>{1}));
  // The handler sees both keys but zeroes Delete, so only Down moves the focus item from 1 to 2.
  SendMessageW(l.hwnd(), WM_KEYDOWN, VK_DELETE, 0);
  SendMessageW(l.hwnd(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(keys, (std::vector<int>{VK_DELETE, VK_DOWN}));
  EXPECT_EQ(l.ItemIndex(), 2);  // Down reached the list, Delete did not matter to it
}

TEST_F(ControlsTest, SpinButtonReportsDirection) {
  SpinButton s(&form, {.bounds = {10, 10, 20, 30}});
  std::vector<char> seen;
  s.onUpClick = [&] { seen.push_back('u'); };
  s.onDownClick = [&] { seen.push_back('d'); };
  RECT r = s.ClientRectPx();
  // y = 2 is in the upper arrow and bottom - 3 in the lower one, so the clicks go up, down, up.
  for (int y : {2, static_cast<int>(r.bottom) - 3, 2}) {
    SendMessageW(s.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, y));
    SendMessageW(s.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, y));
  }
  EXPECT_EQ(seen, (std::vector<char>{'u', 'd', 'u'}));
}

TEST_F(ControlsTest, PageControlShowsOnePageAtATime) {
  PageControl pc(&form, {.bounds = {0, 0, 373, 200}});
  pc.SetImages(3, [](HDC dc, const RECT& r, int, int) { Rectangle(dc, r.left, r.top, r.right, r.bottom); });
  Page& slide = pc.AddPage(L"Слайд", 0);
  Page& music = pc.AddPage(L"Музыка", 1);
  CheckBox check(&music, {.text = L"Включить", .bounds = {10, 10, 100, 20}});
  int changes = 0;
  pc.onChange = [&] { ++changes; };
  EXPECT_EQ(pc.ActivePage(), 0);
  EXPECT_TRUE(slide.Visible());
  EXPECT_FALSE(music.Visible());
  pc.SetActivePage(1);
  EXPECT_EQ(pc.ActivePage(), 1);
  EXPECT_FALSE(slide.Visible());
  EXPECT_TRUE(music.Visible());
  // SetActivePage is a program change, so onChange does not fire.
  EXPECT_EQ(changes, 0);  // only the user's choice is an event
  // The page fills the tab control's display area.
  RECT page = music.BoundsPx(), display = pc.ClientRectPx();
  // TCM_ADJUSTRECT with FALSE turns the tab control's client rectangle into its display area,
  // which the page must match exactly.
  SendMessageW(pc.hwnd(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  EXPECT_EQ(page.left, display.left);
  EXPECT_EQ(page.top, display.top);
  EXPECT_EQ(page.right, display.right);
  EXPECT_EQ(page.bottom, display.bottom);
  // Notifications of controls on a page reach them.
  int clicks = 0;
  check.onClick = [&] { ++clicks; };
  SendMessageW(check.hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_NE(SendMessageW(pc.hwnd(), TCM_GETIMAGELIST, 0, 0), 0);
}

TEST_F(ControlsTest, StatusBarPanelsHoldText) {
  StatusBar s(&form, {.panelWidths = {100, -1}});
  s.SetPanelText(1, L"Посетить наш сайт...");
  EXPECT_EQ(s.PanelText(1), L"Посетить наш сайт...");
  EXPECT_EQ(s.PanelText(0), L"");
  // Two widths give panels 0 and 1 only.
  EXPECT_THROW(s.SetPanelText(2, L"x"), std::out_of_range);
}

TEST_F(ControlsTest, LabelHoverAndClickCallbacks) {
  StatusBar status(&form, {});
  // Width and height 0: the label sizes itself to its text, checked at the end.
  Label link(&form, {.text = L"www.example.com", .bounds = {10, 10, 0, 0}, .cursor = Cursor::Hand});
  int clicks = 0;
  link.onClick = [&] { ++clicks; };
  link.onMouseMove = [&](int, int, Shift) { status.SetPanelText(0, L"Посетить наш сайт..."); };
  link.onMouseLeave = [&] { status.SetPanelText(0, L""); };
  SendMessageW(link.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(status.PanelText(0), L"Посетить наш сайт...");
  SendMessageW(link.hwnd(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(status.PanelText(0), L"");
  SendMessageW(link.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageW(link.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(clicks, 1);
  // A press that ends outside is no click.
  SendMessageW(link.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  // The release at x = -50 lies outside the label, so the press is dropped without a click.
  SendMessageW(link.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(-50, 3));
  EXPECT_EQ(clicks, 1);
  // The hand cursor over the label.
  SendMessageW(link.hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(link.hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  // Sized to its text.
  RECT r = link.BoundsPx();
  EXPECT_GT(r.right - r.left, 40);
  EXPECT_GT(r.bottom - r.top, 8);
}

TEST_F(ControlsTest, SpeedButtonClicksOnRelease) {
  // Width 0 because Align::Top stretches the bar across the form.
  Panel bar(&form, {.bounds = {0, 0, 0, 53}, .align = Align::Top});
  int painted = 0, clicks = 0;
  SpeedButton b(&bar, {.bounds = {2, 2, 48, 48}, .hint = L"Открыть проект",
                       .glyph = [&](HDC, const RECT& r, bool, int) {
                         ++painted;
                         // The glyph gets more than 30 of the button's 48 pixels.
                         EXPECT_GT(r.right - r.left, 30);
                       }});
  b.onClick = [&] { ++clicks; };
  SendMessageW(b.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  // A SpeedButton clicks on release, not on press.
  EXPECT_EQ(clicks, 0);
  SendMessageW(b.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(clicks, 1);
  // RDW_UPDATENOW paints at once, so the glyph callback has run before the check.
  RedrawWindow(b.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_GT(painted, 0);
  // A disabled button ignores press and release.
  b.SetEnabled(false);
  SendMessageW(b.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageW(b.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(clicks, 1);
}

// Builds the HDROP the shell hands over when files are dropped.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
  // One unit for the null that ends the list, plus each path and its own null. For {"a", "bc"}
  // that is 1 + 2 + 3 = 6 wchar_t: a\0bc\0\0.
  size_t chars = 1;
  for (auto& p : paths) chars += p.size() + 1;
  // GHND gives movable, zeroed memory: the DROPFILES header, then the path list. pFiles is the
  // list's offset from the start of the header, and fWide marks it as UTF-16.
  HGLOBAL mem = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
  df->pFiles = sizeof(DROPFILES);
  df->fWide = TRUE;
  // df + 1 is the first byte after the header, the offset stored in pFiles.
  auto* out = reinterpret_cast<wchar_t*>(df + 1);
  for (auto& p : paths) {
    std::memcpy(out, p.c_str(), (p.size() + 1) * sizeof(wchar_t));
    out += p.size() + 1;
  }
  *out = 0;
  GlobalUnlock(mem);
  return static_cast<HDROP>(mem);
}

TEST_F(ControlsTest, DroppedFilesArriveInOrder) {
  form.AcceptFiles(true);
  EXPECT_TRUE(GetWindowLongPtrW(form.hwnd(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  std::vector<std::wstring> got;
  form.onDropFiles = [&](const std::vector<std::wstring>& paths) { got = paths; };
  std::vector<std::wstring> dropped = {L"C:\\Картинки\\b.jpg", L"C:\\a.txt", L"C:\\Папка",
                                       L"C:\\" + std::wstring(1500, L'x') + L".png"};
  // Sent straight to the form instead of coming from a real drop. The last path is 1507
  // characters, longer than MAX_PATH, and still must arrive whole.
  SendMessageW(form.hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(dropped)), 0);
  EXPECT_EQ(got, dropped);
  form.AcceptFiles(false);
  EXPECT_FALSE(GetWindowLongPtrW(form.hwnd(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(ControlsTest, KeyPreviewSeesKeysBeforeTheFocusedControl) {
  // With key preview the form's onKeyDown runs before the focused control's, and zeroing the key
  // keeps it from the control.
  form.SetKeyPreview(true);
  Edit edit(&form, {.bounds = {10, 10, 100, 21}});
  std::vector<int> formKeys, editKeys;
  form.onKeyDown = [&](int& key, Shift) {
    formKeys.push_back(key);
    if (key == VK_ESCAPE) key = 0;
  };
  edit.onKeyDown = [&](int& key, Shift) { editKeys.push_back(key); };
  edit.SetFocus();
  // Posted, not sent, so the keys go through the message loop that Pump runs.
  PostMessageW(edit.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(edit.hwnd(), WM_KEYDOWN, 'A', 0);
  PostMessageW(form.hwnd(), WM_KEYDOWN, VK_F2, 0);  // the form itself focused
  Pump();
  EXPECT_EQ(formKeys, (std::vector<int>{VK_ESCAPE, 'A', VK_F2}));
  // Escape was zeroed by the form, and F2 went to the form itself, so the edit saw only 'A'.
  EXPECT_EQ(editKeys, (std::vector<int>{'A'}));
}

TEST_F(ControlsTest, ReadOnlyTextFieldsKeepTheirText) {
  Panel count(&form, {.text = L"Кол-во: 0", .bounds = {0, 0, 100, 20}});
  count.SetCaption(L"Кол-во: 12");
  EXPECT_EQ(count.Text(), L"Кол-во: 12");
  Label label(&form, {.text = L"a", .bounds = {0, 30, 0, 0}});
  RECT before = label.BoundsPx();
  // A longer caption must widen the auto-sized label.
  label.SetCaption(L"a much longer text");
  RECT after = label.BoundsPx();
  EXPECT_GT(after.right - after.left, before.right - before.left);
}

}  // namespace
}  // namespace lmv::win

namespace lmv::win {
namespace {

// The tool tip window a form made for its hints.
HWND TooltipOf(const Form& form) {
  // The struct passes the owner in and the result out through the LPARAM of a capture-free lambda,
  // which converts to the callback pointer.
  struct Find {
    HWND owner, found;
  } f{form.hwnd(), nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM lp) -> BOOL {
        auto* f = reinterpret_cast<Find*>(lp);
        wchar_t cls[64] = {};
        GetClassNameW(h, cls, 64);
        // The first tool tip window owned by the form ends the search; returning FALSE stops the
        // enumeration.
        if (std::wstring(cls) == TOOLTIPS_CLASSW && GetWindow(h, GW_OWNER) == f->owner) {
          f->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.found;
}

std::wstring HintOf(HWND tooltip, HWND tool) {
  wchar_t text[256] = {};
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  // The tool is looked up under its parent window with its own handle as uId. For a button on the
  // bar, the parent is the bar, not the form.
  ti.hwnd = GetAncestor(tool, GA_PARENT);
  ti.uId = reinterpret_cast<UINT_PTR>(tool);
  ti.lpszText = text;
  // wParam gives the buffer size of 256 characters.
  SendMessageW(tooltip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&ti));
  return text;
}

TEST_F(ControlsTest, HintsAreToolTipsOfTheForm) {
  Panel bar(&form, {.bounds = {0, 0, 0, 53}, .align = Align::Top});
  SpeedButton open(&bar, {.bounds = {2, 2, 48, 48}, .hint = L"Открыть проект"});
  SpeedButton save(&bar, {.bounds = {52, 2, 48, 48}, .hint = L"Сохранить проект"});
  HWND tip = TooltipOf(form);
  ASSERT_NE(tip, nullptr);
  // One tool per hinted button. Changing a hint edits its tool in place, and an empty hint removes
  // the tool, leaving one.
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
  EXPECT_EQ(HintOf(tip, open.hwnd()), L"Открыть проект");
  save.SetHint(L"Сохранить");
  EXPECT_EQ(HintOf(tip, save.hwnd()), L"Сохранить");
  save.SetHint(L"");
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST(ImageLists, ImagesKeepTheirCoverage) {
  // Image 0: the left half red, the right half empty; image 1: nothing.
  HIMAGELIST list = MakeImageList(16, 2, [](HDC dc, const RECT& r, int index, int) {
    if (index != 0) return;
    // The left 8 of the 16 columns are filled red; the rest stays uncovered.
    RECT left{r.left, r.top, r.left + 8, r.bottom};
    Brush red(CreateSolidBrush(RGB(255, 0, 0)));
    FillRect(dc, &left, red);
  }, 96);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  IconHandle icon(ImageList_GetIcon(list, 0, ILD_NORMAL));
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(icon.get(), &ii));
  // GetIconInfo creates both bitmaps for the caller, so they are wrapped to be deleted.
  BitmapHandle color(ii.hbmColor), mask(ii.hbmMask);
  // Top-down rows, so px[y * 16 + x]: (2, 5) lies in the red half and (12, 5) in the empty half.
  BITMAPINFO bi = Dib32Info(16, 16, RowOrder::TopDown);
  std::vector<uint32_t> px(256);
  WindowDc dc(nullptr);
  ASSERT_EQ(GetDIBits(dc, color, 0, 16, px.data(), &bi, DIB_RGB_COLORS), 16);
  // As a 32-bit value the pixel reads 0xAARRGGBB: alpha in the top byte, red as 0xFF0000.
  EXPECT_EQ(px[5 * 16 + 2] >> 24, 255u);              // covered
  EXPECT_EQ(px[5 * 16 + 2] & 0xFFFFFF, 0xFF0000u);    // red
  EXPECT_EQ(px[5 * 16 + 12] >> 24, 0u);               // transparent
  ImageList_Destroy(list);
}

}  // namespace
}  // namespace lmv::win

namespace lmv::win {
namespace {

// Enter presses the default button and Esc the cancel button, wherever the
// focus is but on another button; one button may be both.
TEST_F(ControlsTest, DefaultAndCancelButtonsAnswerEnterAndEsc) {
  Edit name(&form, {.bounds = {10, 10, 200, 21}});
  struct Case {
    const char* what;
    bool separate;  // an OK and a Cancel button, or one button that is both
    int key;
    int ok, cancel;  // clicks expected
  } cases[] = {
      {"Enter, two buttons", true, VK_RETURN, 1, 0},
      {"Esc, two buttons", true, VK_ESCAPE, 0, 1},
      {"Enter, one button", false, VK_RETURN, 1, 0},
      {"Esc, one button", false, VK_ESCAPE, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In the one-button cases OK is also the cancel button. The separate Cancel is only created in
    // the two-button cases; otherwise it stays an object without a window.
    Button ok(&form, {.text = L"OK", .bounds = {10, 40, 75, 23}, .defaultButton = true, .cancelButton = !c.separate});
    Button cancel;
    if (c.separate) cancel.Create(&form, {.text = L"Отмена", .bounds = {90, 40, 75, 23}, .cancelButton = true});
    int okClicks = 0, cancelClicks = 0;
    ok.onClick = [&] { ++okClicks; };
    cancel.onClick = [&] { ++cancelClicks; };
    EXPECT_TRUE(GetWindowLongPtrW(ok.hwnd(), GWL_STYLE) & BS_DEFPUSHBUTTON);
    name.SetFocus();
    PostMessageW(name.hwnd(), WM_KEYDOWN, static_cast<WPARAM>(c.key), 0);
    Pump();
    EXPECT_EQ(okClicks, c.ok);
    EXPECT_EQ(cancelClicks, c.cancel);
    // Resets the form's cancel button to none before this pass's buttons are destroyed.
    form.SetCancelButton(nullptr);
  }
  // Without such buttons neither key presses anything.
  Button other(&form, {.text = L"Другая", .bounds = {10, 70, 75, 23}});
  int clicks = 0;
  other.onClick = [&] { ++clicks; };
  for (int key : {VK_RETURN, VK_ESCAPE}) {
    name.SetFocus();
    PostMessageW(name.hwnd(), WM_KEYDOWN, static_cast<WPARAM>(key), 0);
    Pump();
  }
  EXPECT_EQ(clicks, 0);
}

// A list with a display function keeps its items, and its scrolling width
// follows its widest item as items come and go and as the DPI changes.
TEST_F(ControlsTest, ListBoxWithADisplayScrollsSidewaysForItsWidestItem) {
  int asked = 0;
  // The display splits an item at '|' into two parts; without a '|' the second part is empty.
  // asked counts the calls.
  ListBox l(&form, {.bounds = {10, 10, 150, 200}, .display = [&](const std::wstring& item) {
                      ++asked;
                      const auto bar = item.find(L'|');
                      return ListBox::ItemDisplay{item.substr(0, bar), bar == std::wstring::npos ? L"" : item.substr(bar + 1)};
                    }});
  const auto extent = [&] { return static_cast<int>(SendMessageW(l.hwnd(), LB_GETHORIZONTALEXTENT, 0, 0)); };
  // Measured with the list's own font at its DPI, the same widths the extent is built from.
  const auto textWidth = [&](const std::wstring& text) {
    WindowDc dc(l.hwnd());
    SelectObjectScope font(dc, l.FontHandleForDpi());
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  const std::wstring longDetail(80, L'ж');
  l.Add(L"short|c:");
  const int shortExtent = extent();
  // The short item fits: the extent covers both parts but stays below the client width.
  EXPECT_GE(shortExtent, textWidth(L"short") + textWidth(L"c:"));
  EXPECT_LT(shortExtent, l.ClientRectPx().right);
  l.Add(L"name|" + longDetail);
  EXPECT_GE(extent(), textWidth(L"name") + textWidth(longDetail));
  // 80 wide characters do not fit into 150 units, so the list must scroll sideways.
  EXPECT_GT(extent(), l.ClientRectPx().right);
  EXPECT_EQ(l.Items(), (std::vector<std::wstring>{L"short|c:", L"name|" + longDetail}));
  // The items are drawn from the display function.
  asked = 0;
  l.Invalidate();
  l.Update();
  EXPECT_GE(asked, 2);
  // The widest item goes: the list narrows again; moved, it counts as before.
  l.Move(1, 0);
  EXPECT_GT(extent(), l.ClientRectPx().right);
  l.Delete(0);
  EXPECT_EQ(extent(), shortExtent);
  l.Clear();
  EXPECT_EQ(extent(), 0);
  // At 150 % the items are taller and the text wider.
  l.Add(L"short|c:");
  // At 144 DPI the checks ask for at least 4/3 of the 96-DPI values; an item height of 16 must
  // become at least 21.
  const int height = static_cast<int>(SendMessageW(l.hwnd(), LB_GETITEMHEIGHT, 0, 0));
  form.ApplyDpi(144);
  EXPECT_GE(static_cast<int>(SendMessageW(l.hwnd(), LB_GETITEMHEIGHT, 0, 0)), height * 4 / 3);
  EXPECT_GE(extent(), shortExtent * 4 / 3);
}

TEST_F(ControlsTest, DialogKeysMoveFocusAndEnterPressesOnlyTheDefaultButton) {
  // The player's password prompt: an entry and "Принять" in a group box, or
  // the same straight on the form.
  enum class State { Shown, Disabled, Hidden };
  struct Case {
    bool inGroup;
    bool defaultButton;
    State state;
    int clicksOnEnter;
  } cases[] = {
      {true, true, State::Shown, 1},    {false, true, State::Shown, 1},    {true, false, State::Shown, 0},
      {false, false, State::Shown, 0},  {true, true, State::Disabled, 0},  {true, true, State::Hidden, 0},
      {false, true, State::Disabled, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "in a group box " << c.inGroup << ", default " << c.defaultButton
                                      << ", state " << static_cast<int>(c.state));
    GroupBox group(&form, {.text = L"Введите пароль!", .bounds = {0, 0, 285, 45}});
    // The group box is created in every case but holds the controls only when inGroup is set.
    Window* parent = c.inGroup ? static_cast<Window*>(&group) : &form;
    Edit pass(parent, {.bounds = {3, 16, 214, 21}, .password = true});
    Button accept(parent, {.text = L"Принять", .bounds = {224, 13, 57, 25}, .defaultButton = c.defaultButton});
    // BS_TYPEMASK isolates the push-button type from the other style bits.
    EXPECT_EQ(GetWindowLongPtrW(accept.hwnd(), GWL_STYLE) & BS_TYPEMASK,
              c.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    int clicks = 0;
    accept.onClick = [&] { ++clicks; };
    accept.Click();
    EXPECT_EQ(clicks, 1) << "a click is one click, default button or not";
    // lParam 0 names no control, so no button may be pressed.
    SendMessageW(form.hwnd(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), 0);
    EXPECT_EQ(clicks, 1) << "a command that names no button presses none";
    clicks = 0;
    // A disabled or hidden default button must not answer Enter.
    if (c.state == State::Disabled) accept.SetEnabled(false);
    if (c.state == State::Hidden) accept.Hide();
    pass.SetFocus();
    PostMessageW(pass.hwnd(), WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    EXPECT_EQ(clicks, c.clicksOnEnter) << "Enter in the entry";
    EXPECT_TRUE(pass.Focused()) << "the entry keeps the focus";
    // Tab and Enter on the button need it shown and enabled, so only the Shown cases go on.
    if (c.state != State::Shown) continue;
    PostMessageW(pass.hwnd(), WM_KEYDOWN, VK_TAB, 0);
    Pump();
    EXPECT_TRUE(accept.Focused());
    PostMessageW(accept.hwnd(), WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    EXPECT_EQ(clicks, c.clicksOnEnter + 1) << "Enter on the focused button presses it, default or not";
    {
      // Shift is held down within this block, so the Tab moves the focus back to the entry.
      test::HeldKeys shift({VK_SHIFT});
      PostMessageW(accept.hwnd(), WM_KEYDOWN, VK_TAB, 0);
      Pump();
    }
    EXPECT_TRUE(pass.Focused());
  }
}

}  // namespace
}  // namespace lmv::win
