// The built LumiverPlayer.exe, end to end: slideshow files are written as the
// maker writes them (the player's bytes followed by a package), started as
// processes of their own, driven by posted clicks and keys, and watched
// through their windows and the pixels on the screen.
#include "player/tests/PlayerTestFiles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codec/Picture.h"
#include "common/Language.h"
#include "crypto/ItemSeal.h"
#include "crypto/PasswordRecord.h"
#include "package/FileIO.h"
#include "player/Texts.h"
#include "testsupport/ProcessDriver.h"
#include "testsupport/SoundCapture.h"
#include "win/Text.h"
#include "win/tests/LanguageTestUtil.h"

namespace lmv {
namespace {

using player_test::Package;
using player_test::Quarters;
namespace fs = std::filesystem;
using driver::CentredOnBlack;
using driver::ChildOfClass;
using driver::ClassOf;
using driver::ChildWithText;
using driver::FromBuildPath;
using driver::PostClick;
using driver::PostKey;
using driver::Screenshot;
using driver::TextOf;
using driver::TypeText;
using driver::WaitFor;

const fs::path kPlayer = driver::ProgramUnderTest("LMV_PLAYER_EXE", LMV_PLAYER_EXE);
const fs::path kScreenshots = FromBuildPath(LMV_SCREENSHOT_DIR);

// --- The screen -----------------------------------------------------------------

void SaveScreenshot(const Bitmap& b, const char* name) {
  const std::string png = player_test::EncodePng(b);
  std::ofstream f(kScreenshots / name, std::ios::binary | std::ios::trunc);
  f.write(png.data(), static_cast<std::streamsize>(png.size()));
}

// Waits until the screen shows `picture` centred on black; saves what it saw.
::testing::AssertionResult ScreenShows(const Bitmap& picture, const char* screenshot, int tolerance = 0) {
  std::string difference = "no screenshot taken";
  Bitmap last;
  WaitFor([&] {
    last = Screenshot();
    difference = CentredOnBlack(last, picture, tolerance);
    return difference.empty();
  });
  SaveScreenshot(last, screenshot);
  if (difference.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << difference << " (see " << screenshot << ")";
}

// --- Slideshow processes ---------------------------------------------------------

using driver::Process;
using driver::Scratch;

// A slideshow file in `scratch`: the built player followed by `package`.
fs::path Slideshow(const Scratch& scratch, const std::wstring& name, const Package& package) {
  const fs::path file = scratch.path() / name;
  EXPECT_TRUE(CopyFileW(kPlayer.c_str(), file.c_str(), FALSE)) << "cannot copy " << PathToUtf8(kPlayer);
  package.AppendTo(file);
  return file;
}

// The player's main window (its toolkit class), once it is visible.
HWND WaitForMainWindow(Process& player, const std::function<bool(HWND)>& also = nullptr) {
  return player.WaitForWindow(L"LmvForm", also);
}

bool IsFullScreen(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return !(GetWindowLongPtrW(h, GWL_STYLE) & WS_CAPTION) && r.left == 0 && r.top == 0 &&
         r.right == GetSystemMetrics(SM_CXSCREEN) && r.bottom == GetSystemMetrics(SM_CYSCREEN);
}

HWND SlideView(HWND form) { return ChildOfClass(form, L"LumiverSlideView"); }

// Pictures large enough to see, small enough to stay at natural size.
const Bitmap kFirst =
    Quarters(320, 240, Rgb(220, 30, 30), Rgb(30, 200, 30), Rgb(30, 30, 220), Rgb(240, 240, 40));
const Bitmap kSecond =
    Quarters(256, 192, Rgb(250, 140, 0), Rgb(0, 160, 160), Rgb(160, 0, 160), Rgb(250, 250, 250));
const Bitmap kThird =
    Quarters(200, 150, Rgb(240, 240, 240), Rgb(20, 20, 20), Rgb(60, 60, 200), Rgb(200, 60, 60));

class PlayerProgram : public ::testing::Test {
 protected:
  Scratch scratch_{L"lmv-player-e2e-"};
};

TEST_F(PlayerProgram, CarriesItsIconAndVersionInformation) {
  HMODULE module = LoadLibraryExW(kPlayer.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(FindResourceW(module, L"MAINICON", RT_GROUP_ICON), nullptr);
  EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST), nullptr);
  FreeLibrary(module);

  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(kPlayer.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(kPlayer.c_str(), 0, size, info.data()));
  auto value = [&](const wchar_t* name) {
    wchar_t* text = nullptr;
    UINT length = 0;
    std::wstring key = std::wstring(L"\\StringFileInfo\\041904B0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) || !text)
      return std::wstring();
    return std::wstring(text);
  };
  EXPECT_EQ(value(L"ProductName"), L"Лумивер");
  EXPECT_EQ(value(L"FileVersion"), L"3.0.0.0");
  EXPECT_EQ(value(L"OriginalFilename"), L"LumiverPlayer.exe");
  EXPECT_FALSE(value(L"FileDescription").empty());
}

// (a) No password, timer mode, a short interval.
TEST_F(PlayerProgram, ATimedShowCentresThePictureOnBlackAndEndsByItself) {
  Package p;
  p.pictures = {{"first.bmp", player_test::EncodeBmp(kFirst)}};
  p.mode = "1";
  p.interval = "300";
  const fs::path show = Slideshow(scratch_, L"timed.exe", p);
  const ULONGLONG started = GetTickCount64();
  Process player(show);
  ASSERT_TRUE(player.Started());
  HWND form = WaitForMainWindow(player, IsFullScreen);
  ASSERT_NE(form, nullptr) << "no full-screen window";
  EXPECT_TRUE(GetWindowLongPtrW(form, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(ScreenShows(kFirst, "player-timed.png"));
  // One picture: shown by StartShow and by the first tick; the window closes
  // seven intervals after that tick.
  ASSERT_TRUE(player.WaitForExit(30000)) << "the show did not end by itself";
  const ULONGLONG lifetime = GetTickCount64() - started;
  EXPECT_EQ(player.ExitCode(), 0u);
  EXPECT_GE(lifetime, 7u * 300u);
}

// (b) Click mode: clicks and the presentation keys advance, Esc closes.
TEST_F(PlayerProgram, ClicksAdvanceTheShowAndEscEndsIt) {
  Package p;
  p.pictures = {{"first.bmp", player_test::EncodeBmp(kFirst)},
                {"second.PNG", player_test::EncodePng(kSecond)},
                {"third.jpg", player_test::EncodeJpeg(kThird)}};
  p.step = "10";
  const fs::path show = Slideshow(scratch_, L"clicks.exe", p);
  Process player(show);
  HWND form = WaitForMainWindow(player, IsFullScreen);
  ASSERT_NE(form, nullptr);
  HWND view = SlideView(form);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(ScreenShows(kFirst, "player-click-1.png"));
  PostClick(view);
  ASSERT_TRUE(ScreenShows(kSecond, "player-click-2.png"));
  PostKey(form, VK_NEXT);
  ASSERT_TRUE(ScreenShows(kThird, "player-click-3.png", 24));
  EXPECT_TRUE(player.Running());
  PostKey(form, VK_ESCAPE);
  ASSERT_TRUE(player.WaitForExit());
  EXPECT_EQ(player.ExitCode(), 0u);
}

// (c) The password prompt, a wrong entry and the right one in the other case,
// each typed and sent with Enter.
TEST_F(PlayerProgram, ThePasswordPromptLetsTheRightEntryIn) {
  ASSERT_TRUE(win::test::LanguageAsAsked());
  Package p;
  p.pictures = {{"first.bmp", player_test::EncodeBmp(kFirst)}};
  p.step = "10";
  p.password = MakePasswordRecord(u"Secret");
  const fs::path show = Slideshow(scratch_, L"password.exe", p);
  Process player(show);
  HWND form = WaitForMainWindow(player);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(TextOf(form), L"LumiverPlayer");
  const LONG_PTR style = GetWindowLongPtrW(form, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  RECT client;
  GetClientRect(form, &client);
  EXPECT_EQ(client.right, 286);
  EXPECT_EQ(client.bottom, 45);
  // The prompt speaks the language of the user's interface, as wine takes it
  // from the locale the test runs under.
  const bool russian = SystemLanguage() == Language::Russian;
  EXPECT_NE(ChildWithText(form, russian ? L"Введите пароль!" : L"Enter the password"), nullptr);
  HWND button = ChildWithText(form, russian ? L"Принять" : L"OK");
  HWND edit = ChildOfClass(form, L"Edit");
  ASSERT_NE(button, nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON) << "the default button";
  SaveScreenshot(Screenshot(), "player-password-prompt.png");

  TypeText(edit, L"Secrets");
  PostKey(edit, VK_RETURN);
  HWND box = player.WaitForMessageBox(L"LumiverPlayer",
                                     russian ? L"Пароль введен неверно!" : L"The password is incorrect.");
  ASSERT_NE(box, nullptr) << "no message box; the player " << (player.Running() ? "runs" : "has ended with ")
                          << (player.Running() ? 0 : player.ExitCode());
  SaveScreenshot(Screenshot(), "player-password-wrong.png");
  EXPECT_EQ(TextOf(edit), L"") << "the entry is emptied";
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
  EXPECT_FALSE(IsFullScreen(form));

  TypeText(edit, L"sECRET");
  PostKey(edit, VK_RETURN);
  ASSERT_TRUE(WaitFor([&] { return IsFullScreen(form); })) << "the show did not start";
  EXPECT_TRUE(ScreenShows(kFirst, "player-password-show.png"));
  PostKey(form, VK_ESCAPE);
  ASSERT_TRUE(player.WaitForExit());
}

// (d) One slideshow at a time.
TEST_F(PlayerProgram, ASecondSlideshowEndsAtOnceWhileOneRuns) {
  Package p;
  p.pictures = {{"first.bmp", player_test::EncodeBmp(kFirst)}};
  const fs::path one = Slideshow(scratch_, L"one.exe", p);
  const fs::path two = Slideshow(scratch_, L"two.exe", p);
  Process first(one);
  HWND form = WaitForMainWindow(first, IsFullScreen);
  ASSERT_NE(form, nullptr);
  {
    Process second(two);
    ASSERT_TRUE(second.WaitForExit()) << "the second slideshow still runs";
    EXPECT_EQ(second.ExitCode(), 0u);
  }
  EXPECT_TRUE(first.Running());
  PostKey(form, VK_ESCAPE);
  ASSERT_TRUE(first.WaitForExit());

  Process again(two);
  HWND next = WaitForMainWindow(again, IsFullScreen);
  EXPECT_NE(next, nullptr) << "after the first has ended a new one starts";
  if (next) PostKey(next, VK_ESCAPE);
  EXPECT_TRUE(again.WaitForExit());
}

// (e) The player without a package.
TEST_F(PlayerProgram, ThePlayerAloneEndsAtOnce) {
  Process player(kPlayer);
  ASSERT_TRUE(player.WaitForExit()) << "the bare player still runs";
  EXPECT_EQ(player.ExitCode(), 0u);
}

// (f) Music: the file exists while the show runs and goes with its folder.
TEST_F(PlayerProgram, TheMusicFileExistsOnlyWhileTheShowRuns) {
  const fs::path temp = scratch_.path() / L"temp";
  fs::create_directories(temp);
  const std::string wave = player_test::Wave(700);
  Package p;
  p.pictures = {{"first.bmp", player_test::EncodeBmp(kFirst)}};
  p.music = player_test::Item{"Song.WAV", wave};
  const fs::path show = Slideshow(scratch_, L"music.exe", p);
  Process player(show, temp, show.parent_path());
  HWND form = WaitForMainWindow(player, IsFullScreen);
  ASSERT_NE(form, nullptr);
  std::optional<fs::path> music;
  ASSERT_TRUE(WaitFor([&] {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(temp, ec))
      if (fs::exists(entry.path() / L"music.wav")) music = entry.path() / L"music.wav";
    return music.has_value();
  })) << "no music file in the player's temporary-files folder";
  EXPECT_TRUE(music->parent_path().filename().wstring().starts_with(L"LumiverPlayer-"));
  EXPECT_EQ(ReadWholeFile(*music), wave);
  ASSERT_TRUE(ScreenShows(kFirst, "player-music.png"));
  EXPECT_TRUE(fs::exists(*music)) << "still there while the show runs";
  PostKey(form, VK_ESCAPE);
  ASSERT_TRUE(player.WaitForExit());
  EXPECT_FALSE(fs::exists(*music));
  EXPECT_FALSE(fs::exists(music->parent_path()));
  EXPECT_TRUE(fs::is_empty(temp)) << "nothing left behind";
}

// (f) Music, continued: the program's own sound, as the sound card was given it
// (captured through ALSA's file plug-in, set by lmv_capture_sound): an MP3
// file in a timed show and a wave file in a show of clicks loop without a gap
// while the pictures go by.
TEST_F(PlayerProgram, TheMusicLoopsWithoutAGap) {
  const fs::path captured = capture::CaptureFile();
  if (captured.empty()) GTEST_SKIP() << "no sound capture set up (ctest sets it)";
  const fs::path mp3 = capture::Fixture("tone.mp3");
  ASSERT_FALSE(mp3.empty()) << "the test music was not made (no ffmpeg when the tests were built)";
  capture::UseAlsa();
  struct Case {
    const char* what;
    player_test::Item music;
    const char* mode;
    float tone;  // how far the music may differ from the tone it was made of
  } cases[] = {
      {"MP3, timed", {"song.mp3", ReadWholeFile(mp3)}, "1", 0.05f},
      {"wave, clicks",
       {"song.wav", capture::ToneWave(44100, 2, capture::kToneHz, capture::kToneFrames, capture::kToneAmplitude)},
       "0", 0.001f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Package p;
    for (int i = 0; i < 12; ++i)
      p.pictures.push_back({"p" + std::to_string(i) + ".bmp", player_test::EncodeBmp(i % 2 ? kSecond : kFirst)});
    p.music = c.music;
    p.mode = c.mode;
    p.interval = "300";
    p.step = "50";
    fs::remove(captured);
    const fs::path show = Slideshow(scratch_, L"music-loop.exe", p);
    Process player(show);
    HWND form = WaitForMainWindow(player, IsFullScreen);
    ASSERT_NE(form, nullptr);
    // Four loops and a half captured, while the pictures go by.
    const std::size_t enough = capture::kToneFrames * 9 / 2;
    bool captured4 = false;
    for (int step = 0; step < 100 && !captured4; ++step) {
      if (std::string(c.mode) == "0") PostClick(SlideView(form));
      captured4 = WaitFor(
          [&] {
            const std::optional<capture::Sound> sound = capture::ReadCapture(captured);
            return sound && sound->left.size() >= enough;
          },
          300);
    }
    EXPECT_TRUE(captured4) << "less than four loops captured";
    PostKey(form, VK_ESCAPE);
    ASSERT_TRUE(player.WaitForExit());
    const std::optional<capture::Sound> sound = capture::ReadCapture(captured);
    ASSERT_TRUE(sound.has_value()) << "nothing captured";
    const capture::LoopReport r =
        capture::MeasureLoops(*sound, capture::ToneFrames(sound->rate), capture::kToneHz, capture::kToneAmplitude);
    EXPECT_EQ(capture::GaplessLoopFaults(r, sound->rate, 0, c.tone), "") << r;
  }
}

// (g) Music that cannot be played and pictures that cannot be decoded: every
// picture that can be shown is shown, in both modes, and nothing is said.

// An MPEG-1 Layer III stream of silence: frames of 128 kbit/s at 44.1 kHz,
// mono, whose side information and main data are all zero. It plays (the
// player decodes it through ACM), and the show goes on with it as without.
std::string SilentMp3(int frames) {
  std::string frame(417, '\0');
  frame[0] = '\xFF', frame[1] = '\xFB', frame[2] = '\x90', frame[3] = '\xC0';
  std::string out;
  for (int i = 0; i < frames; ++i) out += frame;
  return out;
}

TEST_F(PlayerProgram, MusicAndPicturesThatFailDoNotStopTheShow) {
  const std::vector<player_test::Item> good = {{"first.bmp", player_test::EncodeBmp(kFirst)},
                                               {"second.png", player_test::EncodePng(kSecond)},
                                               {"third.bmp", player_test::EncodeBmp(kThird)}};
  std::string cutPng = player_test::EncodePng(kSecond);
  cutPng.resize(cutPng.size() / 2);
  const std::vector<player_test::Item> withBroken = {{"empty.jpg", ""},
                                                     {"first.bmp", player_test::EncodeBmp(kFirst)},
                                                     {"text.jpg", "This is a text file, not a picture."},
                                                     {"cut.png", cutPng},
                                                     {"second.png", player_test::EncodePng(kSecond)},
                                                     {"third.bmp", player_test::EncodeBmp(kThird)}};
  const player_test::Item garbage{"song.mp3", player_test::Garbage(20000, 7)};
  const player_test::Item silent{"song.mp3", SilentMp3(200)};
  struct Case {
    const char* what;
    const std::vector<player_test::Item>& pictures;
    std::optional<player_test::Item> music;
    const char* mode;
    bool password;
  } cases[] = {
      {"garbage named .mp3, timed", good, garbage, "1", false},
      {"garbage named .mp3, timed, after the password", good, garbage, "1", true},
      {"garbage named .mp3, clicks, after the password", good, garbage, "0", true},
      {"an MP3 of silence, timed", good, silent, "1", false},
      {"an MP3 of silence, clicks", good, silent, "0", false},
      {"pictures that cannot be decoded, first and between, clicks", withBroken, std::nullopt, "0", false},
      {"pictures that cannot be decoded, first and between, timed", withBroken, std::nullopt, "1", false},
  };
  // One case; a failed assertion ends that case only.
  auto run = [&](const Case& c) {
    const fs::path temp = scratch_.path() / L"temp";
    fs::create_directories(temp);
    Package p;
    p.pictures = c.pictures;
    p.music = c.music;
    p.mode = c.mode;
    p.interval = "1500";
    p.step = "50";
    if (c.password) p.password = MakePasswordRecord(u"Secret", 1000);
    const fs::path show = Slideshow(scratch_, L"failing.exe", p);
    Process player(show, temp, show.parent_path());
    HWND form = WaitForMainWindow(player);
    ASSERT_NE(form, nullptr);
    if (c.password) {
      HWND edit = ChildOfClass(form, L"Edit");
      HWND button = ChildWithText(form, Tr(PlayerText::Accept));
      ASSERT_NE(edit, nullptr);
      ASSERT_NE(button, nullptr);
      TypeText(edit, L"Secret");
      PostMessageW(button, BM_CLICK, 0, 0);
    }
    ASSERT_TRUE(WaitFor([&] { return IsFullScreen(form); })) << "the show did not start";
    const bool clicks = std::string(c.mode) == "0";
    for (const Bitmap* picture : {&kFirst, &kSecond, &kThird}) {
      ASSERT_TRUE(ScreenShows(*picture, "player-failing.png"));
      if (clicks) PostClick(SlideView(form));
    }
    EXPECT_TRUE(player.Dialogs().empty()) << "a message box is shown";
    EXPECT_TRUE(player.Running());
    PostKey(form, VK_ESCAPE);
    ASSERT_TRUE(player.WaitForExit());
    EXPECT_EQ(player.ExitCode(), 0u);
    EXPECT_TRUE(fs::is_empty(temp)) << "the music file or its folder is left behind";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run(c);
  }
}

// (h) A damaged slideshow says so in a message box, and the player ends
// when it is closed, leaving nothing behind.
TEST_F(PlayerProgram, ADamagedSlideshowSaysSoAndEnds) {
  ASSERT_TRUE(win::test::LanguageAsAsked());
  const fs::path temp = scratch_.path() / L"temp";
  fs::create_directories(temp);
  const player_test::Item music{"song.wav", player_test::Wave(300)};
  Package stepWithLetters;
  stepWithLetters.pictures = {{"first.bmp", player_test::EncodeBmp(kFirst)}};
  stepWithLetters.step = "fast";
  Package noPicture;
  noPicture.music = music;
  Package whole;
  whole.pictures = stepWithLetters.pictures;
  whole.music = music;
  struct Case {
    const char* what;
    const Package& package;
    std::size_t keepOfRecords;  // records cut to this many bytes, the trailer put back; 0: whole
  } cases[] = {
      {"records cut short", whole, 100},
      {"a step with letters", stepWithLetters, 0},
      {"music but no picture", noPicture, 0},
  };
  const std::size_t playerSize = static_cast<std::size_t>(fs::file_size(kPlayer));
  // One case; a failed assertion ends that case only.
  auto run = [&](const Case& c) {
    const fs::path show = Slideshow(scratch_, L"damaged.exe", c.package);
    if (c.keepOfRecords) {
      const std::string bytes = ReadWholeFile(show);
      const std::string cut = bytes.substr(0, playerSize + c.keepOfRecords) + bytes.substr(bytes.size() - 15);
      std::ofstream(show, std::ios::binary | std::ios::trunc)
          .write(cut.data(), static_cast<std::streamsize>(cut.size()));
    }
    Process player(show, temp, show.parent_path());
    HWND box = player.WaitForMessageBox(
        L"LumiverPlayer", SystemLanguage() == Language::Russian
                              ? L"Файл слайдшоу повреждён и не может быть показан. Попросите автора собрать "
                                L"слайдшоу заново."
                              : L"The slideshow file is damaged and cannot be shown. Ask its author to create the "
                                L"slideshow again.");
    ASSERT_NE(box, nullptr) << "no message box; the player " << (player.Running() ? "runs" : "has ended");
    SaveScreenshot(Screenshot(), "player-damaged.png");
    for (HWND h : driver::TopLevelWindowsOf(player.pid())) EXPECT_NE(ClassOf(h), L"LmvForm") << "a window is shown";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(player.WaitForExit()) << "the player goes on after the message";
    EXPECT_EQ(player.ExitCode(), 0u);
    EXPECT_TRUE(fs::is_empty(temp)) << "something is left behind";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run(c);
  }
}

// (i) A slideshow whose pictures and music are sealed, as the maker writes a
// show with a password: a wrong entry opens nothing, the right one shows the
// pictures as they were (passing over one changed in a single bit) and plays
// the music. Afterwards no form of the password stands in the player's
// memory, nor the key of either entry. (Wine's CNG leaves copies of the keys
// it derives and is handed in memory it frees without wiping, whatever the
// caller does: under wine the keys' copies are a figure, not a check. The
// player's own code is checked for them natively by PlayerSecrets, where
// OpenSSL wipes what it held.)

std::u16string Utf16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

std::string KeyBytes(const PackageKey& key) {
  std::string out;
  key.WithKey([&](std::span<const std::uint8_t, kAesKeySize> k) { out.assign(k.begin(), k.end()); });
  return out;
}

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The key must stand nowhere in the player's memory; under wine, where CNG
// keeps copies of its own, the number of places is printed instead.
void ExpectKeyNotInMemory(const Process& player, const std::string& key, const char* which) {
  const std::vector<std::uintptr_t> at = driver::FindInMemory(player.handle(), key);
  if (UnderWine()) {
    std::printf("%s: %zu place(s) in memory, where wine's CNG keeps its copies\n", which, at.size());
  } else {
    EXPECT_TRUE(at.empty()) << which << " is in memory";
  }
}

// The music file the player wrote into `temp`, if any.
std::optional<fs::path> MusicIn(const fs::path& temp) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(temp, ec))
    for (const wchar_t* name : {L"music.wav", L"music.mp3", L"music.wma"})
      if (fs::exists(entry.path() / name)) return entry.path() / name;
  return std::nullopt;
}

TEST_F(PlayerProgram, ASealedShowOpensOnlyWithTheRightPasswordAndKeepsNoKey) {
  const fs::path temp = scratch_.path() / L"temp";
  fs::create_directories(temp);
  const std::string wave = player_test::Wave(600);
  const std::wstring password = player_test::FreshPassword(), wrong = player_test::FreshPassword();
  const PackageKey key = PackageKey::Create(Utf16(password), 1000);
  Package p;
  p.pictures = {{"first.bmp", player_test::EncodeBmp(kFirst)},
                {"second.png", player_test::EncodePng(kSecond)},
                {"third.jpg", player_test::EncodeJpeg(kThird)}};
  p.music = player_test::Item{"song.wav", wave};
  p.step = "10";
  p.password = MakePasswordRecord(Utf16(password), 1000);
  p.key = &key;
  const fs::path show = Slideshow(scratch_, L"sealed.exe", p);
  {
    std::string bytes = ReadWholeFile(show);
    player_test::FlipBitInItem(bytes, 1);  // the second picture changed in one bit
    std::ofstream(show, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  Process player(show, temp, show.parent_path());
  HWND form = WaitForMainWindow(player);
  ASSERT_NE(form, nullptr);
  HWND edit = ChildOfClass(form, L"Edit");
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(fs::is_empty(temp)) << "the sealed music is written before the password";

  // A wrong entry: the message, nothing opened, and the key derived from it
  // (while its record check ran) wiped.
  TypeText(edit, wrong);
  PostKey(edit, VK_RETURN);
  HWND box = player.WaitForMessageBox(L"LumiverPlayer", Tr(PlayerText::WrongPassword));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(fs::is_empty(temp)) << "a wrong entry opens nothing";
  ExpectKeyNotInMemory(player, KeyBytes(PackageKey::Derive(Utf16(wrong), key.salt(), 1000)), "the wrong entry's key");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));

  TypeText(edit, password);
  PostKey(edit, VK_RETURN);
  ASSERT_TRUE(WaitFor([&] { return IsFullScreen(form); })) << "the show did not start";
  ASSERT_TRUE(ScreenShows(kFirst, "player-sealed-1.png"));
  PostClick(SlideView(form));
  ASSERT_TRUE(ScreenShows(kThird, "player-sealed-3.png", 24)) << "the changed picture is passed over";
  const std::optional<fs::path> music = MusicIn(temp);
  ASSERT_TRUE(music.has_value()) << "no music once the password was accepted";
  EXPECT_EQ(ReadWholeFile(*music), wave);
  EXPECT_TRUE(player.Dialogs().empty());

  // Both pictures were opened (one on the window thread, one ahead on the
  // decoding thread), and the music.
  for (const player_test::PasswordForm& form : player_test::PasswordForms(password))
    EXPECT_TRUE(driver::FindInMemory(player.handle(), form.bytes).empty()) << form.name << " is in memory";
  ExpectKeyNotInMemory(player, KeyBytes(key), "the package key");
  PostKey(form, VK_ESCAPE);
  ASSERT_TRUE(player.WaitForExit());
  EXPECT_TRUE(fs::is_empty(temp)) << "the music file or its folder is left behind";
}

// (j) A slideshow built natively by lmv-build (OpenSSL) plays in this player
// (CNG). The slideshow is written before this case by the test
// player_cross_platform_show_build, which runs the native preset's lmv-build;
// the case runs as player_cross_platform_test.
TEST_F(PlayerProgram, AShowBuiltNativelyOpensWithItsPassword) {
  const char* showPath = std::getenv("LMV_CROSS_PLATFORM_SHOW");
  const char* dataPath = std::getenv("LMV_CROSS_PLATFORM_DATA");
  if (!showPath || !dataPath) GTEST_SKIP() << "run as player_cross_platform_test, after the native lmv-build";
  const fs::path show = FromBuildPath(showPath), data = FromBuildPath(dataPath);
  ASSERT_TRUE(fs::exists(show)) << PathToUtf8(show);
  auto decoded = [&](const wchar_t* name) {
    const std::string bytes = ReadWholeFile(data / name);
    return DecodePicture(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                         PictureKind::Png);
  };
  const Bitmap first = decoded(L"cross-first.png"), second = decoded(L"cross-second.png");
  const fs::path temp = scratch_.path() / L"temp";
  fs::create_directories(temp);
  Process player(show, temp, scratch_.path());
  HWND form = WaitForMainWindow(player);
  ASSERT_NE(form, nullptr);
  HWND edit = ChildOfClass(form, L"Edit");
  ASSERT_NE(edit, nullptr);
  TypeText(edit, L"Пароль X");  // written as "Пароль x": the Latin letter's case does not count
  PostKey(edit, VK_RETURN);
  ASSERT_TRUE(WaitFor([&] { return IsFullScreen(form); })) << "the show did not start";
  ASSERT_TRUE(ScreenShows(first, "player-cross-1.png"));
  PostClick(SlideView(form));
  ASSERT_TRUE(ScreenShows(second, "player-cross-2.png"));
  const std::optional<fs::path> music = MusicIn(temp);
  ASSERT_TRUE(music.has_value());
  EXPECT_EQ(ReadWholeFile(*music), ReadWholeFile(data / L"cross-tone.wav"));
  PostKey(form, VK_ESCAPE);
  ASSERT_TRUE(player.WaitForExit());
}

// --- (k) The same player as a screensaver ---------------------------------------

// A show saved as an .scr, as the maker writes one: in click mode, the
// maker's default, which the screensaver runs timed at its interval, and
// with music.
Package ScreensaverPackage() {
  Package p;
  p.pictures = {{"first.bmp", player_test::EncodeBmp(kFirst)}, {"second.bmp", player_test::EncodeBmp(kSecond)}};
  p.music = player_test::Item{"song.wav", player_test::Wave(700)};
  p.interval = "1000";
  p.step = "25";
  return p;
}

// A click of the left button where the mouse is, through the system's input.
void ClickWhereTheMouseIs() {
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof(INPUT));
}

class Screensaver : public PlayerProgram {
 protected:
  void SetUp() override { fs::create_directories(temp_); }
  fs::path Scr(const Package& p) { return Slideshow(scratch_, L"Show.scr", p); }
  const fs::path temp_ = scratch_.path() / L"temp";
};

// "/s" in any spelling: full screen, the pictures in a loop at the package's
// interval, until a key, a click, a real mouse move or another program
// coming to the front; a tremor of the mouse does not end it. Whichever way it ends, the music goes with its folder.
TEST_F(Screensaver, RunsInALoopUntilAKeyAClickOrARealMouseMove) {
  const POINT rest{200, 150};
  HWND front = nullptr;  // the other program's window
  struct Ending {
    const char* what;
    const wchar_t* argument;
    std::function<void(HWND form)> end;
  } endings[] = {
      {"a key", L"/s", [](HWND form) { driver::PressKeys(form, {VK_SHIFT}); }},
      {"a click", L"/S", [](HWND) { ClickWhereTheMouseIs(); }},
      {"a mouse move", L"-s", [&](HWND) { SetCursorPos(rest.x + 40, rest.y); }},
      {"another program coming to the front", L"/s",
       [&](HWND form) {
         SetForegroundWindow(form);
         WaitFor([&] { return GetForegroundWindow() == form; }, 5000);
         front = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                 nullptr);
         SetForegroundWindow(front);
       }},
  };
  const fs::path show = Scr(ScreensaverPackage());
  auto run = [&](const Ending& e) {
    SetCursorPos(rest.x, rest.y);
    Process player(show, temp_, show.parent_path(), e.argument);
    HWND form = WaitForMainWindow(player, IsFullScreen);
    ASSERT_NE(form, nullptr) << "no full-screen window";
    EXPECT_TRUE(GetWindowLongPtrW(form, GWL_EXSTYLE) & WS_EX_TOPMOST);
    ASSERT_TRUE(ScreenShows(kFirst, "player-scr-1.png"));
    ASSERT_TRUE(MusicIn(temp_).has_value()) << "the screensaver plays the show's music";
    // A tremor: two pixels aside.
    SetCursorPos(rest.x + 2, rest.y - 2);
    // The timer moves on in a click show, and after the last picture the
    // first comes again.
    ASSERT_TRUE(ScreenShows(kSecond, "player-scr-2.png"));
    ASSERT_TRUE(ScreenShows(kFirst, "player-scr-loop.png"));
    ASSERT_TRUE(player.Running()) << "ended by a tremor of the mouse";
    e.end(form);
    ASSERT_TRUE(player.WaitForExit()) << "still running after " << e.what;
    EXPECT_EQ(player.ExitCode(), 0u);
    EXPECT_TRUE(fs::is_empty(temp_)) << "the music file or its folder is left behind";
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.what);
    run(e);
  }
  if (front) DestroyWindow(front);
}

TEST_F(Screensaver, ASecondOneEndsAtOnceWhileOneRuns) {
  const fs::path show = Scr(ScreensaverPackage());
  Process first(show, temp_, show.parent_path(), L"/s");
  HWND form = WaitForMainWindow(first, IsFullScreen);
  ASSERT_NE(form, nullptr);
  {
    Process second(show, temp_, show.parent_path(), L"/s");
    ASSERT_TRUE(second.WaitForExit()) << "the second screensaver still runs";
    EXPECT_EQ(second.ExitCode(), 0u);
  }
  EXPECT_TRUE(first.Running());
  PostKey(form, 'A');
  ASSERT_TRUE(first.WaitForExit());
}

// The test's thread owns the windows it hands the player (a preview's
// parent, a message's owner): it serves their messages while it waits.
bool WaitServing(const std::function<bool()>& done) {
  return WaitFor([&] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    return done();
  });
}

// "/p <window>": the show inside the window, filling it, without music,
// until the window goes. (Wine does not show what a window of another
// process draws inside one of this process, so the pictures drawn are read
// back in PlayerWindowTest, where the preview's window is this process's.)
TEST_F(Screensaver, APreviewLivesInsideTheGivenWindowUntilItGoes) {
  const fs::path show = Scr(ScreensaverPackage());
  for (const wchar_t* form : {L"/p ", L"/P:"}) {
    SCOPED_TRACE(PathToUtf8(fs::path(form)));
    // The size of the preview on the screensaver's settings dialog.
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 60, 80, 152, 112,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    const std::wstring argument = form + std::to_wstring(reinterpret_cast<std::uintptr_t>(parent));
    Process player(show, temp_, show.parent_path(), argument);
    HWND child = nullptr, view = nullptr;
    ASSERT_TRUE(WaitServing([&] {
      child = FindWindowExW(parent, nullptr, L"LmvForm", nullptr);
      view = child ? SlideView(child) : nullptr;
      return view && IsWindowVisible(child) && IsWindowVisible(view);
    })) << "no show of the player inside the given window";
    DWORD pid = 0;
    GetWindowThreadProcessId(child, &pid);
    EXPECT_EQ(pid, player.pid());
    EXPECT_EQ(GetWindowLongPtrW(child, GWL_STYLE) & (WS_CHILD | WS_POPUP | WS_CAPTION), WS_CHILD);
    for (HWND h : {child, view}) {
      RECT client;
      GetClientRect(h, &client);
      EXPECT_EQ(client.right, 152);
      EXPECT_EQ(client.bottom, 112);
    }
    EXPECT_TRUE(driver::TopLevelWindowsOf(player.pid()).empty()) << "a window of its own";
    EXPECT_TRUE(fs::is_empty(temp_)) << "the preview writes music";
    EXPECT_TRUE(player.Running());
    DestroyWindow(parent);
    ASSERT_TRUE(WaitServing([&] { return !player.Running(); })) << "the preview outlives its window";
    EXPECT_EQ(player.ExitCode(), 0u);
  }
}

// "/c", an .scr without arguments (Windows' "configure"), and anything a
// screensaver is not given: the settings are made in the maker, which the
// message says; nothing is shown or written. An .exe without arguments
// plays, as the slideshow always did.
TEST_F(Screensaver, ConfiguringSaysWhereTheSettingsAreMadeAndWritesNothing) {
  const std::wstring kSettingsText =
      SystemLanguage() == Language::Russian
          ? L"У этой заставки нет своих настроек: картинки, музыка и интервал задаются в программе Лумивер. Откройте "
            L"там проект слайдшоу, измените его и создайте заставку заново (Операции → Создать заставку)."
          : L"This screensaver has no settings of its own: its pictures, music and interval are set in Lumiver. Open "
            L"the slideshow's project there, change it and create the screensaver again (Slideshow → Create "
            L"Screensaver).";
  const Package p = ScreensaverPackage();
  const fs::path scr = Scr(p);
  HWND owner = CreateWindowExW(0, L"STATIC", L"Экран", WS_POPUP | WS_VISIBLE, 10, 10, 100, 50, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  const std::wstring ownerNumber = std::to_wstring(reinterpret_cast<std::uintptr_t>(owner));
  struct Case {
    std::wstring argument;
    HWND owner;
  } cases[] = {{L"", nullptr}, {L"/c", nullptr}, {L"-C", nullptr}, {L"/c:" + ownerNumber, owner}};
  for (const Case& c : cases) {
    SCOPED_TRACE(PathToUtf8(fs::path(c.argument)));
    Process player(scr, temp_, scr.parent_path(), c.argument);
    HWND box = nullptr;
    ASSERT_TRUE(WaitServing([&] {
      for (HWND h : player.Dialogs())
        if (TextOf(h) == L"LumiverPlayer" && ChildWithText(h, kSettingsText)) box = h;
      return box != nullptr;
    })) << "no message; the player " << (player.Running() ? "runs" : "has ended");
    EXPECT_EQ(GetWindow(box, GW_OWNER), c.owner) << "the message stands over the settings dialog, if any";
    for (HWND h : driver::TopLevelWindowsOf(player.pid())) EXPECT_NE(ClassOf(h), L"LmvForm") << "a window is shown";
    EXPECT_TRUE(fs::is_empty(temp_)) << "something is written";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitServing([&] { return !player.Running(); }));
    EXPECT_EQ(player.ExitCode(), 0u);
  }
  DestroyWindow(owner);

  // Nothing to do: a password change (there is none) and a preview without
  // a window end at once, without a window or a message.
  for (const wchar_t* argument : {L"/a", L"/p", L"/p 0", L"/p:window"}) {
    SCOPED_TRACE(PathToUtf8(fs::path(argument)));
    Process player(scr, temp_, scr.parent_path(), argument);
    ASSERT_TRUE(player.WaitForExit());
    EXPECT_EQ(player.ExitCode(), 0u);
    EXPECT_TRUE(fs::is_empty(temp_));
  }

  const fs::path exe = Slideshow(scratch_, L"Show.exe", p);
  Process program(exe, temp_, exe.parent_path());
  HWND form = WaitForMainWindow(program, IsFullScreen);
  ASSERT_NE(form, nullptr) << "the .exe without arguments does not play";
  EXPECT_TRUE(ScreenShows(kFirst, "player-scr-exe.png"));
  PostKey(form, VK_ESCAPE);
  ASSERT_TRUE(program.WaitForExit());
}

}  // namespace
}  // namespace lmv
