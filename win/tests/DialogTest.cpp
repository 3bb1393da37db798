// The system's file and folder dialogs, answered by a timer that fills in
// the dialog as a user would: checks the flags and the parsing of the
// dialog's answer, multi-selection included.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "TestUtil.h"
#include "testsupport/ProcessDriver.h"
#include "win/Form.h"
#include "win/Prompt.h"
#include "win/Timer.h"

namespace lmv::win {
namespace {

namespace fs = std::filesystem;

// Each test builds a DialogAnswer first, then calls a SystemPrompts method that blocks inside the
// system dialog's own modal loop. The answer's 50 ms timer keeps firing inside that loop. When it
// fires, it finds the dialog by title, or takes any visible dialog of this thread when the title
// is empty. It then runs the test's onFound probe, types the file name and posts OK or Cancel. The
// fixture gives each test a fresh temporary folder holding three one-byte files, so a relative
// name typed into the dialog resolves against initialDir.
const int kFileNameCombo = 0x47C;  // cmb13 of the common file dialog
const int kFileNameEdit = 0x480;   // edt1

// Fills in and confirms (or cancels) the dialog with this title once it shows.
class DialogAnswer {
 public:
  // Polling starts at construction, because a Timer made without .enabled = false runs. The answer
  // must therefore exist before the blocking prompt call.
  DialogAnswer(std::wstring title, std::wstring fileName, bool cancel)
      : title_(std::move(title)), fileName_(std::move(fileName)), cancel_(cancel), timer_({.interval = 50}) {
    // The lambda captures this, so Poll runs on this object for as long as its timer lives.
    timer_.onTimer = [this] { Poll(); };
  }
  bool Answered() const { return answered_; }
  // Called once with the found window, before any name is typed or button posted, so a probe sees
  // the dialog and its owner while the dialog is still open.
  std::function<void(HWND dialog)> onFound;

 private:
  void Poll() {
    // "#32770" is the system's dialog class. An empty title is used where the test can't set one,
    // and then the first visible dialog of this thread is taken.
    HWND dlg = title_.empty() ? AnyDialog() : FindWindowW(L"#32770", title_.c_str());
    // Nothing is found yet, so the timer keeps polling. answered_ stops a tick already queued from
    // acting a second time.
    if (!dlg || answered_) return;
    answered_ = true;
    timer_.SetEnabled(false);
    if (onFound) onFound(dlg);
    if (!cancel_) {
      // The combo box is tried first. SetDlgItemTextW fails when no child has that id, and the
      // plain edit is filled instead. With cancel, nothing is typed.
      if (!SetDlgItemTextW(dlg, kFileNameCombo, fileName_.c_str())) SetDlgItemTextW(dlg, kFileNameEdit, fileName_.c_str());
    }
    // Posted, not sent, so the dialog handles the command in its own loop after Poll returns. A
    // BM_CLICK posted earlier by onFound is queued ahead of it.
    PostMessageW(dlg, WM_COMMAND, cancel_ ? IDCANCEL : IDOK, 0);
  }
  // Walks the top-level windows of the calling thread, which is the one blocked in the prompt.
  // Returns the first visible dialog-class window, or null.
  static HWND AnyDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM lp) -> BOOL {
          // Sixteen characters hold "#32770" with room to spare. A longer class name is cut short
          // and cannot match.
          wchar_t cls[16] = {};
          GetClassNameW(h, cls, 16);
          if (std::wstring(cls) != L"#32770" || !IsWindowVisible(h)) return TRUE;
          *reinterpret_cast<HWND*>(lp) = h;
          // Returning FALSE ends the enumeration at the first match.
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  std::wstring title_, fileName_;
  bool cancel_;
  bool answered_ = false;
  Timer timer_;
};

class SystemDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps the folders of concurrent test runs apart.
    dir = fs::temp_directory_path() / ("lmv-dialogs-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(dir);
    // "c d.png" holds a space, so the multi-select answer has to quote it.
    for (const char* name : {"a.jpg", "b.jpg", "c d.png"}) std::ofstream(dir / name) << "x";
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  SystemPrompts prompts;
};

TEST_F(SystemDialogs, OpenReturnsTheChosenFilesInTheDialogsOrder) {
  // Three quoted names in a chosen order. They must come back in that order, each joined to the
  // folder.
  DialogAnswer answer(L"LmvOpenMany", L"\"b.jpg\" \"a.jpg\" \"c d.png\"", false);
  auto paths = prompts.OpenFiles(nullptr, {.title = L"LmvOpenMany", .filter = L"Pictures|*.jpg;*.png|All|*.*",
                                           .initialDir = dir.wstring(), .multiSelect = true});
  ASSERT_TRUE(answer.Answered());
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(fs::path(paths[0]), dir / "b.jpg");
  EXPECT_EQ(fs::path(paths[1]), dir / "a.jpg");
  EXPECT_EQ(fs::path(paths[2]), dir / "c d.png");
}

TEST_F(SystemDialogs, OpenOneFileOfAMultiSelectDialog) {
  // One name in a multi-select dialog must still give one full path.
  DialogAnswer answer(L"LmvOpenOne", L"a.jpg", false);
  auto paths = prompts.OpenFiles(nullptr, {.title = L"LmvOpenOne", .filter = L"Pictures|*.jpg",
                                           .initialDir = dir.wstring(), .multiSelect = true});
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(fs::path(paths[0]), dir / "a.jpg");
}

TEST_F(SystemDialogs, CancelGivesNothing) {
  // Cancel with an empty name: only IDCANCEL is posted, and the prompt gives an empty list.
  DialogAnswer answer(L"LmvCancel", L"", true);
  EXPECT_TRUE(prompts.OpenFiles(nullptr, {.title = L"LmvCancel", .initialDir = dir.wstring()}).empty());
  EXPECT_TRUE(answer.Answered());
}

TEST_F(SystemDialogs, SaveAddsTheDefaultExtension) {
  // "show" plus defaultExt "exe" must come back as show.exe in the folder.
  DialogAnswer answer(L"LmvSave", L"show", false);
  auto path = prompts.SaveFile(nullptr, {.title = L"LmvSave", .filter = L"Слайдшоу(*.exe)|*.exe",
                                         .defaultExt = L"exe", .initialDir = dir.wstring(), .pathMustExist = true,
                                         .noDereferenceLinks = true});
  EXPECT_EQ(fs::path(path), dir / "show.exe");
}

TEST_F(SystemDialogs, ProjectDialogsTakeTheFiltersExtension) {
  // The project dialogs carry the default extension "*.pcp": a name typed
  // without an extension gets the selected filter's, ".lmv".
  DialogAnswer answer(L"LmvProject", L"project", false);
  auto path = prompts.SaveFile(nullptr, {.title = L"LmvProject", .filter = L"Lumiver Maker Project (*.lmv)|*.lmv",
                                         .defaultExt = L"*.pcp", .initialDir = dir.wstring()});
  EXPECT_EQ(fs::path(path), dir / "project.lmv");
}

// Regression: the message box called itself instead of the system's until the stack overflowed.
TEST_F(SystemDialogs, MessageBoxShowsTheSystemsBoxAndReturnsTheButtonPressed) {
  // A shown owner window, so the box is modal to a real form.
  Form main({.caption = L"Main", .clientWidth = 100, .clientHeight = 100});
  main.Show();
  std::wstring caption;
  DialogAnswer answer(L"LmvMessage", L"", false);
  // Reading the found window's caption shows that the system's box was the window that appeared.
  answer.onFound = [&](HWND box) {
    wchar_t text[64] = {};
    GetWindowTextW(box, text, 64);
    caption = text;
  };
  // The answer posts IDOK. The name step fails harmlessly because a message box has neither
  // file-name control.
  EXPECT_EQ(prompts.MessageBox(main.hwnd(), L"Пароль введен неверно!", L"LmvMessage", MB_OK | MB_ICONWARNING), IDOK);
  EXPECT_TRUE(answer.Answered());
  EXPECT_EQ(caption, L"LmvMessage");
}

// The question with buttons of its own: a task dialog over the window,
// which it disables meanwhile, with the texts given; the button clicked is
// the answer, and Esc gives the last one.
TEST_F(SystemDialogs, AChoiceShowsATaskDialogAndReturnsTheButtonChosen) {
  Form main({.caption = L"Main", .clientWidth = 100, .clientHeight = 100});
  main.Show();
  const ChoiceOptions choice{.caption = L"LmvChoice",
                             .text = L"Файл слишком велик.",
                             .buttons = {L"Уменьшить до 1920", L"Уменьшить до 2560", L"Оставить как есть"},
                             .icon = MB_ICONWARNING};
  // click is the text of the button to press. answer is its index in choice.buttons.
  struct Case {
    const wchar_t* click;  // nothing: Esc
    int answer;
  } cases[] = {{L"Уменьшить до 2560", 1}, {L"Уменьшить до 1920", 0}, {nullptr, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    bool disabled = false, saysIt = false, clicked = false;
    // Cancel is set so that, when no button is clicked, the posted IDCANCEL plays the part of Esc.
    DialogAnswer answer(L"LmvChoice", L"", true);
    answer.onFound = [&](HWND dialog) {
      // Read while the dialog is up. The check after Choose returns shows the owner is enabled
      // again.
      disabled = !IsWindowEnabled(main.hwnd());
      saysIt = driver::ChildWithText(dialog, L"Файл слишком велик.") != nullptr;
      if (!c.click) return;  // the answer's cancel is Esc's IDCANCEL
      // clicked stays false when no child shows that text, and the assertion below then reports
      // it.
      if (HWND button = driver::ChildWithText(dialog, c.click)) clicked = PostMessageW(button, BM_CLICK, 0, 0);
    };
    EXPECT_EQ(prompts.Choose(main.hwnd(), choice), c.answer);
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(saysIt);
    if (c.click) EXPECT_TRUE(clicked) << "no button says so";
    EXPECT_TRUE(IsWindowEnabled(main.hwnd()));
  }
}

TEST_F(SystemDialogs, FolderBrowseDisablesTheProgramsWindowsAndCancels) {
  Form main({.caption = L"Main", .clientWidth = 100, .clientHeight = 100});
  main.Show();
  bool disabled = false;
  // No title: the folder browser is found as any visible dialog of this thread, and is then
  // cancelled.
  DialogAnswer answer(L"", L"", true);
  answer.onFound = [&](HWND) { disabled = !IsWindowEnabled(main.hwnd()); };
  // Cancelling the browser gives an empty path.
  EXPECT_EQ(prompts.BrowseFolder(main.hwnd(), L"Выберите папку..."), L"");
  EXPECT_TRUE(answer.Answered());
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(IsWindowEnabled(main.hwnd()));
}

}  // namespace
}  // namespace lmv::win
