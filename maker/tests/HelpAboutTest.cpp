// The help menu's commands through the real main window: the help file, the
// web site, the support mail, the update check (with the HTTP client answered
// by the test) and the about box.
#include "maker/tests/MakerTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include "common/Language.h"
#include "common/Text.h"
#include "maker/Texts.h"
#include "win/Http.h"
#include "testsupport/ScriptedPrompts.h"
#include "testsupport/RecordingShell.h"
#include "win/Prompt.h"
#include "win/Shell.h"
#include "win/tests/TestUtil.h"

namespace lmv::test {
namespace {

using win::RecordingShell;
using win::ScriptedPrompts;
using win::test::Pump;
using win::test::WaitUntil;

// Changes the current directory for a while.
class CurrentDirectory {
 public:
  // Asks first for the buffer size, which counts the terminating null, then fills `saved_`; only
  // after that does it switch to `path`, so the destructor can always go back to where the process
  // was.
  explicit CurrentDirectory(const std::wstring& path) {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    saved_.resize(n);
    GetCurrentDirectoryW(n, saved_.data());
    SetCurrentDirectoryW(path.c_str());
  }
  // Restores the saved directory when the scope ends, so a test that moves the current directory
  // leaves the next test where it started.
  ~CurrentDirectory() { SetCurrentDirectoryW(saved_.c_str()); }

 private:
  // The directory from before construction; its size includes the terminating null, and `c_str()`
  // stops there.
  std::wstring saved_;
};

// F1 as the user presses it in the main window.
void PressF1(MainWindow& m) {
  // Focus goes to the list box first, so the posted key reaches a control of the main window as a
  // real keypress would; `Pump` delivers it before the test looks at the prompts and the shell.
  m.ListBox1.SetFocus();
  PostMessageW(m.ListBox1.hwnd(), WM_KEYDOWN, VK_F1, 0);
  Pump();
}

// A file with the help's name waits in the current directory, and a folder with that name sits
// beside the program; F1, the Help2 command and SpeedButton8 must each report the help as missing
// rather than take either one.
TEST(Help, AMissingHelpFileIsReportedWhateverTheCurrentDirectoryHolds) {
  TempFolder exeDir(L"help-exe"), elsewhere(L"help-cwd");
  const std::wstring help = HelpFileName(CurrentLanguage());
  WriteText(elsewhere / help, "not ours");
  CurrentDirectory cd(elsewhere.path());
  Maker k;
  MainWindow& m = k.m();
  // The lookup starts from `ExeDir`, not from the current directory that holds the decoy.
  m.ExeDir = exeDir.path();
  CreateDirectoryW((exeDir / help).c_str(), nullptr);  // a folder of that name is no help file
  ScriptedPrompts prompts;
  RecordingShell shell;
  // One scripted OK for each of the three message boxes expected, one per route.
  prompts.AnswerMessageBox(IDOK);
  prompts.AnswerMessageBox(IDOK);
  prompts.AnswerMessageBox(IDOK);
  PressF1(m);
  Command(m, m.Help2);
  ClickWindow(m.SpeedButton8.hwnd());
  // Three boxes, one for each route, so none of the routes reached the decoy file, and the shell
  // stays untouched.
  ASSERT_EQ(prompts.Calls().size(), 3u);
  for (const auto& call : prompts.Calls()) {
    EXPECT_EQ(call.text, Tr(MakerText::HelpMissing));
    EXPECT_EQ(call.caption, Tr(MakerText::HelpMissingCaption));
    EXPECT_EQ(call.flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(call.owner, m.hwnd());
  }
  EXPECT_TRUE(shell.Calls().empty());
}

// The help of the interface's language: Help.chm in Russian, Help-en.chm in
// English; the other one beside it is not opened in its place, nor is the
// help of its language opened when it is missing.
TEST(Help, TheHelpFileOfTheLanguageBesideTheProgramIsOpenedWithItsDefaultAction) {
  // Both help files exist beside the program; the current directory is an empty folder.
  TempFolder exeDir(L"help-present"), elsewhere(L"help-empty");
  WriteText(exeDir / L"Help.chm", "ITSF");
  WriteText(exeDir / L"Help-en.chm", "ITSF");
  CurrentDirectory cd(elsewhere.path());
  const std::pair<Language, const wchar_t*> files[] = {{Language::Russian, L"Help.chm"},
                                                       {Language::English, L"Help-en.chm"}};
  for (const auto& [language, file] : files) {
    SCOPED_TRACE(LanguageName(language));
    // The interface language is set before the maker is built, and the scope ends with each pass.
    ScopedLanguage scope(language);
    Maker k;
    MainWindow& m = k.m();
    m.ExeDir = exeDir.path();
    ScriptedPrompts prompts;
    RecordingShell shell;
    PressF1(m);
    m.SpeedButton8.Click();
    EXPECT_TRUE(prompts.Calls().empty());
    // Two calls, one from F1 and one from the toolbar button, both on the file of the current
    // language.
    ASSERT_EQ(shell.Calls().size(), 2u);
    for (const auto& call : shell.Calls()) {
      EXPECT_EQ(call.target, exeDir / file);
      EXPECT_EQ(call.verb, L"") << "the default action";
    }
  }
  // Only the other language's help: the help is missing.
  for (const auto& [language, file] : files) {
    SCOPED_TRACE(LanguageName(language));
    ScopedLanguage scope(language);
    // A fresh folder that holds only the other language's help file.
    TempFolder only(L"help-other");
    WriteText(only / (language == Language::Russian ? L"Help-en.chm" : L"Help.chm"), "ITSF");
    Maker k;
    MainWindow& m = k.m();
    m.ExeDir = only.path();
    ScriptedPrompts prompts;
    RecordingShell shell;
    // One OK for the single warning that F1 should raise.
    prompts.AnswerMessageBox(IDOK);
    PressF1(m);
    EXPECT_TRUE(shell.Calls().empty());
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].text, language == Language::Russian ? L"Не найден файл помощи!"
                                                                      : L"The help file was not found.");
  }
}

// The WEB1 command, SpeedButton7 and the Support1 command are checked in that order; only the
// first and third calls have their verb checked.
TEST(Help, WebSiteAndSupportMailGoToTheShell) {
  Maker k;
  MainWindow& m = k.m();
  RecordingShell shell;
  Command(m, m.WEB1);
  ClickWindow(m.SpeedButton7.hwnd());
  Command(m, m.Support1);
  ASSERT_EQ(shell.Calls().size(), 3u);
  EXPECT_EQ(shell.Calls()[0].target, kWebSite);
  EXPECT_EQ(shell.Calls()[0].verb, L"open");
  EXPECT_EQ(shell.Calls()[1].target, kWebSite);
  EXPECT_EQ(shell.Calls()[2].target, std::wstring(L"mailto:") + kSupportMail);
  EXPECT_EQ(shell.Calls()[2].verb, L"open");
}

// Answers for the update server: a body, or a failed connection.
class FakeServer : public win::HttpClient {
 public:
  // Installs itself as the process's HTTP client for its own lifetime, so each case's server is
  // the one answering, and it is removed again on destruction.
  FakeServer() { win::SetHttpClient(this); }
  ~FakeServer() override { win::SetHttpClient(nullptr); }
  // Records every URL asked for; with no `body` set it throws `HttpError`, which stands for a
  // failed connection.
  std::wstring Get(const std::wstring& url) override {
    urls.push_back(url);
    if (!body) throw win::HttpError("cannot connect to the update server");
    return *body;
  }
  std::optional<std::wstring> body;
  std::vector<std::wstring> urls;
};

// The latest-release message appears only when the body is exactly "4"; a leading space, a line
// end, or a higher or lower number all lead to the download question. An empty body shows no box
// at all.
TEST(UpdateCheck, TheMessagesOfEveryAnswer) {
  Maker k;
  MainWindow& m = k.m();
  const std::wstring kLatest = Tr(MakerText::UpdateLatest);
  const std::wstring kAsk = Tr(MakerText::UpdateAvailable);
  const std::wstring kFailed = Tr(MakerText::UpdateConnectionFailed);
  struct Box {
    std::wstring text;
    UINT flags;
  };
  struct Case {
    const char* what;
    std::optional<std::wstring> body;
    int answer;  // to the download question
    std::vector<Box> boxes;
    bool download;
  } cases[] = {
      {"this release", L"4", IDOK, {{kLatest, MB_OK | MB_ICONINFORMATION}}, false},
      {"a later release", L"5", IDYES, {{kAsk, MB_YESNO | MB_ICONQUESTION}}, true},
      {"an earlier release", L"3", IDYES, {{kAsk, MB_YESNO | MB_ICONQUESTION}}, true},
      {"a leading space", L" 4", IDYES, {{kAsk, MB_YESNO | MB_ICONQUESTION}}, true},
      {"a line end", L"4\r\n", IDYES, {{kAsk, MB_YESNO | MB_ICONQUESTION}}, true},
      {"No to the download", L"5", IDNO, {{kAsk, MB_YESNO | MB_ICONQUESTION}}, false},
      {"an empty body", L"", IDOK, {}, false},
      {"no connection", std::nullopt, IDOK, {{kFailed, MB_OK | MB_ICONERROR}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The field starts with a stale value, so the final check shows that each check overwrites it,
    // with "" when the connection fails.
    m.download = L"an earlier answer";
    FakeServer server;
    server.body = c.body;
    ScriptedPrompts prompts;
    RecordingShell shell;
    // The same answer is scripted once per expected box; only the Yes/No question uses it.
    for (std::size_t i = 0; i < c.boxes.size(); ++i) prompts.AnswerMessageBox(c.answer);
    Command(m, m.CheckForUpdates1);
    // Exactly one request per check, always to `kUpdateFileUrl`.
    EXPECT_EQ(server.urls, std::vector<std::wstring>{kUpdateFileUrl});
    ASSERT_EQ(prompts.Calls().size(), c.boxes.size());
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(prompts.Calls()[i].text, c.boxes[i].text);
      EXPECT_EQ(prompts.Calls()[i].caption, Tr(MakerText::Title));
      EXPECT_EQ(prompts.Calls()[i].flags, c.boxes[i].flags);
      EXPECT_EQ(prompts.Calls()[i].owner, m.hwnd());
    }
    // The download page opens only when the question was answered Yes; No, an error or an empty
    // body open nothing.
    if (c.download) {
      ASSERT_EQ(shell.Calls().size(), 1u);
      EXPECT_EQ(shell.Calls()[0].target, kDownloadUrl);
      EXPECT_EQ(shell.Calls()[0].verb, L"open");
    } else {
      EXPECT_TRUE(shell.Calls().empty());
    }
    EXPECT_EQ(m.download, c.body.value_or(L"")) << "the field holds this answer only";
  }
}

// The about box's controls, as the user sees them in each language.
TEST(AboutBox, LayoutTextsHoverAndClicks) {
  // The texts each language must show: the box's caption, its labels, and the two status-bar
  // hints.
  struct Texts {
    Language language;
    const wchar_t *title, *version, *credits, *contacts, *visitSite, *writeMail;
  } const languages[] = {
      {Language::Russian, L"Лумивер", L"Лумивер 3.0", L"Создано командой Лумивер", L"Контактная информация",
       L"Посетить наш сайт...", L"Написать нам письмо..."},
      {Language::English, L"Lumiver", L"Lumiver 3.0", L"Made by the Lumiver team", L"Contact information",
       L"Visit our website...", L"Write us an email..."},
  };
  for (const Texts& e : languages) {
    SCOPED_TRACE(LanguageName(e.language));
    ScopedLanguage language(e.language);
    Maker k;
    MainWindow& m = k.m();
    AboutBox& a = k.a();
    bool ran = false;
    // The script runs while the box is shown modally from `Command` below; `ran` proves that it
    // ran.
    ModalScript script(a, [&] {
      ran = true;
      EXPECT_EQ(a.Text(), e.title);
      RECT client;
      GetClientRect(a.hwnd(), &client);
      // 269 wide as designed, or wider where the system's Tahoma sets wider
      // (Wine's); 148 high as designed and a row for the OK button.
      EXPECT_GE(client.right, 269);
      EXPECT_EQ(client.bottom, 148 + 33);
      const LONG_PTR style = GetWindowLongPtrW(a.hwnd(), GWL_STYLE);
      EXPECT_TRUE(style & WS_SYSMENU);
      EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
      EXPECT_EQ(GetWindow(a.hwnd(), GW_OWNER), m.hwnd());
      // The owner is disabled while the box is up, which is what makes the box modal.
      EXPECT_FALSE(IsWindowEnabled(m.hwnd())) << "modal";
      EXPECT_NE(SendMessageW(a.hwnd(), WM_GETICON, ICON_SMALL, 0), 0) << "an icon of its own";
      // The box's centre lies on the owner's centre, with 1 pixel allowed for rounding when
      // halving.
      RECT box = a.BoundsPx(), owner = m.BoundsPx();
      EXPECT_NEAR((box.left + box.right) / 2, (owner.left + owner.right) / 2, 1);
      EXPECT_NEAR((box.top + box.bottom) / 2, (owner.top + owner.bottom) / 2, 1);

      EXPECT_EQ(a.Label1.Text(), e.version);
      EXPECT_EQ(a.Label1.Font().face, L"Tahoma");
      EXPECT_EQ(a.Label2.Text(), e.credits);
      EXPECT_EQ(a.Label3.Text(), L"© 2024 Lumiver Team");
      EXPECT_EQ(a.GroupBox2.Text(), e.contacts);
      EXPECT_TRUE(TextStandsWhole(a.GroupBox2, TextRoom::GroupBox));
      EXPECT_EQ(a.Label7.Text(), L"Home Page  - ");
      EXPECT_EQ(a.Label8.Text(), L"EmailSupport-");
      EXPECT_EQ(a.Label10.Text(), L"ICQ Support - ");
      EXPECT_EQ(L"https://" + a.Label6.Text(), kWebSite);  // the site without its scheme
      EXPECT_EQ(a.Label9.Text(), kSupportMail);
      EXPECT_EQ(a.Label11.Text(), L"123-456-789");
      // The image is 49 by 49 pixels at 96 dpi.
      EXPECT_EQ(a.Image1.BoundsPx().right - a.Image1.BoundsPx().left, 49);
      EXPECT_EQ(a.Image1.BoundsPx().bottom - a.Image1.BoundsPx().top, 49);
      EXPECT_EQ(a.st5.PanelCount(), 1);
      EXPECT_EQ(a.st5.PanelText(0), L"");
      // Every control stands whole inside the box, above the status bar; the
      // OK button under the group, at its right end.
      const RECT status = a.st5.BoundsPx();
      // Each control's right and bottom edge stay inside the client area and above the status bar.
      for (win::Window* w : {static_cast<win::Window*>(&a.Image1), static_cast<win::Window*>(&a.Label1),
                             static_cast<win::Window*>(&a.Label2), static_cast<win::Window*>(&a.Label3),
                             static_cast<win::Window*>(&a.GroupBox2), static_cast<win::Window*>(&a.ok)}) {
        RECT r = w->BoundsPx();
        EXPECT_LE(r.right, client.right) << ToUtf8(w->Text());
        EXPECT_LE(r.bottom, status.top) << ToUtf8(w->Text());
      }
      EXPECT_EQ(a.ok.Text(), L"OK");
      EXPECT_EQ(a.ok.BoundsPx().right, a.GroupBox2.BoundsPx().right);
      EXPECT_GT(a.ok.BoundsPx().top, a.GroupBox2.BoundsPx().bottom);
      EXPECT_TRUE(GetWindowLongPtrW(a.ok.hwnd(), GWL_STYLE) & BS_DEFPUSHBUTTON);
      const RECT group = a.GroupBox2.BoundsPx();
      // These labels are compared with the group's own width and height, so their bounds are taken
      // relative to the group; 2 pixels are kept clear for its border.
      for (win::Label* l : {&a.Label6, &a.Label7, &a.Label8, &a.Label9, &a.Label10, &a.Label11}) {
        RECT r = l->BoundsPx();
        EXPECT_LE(r.right, group.right - group.left - 2) << ToUtf8(l->Text());
        EXPECT_LE(r.bottom, group.bottom - group.top - 2) << ToUtf8(l->Text());
      }

      // Hovering: the web label, then the group's border, the mail label, the others.
      auto move = [](win::Window& w) {
        SendMessageW(w.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
      };
      // Each link label is followed by a window that is not a link, so every non-link must clear
      // the hint the link before it left in the panel.
      struct Hover {
        win::Window* over;
        const wchar_t* status;
      } hovers[] = {
          {&a.Label6, e.visitSite}, {&a.GroupBox2, L""}, {&a.Label9, e.writeMail}, {&a, L""},
          {&a.Label6, e.visitSite}, {&a.Label1, L""}, {&a.Label9, e.writeMail}, {&a.Label3, L""},
          {&a.Label6, e.visitSite}, {&a.Image1, L""}, {&a.Label6, e.visitSite}, {&a.Label7, L""},
          {&a.Label9, e.writeMail}, {&a.Label8, L""}, {&a.Label6, e.visitSite}, {&a.Label10, L""},
          {&a.Label9, e.writeMail}, {&a.Label11, L""},
      };
      for (const auto& h : hovers) {
        move(*h.over);
        EXPECT_EQ(a.st5.PanelText(0), h.status) << ToUtf8(h.over->Text());
      }
      // Clicks on the two labels go to the shell and clear the panel.
      RecordingShell shell;
      move(a.Label6);
      ClickWindow(a.Label6.hwnd());
      EXPECT_EQ(a.st5.PanelText(0), L"");
      move(a.Label9);
      ClickWindow(a.Label9.hwnd());
      EXPECT_EQ(a.st5.PanelText(0), L"");
      // A click on the ICQ number goes nowhere: the count stays at two.
      ClickWindow(a.Label11.hwnd());
      ASSERT_EQ(shell.Calls().size(), 2u);
      EXPECT_EQ(shell.Calls()[0].target, kWebSite);
      EXPECT_EQ(shell.Calls()[0].verb, L"open");
      EXPECT_EQ(shell.Calls()[1].target, std::wstring(L"mailto:") + kSupportMail);
      EXPECT_EQ(shell.Calls()[1].verb, L"open");
      a.Close();
    });
    // Returns only once the script has closed the modal box.
    Command(m, m.About1);
    EXPECT_TRUE(ran);
    // The box was closed by the script itself, not by the watchdog after a hang.
    EXPECT_FALSE(script.ClosedByWatchdog());
    EXPECT_FALSE(a.Visible());
    EXPECT_TRUE(IsWindowEnabled(m.hwnd()));
    // The toolbar button shows it too.
    ModalScript again(a, [&] { a.Close(); });
    ClickWindow(m.SpeedButton9.hwnd());
    EXPECT_TRUE(again.Ran());
  }
}

// The about box closes as a Windows dialog does: its OK button, Enter and
// Esc.
TEST(AboutBox, ClosesWithItsButtonEnterAndEsc) {
  Maker k;
  MainWindow& m = k.m();
  AboutBox& a = k.a();
  struct Case {
    const char* how;
    std::function<void()> press;
  } cases[] = {
      {"the OK button", [&] {
         HWND ok = FindWindowExW(a.hwnd(), nullptr, WC_BUTTONW, L"OK");
         ASSERT_TRUE(ok);
         ClickWindow(ok);
       }},
      {"Esc", [&] {
         // Keys go to whichever window has the focus inside the modal box, as a real keypress
         // would; the key-up follows the key-down.
         PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
         PostMessageW(GetFocus(), WM_KEYUP, VK_ESCAPE, 0);
       }},
      {"Enter", [&] {
         PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
         PostMessageW(GetFocus(), WM_KEYUP, VK_RETURN, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    HWND focus = nullptr;
    ModalScript script(a, [&] {
      // The focus is recorded before the key is pressed, to prove that the keys land in the box.
      focus = GetFocus();
      c.press();
    });
    m.ShowAbout();
    EXPECT_TRUE(script.Ran());
    EXPECT_FALSE(script.ClosedByWatchdog());
    EXPECT_TRUE(focus == a.hwnd() || IsChild(a.hwnd(), focus)) << "the keys go to the box";
    EXPECT_FALSE(a.Visible());
    EXPECT_TRUE(IsWindowEnabled(m.hwnd()));
  }
}

// Screenshots of the about box for a look, at 100 % and 150 %.
TEST(AboutBox, Screenshots) {
  Maker k;
  MainWindow& m = k.m();
  AboutBox& a = k.a();
  // The first pass runs at 96 dpi unchanged; the second scales both windows to 144 dpi before
  // showing the box.
  for (int dpi : {96, 144}) {
    if (dpi != 96) {
      m.ApplyDpi(dpi);
      a.ApplyDpi(dpi);
    }
    ModalScript script(a, [&] {
      // The mouse rests on the web address.
      RECT web;
      GetWindowRect(a.Label6.hwnd(), &web);
      // Moves the real cursor onto the web address and waits for the status bar to show its hint
      // before the screenshot is taken.
      SetCursorPos((web.left + web.right) / 2, (web.top + web.bottom) / 2);
      EXPECT_TRUE(WaitUntil([&] { return a.st5.PanelText(0) == Tr(MakerText::AboutVisitSite); }));
      SaveScreenshot(a.hwnd(), dpi == 96 ? L"about-100.png" : L"about-150.png");
      RECT client;
      GetClientRect(a.hwnd(), &client);
      // `MulDiv` rounds: at 144 dpi, 269 gives 403.5, which becomes 404, and 148 + 33 = 181 gives
      // 271.5, which becomes 272.
      EXPECT_GE(client.right, MulDiv(269, dpi, 96));
      EXPECT_EQ(client.bottom, MulDiv(148 + 33, dpi, 96));
      // The button keeps its margins and stays clear of the group and the status bar.
      const RECT ok = a.ok.BoundsPx(), status = a.st5.BoundsPx();
      // The OK button sits 4 pixels from the right edge at 96 dpi and 6 pixels at 144 dpi.
      EXPECT_EQ(client.right - ok.right, MulDiv(4, dpi, 96));
      EXPECT_GE(ok.top - a.GroupBox2.BoundsPx().bottom, MulDiv(4, dpi, 96));
      EXPECT_GE(status.top - ok.bottom, MulDiv(4, dpi, 96));
      const RECT group = a.GroupBox2.BoundsPx();
      for (win::Label* l : {&a.Label6, &a.Label9, &a.Label11}) {
        EXPECT_LE(l->BoundsPx().right, group.right - group.left - 2) << ToUtf8(l->Text());
        // Each value label starts right of the "EmailSupport-" caption's right edge, leaving a gap
        // after it.
        EXPECT_GT(l->BoundsPx().left, a.Label8.BoundsPx().right) << "a gap after the caption";
      }
      a.Close();
    });
    m.ShowAbout();
    EXPECT_TRUE(script.Ran());
  }
}

}  // namespace
}  // namespace lmv::test
