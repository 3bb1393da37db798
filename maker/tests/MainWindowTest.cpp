// The maker's main window, created in-process: layout, menus, the picture
// list commands and their messages, the preview of the current picture.
#include "maker/tests/MakerTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "common/Language.h"
#include "common/Text.h"
#include "common/TextTable.h"
#include "maker/Texts.h"
#include "engine/raster/Random.h"
#include "win/Application.h"
#include "testsupport/ScriptedPrompts.h"
#include "win/Prompt.h"
#include "win/tests/TestUtil.h"

namespace lmv::test {
namespace {

using win::ScriptedPrompts;
using win::test::HeldKeys;
using win::test::Pump;
using win::test::WaitUntil;

// A picture name with Cyrillic letters and an emoji (outside the BMP: a surrogate pair).
const std::wstring kUnicodeName = L"Фото \U0001F305 лето";

std::vector<std::wstring> Items(MainWindow& m) { return m.ListBox1.Items(); }

std::wstring CountText(MainWindow& m) { return m.panelpic.Text(); }


void Fill(MainWindow& m, const std::vector<std::wstring>& items) {
  m.ListBox1.Clear();
  for (const auto& i : items) m.ListBox1.Add(i);
}

TEST(MainWindow, StartsAsDesigned) {
  Maker k;
  MainWindow& m = k.m();
  EXPECT_EQ(m.Text(), Tr(MakerText::Title));
  EXPECT_EQ(m.ReleaseNumber, 4);
  EXPECT_EQ(m.ListBox1.Count(), 0);
  EXPECT_EQ(CountText(m), CountCaption(0));
  // The first showing copied the dialog's defaults: step 5, 3000 ms, click mode.
  EXPECT_EQ(m.timeeffect, L"5");
  EXPECT_EQ(m.Memo1, L"3000");
  EXPECT_EQ(m.r, L"0");
  EXPECT_TRUE(m.ClickMode);
  EXPECT_EQ(m.Timer1.Interval(), 3000u);
  EXPECT_FALSE(m.Timer1.Enabled());
  EXPECT_EQ(m.Timer2.Interval(), 1u);
  EXPECT_TRUE(m.Timer2.Enabled());
  EXPECT_EQ(m.passtext, L"");
  EXPECT_EQ(m.music, L"");
  TSlideView& view = m.SlideView1.view();
  EXPECT_EQ(view.Step(), 5);
  EXPECT_FALSE(view.ExactTiming());
  EXPECT_EQ(view.BgMode(), bmNone);
  EXPECT_TRUE(view.Center());
  EXPECT_TRUE(view.Proportional());
  EXPECT_EQ(view.Color(), 0u);
  // Process values.
  ASSERT_FALSE(m.TempDir.empty());
  EXPECT_EQ(m.TempDir.back(), L'\\');
  EXPECT_EQ(m.ExeDir, ProgramFolder());
  EXPECT_NE(m.ExeDir.back(), L'\\');
  EXPECT_TRUE(m.LastFolder.empty());
  // Files dropped from the shell are accepted.
  EXPECT_TRUE(GetWindowLongPtrW(m.hwnd(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST(MainWindow, LayoutAt100And150Percent) {
  Maker k;
  MainWindow& m = k.m();
  for (int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    if (dpi != 96) m.ApplyDpi(dpi);
    auto px = [&](int v) { return MulDiv(v, dpi, 96); };
    RECT w = m.BoundsPx();
    EXPECT_EQ(w.right - w.left, px(695));
    EXPECT_EQ(w.bottom - w.top, px(567));
    RECT client = m.ClientRectPx();
    RECT toolbar = m.Panel1.BoundsPx(), status = m.StatusBar1.BoundsPx(), list = m.GroupBox1.BoundsPx(),
         split = m.Splitter1.BoundsPx(), preview = m.SlideView1.BoundsPx();
    EXPECT_EQ(toolbar.bottom - toolbar.top, px(53));
    EXPECT_EQ(list.right, client.right);
    EXPECT_GE(list.right - list.left, px(227) - 1);
    EXPECT_EQ(split.right, list.left);
    EXPECT_EQ(split.right - split.left, px(10));
    EXPECT_EQ(preview.left, 0);
    EXPECT_EQ(preview.right, split.left);
    EXPECT_EQ(preview.top, toolbar.bottom);
    EXPECT_EQ(preview.bottom, status.top);
    // The buttons are 48 x 48 and stay inside the toolbar; play and stop share a place.
    RECT play = m.play.BoundsPx();
    EXPECT_EQ(play.right - play.left, px(48));
    EXPECT_EQ(play.bottom - play.top, px(48));
    EXPECT_LE(play.bottom, toolbar.bottom);
    EXPECT_TRUE(EqualRect(&play, &static_cast<const RECT&>(m.stop.BoundsPx())));
    EXPECT_TRUE(m.play.Visible());
    EXPECT_FALSE(m.stop.Visible());
    // The arrows sit at the right edge of Panel2, and its caption stands whole beside them.
    RECT panel = m.Panel2.BoundsPx(), spin = m.SpinButton1.BoundsPx();
    EXPECT_GE(spin.right, panel.right - panel.left - px(2));
    win::WindowDc dc(m.Panel2.hwnd());
    win::SelectObjectScope font(dc, m.Panel2.FontHandleForDpi());
    std::wstring caption = m.Panel2.Text();
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    int width = panel.right - panel.left;
    EXPECT_LE((width + extent.cx) / 2, spin.left) << "the caption runs under the arrows";
    // The count panel is under Panel2, the list above both.
    EXPECT_EQ(m.Panel2.BoundsPx().bottom, m.panelpic.BoundsPx().top);
    EXPECT_EQ(m.ListBox1.BoundsPx().bottom, m.Panel2.BoundsPx().top);
  }
}

TEST(MainWindow, SplitterKeepsTheListPanelAtLeastItsStartWidth) {
  Maker k;
  MainWindow& m = k.m();
  int start = m.GroupBox1.BoundsPx().right - m.GroupBox1.BoundsPx().left;
  EXPECT_EQ(start, m.ListPanelWidth);
  EXPECT_EQ(m.Splitter1.Neighbour(), &m.GroupBox1);
  m.Splitter1.MoveTo(start + 60);
  EXPECT_EQ(m.GroupBox1.BoundsPx().right - m.GroupBox1.BoundsPx().left, start + 60);
  m.Splitter1.MoveTo(100);
  EXPECT_EQ(m.GroupBox1.BoundsPx().right - m.GroupBox1.BoundsPx().left, start);
}

// The buttons stand left to right in the order of `tools`, each with its
// hint as its tool tip, and so does `stop`, in play's place.
void ToolbarInOrderWithHints(MainWindow& m, std::vector<std::pair<win::SpeedButton*, std::wstring>> tools,
                             std::pair<win::SpeedButton*, std::wstring> stop) {
  int x = -1;
  for (auto& [button, hint] : tools) {
    EXPECT_GT(button->BoundsPx().left, x) << ToUtf8(hint);
    x = button->BoundsPx().left;
  }
  // The separators stand after play/stop and after the music button.
  EXPECT_GT(m.Separator1.BoundsPx().left, m.play.BoundsPx().right - 1);
  EXPECT_LT(m.Separator1.BoundsPx().right, m.SpeedButton5.BoundsPx().left + 1);
  EXPECT_GT(m.Separator2.BoundsPx().left, m.SpeedButton6.BoundsPx().right - 1);
  EXPECT_LT(m.Separator2.BoundsPx().right, m.SpeedButton7.BoundsPx().left + 1);
  // Hints are the tool tips of the buttons.
  tools.push_back(stop);
  for (auto& [button, hint] : tools) {
    // Ask every tool tip window of the thread for the button's text.
    struct Search {
      HWND button;
      std::wstring text;
    } search{button->hwnd(), {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM lp) {
          auto* s = reinterpret_cast<Search*>(lp);
          wchar_t cls[64] = {};
          GetClassNameW(h, cls, 64);
          if (std::wstring(cls) != TOOLTIPS_CLASSW) return TRUE;
          wchar_t text[256] = {};
          TTTOOLINFOW ti{};
          ti.cbSize = sizeof ti;
          ti.uFlags = TTF_IDISHWND;
          ti.hwnd = GetAncestor(s->button, GA_PARENT);
          ti.uId = reinterpret_cast<UINT_PTR>(s->button);
          ti.lpszText = text;
          SendMessageW(h, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&ti));
          if (text[0]) {
            s->text = text;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    EXPECT_EQ(search.text, hint);
  }
}

// The window's captions, the menus' captions, shortcuts and order, and the
// toolbar's hints, as a user reads them in each language.
TEST(MainWindow, TextsMenusAndToolbarInEachLanguage) {
  struct Item {
    const wchar_t* caption;
    const wchar_t* shortcut;
  };
  struct Texts {
    Language language;
    const wchar_t *title, *count, *list, *move;
    std::vector<const wchar_t*> menuTitles;
    std::vector<std::vector<Item>> menus;
    std::vector<const wchar_t*> popup;
    // Open, save, play, build, options, music, web site, help, about; stop.
    std::vector<const wchar_t*> hints;
  };
  const Texts expected[] = {
      {Language::Russian,
       L"Лумивер",
       L"Кол-во: 0",
       L"Список картинок",
       L"Перемещение картинок по списку ",
       {L"Файл", L"Операции", L"Справка"},
       {{{L"Добавить файлы", L"Ctrl+F"},
         {L"Добавить папку", L"Ctrl+D"},
         {L"-", L""},
         {L"Открыть проект", L"Ctrl+O"},
         {L"Новый проект", L""},
         {L"Сохранить проект как...", L"Ctrl+S"},
         {L"Проиграть!", L"Alt+P"},
         {L"Остановить", L"Alt+S"},
         {L"-", L""},
         {L"Выход", L""}},
        {{L"Создать слайдшоу", L"Ctrl+E"},
         {L"Создать веб-слайдшоу", L"Ctrl+W"},
         {L"Создать заставку", L""},
         {L"Настройки слайдшоу", L"Ctrl+P"},
         {L"Музыка", L"Ctrl+M"}},
        {{L"Справка", L"F1"},
         {L"Сайт", L""},
         {L"Проверить наличие обновлений", L""},
         {L"Служба технической поддержки", L""},
         {L"-", L""},
         {L"О программе", L""}}},
       {L"Добавить файлы", L"Добавить папку", L"Удалить"},
       {L"Открыть проект", L"Сохранить проект", L"Проиграть", L"Создать слайдшоу", L"Настройки слайдшоу",
        L"Добавить музыку", L"Посетить наш сайт", L"Справка", L"О программе", L"Остановить"}},
      {Language::English,
       L"Lumiver",
       L"Pictures: 0",
       L"Picture List",
       L"Move pictures in the list ",
       {L"File", L"Slideshow", L"Help"},
       {{{L"Add Files...", L"Ctrl+F"},
         {L"Add Folder...", L"Ctrl+D"},
         {L"-", L""},
         {L"Open Project...", L"Ctrl+O"},
         {L"New Project", L""},
         {L"Save Project As...", L"Ctrl+S"},
         {L"Play", L"Alt+P"},
         {L"Stop", L"Alt+S"},
         {L"-", L""},
         {L"Exit", L""}},
        {{L"Create Slideshow...", L"Ctrl+E"},
         {L"Create Web Slideshow...", L"Ctrl+W"},
         {L"Create Screensaver...", L""},
         {L"Slideshow Settings...", L"Ctrl+P"},
         {L"Music...", L"Ctrl+M"}},
        {{L"View Help", L"F1"},
         {L"Website", L""},
         {L"Check for Updates", L""},
         {L"Technical Support", L""},
         {L"-", L""},
         {L"About Lumiver", L""}}},
       {L"Add Files...", L"Add Folder...", L"Remove"},
       {L"Open Project", L"Save Project", L"Play", L"Create Slideshow", L"Slideshow Settings", L"Add Music",
        L"Visit Our Website", L"Help", L"About Lumiver", L"Stop"}},
  };
  for (const Texts& e : expected) {
    SCOPED_TRACE(LanguageName(e.language));
    ScopedLanguage language(e.language);
    Maker k;
    MainWindow& m = k.m();
    EXPECT_EQ(m.Text(), e.title);
    EXPECT_EQ(CountText(m), e.count);
    EXPECT_EQ(m.GroupBox1.Text(), e.list);
    EXPECT_EQ(m.Panel2.Text(), e.move);
    const auto& top = m.MainMenu1->Items();
    ASSERT_EQ(top.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(top[i]->Caption(), e.menuTitles[i]);
      const auto& items = top[i]->Items();
      ASSERT_EQ(items.size(), e.menus[i].size());
      for (std::size_t j = 0; j < items.size(); ++j) {
        EXPECT_EQ(items[j]->Caption(), e.menus[i][j].caption);
        EXPECT_EQ(items[j]->ShortcutText(), e.menus[i][j].shortcut);
      }
    }
    EXPECT_FALSE(m.Stop1->Visible());
    EXPECT_TRUE(m.Play1->Visible());
    const auto& popup = m.menu3->Items();
    ASSERT_EQ(popup.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(popup[i]->Caption(), e.popup[i]);
      EXPECT_EQ(popup[i]->ShortcutText(), L"");
    }
    // Toolbar order, left to right, with the hints.
    const std::vector<win::SpeedButton*> buttons = {&m.SpeedButton2, &m.SpeedButton3, &m.play,
                                                    &m.SpeedButton5, &m.SpeedButton4, &m.SpeedButton6,
                                                    &m.SpeedButton7, &m.SpeedButton8, &m.SpeedButton9,
                                                    &m.stop};
    ASSERT_EQ(buttons.size(), e.hints.size());
    std::vector<std::pair<win::SpeedButton*, std::wstring>> tools;
    for (std::size_t i = 0; i + 1 < buttons.size(); ++i) tools.push_back({buttons[i], e.hints[i]});
    ToolbarInOrderWithHints(m, tools, {&m.stop, e.hints.back()});
  }
}

TEST(MainWindow, ShortcutsReachTheirCommands) {
  Maker k;
  MainWindow& m = k.m();
  ScriptedPrompts prompts;
  m.ListBox1.SetFocus();
  Pump();
  // Ctrl+F: add files (cancelled); Ctrl+D: add folder (cancelled).
  prompts.AnswerOpenFiles({});
  prompts.AnswerBrowseFolder(L"");
  {
    HeldKeys ctrl({VK_CONTROL});
    PostMessageW(m.ListBox1.hwnd(), WM_KEYDOWN, 'F', 0);
    PostMessageW(m.ListBox1.hwnd(), WM_KEYDOWN, 'D', 0);
    Pump();
  }
  ASSERT_EQ(prompts.Calls().size(), 2u);
  EXPECT_EQ(prompts.Calls()[0].kind, ScriptedPrompts::Kind::OpenFiles);
  EXPECT_EQ(prompts.Calls()[1].kind, ScriptedPrompts::Kind::BrowseFolder);
  // Ctrl+P opens the options dialog on "Слайд", Ctrl+M on "Музыка".
  for (auto [key, page] : {std::pair{'P', 0}, std::pair{'M', 1}}) {
    int shownPage = -1;
    ModalScript script(k.f(), [&] {
      shownPage = k.f().PageControl1.ActivePage();
      k.f().otmena.Click();
    });
    HeldKeys ctrl({VK_CONTROL});
    PostMessageW(m.ListBox1.hwnd(), WM_KEYDOWN, key, 0);
    WaitUntil([&] { return script.Ran() && !k.f().Visible(); });
    EXPECT_TRUE(script.Ran()) << key;
    EXPECT_EQ(shownPage, page) << key;
  }
}

TEST(PictureList, AddFilesAppendsAllAndShowsTheLast) {
  TempFolder dir(L"add-files");
  std::vector<std::wstring> files = {dir / L"a.jpg", dir / (kUnicodeName + L".png"), dir / L"c.bmp"};
  WriteJpeg(files[0], 64, 48);
  WritePng(files[1], 80, 50, 1);
  WriteBmp(files[2], 96, 40, 2);
  Maker k;
  MainWindow& m = k.m();
  m.ListBox1.Add(L"C:\\before.jpg");
  for (win::MenuItem* item : {m.AddFiles1, m.AddFiles2}) {
    SCOPED_TRACE(item == m.AddFiles1 ? "menu" : "popup");
    ASSERT_TRUE(k.WaitPreviewIdle());
    ScriptedPrompts prompts;
    prompts.AnswerOpenFiles(files);
    int before = m.ListBox1.Count();
    Command(m, item);
    ASSERT_EQ(prompts.Calls().size(), 1u);
    const win::FileDialogOptions& o = prompts.Calls()[0].options;
    EXPECT_EQ(o.filter, L"All Supported (*.Jpg;*.Bmp;*.Png);|*jpg;*.jpeg;*.bmp;*.png;|BMP (*.bmp);|*.bmp|JPG (*.jpg);|*.jpg|"
                        L"JPEG(*.jpeg);|*.jpeg|PNG (*.png);|*.png");
    EXPECT_TRUE(o.multiSelect);
    EXPECT_TRUE(o.hideReadOnly);
    EXPECT_TRUE(o.resizable);
    EXPECT_EQ(o.title, L"");
    EXPECT_EQ(prompts.Calls()[0].owner, m.hwnd());
    ASSERT_EQ(m.ListBox1.Count(), before + 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.ListBox1.Item(before + i), files[static_cast<std::size_t>(i)]);
    EXPECT_EQ(CountText(m), CountCaption(before + 3));
    EXPECT_EQ(m.ListBox1.ItemIndex(), before + 2);
    // The last one (a BMP) is shown in the preview.
    EXPECT_EQ(m.SlideView1.view().Picture().Width(), 96);
    EXPECT_EQ(m.SlideView1.view().Picture().Height(), 40);
    ASSERT_TRUE(k.WaitPreviewIdle());
    EXPECT_EQ(m.SlideView1.view().ScreenBitmap().Width(), 96);
  }
  // The same files added twice stand twice; Cancel adds nothing and shows nothing.
  EXPECT_EQ(m.ListBox1.Count(), 7);
  ScriptedPrompts prompts;
  prompts.AnswerOpenFiles({});
  m.ListBox1.SetItemIndex(0);
  m.AddFiles();
  EXPECT_EQ(m.ListBox1.Count(), 7);
  EXPECT_EQ(m.ListBox1.ItemIndex(), 0);
}

TEST(PictureList, ClickShowsTheCurrentPictureByItsExtension) {
  TempFolder dir(L"click");
  struct Case {
    std::wstring name;
    void (*write)(const std::wstring&, int, int, int);
    int width;  // 0: nothing is shown
  } cases[] = {
      {L"one.JPG", WriteJpeg, 41},
      {L"two.jpeg", WriteJpeg, 42},
      {kUnicodeName + L".bmp", WriteBmp, 43},
      {L"four.PnG", WritePng, 44},
      {L"five.gif", WritePng, 0},     // a PNG under another name: not a picture kind
      {L"six.txt", nullptr, 0},
      {L"missing.jpg", nullptr, 0},
      {L"damaged.png", nullptr, 0},
  };
  WriteText(dir / L"six.txt", "text");
  WriteText(dir / L"damaged.png", "\x89PNG broken");
  Maker k;
  MainWindow& m = k.m();
  for (const Case& c : cases) {
    if (c.write) c.write(dir / c.name, c.width ? c.width : 30, 30, 0);
    m.ListBox1.Add(dir / c.name);
  }
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(ToUtf8(cases[i].name));
    m.ListBox1.SetItemIndex(i);
    m.ShowSelectedPicture();
    ASSERT_TRUE(k.WaitPreviewIdle());
    if (cases[i].width) {
      EXPECT_EQ(m.SlideView1.view().Picture().Width(), cases[i].width);
      EXPECT_FALSE(m.SlideView1.view().ScreenBitmap().IsEmpty());
    } else {
      // An unknown, missing or damaged file blanks the pane: the picture
      // shown before is not this one.
      EXPECT_TRUE(m.SlideView1.view().ScreenBitmap().IsEmpty());
    }
  }
  // A click of the list itself (a selection change) runs the same handler.
  ASSERT_TRUE(k.WaitPreviewIdle());
  RECT item{};
  SendMessageW(m.ListBox1.hwnd(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  SendMessageW(m.ListBox1.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.left + 2, item.top + 2));
  SendMessageW(m.ListBox1.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(item.left + 2, item.top + 2));
  Pump();
  EXPECT_EQ(m.SlideView1.view().Picture().Width(), 42);
  // An empty list: nothing happens.
  m.ListBox1.Clear();
  m.ShowSelectedPicture();
}

// The selection moved on quickly with the keys: the pane shows the picture
// selected last, not one whose transition was still running.
TEST(PictureList, ThePaneFollowsTheSelectionMovedWithTheKeys) {
  TempFolder dir(L"keys");
  const int widths[] = {61, 62, 63, 64};
  Maker k;
  MainWindow& m = k.m();
  for (int w : widths) {
    WriteBmp(dir / (std::to_wstring(w) + L".bmp"), w, 30);
    m.ListBox1.Add(dir / (std::to_wstring(w) + L".bmp"));
  }
  m.ListBox1.SetFocus();
  m.ListBox1.SetSelected(0, true);
  m.ListBox1.SetItemIndex(0);
  m.ShowSelectedPicture();
  ASSERT_TRUE(k.WaitPreviewIdle());
  for (int i = 0; i < 3; ++i) PostMessageW(m.ListBox1.hwnd(), WM_KEYDOWN, VK_DOWN, 0);
  Pump();
  ASSERT_TRUE(k.WaitPreviewIdle());
  EXPECT_EQ(m.ListBox1.SelectedIndices(), std::vector<int>{3});
  EXPECT_EQ(m.SlideView1.view().ScreenBitmap().Width(), 64) << "the picture on the screen";
}

// Whether the pixels of a window's part equal those drawn by `draw` on the
// list's background.
bool LooksLike(HWND hwnd, const RECT& part, const std::function<void(HDC, const RECT&)>& draw) {
  const int w = part.right - part.left, h = part.bottom - part.top;
  const auto shown = DrawnPixels(w, h, [&](HDC dc) {
    HDC window = GetDC(hwnd);
    BitBlt(dc, 0, 0, w, h, window, part.left, part.top, SRCCOPY);
    ReleaseDC(hwnd, window);
  });
  const auto drawn = DrawnPixels(w, h, [&](HDC dc) {
    RECT all{0, 0, w, h};
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    draw(dc, all);
  });
  return shown == drawn;
}

// Long folders do not hide the names: each item begins with its file's
// name, the folder follows, the list scrolls sideways, and the tool tip of
// the item under the mouse is its whole path. The items stay full paths.
TEST(PictureList, NamesComeFirstAndTheWholePathIsATip) {
  TempFolder dir(L"names-" + std::wstring(120, L'f'));
  const std::wstring first = dir / L"Отпуск.jpg", second = dir / L"Море.png";
  WriteJpeg(first, 20, 20);
  WritePng(second, 20, 20);
  Maker k;
  MainWindow& m = k.m();
  win::ListBox& list = m.ListBox1;
  const auto scrollsSideways = [&] { return (GetWindowLongPtrW(list.hwnd(), GWL_STYLE) & WS_HSCROLL) != 0; };
  list.Add(L"C:\\a.jpg");
  EXPECT_FALSE(scrollsSideways()) << "a short item fits";
  list.Clear();
  ScriptedPrompts prompts;
  prompts.AnswerOpenFiles({first, second});
  m.AddFiles();
  EXPECT_EQ(Items(m), (std::vector<std::wstring>{first, second}));
  EXPECT_TRUE(scrollsSideways());
  m.SetFocus();  // no focus mark on the items
  ASSERT_TRUE(k.WaitPreviewIdle());
  list.Invalidate();
  list.Update();

  // The first item shows its name at its left edge, as the list's font draws it.
  RECT item{};
  SendMessageW(list.hwnd(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  SIZE name{};
  {
    win::WindowDc dc(list.hwnd());
    win::SelectObjectScope font(dc, list.FontHandleForDpi());
    GetTextExtentPoint32W(dc, L"Отпуск.jpg", 10, &name);
  }
  RECT part = item;
  part.right = part.left + list.Scale(2) + name.cx;
  EXPECT_TRUE(LooksLike(list.hwnd(), part, [&](HDC dc, const RECT& r) {
    SelectObject(dc, list.FontHandleForDpi());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT text = r;
    text.left += list.Scale(2);
    DrawTextW(dc, L"Отпуск.jpg", -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  }));
  SaveScreenshot(m.hwnd(), L"picture-list-names.png");

  // The tip of the item under the mouse: its whole path.
  const auto tipText = [] {
    struct Search {
      std::wstring text;
    } search;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM lp) {
          wchar_t cls[64] = {};
          GetClassNameW(h, cls, 64);
          if (std::wstring(cls) != TOOLTIPS_CLASSW || !IsWindowVisible(h)) return TRUE;
          wchar_t text[1024] = {};
          GetWindowTextW(h, text, 1024);
          reinterpret_cast<Search*>(lp)->text = text;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.text;
  };
  // Upwards, so that the tip (shown under the mouse) does not cover the next item.
  for (int i : {1, 0}) {
    SendMessageW(list.hwnd(), LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    POINT at{item.left + 10, (item.top + item.bottom) / 2};
    ClientToScreen(list.hwnd(), &at);
    SetCursorPos(at.x, at.y);
    const std::wstring want = i == 0 ? first : second;
    EXPECT_TRUE(WaitUntil([&] { return tipText() == want; }, 5000)) << i << ": " << ToUtf8(tipText());
  }
  SetCursorPos(0, 0);
}

TEST(PictureList, EveryClickDrawsTheNextStyle) {
  TempFolder dir(L"styles");
  WriteBmp(dir / L"a.bmp", 8, 8);
  Maker k;
  MainWindow& m = k.m();
  m.ListBox1.Add(dir / L"a.bmp");
  m.ListBox1.SetItemIndex(0);
  ASSERT_TRUE(k.WaitPreviewIdle());
  std::uint32_t seed = RandSeed();
  m.ShowSelectedPicture();
  std::uint32_t expected = seed * 134775813u + 1u;
  EXPECT_EQ(RandSeed(), expected);
  EXPECT_EQ(m.SlideView1.view().Style(), static_cast<int>((static_cast<std::uint64_t>(expected) * 172u) >> 32));
}

TEST(PictureList, AddFolderTakesTheMasksInOrder) {
  TempFolder dir(L"folder-" + kUnicodeName);
  WriteJpeg(dir / L"a.jpg", 20, 20);
  WriteJpeg(dir / L"b.jpeg", 20, 20);
  WriteBmp(dir / L"c.bmp", 20, 20);
  WritePng(dir / L"d.png", 20, 20);
  for (const wchar_t* name : {L"e.gif", L".x.jpg", L"notes.txt"}) WriteText(dir / name, "x");
  WriteJpeg(dir / (kUnicodeName + L".jpg"), 50, 40);
  WritePng(dir / L"hidden.png", 20, 20);
  SetFileAttributesW((dir / L"hidden.png").c_str(), FILE_ATTRIBUTE_HIDDEN);
  CreateDirectoryW((dir / L"sub").c_str(), nullptr);
  WriteText(dir / L"sub\\f.jpg", "x");
  CreateDirectoryW((dir / L"album.bmp").c_str(), nullptr);  // a folder whose name fits a mask
  WriteText(dir / L"broken.png", "not a picture");

  Maker k;
  MainWindow& m = k.m();
  m.ListBox1.Add(L"C:\\first.jpg");
  m.ListBox1.SetItemIndex(0);
  ScriptedPrompts prompts;
  prompts.AnswerBrowseFolder(dir.path());
  prompts.AnswerMessageBox(IDOK);
  m.AddFolder();
  ASSERT_EQ(prompts.Calls().size(), 2u);
  EXPECT_EQ(prompts.Calls()[0].caption, Tr(MakerText::ChooseFolder));
  EXPECT_EQ(prompts.Calls()[0].owner, m.hwnd());
  EXPECT_EQ(m.LastFolder, dir.path());
  std::vector<std::wstring> items = Items(m);
  ASSERT_EQ(items.size(), 7u) << "first.jpg, two jpg, one jpeg, one bmp, two png";
  EXPECT_EQ(items[0], L"C:\\first.jpg");
  // Within a mask the order is the system's; across masks it is jpg, jpeg, bmp, png.
  EXPECT_EQ(std::set<std::wstring>(items.begin() + 1, items.begin() + 3),
            (std::set<std::wstring>{dir / L"a.jpg", dir / (kUnicodeName + L".jpg")}));
  EXPECT_EQ(items[3], dir / L"b.jpeg");
  EXPECT_EQ(items[4], dir / L"c.bmp");
  EXPECT_EQ(std::set<std::wstring>(items.begin() + 5, items.end()),
            (std::set<std::wstring>{dir / L"d.png", dir / L"hidden.png"}));
  EXPECT_EQ(CountText(m), CountCaption(7));
  // The first item of the whole list becomes current (and is shown: here it does not exist).
  EXPECT_EQ(m.ListBox1.ItemIndex(), 0);
  // The folder whose name fits a mask and the damaged picture are named in one message.
  const auto& box = prompts.Calls()[1];
  EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  EXPECT_EQ(box.caption, Tr(MakerText::Title));
  for (const std::wstring& line : {L"album.bmp — " + std::wstring(Tr(MakerText::ReasonFolder)),
                                   L"broken.png — " + FormatText(Tr(MakerText::ReasonNotKind), {L"PNG"})}) {
    EXPECT_NE(box.text.find(line), std::wstring::npos) << ToUtf8(box.text);
  }

  // The popup's command does the same; the list's first item shows now.
  Fill(m, {dir / (kUnicodeName + L".jpg")});
  prompts.AnswerBrowseFolder(dir.path());
  prompts.AnswerMessageBox(IDOK);
  Command(m, m.AddFolder2);
  EXPECT_EQ(m.ListBox1.Count(), 7);
  EXPECT_EQ(m.SlideView1.view().Picture().Width(), 50);
}

// Adding by either dialog takes the good pictures and names the others in
// one message, with the reason for each.
TEST(PictureList, AddingRefusesFilesThatAreNoPictures) {
  TempFolder dir(L"add-refused");
  WriteJpeg(dir / L"good.jpg", 40, 30);
  WritePng(dir / L"good.png", 30, 40);
  WriteText(dir / L"empty.jpg", "");
  WriteText(dir / L"notes.jpg", "Список покупок: хлеб, молоко.\r\n");
  Maker k;
  MainWindow& m = k.m();
  struct Case {
    const char* what;
    void (MainWindow::*command)();
  } cases[] = {{"add files", &MainWindow::AddFiles}, {"add folder", &MainWindow::AddFolder}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.ListBox1.Clear();
    ScriptedPrompts prompts;
    if (c.command == &MainWindow::AddFiles) {
      prompts.AnswerOpenFiles({dir / L"good.jpg", dir / L"empty.jpg", dir / L"notes.jpg", dir / L"good.png"});
    } else {
      prompts.AnswerBrowseFolder(dir.path());
    }
    prompts.AnswerMessageBox(IDOK);
    (m.*c.command)();
    const std::vector<std::wstring> items = Items(m);
    EXPECT_EQ(std::set<std::wstring>(items.begin(), items.end()),
              (std::set<std::wstring>{dir / L"good.jpg", dir / L"good.png"}));
    EXPECT_EQ(CountText(m), CountCaption(2));
    ASSERT_EQ(prompts.Calls().size(), 2u);
    const auto& box = prompts.Calls()[1];
    EXPECT_EQ(box.kind, ScriptedPrompts::Kind::MessageBox);
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(box.caption, Tr(MakerText::Title));
    EXPECT_EQ(box.owner, m.hwnd());
    EXPECT_EQ(box.text.rfind(Tr(MakerText::NotAddedMany), 0), 0u) << ToUtf8(box.text);
    for (const std::wstring& line : {L"\nempty.jpg — " + std::wstring(Tr(MakerText::ReasonEmpty)) + L"\n",
                                     L"\nnotes.jpg — " + FormatText(Tr(MakerText::ReasonNotKind), {L"JPEG"}) + L"\n"}) {
      EXPECT_NE(box.text.find(line), std::wstring::npos) << ToUtf8(box.text);
    }
    EXPECT_EQ(box.text.find(L"good."), std::wstring::npos);
    // A picture of the command is shown.
    ASSERT_TRUE(k.WaitPreviewIdle());
    EXPECT_FALSE(m.SlideView1.view().ScreenBitmap().IsEmpty());
  }
  // Only refused files: nothing is added, the message comes all the same.
  TempFolder onlyEmpty(L"add-refused-only");
  WriteText(onlyEmpty / L"empty.jpg", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", nothing to add");
    m.ListBox1.Clear();
    ScriptedPrompts prompts;
    if (c.command == &MainWindow::AddFiles) {
      prompts.AnswerOpenFiles({onlyEmpty / L"empty.jpg"});
    } else {
      prompts.AnswerBrowseFolder(onlyEmpty.path());
    }
    prompts.AnswerMessageBox(IDOK);
    (m.*c.command)();
    EXPECT_EQ(m.ListBox1.Count(), 0);
    EXPECT_EQ(CountText(m), CountCaption(0));
    ASSERT_EQ(prompts.Calls().size(), 2u);
    EXPECT_EQ(prompts.Calls()[1].text.rfind(
                  Tr(MakerText::NotAddedOne) + (L"\n\nempty.jpg — " + std::wstring(Tr(MakerText::ReasonEmpty))), 0),
              0u)
        << ToUtf8(prompts.Calls()[1].text);
  }
}

TEST(PictureList, CancelledFolderDialogEmptiesLastFolderAndStillCounts) {
  Maker k;
  MainWindow& m = k.m();
  m.LastFolder = L"C:\\old";
  m.ListBox1.Add(L"C:\\a.jpg");  // not counted yet
  ScriptedPrompts prompts;
  prompts.AnswerBrowseFolder(L"");
  m.AddFolder();
  EXPECT_EQ(m.LastFolder, L"");
  EXPECT_EQ(m.ListBox1.Count(), 1);
  EXPECT_EQ(CountText(m), CountCaption(1));
}

TEST(PictureList, FolderAtADriveRootGetsOneSeparator) {
  // "C:" comes back from the dialog as "C:\"; the names follow it directly.
  TempFolder dir(L"root");
  WriteText(dir / L"a.png", "x");
  EXPECT_EQ(FolderPictures(dir.path() + L"\\"), std::vector<std::wstring>{dir / L"a.png"});
  EXPECT_EQ(FolderPictures(dir.path()), std::vector<std::wstring>{dir / L"a.png"});
  EXPECT_TRUE(FolderPictures(dir / L"no such folder").empty());
}

// Dropped files are checked as added ones are; a dropped folder brings its
// pictures. Neither the current item nor the preview changes.
TEST(PictureList, DroppedFilesArePicturesOnly) {
  TempFolder dir(L"drop"), album(L"drop-album");
  WriteBmp(dir / L"shown.bmp", 30, 20);
  WriteText(dir / L"readme.txt", "read me");
  WriteText(dir / L"fake.png", "");
  WriteJpeg(album / L"one.jpg", 20, 20);
  WritePng(album / L"two.png", 20, 20);
  WriteText(album / L"three.bmp", "not a bitmap");
  Maker k;
  MainWindow& m = k.m();
  m.ListBox1.Add(dir / L"shown.bmp");
  m.ListBox1.SetItemIndex(0);
  m.ShowSelectedPicture();
  ASSERT_TRUE(k.WaitPreviewIdle());
  // Any kind of path, a folder, the same file twice, a missing one, and a
  // path longer than 1023 characters.
  std::wstring longPath = L"C:\\" + std::wstring(1500, L'd') + L"\\picture.jpg";
  std::vector<std::wstring> dropped = {dir / L"readme.txt", album.path(), dir / (kUnicodeName + L".jpg"),
                                       dir / L"shown.bmp", dir / L"fake.png", longPath};
  ScriptedPrompts prompts;
  prompts.AnswerMessageBox(IDOK);
  SendMessageW(m.hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(dropped)), 0);
  EXPECT_EQ(Items(m), (std::vector<std::wstring>{dir / L"shown.bmp", album / L"one.jpg", album / L"two.png",
                                                 dir / L"shown.bmp"}));
  EXPECT_EQ(CountText(m), CountCaption(4));
  ASSERT_EQ(prompts.Calls().size(), 1u);
  const std::wstring& text = prompts.Calls()[0].text;
  EXPECT_EQ(prompts.Calls()[0].flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  for (const std::wstring& line : std::vector<std::wstring>{
           L"readme.txt — " + std::wstring(Tr(MakerText::ReasonNotPicture)),
           L"three.bmp — " + FormatText(Tr(MakerText::ReasonNotKind), {L"BMP"}),
           kUnicodeName + L".jpg — " + Tr(MakerText::WordsFileNotFound),
           L"fake.png — " + std::wstring(Tr(MakerText::ReasonEmpty)),
           L"picture.jpg — "}) {
    EXPECT_NE(text.find(L"\n" + line), std::wstring::npos) << ToUtf8(line) << " in " << ToUtf8(text);
  }
  // Neither the current item nor the preview changes.
  EXPECT_EQ(m.ListBox1.ItemIndex(), 0);
  EXPECT_FALSE(m.SlideView1.view().Busy());
  EXPECT_EQ(m.SlideView1.view().Picture().Width(), 30);
}

// The pane keeps its picture while the list holds it and goes blank when
// it is deleted from the list.
TEST(PictureList, DeleteAsksAndRemovesTheSelection) {
  TempFolder dir(L"delete");
  WriteBmp(dir / L"last.bmp", 33, 22);
  WriteBmp(dir / L"shown.bmp", 44, 22);
  Maker k;
  MainWindow& m = k.m();
  const std::vector<std::wstring> list = {L"a", dir / L"shown.bmp", L"c", dir / L"last.bmp"};
  struct Case {
    const char* how;
    int answer;
    std::vector<int> selected;
    std::vector<std::wstring> left;
    bool blank;  // the pane after the command
  } cases[] = {
      {"yes, the shown picture among others", IDYES, {0, 1}, {L"c", dir / L"last.bmp"}, true},
      {"yes, other pictures", IDYES, {0, 2, 3}, {dir / L"shown.bmp"}, false},
      {"no", IDNO, {1}, list, false},
      {"nothing selected", IDYES, {}, list, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Fill(m, list);
    m.ListBox1.SetItemIndex(1);
    m.ShowSelectedPicture();
    ASSERT_TRUE(k.WaitPreviewIdle());
    for (int i : c.selected) m.ListBox1.SetSelected(i, true);
    ScriptedPrompts prompts;
    prompts.AnswerMessageBox(c.answer);
    Command(m, m.Delete1);
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].text, Tr(MakerText::ConfirmDelete));
    EXPECT_EQ(prompts.Calls()[0].caption, Tr(MakerText::Title));
    EXPECT_EQ(prompts.Calls()[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(prompts.Calls()[0].owner, m.hwnd());
    EXPECT_EQ(Items(m), c.left);
    EXPECT_EQ(CountText(m), CountCaption(c.left.size()));
    ASSERT_TRUE(k.WaitPreviewIdle());
    EXPECT_EQ(m.SlideView1.view().ScreenBitmap().IsEmpty(), c.blank);
    if (!c.blank) {
      EXPECT_EQ(m.SlideView1.view().Picture().Width(), 44) << "the picture stays, no other takes its place";
    }
  }
}

TEST(PictureList, DeleteOnAnEmptyListWarnsAndBlanksThePreview) {
  TempFolder dir(L"delete-empty");
  WriteBmp(dir / L"p.bmp", 20, 20);
  Maker k;
  MainWindow& m = k.m();
  // Something is shown before.
  m.ListBox1.Add(dir / L"p.bmp");
  m.ListBox1.SetItemIndex(0);
  m.ShowSelectedPicture();
  ASSERT_TRUE(k.WaitPreviewIdle());
  ASSERT_FALSE(m.SlideView1.view().ScreenBitmap().IsEmpty());
  m.ListBox1.Clear();
  ScriptedPrompts prompts;
  prompts.AnswerMessageBox(IDOK);
  m.DeleteSelected();
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].text, Tr(MakerText::NoPictures));
  EXPECT_EQ(prompts.Calls()[0].caption, Tr(MakerText::Title));
  EXPECT_EQ(prompts.Calls()[0].flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  EXPECT_TRUE(m.SlideView1.view().ScreenBitmap().IsEmpty());

  // Deleting the last picture blanks the preview too.
  m.ListBox1.Add(dir / L"p.bmp");
  m.ListBox1.SetItemIndex(0);
  m.ShowSelectedPicture();
  ASSERT_TRUE(k.WaitPreviewIdle());
  m.ListBox1.SetSelected(0, true);
  prompts.AnswerMessageBox(IDYES);
  m.DeleteSelected();
  EXPECT_EQ(m.ListBox1.Count(), 0);
  EXPECT_FALSE(m.SlideView1.view().Busy());
  EXPECT_TRUE(m.SlideView1.view().ScreenBitmap().IsEmpty());
  EXPECT_EQ(CountText(m), CountCaption(0));
}

TEST(PictureList, OnlyTheDeleteKeyDeletesWhateverTheShift) {
  Maker k;
  MainWindow& m = k.m();
  Fill(m, {L"a", L"b", L"c"});
  ScriptedPrompts prompts;
  m.ListBox1.SetFocus();
  Pump();
  // Other keys go to the list as usual.
  for (int key : {VK_BACK, VK_INSERT, static_cast<int>('D'), VK_SPACE}) {
    PostMessageW(m.ListBox1.hwnd(), WM_KEYDOWN, key, 0);
    Pump();
  }
  EXPECT_TRUE(prompts.Calls().empty());
  m.ListBox1.SetSelected(0, true);
  prompts.AnswerMessageBox(IDYES);
  PostMessageW(m.ListBox1.hwnd(), WM_KEYDOWN, VK_DELETE, 0);
  Pump();
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(Items(m), (std::vector<std::wstring>{L"b", L"c"}));
  for (int shift : {VK_SHIFT, VK_CONTROL}) {
    HeldKeys held({shift});
    prompts.AnswerMessageBox(IDNO);
    PostMessageW(m.ListBox1.hwnd(), WM_KEYDOWN, VK_DELETE, 0);
    Pump();
  }
  EXPECT_EQ(prompts.Calls().size(), 3u);
}

TEST(PictureList, ArrowsMoveTheCurrentItemWithWrapAround) {
  Maker k;
  MainWindow& m = k.m();
  using List = std::vector<std::wstring>;
  struct Case {
    const char* what;
    List before;
    int current;
    bool up;
    List after;
    int currentAfter;
  } cases[] = {
      {"up from the middle", {L"a", L"b", L"c"}, 1, true, {L"b", L"a", L"c"}, 0},
      {"up from the top goes to the end", {L"a", L"b", L"c"}, 0, true, {L"b", L"c", L"a"}, 2},
      {"down from the middle", {L"a", L"b", L"c"}, 1, false, {L"a", L"c", L"b"}, 2},
      {"down from the end goes to the top", {L"a", L"b", L"c"}, 2, false, {L"c", L"a", L"b"}, 0},
      {"one item up", {L"a"}, 0, true, {L"a"}, 0},
      {"one item down", {L"a"}, 0, false, {L"a"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(m, c.before);
    m.ListBox1.SetItemIndex(c.current);
    if (c.up) m.MovePictureUp(); else m.MovePictureDown();
    EXPECT_EQ(Items(m), c.after);
    EXPECT_EQ(m.ListBox1.ItemIndex(), c.currentAfter);
  }
  // The moved item stays current: three presses take it round the list.
  Fill(m, {L"a", L"b", L"c"});
  m.ListBox1.SetItemIndex(0);
  for (int i = 0; i < 3; ++i) m.MovePictureDown();
  EXPECT_EQ(Items(m), (List{L"a", L"b", L"c"}));
  // An empty list: nothing.
  m.ListBox1.Clear();
  m.MovePictureUp();
  m.MovePictureDown();
  EXPECT_EQ(m.ListBox1.Count(), 0);
  // The arrow buttons themselves reach the handlers.
  Fill(m, {L"a", L"b"});
  m.ListBox1.SetItemIndex(1);
  NMUPDOWN nm{};
  nm.hdr.hwndFrom = m.SpinButton1.hwnd();
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m.SpinButton1.hwnd()));
  nm.hdr.code = UDN_DELTAPOS;
  nm.iDelta = 1;  // the up arrow
  SendMessageW(m.Panel2.hwnd(), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
  EXPECT_EQ(Items(m), (List{L"b", L"a"}));
}

TEST(PictureList, NewProjectAsksOnlyWhenThereIsSomethingToClear) {
  TempFolder dir(L"new");
  WriteBmp(dir / L"p.bmp", 20, 20);
  Maker k;
  MainWindow& m = k.m();
  ScriptedPrompts prompts;
  m.NewProject();  // empty list: no question
  EXPECT_TRUE(prompts.Calls().empty());
  EXPECT_EQ(CountText(m), CountCaption(0));

  Fill(m, {dir / L"p.bmp", L"b"});
  m.ListBox1.SetItemIndex(0);
  m.ShowSelectedPicture();
  ASSERT_TRUE(k.WaitPreviewIdle());
  m.music = L"C:\\song.mp3";
  m.passtext = L"record";
  m.r = L"1";
  m.ClickMode = false;
  m.Timer2.SetEnabled(false);  // keep the mode as set here
  // Saved, so that nothing is lost: the plain question (unsaved changes
  // bring the save question instead).
  prompts.AnswerSaveFile(dir / L"p.lmv");
  m.SaveProject();
  prompts.AnswerMessageBox(IDNO);
  m.NewProject();
  ASSERT_EQ(prompts.Calls().size(), 2u);
  EXPECT_EQ(prompts.Calls()[1].text, Tr(MakerText::ConfirmNewProject));
  EXPECT_EQ(prompts.Calls()[1].caption, Tr(MakerText::Title));
  EXPECT_EQ(prompts.Calls()[1].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(m.ListBox1.Count(), 2);
  EXPECT_EQ(m.music, L"C:\\song.mp3");

  prompts.AnswerMessageBox(IDYES);
  m.NewProject();
  EXPECT_EQ(m.ListBox1.Count(), 0);
  EXPECT_EQ(m.music, L"");
  EXPECT_EQ(CountText(m), CountCaption(0));
  EXPECT_TRUE(m.SlideView1.view().ScreenBitmap().IsEmpty());
  // The password goes with the project; the other settings stay.
  EXPECT_EQ(m.passtext, L"");
  EXPECT_EQ(m.r, L"1");
  EXPECT_FALSE(m.ClickMode);
  EXPECT_EQ(m.Memo1, L"3000");
  EXPECT_EQ(m.timeeffect, L"5");
}

TEST(PictureList, RefreshFillsTheListFromTheArchive) {
  Maker k;
  MainWindow& m = k.m();
  m.ListBox1.Add(L"old");
  m.Archive.AddItem("a.jpg", "x");
  m.Archive.AddItem(ToUtf8(kUnicodeName) + ".png", "y");  // a name the code page lacks is kept as UTF-8
  m.RefreshPictureList();
  EXPECT_EQ(Items(m), (std::vector<std::wstring>{L"a.jpg", kUnicodeName + L".png"}));
  m.Archive.Clear();
}

}  // namespace
}  // namespace lmv::test
