// The options dialog opened from the main window: its controls, the opening
// steps, apply and cancel, the mode follower, the password placeholder and
// the music tab.
#include "maker/tests/MakerTestUtil.h"

#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

#include "common/Language.h"
#include "common/Text.h"
#include "maker/Texts.h"
#include "crypto/PasswordRecord.h"
#include "testsupport/ScriptedPrompts.h"
#include "win/Prompt.h"
#include "win/Text.h"
#include "win/tests/TestUtil.h"

namespace lmv::test {
namespace {

using win::ScriptedPrompts;
using win::test::Pump;
using win::test::WaitUntil;

std::wstring TabText(OptionsDialog& f, int index) {
  wchar_t text[64] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 64;
  SendMessageW(f.PageControl1.hwnd(), TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return text;
}

int TabImage(OptionsDialog& f, int index) {
  TCITEMW item{};
  item.mask = TCIF_IMAGE;
  SendMessageW(f.PageControl1.hwnd(), TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return item.iImage;
}

// Every text of the dialog as a user reads it in each language, each
// standing whole in its control at 100 % and 150 %.
TEST(OptionsDialog, TextsInEachLanguageStandWhole) {
  struct Texts {
    Language language;
    std::vector<const wchar_t*> texts;  // as `controls` below lists them
    std::vector<const wchar_t*> tabs;
  } expected[] = {
      {Language::Russian,
       {L"Настройки слайдшоу", L"Режим показа слайдов", L"Использовать клик мышью",
        L"Использовать интервал (в секундах)", L"Интервал между показом кадров", L"Скорость перехода (в секундах)",
        L"Музыкальное сопровождение", L"Включить", L"Защита слайдшоу паролем", L"Применить", L"Отмена"},
       {L"Слайд", L"Музыка", L"Еще"}},
      {Language::English,
       {L"Slideshow Settings", L"How slides change", L"On a mouse click", L"After an interval (in seconds)",
        L"Interval between slides", L"Transition speed (in seconds)", L"Background music", L"Play music",
        L"Password protection", L"OK", L"Cancel"},
       {L"Slides", L"Music", L"More"}},
  };
  for (const Texts& e : expected) {
    SCOPED_TRACE(LanguageName(e.language));
    ScopedLanguage language(e.language);
    Maker k;
    OptionsDialog& f = k.f();
    const std::pair<win::Window*, TextRoom> controls[] = {
        {&f, TextRoom::Label},
        {&f.regim, TextRoom::GroupBox},
        {&f.regim.Button(0), TextRoom::CheckBox},
        {&f.regim.Button(1), TextRoom::CheckBox},
        {&f.GroupBox1, TextRoom::GroupBox},
        {&f.GroupBox2, TextRoom::GroupBox},
        {&f.GroupBox3, TextRoom::GroupBox},
        {&f.CheckBox1, TextRoom::CheckBox},
        {&f.GroupBox4, TextRoom::GroupBox},
        {&f.ok, TextRoom::Button},
        {&f.otmena, TextRoom::Button},
    };
    ASSERT_EQ(std::size(controls), e.texts.size());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TabText(f, i), e.tabs[i]);
    for (int dpi : {96, 144}) {
      SCOPED_TRACE(dpi);
      if (dpi != 96) f.ApplyDpi(dpi);
      for (std::size_t i = 0; i < e.texts.size(); ++i) {
        EXPECT_EQ(controls[i].first->Text(), e.texts[i]);
        // The caption of the dialog stands in its frame, not in its client area.
        if (i > 0) EXPECT_TRUE(TextStandsWhole(*controls[i].first, controls[i].second));
      }
    }
  }
}

TEST(OptionsDialog, ControlsAsDesigned) {
  Maker k;
  OptionsDialog& f = k.f();
  EXPECT_EQ(f.Text(), Tr(MakerText::OptionsTitle));
  RECT client = f.ClientRectPx();
  EXPECT_EQ(client.right, 373);
  EXPECT_EQ(client.bottom, 251);
  LONG_PTR style = GetWindowLongPtrW(f.hwnd(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_EQ(GetWindow(f.hwnd(), GW_OWNER), k.m().hwnd());
  ASSERT_EQ(f.PageControl1.PageCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(TabImage(f, i), i);
  EXPECT_NE(SendMessageW(f.PageControl1.hwnd(), TCM_GETIMAGELIST, 0, 0), 0);
  ASSERT_EQ(f.regim.Count(), 2);
  EXPECT_EQ(f.regim.ItemIndex(), 0);
  struct Bar {
    win::TrackBar* bar;
    int min, max, position, line, page, ticks;
    bool enabled;
  } bars[] = {{&f.tbDisplayInterval, 1000, 10000, 3000, 2000, 500, 10, false},
              {&f.timef, 1, 10, 5, 1, 2, 10, true}};
  for (const Bar& b : bars) {
    EXPECT_EQ(b.bar->Min(), b.min);
    EXPECT_EQ(b.bar->Max(), b.max);
    EXPECT_EQ(b.bar->Position(), b.position);
    EXPECT_EQ(b.bar->LineSize(), b.line);
    EXPECT_EQ(b.bar->PageSize(), b.page);
    EXPECT_EQ(SendMessageW(b.bar->hwnd(), TBM_GETNUMTICS, 0, 0), b.ticks);
    EXPECT_EQ(b.bar->Enabled(), b.enabled);
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(f.IntervalLabels[i].Text(), std::to_wstring(i + 1));
    EXPECT_EQ(f.StepLabels[i].Text(), std::to_wstring(i + 1));
    EXPECT_TRUE(f.StepLabels[i].Font().bold);
    EXPECT_EQ(f.StepLabels[i].Font().face, L"Tahoma");
  }
  EXPECT_FALSE(f.CheckBox1.Checked());
  EXPECT_FALSE(f.Edit1.Visible());
  EXPECT_FALSE(f.SpeedButton1.Visible());
  EXPECT_TRUE(GetWindowLongPtrW(f.Edit1.hwnd(), GWL_STYLE) & ES_READONLY);
  EXPECT_EQ(SendMessageW(f.pass.hwnd(), EM_GETPASSWORDCHAR, 0, 0), L'*');
  // The buttons stand at the bottom right, above the status bar.
  RECT ok = f.ok.BoundsPx(), cancel = f.otmena.BoundsPx(), status = f.StatusBar1.BoundsPx();
  EXPECT_LT(ok.right, cancel.left + 1);
  EXPECT_GT(cancel.right, client.right - 10);
  EXPECT_LE(cancel.bottom, status.top);
  EXPECT_EQ(status.bottom, client.bottom);
}

// Each label "1".."10" stands under its tick, at 100 % and 150 %.
TEST(OptionsDialog, TickLabelsStandUnderTheTicks) {
  Maker k;
  OptionsDialog& f = k.f();
  for (int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    if (dpi != 96) f.ApplyDpi(dpi);
    for (auto [bar, labels] : {std::pair{&f.tbDisplayInterval, f.IntervalLabels}, std::pair{&f.timef, f.StepLabels}}) {
      RECT at = bar->BoundsPx();
      int keep = bar->Position();
      for (int i = 0; i < 10; ++i) {
        // Where the slider stands at the label's value.
        bar->SetPosition(bar->Min() + (bar->Max() - bar->Min()) * i / 9);
        RECT thumb{};
        SendMessageW(bar->hwnd(), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        RECT lr = labels[i].BoundsPx();
        EXPECT_NEAR((lr.left + lr.right) / 2.0, at.left + (thumb.left + thumb.right) / 2.0, 2.0) << "label " << i + 1;
        EXPECT_GE(lr.top, at.bottom - MulDiv(3, dpi, 96));
      }
      bar->SetPosition(keep);
      // Labels never overlap.
      for (int i = 1; i < 10; ++i) EXPECT_LE(labels[i - 1].BoundsPx().right, labels[i].BoundsPx().left);
    }
  }
}

// Texts in Russian are wide: every caption fits its control at 100 % and 150 %.
TEST(OptionsDialog, NoCaptionIsClipped) {
  Maker k;
  OptionsDialog& f = k.f();
  for (int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    if (dpi != 96) f.ApplyDpi(dpi);
    auto textWidth = [](win::Window& w) {
      win::WindowDc dc(w.hwnd());
      win::SelectObjectScope font(dc, w.FontHandleForDpi());
      std::wstring t = w.Text();
      SIZE s{};
      GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &s);
      return static_cast<int>(s.cx);
    };
    auto width = [](win::Window& w) { return static_cast<int>(w.BoundsPx().right - w.BoundsPx().left); };
    // Radio items and the check box: a box of about 13 units and a gap before the text.
    for (win::Window* w : {&f.regim.Button(0), &f.regim.Button(1), static_cast<win::Window*>(&f.CheckBox1)})
      EXPECT_LE(textWidth(*w) + MulDiv(20, dpi, 96), width(*w)) << ToUtf8(w->Text());
    for (win::Window* w : {static_cast<win::Window*>(&f.regim), static_cast<win::Window*>(&f.GroupBox1),
                           static_cast<win::Window*>(&f.GroupBox2), static_cast<win::Window*>(&f.GroupBox3),
                           static_cast<win::Window*>(&f.GroupBox4)})
      EXPECT_LE(textWidth(*w) + MulDiv(16, dpi, 96), width(*w)) << ToUtf8(w->Text());
    for (win::Window* w : {&f.ok, &f.otmena}) EXPECT_LE(textWidth(*w) + MulDiv(8, dpi, 96), width(*w));
    // The pages hold their controls.
    RECT page = f.TabSheet1->ClientRectPx();
    EXPECT_LE(f.GroupBox2.BoundsPx().bottom, page.bottom);
    EXPECT_LE(f.StepLabels[9].BoundsPx().bottom, f.GroupBox2.ClientRectPx().bottom);
  }
}

TEST(OptionsDialog, OpensOnTheRightPageFilledFromTheSettings) {
  Maker k;
  MainWindow& m = k.m();
  m.Timer2.SetEnabled(false);  // the mode set here stays
  m.r = L"1";
  m.timeeffect = L"7";
  m.Timer1.SetInterval(2500);
  int page = -1, interval = 0, step = 0, mode = -1;
  bool intervalEnabled = false;
  auto read = [&](OptionsDialog& f) {
    page = f.PageControl1.ActivePage();
    interval = f.tbDisplayInterval.Position();
    step = f.timef.Position();
    mode = f.regim.ItemIndex();
    intervalEnabled = f.tbDisplayInterval.Enabled();
    f.otmena.Click();
  };
  // The menu items and the toolbar buttons.
  struct Case {
    std::function<void(MainWindow&)> open;
    int page;
  } cases[] = {{[](MainWindow& m) { Command(m, m.Music1); }, 1},
               {[](MainWindow& m) { Command(m, m.Options1); }, 0},
               {[](MainWindow& m) { m.SpeedButton6.Click(); }, 1},
               {[](MainWindow& m) { m.SpeedButton4.Click(); }, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(WithDialog(k, c.open, read));
    EXPECT_EQ(page, c.page);
    EXPECT_EQ(interval, 2500);
    EXPECT_EQ(step, 7);
    EXPECT_EQ(mode, 1);
    EXPECT_TRUE(intervalEnabled);
  }
  // Any other mode text leaves the choice as it was.
  m.r = L"x";
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, read));
  EXPECT_EQ(mode, 1);
  m.r = L"0";
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, read));
  EXPECT_EQ(mode, 0);
  EXPECT_FALSE(intervalEnabled);
}

TEST(OptionsDialog, StepFromTheFirstLineLimitedOrNotShownAtAll) {
  Maker k;
  MainWindow& m = k.m();
  struct Case {
    std::wstring timeeffect;
    int step;  // 0: the dialog is not shown
  } cases[] = {{L"3", 3}, {L"15", 10}, {L"0", 1}, {L"-4", 1}, {L"8\r\n2", 8}, {L"abc", 0}, {L"", 0}, {L"5x", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.timeeffect));
    m.timeeffect = c.timeeffect;
    int step = 0;
    bool shown = WithDialog(k, &MainWindow::ShowOptions, [&](OptionsDialog& f) {
      step = f.timef.Position();
      f.otmena.Click();
    });
    EXPECT_EQ(shown, c.step != 0);
    if (c.step) {
      EXPECT_EQ(step, c.step);
    }
  }
}

TEST(OptionsDialog, ApplyWritesTheSettingsFields) {
  Maker k;
  MainWindow& m = k.m();
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [](OptionsDialog& f) {
    f.regim.SetItemIndex(1);
    f.tbDisplayInterval.SetPosition(6500);
    f.timef.SetPosition(9);
    f.ok.Click();
  }));
  EXPECT_EQ(m.timeeffect, L"9");
  EXPECT_EQ(m.SlideView1.view().Step(), 9);
  EXPECT_EQ(m.Memo1, L"6500");
  EXPECT_EQ(m.Timer1.Interval(), 6500u);
  EXPECT_EQ(m.r, L"1");
  EXPECT_FALSE(m.ClickMode);
  EXPECT_EQ(m.music, L"");
  EXPECT_EQ(m.passtext, L"");

  // Click mode: the interval track bar is greyed out, yet its position is stored.
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [](OptionsDialog& f) {
    f.regim.SetItemIndex(0);
    EXPECT_FALSE(f.tbDisplayInterval.Enabled());
    f.tbDisplayInterval.SetPosition(7000);
    f.ok.Click();
  }));
  EXPECT_EQ(m.r, L"0");
  EXPECT_TRUE(m.ClickMode);
  EXPECT_EQ(m.Memo1, L"7000");
  EXPECT_EQ(m.Timer1.Interval(), 7000u);
}

TEST(OptionsDialog, CancelDropsTheChoicesButNotTheMode) {
  Maker k;
  MainWindow& m = k.m();
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [](OptionsDialog& f) {
    f.regim.SetItemIndex(1);
    f.tbDisplayInterval.SetPosition(9000);
    f.timef.SetPosition(2);
    f.otmena.Click();
  }));
  EXPECT_TRUE(WaitUntil([&] { return m.r == L"1"; }, 2000)) << "the mode follower takes the choice";
  EXPECT_FALSE(m.ClickMode);
  EXPECT_EQ(m.Memo1, L"3000");
  EXPECT_EQ(m.Timer1.Interval(), 3000u);
  EXPECT_EQ(m.timeeffect, L"5");
  EXPECT_EQ(m.SlideView1.view().Step(), 5);
  // The close box is a cancel too.
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [](OptionsDialog& f) {
    f.timef.SetPosition(8);
    PostMessageW(f.hwnd(), WM_CLOSE, 0, 0);
  }));
  EXPECT_EQ(m.timeeffect, L"5");
}

// As in any Windows dialog: Enter applies ("Применить" is the default
// button), Esc cancels ("Отмена"), wherever the focus is.
TEST(OptionsDialog, EnterAppliesAndEscCancels) {
  Maker k;
  MainWindow& m = k.m();
  // One after another: each case moves the step and presses a key.
  struct Case {
    const char* what;
    int key;
    int page;
    int set;            // the step chosen in the dialog
    std::wstring step;  // what `timeeffect` holds afterwards
  } cases[] = {
      {"Enter on the slide page", VK_RETURN, 0, 9, L"9"},
      {"Esc on the slide page", VK_ESCAPE, 0, 2, L"9"},
      {"Enter in the password entry", VK_RETURN, 2, 4, L"4"},
      {"Esc in the password entry", VK_ESCAPE, 2, 7, L"4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [&](OptionsDialog& f) {
      f.timef.SetPosition(c.set);
      f.PageControl1.SetActivePage(c.page);
      HWND focus = c.page == 2 ? f.pass.hwnd() : f.timef.hwnd();
      SetFocus(focus);
      PostMessageW(focus, WM_KEYDOWN, static_cast<WPARAM>(c.key), 0);
    }));
    EXPECT_EQ(m.timeeffect, c.step);
  }
}

TEST(OptionsDialog, ModeFollowerTracksTheChoiceWhileOpen) {
  Maker k;
  MainWindow& m = k.m();
  std::wstring whileOpen;
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [&](OptionsDialog& f) {
    f.regim.SetItemIndex(1);
    WaitUntil([&] { return m.r == L"1"; }, 2000);
    whileOpen = m.r;
    f.regim.SetItemIndex(0);
    f.otmena.Click();
  }));
  EXPECT_EQ(whileOpen, L"1");
  EXPECT_TRUE(WaitUntil([&] { return m.r == L"0" && m.ClickMode; }, 2000));
  // Without a dialog there is nothing to follow.
  m.SetOptionsDialog(nullptr);
  m.r = L"1";
  m.FollowDialogMode();
  EXPECT_EQ(m.r, L"1");
  m.SetOptionsDialog(k.options.get());
}

// The track bar limits an interval from elsewhere (a project file, say) and
// apply stores the limited value.
TEST(OptionsDialog, IntervalOutsideTheRangeIsLimited) {
  Maker k;
  MainWindow& m = k.m();
  struct Case {
    UINT timer;
    int shown;
  } cases[] = {{500, 1000}, {20000, 10000}, {2500, 2500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timer);
    m.Timer1.SetInterval(c.timer);
    int shown = 0;
    ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [&](OptionsDialog& f) {
      shown = f.tbDisplayInterval.Position();
      f.ok.Click();
    }));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(m.Memo1, std::to_wstring(c.shown));
    EXPECT_EQ(m.Timer1.Interval(), static_cast<UINT>(c.shown));
  }
}

TEST(OptionsDialog, KeysMoveTheIntervalByTwoSecondsAndHalfASecond) {
  Maker k;
  MainWindow& m = k.m();
  std::vector<int> positions;
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [&](OptionsDialog& f) {
    f.regim.SetItemIndex(1);
    f.tbDisplayInterval.SetFocus();
    for (int key : {VK_RIGHT, VK_NEXT, VK_LEFT, VK_PRIOR}) {
      SendMessageW(f.tbDisplayInterval.hwnd(), WM_KEYDOWN, static_cast<WPARAM>(key), 0);
      positions.push_back(f.tbDisplayInterval.Position());
    }
    f.ok.Click();
  }));
  EXPECT_EQ(positions, (std::vector<int>{5000, 5500, 3500, 3000}));
  EXPECT_EQ(m.Memo1, L"3000");
}

TEST(OptionsDialog, PasswordPlaceholderKeepsEmptiesOrReplacesTheRecord) {
  Maker k;
  MainWindow& m = k.m();
  // No password: the field opens empty; apply without touching it keeps "no password".
  std::wstring shown = L"?";
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [&](OptionsDialog& f) {
    shown = f.pass.Text();
    f.ok.Click();
  }));
  EXPECT_EQ(shown, L"");
  EXPECT_EQ(m.passtext, L"");

  // A new password: a record that accepts it whatever the case of its Latin letters.
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [&](OptionsDialog& f) {
    f.PageControl1.SetActivePage(2);
    Type(f.pass, L"Secret пароль");
    f.ok.Click();
  }));
  std::string record = ToUtf8(m.passtext);
  ASSERT_TRUE(IsPasswordRecord(record));
  EXPECT_TRUE(CheckPassword(record, u"SECRET пароль"));
  EXPECT_TRUE(CheckPassword(record, u"secret пароль"));
  EXPECT_FALSE(CheckPassword(record, u"Secret ПАРОЛЬ"));  // only Latin letters are folded
  EXPECT_EQ(k.f().pass.Text(), L"") << "the password's text is not kept after the dialog closes";
  EXPECT_TRUE(m.HasPackageKey()) << "the key for the builds is derived with the record";

  // Opened again: eight placeholder characters; untouched, the record stays as it was.
  bool untouched = false;
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [&](OptionsDialog& f) {
    shown = f.pass.Text();
    untouched = f.PasswordUntouched();
    f.ok.Click();
  }));
  EXPECT_EQ(shown.size(), 8u);
  EXPECT_TRUE(untouched);
  EXPECT_EQ(ToUtf8(m.passtext), record);
  EXPECT_TRUE(m.HasPackageKey());

  // Typed over and cancelled: the record stays, the text goes.
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [&](OptionsDialog& f) {
    Erase(f.pass);
    Type(f.pass, L"other");
    f.otmena.Click();
  }));
  EXPECT_EQ(ToUtf8(m.passtext), record);
  EXPECT_EQ(k.f().pass.Text(), L"");

  // Replaced.
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [&](OptionsDialog& f) {
    Erase(f.pass);
    Type(f.pass, L"other");
    f.ok.Click();
  }));
  std::string replaced = ToUtf8(m.passtext);
  EXPECT_NE(replaced, record);
  EXPECT_TRUE(CheckPassword(replaced, u"OTHER"));
  EXPECT_FALSE(CheckPassword(replaced, u"secret пароль"));
  EXPECT_TRUE(m.HasPackageKey());

  // Emptied: no password any more.
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [&](OptionsDialog& f) {
    Erase(f.pass);
    f.ok.Click();
  }));
  EXPECT_EQ(m.passtext, L"");
  EXPECT_FALSE(m.HasPackageKey());
  m.passtext = win::ToWide(replaced);
  EXPECT_FALSE(m.HasPackageKey()) << "the key went with its password";

  // A field holding something that is not a record opens empty and, untouched, is kept.
  m.passtext = L"not a record";
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [&](OptionsDialog& f) {
    shown = f.pass.Text();
    f.ok.Click();
  }));
  EXPECT_EQ(shown, L"");
  EXPECT_EQ(m.passtext, L"not a record");

  // A new project has no password, and the key goes with it.
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowOptions, [&](OptionsDialog& f) {
    Erase(f.pass);
    Type(f.pass, L"new");
    f.ok.Click();
  }));
  ASSERT_TRUE(m.HasPackageKey());
  const std::wstring last = m.passtext;
  m.NewProject();
  EXPECT_EQ(m.passtext, L"");
  m.passtext = last;
  EXPECT_FALSE(m.HasPackageKey());
}

// ---------------------------------------------------------------- music

TEST(MusicTab, OpensCheckedWithThePathWhenMusicIsSet) {
  Maker k;
  MainWindow& m = k.m();
  m.music = L"C:\\Музыка\\песня \U0001F3B5.mp3";
  bool checked = false, visible = false, button = false;
  std::wstring path;
  int page = -1;
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowMusicOptions, [&](OptionsDialog& f) {
    page = f.PageControl1.ActivePage();
    checked = f.CheckBox1.Checked();
    visible = f.Edit1.Visible();
    button = f.SpeedButton1.Visible();
    path = f.Edit1.Text();
    f.ok.Click();
  }));
  EXPECT_EQ(page, 1);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(button);
  EXPECT_EQ(path, m.music);
  EXPECT_EQ(m.music, L"C:\\Музыка\\песня \U0001F3B5.mp3");
}

TEST(MusicTab, CheckingAndChoosingNothingLeavesNoMusic) {
  Maker k;
  MainWindow& m = k.m();
  // Whichever way the dialog closes, the box is unchecked again.
  const std::function<void(OptionsDialog&)> closers[] = {
      [](OptionsDialog& f) { f.ok.Click(); }, [](OptionsDialog& f) { f.otmena.Click(); },
      [](OptionsDialog& f) { PostMessageW(f.hwnd(), WM_CLOSE, 0, 0); }};
  for (const auto& close : closers) {
    bool shownAfterCheck = false;
    ASSERT_TRUE(WithDialog(k, &MainWindow::ShowMusicOptions, [&](OptionsDialog& f) {
      f.CheckBox1.SetChecked(true);
      shownAfterCheck = f.Edit1.Visible() && f.SpeedButton1.Visible();
      close(f);
    }));
    EXPECT_TRUE(shownAfterCheck);
    EXPECT_FALSE(k.f().CheckBox1.Checked());
    EXPECT_FALSE(k.f().Edit1.Visible());
    EXPECT_EQ(m.music, L"");
  }
}

TEST(MusicTab, UncheckingRemovesTheMusicEvenOnCancel) {
  Maker k;
  MainWindow& m = k.m();
  m.music = L"C:\\song.mp3";
  std::wstring musicWhileOpen;
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowMusicOptions, [&](OptionsDialog& f) {
    f.CheckBox1.SetChecked(false);
    musicWhileOpen = m.music;
    f.otmena.Click();
  }));
  EXPECT_EQ(musicWhileOpen, L"");
  EXPECT_EQ(m.music, L"");
}

TEST(MusicTab, ChoosingAFileThenApplyOrCancel) {
  Maker k;
  MainWindow& m = k.m();
  ScriptedPrompts prompts;
  const std::wstring chosen = L"C:\\Музыка\\тема.wma";
  // Chosen and cancelled, with no music before: the music stays empty.
  prompts.AnswerOpenFiles({chosen});
  std::wstring shown;
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowMusicOptions, [&](OptionsDialog& f) {
    f.CheckBox1.SetChecked(true);
    f.SpeedButton1.Click();
    shown = f.Edit1.Text();
    f.otmena.Click();
  }));
  ASSERT_EQ(prompts.Calls().size(), 1u);
  const win::FileDialogOptions& o = prompts.Calls()[0].options;
  EXPECT_EQ(o.title, Tr(MakerText::MusicTitle));
  EXPECT_EQ(o.filter, L"All Supported (*.mp3,*.wav,*.wma)|*.mp3;*.wav;*.wma;|Mp3 Files (*.mp3)|*.mp3|"
                      L"Wav Files (*.wav)|*wav|Wma Files (*.wma)|*wma");
  EXPECT_FALSE(o.multiSelect);
  EXPECT_EQ(shown, chosen);
  EXPECT_EQ(m.music, L"");
  // The next opening shows the box still checked, but the path and the button hidden;
  // unchecking and checking again brings them back.
  bool checked = false, visible = true, back = false;
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowMusicOptions, [&](OptionsDialog& f) {
    checked = f.CheckBox1.Checked();
    visible = f.Edit1.Visible() || f.SpeedButton1.Visible();
    f.CheckBox1.SetChecked(false);
    f.CheckBox1.SetChecked(true);
    back = f.Edit1.Visible() && f.SpeedButton1.Visible() && f.Edit1.Text().empty();
    f.otmena.Click();
  }));
  EXPECT_TRUE(checked);
  EXPECT_FALSE(visible);
  EXPECT_TRUE(back);

  // Cancel in the file dialog changes nothing; a choice then apply sets the music.
  prompts.AnswerOpenFiles({});
  prompts.AnswerOpenFiles({chosen});
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowMusicOptions, [&](OptionsDialog& f) {
    f.CheckBox1.SetChecked(true);
    f.SpeedButton1.Click();
    shown = f.Edit1.Text();
    f.SpeedButton1.Click();
    f.ok.Click();
  }));
  EXPECT_EQ(shown, L"");
  EXPECT_EQ(m.music, chosen);

  // With music set, a new choice cancelled leaves the old one.
  prompts.AnswerOpenFiles({L"C:\\other.mp3"});
  ASSERT_TRUE(WithDialog(k, &MainWindow::ShowMusicOptions, [&](OptionsDialog& f) {
    f.SpeedButton1.Click();
    f.otmena.Click();
  }));
  EXPECT_EQ(m.music, chosen);
}

}  // namespace
}  // namespace lmv::test
