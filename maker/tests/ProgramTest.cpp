// lmv.exe as a program: it starts with its main window and ends when that
// closes; a second maker ends at once without a window; its resources.
// Screenshots of the windows for a look, at 100 % and 150 %.
#include "maker/tests/MakerTestUtil.h"

#include "common/Language.h"
#include "maker/Texts.h"

#include <gtest/gtest.h>

#include "testsupport/ScriptedPrompts.h"
#include "win/Prompt.h"
#include "win/tests/TestUtil.h"

namespace lmv::test {
namespace {

using win::test::Pump;
using win::test::WaitUntil;

std::wstring MakerExe() { return ProgramFolder() + L"\\lmv.exe"; }

// Starts the given executable, with its path quoted as the command line, and owns the process and
// thread handles. If the process is still running when the object goes, it is ended with exit code
// 99 and given up to five seconds to finish before both handles are closed. If CreateProcessW
// fails, started stays false and the destructor does nothing.
struct Process {
  explicit Process(const std::wstring& exe) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::wstring cmd = L"\"" + exe + L"\"";
    // CreateProcessW may write into the command-line buffer, so the non-const data of a local
    // string is passed rather than a literal.
    started = CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != 0;
  }
  ~Process() {
    if (!started) return;
    // A zero timeout only polls; WAIT_TIMEOUT means the process has not ended yet.
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(pi.hProcess, 99);
      WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  // Ended(0) polls without waiting; any larger value blocks up to that many milliseconds.
  bool Ended(DWORD timeoutMs) { return WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0; }
  // Returns 0 if the exit code cannot be read, so a zero result is only meaningful once Ended has
  // returned true.
  DWORD ExitCode() {
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    return code;
  }
  // A visible top-level window of the process with this title, or null.
  HWND Window(const std::wstring& title) {
    // The search state travels through the LPARAM because the callback is a captureless lambda
    // passed as a plain function pointer.
    struct Search {
      DWORD pid;
      std::wstring title;
      HWND found = nullptr;
    } s{pi.dwProcessId, title};
    EnumWindows(
        [](HWND h, LPARAM lp) {
          auto* s = reinterpret_cast<Search*>(lp);
          DWORD pid = 0;
          GetWindowThreadProcessId(h, &pid);
          wchar_t text[256] = {};
          // Titles longer than 255 characters are cut off here and so never match.
          GetWindowTextW(h, text, 256);
          if (pid == s->pid && IsWindowVisible(h) && s->title == text) {
            s->found = h;
            // Returning FALSE stops the enumeration at the first matching window.
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
  }

  PROCESS_INFORMATION pi{};
  bool started = false;
};

TEST(Program, StartsWithItsWindowAndEndsWhenItCloses) {
  Process lmv(MakerExe());
  ASSERT_TRUE(lmv.started);
  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (window = lmv.Window(Tr(MakerText::Title))) != nullptr; }, 30000));
  EXPECT_NE(GetMenu(window), nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(lmv.Ended(20000));
  EXPECT_EQ(lmv.ExitCode(), 0u);
}

TEST(Program, SecondMakerEndsSilently) {
  // With a maker already running in this process, the started one must exit on its own with code
  // 0.
  Maker k;  // this process is the first maker now
  Process second(MakerExe());
  ASSERT_TRUE(second.started);
  bool windowSeen = false;
  ASSERT_TRUE(WaitUntil(
      [&] {
        // Checked at every poll, so even a window that is shown only briefly before the process
        // ends is caught.
        windowSeen |= second.Window(Tr(MakerText::Title)) != nullptr;
        return second.Ended(0);
      },
      30000));
  EXPECT_EQ(second.ExitCode(), 0u);
  EXPECT_FALSE(windowSeen);
}

TEST(Program, CarriesVersionAndIcon) {
  std::wstring exe = MakerExe();
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<std::uint8_t> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
  // Product version 3.0: the high and low words of the most significant half.
  EXPECT_EQ(HIWORD(fixed->dwProductVersionMS), 3u);
  EXPECT_EQ(LOWORD(fixed->dwProductVersionMS), 0u);
  wchar_t* product = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\041904B0\\ProductName", reinterpret_cast<void**>(&product),
                             &len));
  EXPECT_STREQ(product, L"Лумивер");
  // Loaded only as data and image resources, so nothing in the executable runs while its icons are
  // read.
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  // A null handle at any of the four sizes fails the test; each icon that loads is destroyed
  // again.
  for (int size : {16, 32, 48, 256}) {
    HICON icon = static_cast<HICON>(LoadImageW(module, L"MAINICON", IMAGE_ICON, size, size, 0));
    EXPECT_NE(icon, nullptr) << size;
    if (icon) DestroyIcon(icon);
  }
  FreeLibrary(module);
}

// Screenshots into the build folder: the main window with pictures, one of
// them shown, and each page of the options dialog, at 100 % and 150 %, in
// each language (main-ru-100.png, options-music-en-150.png, ...).
TEST(Screenshots, MainWindowAndOptionsDialog) {
  TempFolder dir(L"shots");
  struct Shots {
    Language language;
    const wchar_t* tag;
    std::vector<std::wstring> names;
    const wchar_t* music;
  } const languages[] = {
      {Language::Russian, L"ru", {L"Закат над морем.jpg", L"Горы \U0001F3D4.png", L"Лес.bmp", L"Поле.jpg"},
       L"C:\\Музыка\\Вальс.mp3"},
      {Language::English, L"en", {L"Sunset over the sea.jpg", L"Mountains \U0001F3D4.png", L"Forest.bmp",
       L"Field.jpg"}, L"C:\\Music\\Waltz.mp3"},
  };
  for (const Shots& shots : languages) {
    SCOPED_TRACE(LanguageName(shots.language));
    // A fresh Maker is made for each language, inside the scope of that language.
    ScopedLanguage language(shots.language);
    std::vector<std::wstring> files;
    for (const std::wstring& name : shots.names) files.push_back(dir / name);
    WriteJpeg(files[0], 640, 400, 0);
    WritePng(files[1], 480, 360, 1);
    WriteBmp(files[2], 400, 300, 2);
    WriteJpeg(files[3], 500, 500, 3);
    Maker k;
    MainWindow& m = k.m();
    for (int dpi : {96, 144}) {
      SCOPED_TRACE(dpi);
      const std::wstring suffix = std::wstring(L"-") + shots.tag + (dpi == 96 ? L"-100.png" : L"-150.png");
      if (dpi != 96) {
        // 144 dpi is the 150 % case. Both the main window and the options dialog are rescaled,
        // then the main window is re-centred.
        m.ApplyDpi(dpi);
        k.f().ApplyDpi(dpi);
        m.CenterOnScreen();
      }
      {
        // The braces end the scripted prompts once AddFiles has taken the four scripted file
        // names.
        win::ScriptedPrompts prompts;
        prompts.AnswerOpenFiles(files);
        m.ListBox1.Clear();
        m.AddFiles();
      }
      m.ListBox1.SetItemIndex(0);
      m.ListBox1.SetSelected(0, true);
      // Waiting before and after showing the selected picture lets the screenshot catch it fully
      // drawn.
      ASSERT_TRUE(k.WaitPreviewIdle());
      m.ShowSelectedPicture();
      ASSERT_TRUE(k.WaitPreviewIdle());
      SetForegroundWindow(m.hwnd());
      Pump();
      SaveScreenshot(m.hwnd(), L"main" + suffix);

      m.music = shots.music;
      const wchar_t* pages[] = {L"options-slide", L"options-music", L"options-more"};
      for (int page = 0; page < 3; ++page) {
        // The script runs while the options dialog is modal. It saves the chosen page and closes
        // the dialog through otmena, so ShowOptions returns; Ran confirms it happened.
        ModalScript script(k.f(), [&] {
          OptionsDialog& f = k.f();
          f.PageControl1.SetActivePage(page);
          // Only the third page gets text, so its screenshot shows the pass field filled.
          if (page == 2) f.pass.SetText(L"secret");
          Pump();
          SaveScreenshot(f.hwnd(), pages[page] + suffix);
          f.otmena.Click();
        });
        m.ShowOptions();
        EXPECT_TRUE(script.Ran());
      }
    }
  }
}

}  // namespace
}  // namespace lmv::test
