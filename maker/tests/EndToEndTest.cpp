// lmv.exe end to end, driven from outside through its real windows as a user
// would: keyboard shortcuts, the system's file dialogs, the options dialog;
// then the slideshow it built (its pictures sealed with the key of its
// password), started as a program of its own, with its password prompt,
// watched through the pixels on the screen.
#include "player/tests/PlayerTestFiles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Base64.h"
#include "common/Language.h"
#include "common/TextTable.h"
#include "maker/Texts.h"
#include "maker/tests/SealedShow.h"
#include "package/FileIO.h"
#include "package/QuellorArchiver.h"
#include "player/Texts.h"
#include "testsupport/ProcessDriver.h"
#include "win/Text.h"
#include "win/tests/LanguageTestUtil.h"

namespace lmv {
namespace {

namespace fs = std::filesystem;
using driver::CentredOnBlack;
using driver::ChildWithText;
using driver::ChildrenOf;
using driver::ClassOf;
using driver::FromBuildPath;
using driver::PostClick;
using driver::PressKeys;
using driver::Screenshot;
using driver::TextOf;
using driver::WaitFor;
using player_test::Quarters;

const fs::path kMaker = driver::ProgramUnderTest("LMV_MAKER_EXE", LMV_MAKER_EXE);
const fs::path kPlayer = driver::ProgramUnderTest("LMV_PLAYER_EXE", LMV_PLAYER_EXE);
const fs::path kScreenshots = FromBuildPath(LMV_SCREENSHOT_DIR);

// --- The screen -----------------------------------------------------------------

void SaveScreenshot(const Bitmap& b, const char* name) {
  fs::create_directories(kScreenshots);
  const std::string png = player_test::EncodePng(b);
  std::ofstream f(kScreenshots / name, std::ios::binary | std::ios::trunc);
  f.write(png.data(), static_cast<std::streamsize>(png.size()));
}

// --- Windows ---------------------------------------------------------------------

bool IsFullScreen(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return !(GetWindowLongPtrW(h, GWL_STYLE) & WS_CAPTION) && r.left == 0 && r.top == 0 &&
         r.right == GetSystemMetrics(SM_CXSCREEN) && r.bottom == GetSystemMetrics(SM_CYSCREEN);
}

// What the screen shows of one window.
Bitmap WindowPixels(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  const Bitmap screen = Screenshot();
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, screen.Width());
  r.bottom = std::min<LONG>(r.bottom, screen.Height());
  if (r.right <= r.left || r.bottom <= r.top) return Bitmap(1, 1);
  Bitmap part(r.right - r.left, r.bottom - r.top);
  for (int y = 0; y < part.Height(); ++y)
    for (int x = 0; x < part.Width(); ++x) part.SetPixel(x, y, screen.PixelAt(r.left + x, r.top + y));
  return part;
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.PixelRun(), b.PixelRun(), a.PixelCount() * sizeof(Pixel)) == 0;
}

// Saves what the screen shows of one window once it has settled: painted
// whole, no transition running (the same pixels over a few looks).
void SaveWindowShot(HWND h, const char* name) {
  Bitmap last = WindowPixels(h);
  int same = 0;
  WaitFor(
      [&] {
        Bitmap now = WindowPixels(h);
        same = SamePixels(now, last) ? same + 1 : 0;
        last = std::move(now);
        return same >= 5;
      },
      10000);
  SaveScreenshot(last, name);
}

// --- Processes and the system's file dialog ---------------------------------------

using driver::AnswerFileDialog;
using driver::Process;
using driver::Scratch;



// Sets a password, and timer mode when asked, through the options dialog
// (Ctrl+P) and "Применить"; the dialog is shot into `screenshot` if named.
void SetOptions(Process& maker, HWND main, const wchar_t* password, bool timed, const char* screenshot = nullptr) {
  PressKeys(main, {VK_CONTROL, 'P'});
  HWND options = maker.WaitForTitled(L"LmvForm", Tr(MakerText::OptionsTitle));
  ASSERT_NE(options, nullptr) << "no options dialog";
  if (timed) {
    HWND timer = ChildWithText(options, Tr(MakerText::ModeInterval));
    ASSERT_NE(timer, nullptr);
    SendMessageW(timer, BM_CLICK, 0, 0);
  }
  HWND pass = nullptr;
  for (HWND h : ChildrenOf(options))
    if (ClassOf(h) == L"Edit" && (GetWindowLongPtrW(h, GWL_STYLE) & ES_PASSWORD)) pass = h;
  ASSERT_NE(pass, nullptr) << "no password field";
  SendMessageW(pass, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(password));
  if (screenshot) SaveWindowShot(options, screenshot);
  HWND apply = ChildWithText(options, Tr(MakerText::Apply));
  ASSERT_NE(apply, nullptr);
  PostMessageW(apply, BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(options); }, 20000)) << "the options dialog stays open";
}

// Pictures large enough to see, small enough to stay at natural size.
const Bitmap kFirst =
    Quarters(320, 240, Rgb(220, 30, 30), Rgb(30, 200, 30), Rgb(30, 30, 220), Rgb(240, 240, 40));
const Bitmap kSecond =
    Quarters(256, 192, Rgb(250, 140, 0), Rgb(0, 160, 160), Rgb(160, 0, 160), Rgb(250, 250, 250));

// The music file a slideshow wrote into `temp` while it runs, if any.
std::optional<fs::path> MusicIn(const fs::path& temp) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(temp, ec))
    if (fs::exists(entry.path() / L"music.wav")) return entry.path() / L"music.wav";
  return std::nullopt;
}

TEST(MakerEndToEnd, BuildAProtectedTimedShowAndWatchIt) {
  ASSERT_TRUE(win::test::LanguageAsAsked());
  Scratch scratch(L"lmv-maker-e2e-");
  const fs::path temp = scratch.path() / L"temp";
  fs::create_directories(temp);
  const fs::path first = scratch.path() / L"first.bmp", second = scratch.path() / L"second.png";
  const fs::path song = scratch.path() / L"song.wav";
  const std::string wave = player_test::Wave(4000);
  {
    std::ofstream(first, std::ios::binary) << player_test::EncodeBmp(kFirst);
    std::ofstream(second, std::ios::binary) << player_test::EncodePng(kSecond);
    std::ofstream(song, std::ios::binary) << wave;
  }
  const fs::path show = scratch.path() / L"Моё шоу.exe";

  {
    Process maker(kMaker, scratch.path() / L"temp");
    HWND main = maker.WaitForTitled(L"LmvForm", Tr(MakerText::Title));
    ASSERT_NE(main, nullptr) << "no main window";

    // Add the two pictures through "Добавить файлы" (Ctrl+F) and the system's dialog.
    for (const fs::path& picture : {first, second}) {
      PressKeys(main, {VK_CONTROL, 'F'});
      HWND dialog = maker.WaitForWindow(L"#32770");
      ASSERT_NE(dialog, nullptr) << "no file dialog";
      ASSERT_TRUE(AnswerFileDialog(dialog, picture.wstring()));
    }
    ASSERT_TRUE(WaitFor([&] { return ChildWithText(main, FormatText(Tr(MakerText::PictureCount), {L"2"})) != nullptr; }, 10000))
        << "the pictures did not arrive";
    SaveWindowShot(main, "maker-e2e-main.png");

    // The music through "Музыка" (Ctrl+M): "Включить", then the button that
    // opens the system's dialog beside the (read-only) name field.
    PressKeys(main, {VK_CONTROL, 'M'});
    HWND musicTab = maker.WaitForTitled(L"LmvForm", Tr(MakerText::OptionsTitle));
    ASSERT_NE(musicTab, nullptr) << "no options dialog";
    HWND group = ChildWithText(musicTab, Tr(MakerText::MusicGroup));
    HWND enable = ChildWithText(musicTab, Tr(MakerText::MusicOn));
    ASSERT_NE(group, nullptr);
    ASSERT_NE(enable, nullptr);
    SendMessageW(enable, BM_CLICK, 0, 0);
    HWND choose = nullptr, musicName = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      for (HWND h : ChildrenOf(group)) {
        if (!IsWindowVisible(h)) continue;
        if (ClassOf(h) == L"Edit") musicName = h;
        else if (h != enable) choose = h;
      }
      return choose && musicName;
    }, 10000)) << "no button to choose the music file";
    PostClick(choose);
    HWND open = maker.WaitForTitled(L"#32770", Tr(MakerText::MusicTitle));
    ASSERT_NE(open, nullptr) << "no music file dialog";
    ASSERT_TRUE(AnswerFileDialog(open, song.wstring()));
    ASSERT_TRUE(WaitFor([&] { return TextOf(musicName) == song.wstring(); }, 10000)) << "the music was not chosen";
    SaveWindowShot(musicTab, "maker-e2e-music.png");
    HWND applyMusic = ChildWithText(musicTab, Tr(MakerText::Apply));
    ASSERT_NE(applyMusic, nullptr);
    PostMessageW(applyMusic, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(musicTab); }, 20000)) << "the options dialog stays open";

    // Timer mode with a password through the options dialog (Ctrl+P).
    SetOptions(maker, main, L"Secret", true, "maker-e2e-options.png");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // Build through "Создать слайдшоу" (Ctrl+E): the name is typed without
    // its extension, the dialog adds ".exe".
    PressKeys(main, {VK_CONTROL, 'E'});
    HWND save = maker.WaitForTitled(L"#32770", Tr(MakerText::BuildTitle));
    ASSERT_NE(save, nullptr) << "no build dialog";
    SaveWindowShot(save, "maker-e2e-build-dialog.png");
    ASSERT_TRUE(AnswerFileDialog(save, (scratch.path() / L"Моё шоу").wstring()));
    HWND done = maker.WaitForWindow(L"#32770", [](HWND h) {
      return TextOf(h) == Tr(MakerText::Title) && ChildWithText(h, Tr(MakerText::BuildDone)) != nullptr;
    });
    ASSERT_NE(done, nullptr) << "no success message";
    SaveWindowShot(done, "maker-e2e-built.png");
    PostMessageW(done, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(done); }, 10000));

    ASSERT_TRUE(fs::exists(show)) << "no slideshow program";
    EXPECT_TRUE(fs::is_empty(temp)) << "no settings file is left";

    // Closing with the project not saved asks first; Cancel keeps the maker.
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    HWND ask = maker.WaitForMessageBox(Tr(MakerText::Title), Tr(MakerText::AskSaveNewProject));
    ASSERT_NE(ask, nullptr) << "no question about the unsaved project";
    SaveWindowShot(ask, "maker-e2e-unsaved.png");
    PostMessageW(ask, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(ask); }, 10000));
    EXPECT_TRUE(maker.Running());

    // Save the project (Ctrl+S), again typed without an extension: ".lmv" is added.
    PressKeys(main, {VK_CONTROL, 'S'});
    HWND saveProject = maker.WaitForTitled(L"#32770", Tr(MakerText::SaveProjectTitle));
    ASSERT_NE(saveProject, nullptr) << "no project dialog";
    ASSERT_TRUE(AnswerFileDialog(saveProject, (scratch.path() / L"Проект").wstring()));
    const fs::path project = scratch.path() / L"Проект.lmv";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(project); }, 10000)) << "no project file";
    std::string firstLine = ReadWholeFile(project);
    firstLine = firstLine.substr(0, firstLine.find("\r\n"));
    EXPECT_EQ(win::AnsiToWide(firstLine), first.wstring());
    const std::wstring named = L"Проект - " + std::wstring(Tr(MakerText::Title));
    EXPECT_TRUE(WaitFor([&] { return TextOf(main) == named; }, 10000)) << "the title names the project";
    // Saved: closing asks nothing.
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(maker.WaitForExit());
    EXPECT_EQ(maker.ExitCode(), 0u);
  }

  // The program that was built: the player, then the package.
  const std::string player = ReadWholeFile(kPlayer), built = ReadWholeFile(show);
  ASSERT_GT(built.size(), player.size());
  EXPECT_TRUE(built.compare(0, player.size(), player) == 0);
  TQLAFile package;
  package.LoadFromFile(show);
  ASSERT_EQ(package.Count(), 7);
  EXPECT_EQ(package.Items(0).Name, "first.bmp");
  EXPECT_EQ(package.Items(1).Name, "second.png");
  EXPECT_EQ(package.Items(2).Name, "song.wav");
  EXPECT_EQ(package.Items(3).Stream.Bytes(), "3000");
  EXPECT_EQ(package.Items(4).Stream.Bytes(), "1");
  EXPECT_EQ(package.Items(5).Stream.Bytes(), "5");
  EXPECT_FALSE(package.Items(6).Stream.Bytes().empty()) << "a password record";
  // The pictures and the music stand sealed with the key of the password,
  // and nothing of them stands in the program in plain.
  EXPECT_EQ(test::SealingFaults(show, u"SECRET", {ReadWholeFile(first), ReadWholeFile(second), wave}), "");

  // Started, it asks for the password; the right one (in other letter case)
  // starts the show full screen with the first picture and the music, and
  // after the interval a transition brings the second picture.
  Process slideshow(show, temp);
  HWND prompt = slideshow.WaitForTitled(L"LmvForm", L"LumiverPlayer");
  ASSERT_NE(prompt, nullptr) << "no password prompt";
  ASSERT_NE(ChildWithText(prompt, Tr(PlayerText::EnterPassword)), nullptr);
  EXPECT_FALSE(IsFullScreen(prompt));
  SaveWindowShot(prompt, "maker-e2e-password.png");
  HWND edit = nullptr;
  for (HWND h : ChildrenOf(prompt))
    if (ClassOf(h) == L"Edit") edit = h;
  HWND accept = ChildWithText(prompt, Tr(PlayerText::Accept));
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(accept, nullptr);
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"sECRET"));
  PostMessageW(accept, BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return IsFullScreen(prompt); })) << "the show did not start";
  std::string difference;
  Bitmap last;
  WaitFor([&] {
    last = Screenshot();
    difference = CentredOnBlack(last, kFirst);
    return difference.empty();
  });
  SaveScreenshot(last, "maker-e2e-show.png");
  EXPECT_TRUE(difference.empty()) << difference << " (see maker-e2e-show.png)";
  const std::optional<fs::path> music = MusicIn(temp);
  ASSERT_TRUE(music.has_value()) << "no music file while the show runs";
  EXPECT_EQ(ReadWholeFile(*music), wave);
  // Frames that show neither picture are the transition's.
  int between = 0;
  WaitFor([&] {
    last = Screenshot();
    difference = CentredOnBlack(last, kSecond);
    if (!difference.empty() && !CentredOnBlack(last, kFirst).empty()) ++between;
    return difference.empty();
  });
  SaveScreenshot(last, "maker-e2e-show-2.png");
  EXPECT_TRUE(difference.empty()) << difference << " (see maker-e2e-show-2.png)";
  std::printf("transition frames seen between the two pictures: %d\n", between);
  PressKeys(prompt, {VK_ESCAPE});
  if (!slideshow.WaitForExit(10000)) PostMessageW(prompt, WM_CLOSE, 0, 0);
  EXPECT_TRUE(slideshow.WaitForExit());
  EXPECT_EQ(slideshow.ExitCode(), 0u);
  EXPECT_TRUE(fs::is_empty(temp)) << "the slideshow left files in the temporary folder";
}

// The maker in its build folder, as run.sh starts it, finds its help file:
// F1 hands the help of its language (Help.chm, Help-en.chm) to the system's
// help viewer instead of saying "Не найден файл помощи!".
TEST(MakerEndToEnd, F1OpensTheHelpFileBesideTheMaker) {
  for (Language language : kLanguages) {
    const fs::path help = kMaker.parent_path() / HelpFileName(language);
    ASSERT_TRUE(fs::exists(help)) << "no " << PathToUtf8(help.filename()) << " beside " << PathToUtf8(kMaker);
  }
  Scratch scratch(L"lmv-maker-help-");
  fs::create_directories(scratch.path() / L"temp");
  Process maker(kMaker, scratch.path() / L"temp");
  HWND main = maker.WaitForTitled(L"LmvForm", Tr(MakerText::Title));
  ASSERT_NE(main, nullptr) << "no main window";
  PressKeys(main, {VK_F1});
  HWND viewer = nullptr;
  WaitFor([&] { return (viewer = FindWindowW(L"HH Parent", nullptr)) != nullptr; }, 30000);
  EXPECT_NE(viewer, nullptr) << "no help viewer came up";
  EXPECT_TRUE(maker.Dialogs().empty()) << "the maker shows a message box";
  if (viewer) {
    SaveWindowShot(viewer, "maker-e2e-help.png");
    PostMessageW(viewer, WM_CLOSE, 0, 0);
  }
  PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(maker.WaitForExit());
}

}  // namespace
}  // namespace lmv

namespace lmv {
namespace {

// Builds a web slideshow through "Создать веб-слайдшоу" (Ctrl+W) and the
// system's file dialog, the name typed without its extension (the dialog
// adds ".html"), and closes the success message; `shot` names its screenshot.
void BuildWebPage(Process& maker, HWND main, const fs::path& typed, const char* shot) {
  PressKeys(main, {VK_CONTROL, 'W'});
  HWND save = maker.WaitForTitled(L"#32770", Tr(MakerText::WebBuildTitle));
  ASSERT_NE(save, nullptr) << "no build dialog";
  ASSERT_TRUE(AnswerFileDialog(save, typed.wstring()));
  HWND done = maker.WaitForWindow(L"#32770", [](HWND h) {
    return TextOf(h) == Tr(MakerText::Title) &&
           ChildWithText(h, Tr(MakerText::WebBuildDone)) != nullptr;
  });
  ASSERT_NE(done, nullptr) << "no success message";
  SaveWindowShot(done, shot);
  PostMessageW(done, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(done); }, 10000));
}

// "Создать веб-слайдшоу" (Ctrl+W) from the real maker: the page is written
// where the dialog says, then again with a password set in the options
// dialog, sealed; both are left in the screenshots' folder for the browser
// test that opens them (maker_web_page_browser_test).
TEST(MakerEndToEnd, BuildAWebSlideshow) {
  Scratch scratch(L"lmv-maker-web-e2e-");
  fs::create_directories(scratch.path() / L"temp");
  const fs::path first = scratch.path() / L"first.bmp";
  std::ofstream(first, std::ios::binary) << player_test::EncodeBmp(kFirst);

  Process maker(kMaker, scratch.path() / L"temp");
  HWND main = maker.WaitForTitled(L"LmvForm", Tr(MakerText::Title));
  ASSERT_NE(main, nullptr) << "no main window";
  PressKeys(main, {VK_CONTROL, 'F'});
  HWND dialog = maker.WaitForWindow(L"#32770");
  ASSERT_NE(dialog, nullptr) << "no file dialog";
  ASSERT_TRUE(AnswerFileDialog(dialog, first.wstring()));
  ASSERT_TRUE(WaitFor([&] { return ChildWithText(main, FormatText(Tr(MakerText::PictureCount), {L"1"})) != nullptr; }, 10000));

  BuildWebPage(maker, main, scratch.path() / L"Веб-шоу", "maker-e2e-web-built.png");
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const fs::path page = scratch.path() / L"Веб-шоу.html";
  ASSERT_TRUE(fs::exists(page)) << "no page";
  fs::create_directories(kScreenshots);
  fs::copy_file(page, kScreenshots / "maker-e2e-web.html", fs::copy_options::overwrite_existing);

  SetOptions(maker, main, L"Secret", false);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  BuildWebPage(maker, main, scratch.path() / L"Веб-шоу с паролем", "maker-e2e-web-sealed-built.png");
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const fs::path sealed = scratch.path() / L"Веб-шоу с паролем.html";
  ASSERT_TRUE(fs::exists(sealed)) << "no page with a password";
  // The picture's first bytes in base64, as a page without a password carries them.
  std::string opening;
  const std::string picture = ReadWholeFile(first);
  AppendBase64(opening, std::span(reinterpret_cast<const std::uint8_t*>(picture.data()), 48));
  EXPECT_NE(ReadWholeFile(page).find(opening), std::string::npos);
  EXPECT_EQ(ReadWholeFile(sealed).find(opening), std::string::npos) << "the picture stands in the page in plain";
  fs::copy_file(sealed, kScreenshots / "maker-e2e-web-sealed.html", fs::copy_options::overwrite_existing);

  PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  HWND ask = maker.WaitForMessageBox(Tr(MakerText::Title), Tr(MakerText::AskSaveNewProject));
  ASSERT_NE(ask, nullptr);
  PostMessageW(ask, WM_COMMAND, IDNO, 0);
  ASSERT_TRUE(maker.WaitForExit());
}

}  // namespace
}  // namespace lmv
