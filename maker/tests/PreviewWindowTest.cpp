// The preview through the real main window: play and stop with their
// buttons and menu items, the steps of timer and click mode, the music (its
// sound captured through ALSA's file plug-in, set by lmv_capture_sound, and
// measured), the failures the standard error box reports, and the
// full-screen toggle.
#include "maker/tests/MakerTestUtil.h"

#include "maker/Texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "common/Text.h"
#include "testsupport/ScriptedPrompts.h"
#include "testsupport/SoundCapture.h"
#include "win/Prompt.h"
#include "win/Shell.h"
#include "win/tests/TestUtil.h"

namespace lmv::test {
namespace {

using win::ScriptedPrompts;
using win::test::Pump;
using win::test::WaitUntil;

// Wine plays through ALSA, whose file plug-in captures the sound: set before
// any test opens a sound device.
const bool kThroughAlsa = (capture::UseAlsa(), true);

// Three pictures of different sizes, so that the preview's picture tells which is shown.
struct Pictures {
  explicit Pictures(const TempFolder& dir) {
    WriteJpeg(paths[0] = dir / L"1.jpg", 64, 48, 1);
    WritePng(paths[1] = dir / L"2.png", 48, 64, 2);
    WriteBmp(paths[2] = dir / L"3.bmp", 80, 40, 3);
  }
  std::wstring paths[3];
};

// Which of the three pictures the preview holds (1, 2, 3), or 0.
int Shown(MainWindow& m) {
  const TPicture& p = m.SlideView1.view().Picture();
  if (p.Width() == 64 && p.Height() == 48) return 1;
  if (p.Width() == 48 && p.Height() == 64) return 2;
  if (p.Width() == 80 && p.Height() == 40) return 3;
  return 0;
}

bool Playing(MainWindow& m) {
  const bool playing = m.stop.Visible();
  EXPECT_NE(m.play.Visible(), playing);
  EXPECT_NE(m.Play1->Visible(), playing);
  EXPECT_EQ(m.Stop1->Visible(), playing);
  return playing;
}

void SetMode(Maker& k, int item) {
  k.f().regim.SetItemIndex(item);
  // Timer2 takes the dialog's choice over.
  ASSERT_TRUE(WaitUntil([&] { return k.m().ClickMode == (item == 0); }));
}

// The cursor's show count (the cursor shows while it is 0 or more).
int CursorCount() {
  const int c = ShowCursor(TRUE);
  ShowCursor(FALSE);
  return c - 1;
}

// A short PCM wave file.
void WriteWave(const std::wstring& path, int ms) {
  const std::uint32_t rate = 8000, samples = rate * ms / 1000;
  std::string w = "RIFF";
  auto u32 = [&](std::uint32_t v) { w.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { w.append(reinterpret_cast<const char*>(&v), 2); };
  u32(36 + samples);
  w += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate);
  u16(1);
  u16(8);
  w += "data";
  u32(samples);
  w.append(samples, '\x80');
  WriteText(path, w);
}

TEST(PreviewWindow, TimerModeShowsOnePictureAtEachTickAndStopsAtTheFourth) {
  TempFolder dir(L"preview-timer");
  Pictures pics(dir);
  Maker k;
  MainWindow& m = k.m();
  for (const auto& p : pics.paths) m.ListBox1.Add(p);
  // The mode chosen in the dialog counts, even though it was never applied.
  SetMode(k, 1);
  // The test gives the ticks itself.
  m.Timer1.SetInterval(600000);
  ScriptedPrompts prompts;
  Command(m, m.Play1);
  EXPECT_TRUE(Playing(m));
  EXPECT_TRUE(m.Timer1.Enabled());
  EXPECT_EQ(m.PreviewIndex(), -1);
  EXPECT_EQ(Shown(m), 0) << "the first picture waits for the first tick";
  for (int tick = 1; tick <= 3; ++tick) {
    m.PreviewTick();
    ASSERT_TRUE(k.WaitPreviewIdle());
    EXPECT_EQ(Shown(m), tick);
    EXPECT_TRUE(Playing(m));
  }
  m.PreviewTick();
  EXPECT_FALSE(Playing(m));
  EXPECT_FALSE(m.Timer1.Enabled());
  EXPECT_EQ(Shown(m), 3) << "the last picture stays";
  EXPECT_TRUE(prompts.Calls().empty());
}

TEST(PreviewWindow, TheRealTimerRunsThePreviewToItsEnd) {
  TempFolder dir(L"preview-ticks");
  Pictures pics(dir);
  Maker k;
  MainWindow& m = k.m();
  for (const auto& p : pics.paths) m.ListBox1.Add(p);
  SetMode(k, 1);
  m.Timer1.SetInterval(150);
  m.SlideView1.view().SetStep(10);
  m.Play();
  std::vector<int> seen;
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (int s = Shown(m); s && (seen.empty() || seen.back() != s)) seen.push_back(s);
        return !m.stop.Visible();
      },
      20000));
  EXPECT_EQ(seen.back(), 3);
  EXPECT_FALSE(m.Timer1.Enabled());
}

TEST(PreviewWindow, ClickModeShowsTheFirstPictureAtPlayAndStopsAfterTheLast) {
  TempFolder dir(L"preview-click");
  Pictures pics(dir);
  Maker k;
  MainWindow& m = k.m();
  for (const auto& p : pics.paths) m.ListBox1.Add(p);
  SetMode(k, 0);
  ClickWindow(m.play.hwnd());
  ASSERT_TRUE(k.WaitPreviewIdle());
  EXPECT_TRUE(Playing(m));
  EXPECT_FALSE(m.Timer1.Enabled());
  EXPECT_EQ(m.PreviewIndex(), 0);
  EXPECT_EQ(Shown(m), 1);
  for (int picture = 2; picture <= 3; ++picture) {
    ClickWindow(m.SlideView1.hwnd());
    ASSERT_TRUE(k.WaitPreviewIdle());
    EXPECT_EQ(Shown(m), picture);
  }
  EXPECT_TRUE(Playing(m));
  ClickWindow(m.SlideView1.hwnd());
  EXPECT_FALSE(Playing(m));
  EXPECT_EQ(Shown(m), 3);
  EXPECT_EQ(m.PreviewIndex(), 3);
  ClickWindow(m.SlideView1.hwnd());
  EXPECT_EQ(m.PreviewIndex(), 3) << "further clicks do nothing until play";
  // Play starts again at the first picture.
  m.Play();
  ASSERT_TRUE(k.WaitPreviewIdle());
  EXPECT_EQ(Shown(m), 1);
  EXPECT_TRUE(Playing(m));
  // Stop keeps the picture and the position.
  ClickWindow(m.SlideView1.hwnd());
  ASSERT_TRUE(k.WaitPreviewIdle());
  ClickWindow(m.stop.hwnd());
  EXPECT_FALSE(Playing(m));
  EXPECT_EQ(Shown(m), 2);
  EXPECT_EQ(m.PreviewIndex(), 1);
}

TEST(PreviewWindow, ClicksBeforeAnyStartContinueFromThePosition) {
  TempFolder dir(L"preview-early");
  Pictures pics(dir);
  Maker k;
  MainWindow& m = k.m();
  for (const auto& p : pics.paths) m.ListBox1.Add(p);
  SetMode(k, 0);
  ClickWindow(m.SlideView1.hwnd());
  ASSERT_TRUE(k.WaitPreviewIdle());
  EXPECT_EQ(Shown(m), 2) << "a click before any start shows the second picture";
  EXPECT_FALSE(Playing(m));
  // In timer mode clicks do nothing.
  SetMode(k, 1);
  ClickWindow(m.SlideView1.hwnd());
  EXPECT_EQ(m.PreviewIndex(), 1);
}

TEST(PreviewWindow, PlayWithAnEmptyListWarns) {
  Maker k;
  MainWindow& m = k.m();
  ScriptedPrompts prompts;
  prompts.AnswerMessageBox(IDOK);
  prompts.AnswerMessageBox(IDOK);
  SetMode(k, 0);
  m.Play();
  SetMode(k, 1);
  Command(m, m.Play1);
  ASSERT_EQ(prompts.Calls().size(), 2u);
  for (const auto& call : prompts.Calls()) {
    EXPECT_EQ(call.text, Tr(MakerText::NoPictures));
    EXPECT_EQ(call.caption, Tr(MakerText::Title));
    EXPECT_EQ(call.flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  }
  EXPECT_FALSE(Playing(m));
  EXPECT_FALSE(m.Timer1.Enabled());
  // Ticks and double-clicks on an empty list do nothing.
  m.PreviewTick();
  m.ToggleFullScreen();
  EXPECT_EQ(m.SlideView1.GetAlign(), win::Align::Client);
}

// Entries that cannot be shown (gone, damaged, no picture) are passed over
// in both modes, the first entry of click mode included, and the preview
// ends after the last entry without any message.
TEST(PreviewWindow, PicturesThatCannotBeShownArePassedOverSilently) {
  TempFolder dir(L"preview-broken");
  Pictures pics(dir);
  WriteText(dir / L"garbage.png", "this was a picture once");
  WriteText(dir / L"notes.txt", "notes");
  Maker k;
  MainWindow& m = k.m();
  m.ListBox1.Add(dir / L"gone.jpg");
  m.ListBox1.Add(pics.paths[0]);
  m.ListBox1.Add(dir / L"notes.txt");
  m.ListBox1.Add(dir / L"garbage.png");
  m.ListBox1.Add(pics.paths[2]);
  m.ListBox1.Add(dir / L"garbage.png");
  m.Timer1.SetInterval(600000);
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode == 0 ? "click mode" : "timer mode");
    SetMode(k, mode);
    ScriptedPrompts prompts;
    const auto step = [&] {
      if (mode == 0) {
        ClickWindow(m.SlideView1.hwnd());
      } else {
        m.PreviewTick();
      }
      ASSERT_TRUE(k.WaitPreviewIdle());
    };
    Command(m, m.Play1);
    ASSERT_TRUE(k.WaitPreviewIdle());
    if (mode == 1) step();
    EXPECT_TRUE(Playing(m));
    EXPECT_EQ(Shown(m), 1);
    EXPECT_EQ(m.PreviewIndex(), 1);
    step();
    EXPECT_TRUE(Playing(m));
    EXPECT_EQ(Shown(m), 3);
    EXPECT_EQ(m.PreviewIndex(), 4);
    step();
    EXPECT_FALSE(Playing(m));
    EXPECT_EQ(Shown(m), 3) << "the last picture stays";
    EXPECT_TRUE(prompts.Calls().empty()) << ToUtf8(prompts.Calls().empty() ? L"" : prompts.Calls()[0].text);
  }
}

TEST(PreviewWindow, MusicPlaysWithThePreviewAndStopsWithIt) {
  TempFolder dir(L"preview-music");
  Pictures pics(dir);
  WriteWave(dir / L"tune.wav", 2000);
  Maker k;
  MainWindow& m = k.m();
  m.ListBox1.Add(pics.paths[0]);
  m.music = dir / L"tune.wav";
  SetMode(k, 1);
  m.Timer1.SetInterval(600000);
  ScriptedPrompts prompts;
  m.Play();
  EXPECT_TRUE(m.mp.IsPlaying());
  EXPECT_EQ(m.mp.FileName(), dir / L"tune.wav");
  m.PreviewTick();
  EXPECT_TRUE(m.mp.IsPlaying());
  m.PreviewTick();
  EXPECT_FALSE(Playing(m));
  EXPECT_FALSE(m.mp.IsPlaying()) << "the music ends with the preview";
  EXPECT_TRUE(prompts.Calls().empty()) << "stopping music that plays reports nothing";
  m.Stop();
  EXPECT_TRUE(prompts.Calls().empty());
}

// The preview plays the music as the slideshow does: over and over without a
// gap, in both modes, whatever the steps do meanwhile; what the sound card
// was given is measured (capture::GaplessLoopFaults).
TEST(PreviewWindow, TheMusicLoopsWithoutAGapInBothModes) {
  const std::filesystem::path captured = capture::CaptureFile();
  if (captured.empty()) GTEST_SKIP() << "no sound capture set up (ctest sets it)";
  const std::filesystem::path mp3 = capture::Fixture("tone.mp3");
  ASSERT_FALSE(mp3.empty()) << "the test music was not made (no ffmpeg when the tests were built)";
  TempFolder dir(L"preview-loop");
  Pictures pics(dir);
  WriteText(dir / L"loop.wav",
            capture::ToneWave(44100, 2, capture::kToneHz, capture::kToneFrames, capture::kToneAmplitude));
  std::ifstream in(mp3, std::ios::binary);
  WriteText(dir / L"loop.mp3", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  struct Music {
    const wchar_t* name;
    float tone;  // how far it may differ from the tone it was made of
  } musics[] = {{L"loop.wav", 0.001f}, {L"loop.mp3", 0.05f}};
  Maker k;
  MainWindow& m = k.m();
  for (int i = 0; i < 30; ++i) m.ListBox1.Add(pics.paths[i % 3]);
  ScriptedPrompts prompts;
  for (const Music& music : musics) {
    for (int mode : {0, 1}) {
      SCOPED_TRACE(ToUtf8(music.name) + (mode ? ", timer mode" : ", click mode"));
      SetMode(k, mode);
      m.music = dir / music.name;
      m.Timer1.SetInterval(150);
      std::filesystem::remove(captured);
      m.Play();
      ASSERT_TRUE(m.mp.IsPlaying());
      // A few pictures go by while the music plays.
      if (mode == 1) {
        EXPECT_TRUE(WaitUntil([&] { return m.PreviewIndex() >= 3; }, 20000));
      } else {
        for (int i = 0; i < 3; ++i) {
          ASSERT_TRUE(k.WaitPreviewIdle());
          ClickWindow(m.SlideView1.hwnd());
        }
      }
      EXPECT_TRUE(WaitUntil([&] { return m.mp.Restarts() >= 4; }, 30000)) << "restarts: " << m.mp.Restarts();
      EXPECT_TRUE(Playing(m)) << "the preview still plays";
      m.Stop();
      EXPECT_FALSE(m.mp.IsPlaying());
      const std::optional<capture::Sound> sound = capture::ReadCapture(captured);
      ASSERT_TRUE(sound.has_value()) << "nothing captured";
      const capture::LoopReport r =
          capture::MeasureLoops(*sound, capture::ToneFrames(sound->rate), capture::kToneHz, capture::kToneAmplitude);
      EXPECT_EQ(capture::GaplessLoopFaults(r, sound->rate, 0, music.tone), "") << r;
    }
  }
  EXPECT_TRUE(prompts.Calls().empty());
}

// Music that cannot be opened leaves the preview silent: no message when it
// starts, at its steps, at its end or when it is stopped, also while it is
// full screen, which stays in front of the main window.
TEST(PreviewWindow, MusicThatCannotBeOpenedIsSilent) {
  TempFolder dir(L"preview-nomusic");
  Pictures pics(dir);
  WriteText(dir / L"broken.wav", "RIFF, but no wave");
  Maker k;
  MainWindow& m = k.m();
  m.ListBox1.Add(pics.paths[0]);
  m.ListBox1.Add(pics.paths[1]);
  SetMode(k, 1);
  ScriptedPrompts prompts;
  for (const std::wstring& music : {dir / L"missing.mp3", dir / L"broken.wav"}) {
    SCOPED_TRACE(ToUtf8(music));
    m.music = music;
    m.Timer1.SetInterval(600000);
    m.Play();
    EXPECT_TRUE(Playing(m));
    EXPECT_FALSE(m.mp.IsPlaying());
    m.Stop();
    EXPECT_FALSE(Playing(m));

    // Played to its end by the timer, full screen.
    m.Timer1.SetInterval(100);
    m.Play();
    m.SetFullScreen(true);
    ASSERT_TRUE(WaitUntil([&] { return !m.stop.Visible(); }, 10000));
    EXPECT_EQ(Shown(m), 2);
    // The main window brought forward does not cover the picture.
    SetForegroundWindow(m.hwnd());
    SetActiveWindow(m.hwnd());
    Pump();
    bool viewFirst = false;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
      if (w == m.SlideView1.hwnd() || w == m.hwnd()) {
        viewFirst = w == m.SlideView1.hwnd();
        break;
      }
    }
    EXPECT_TRUE(viewFirst) << "the main window is in front of the full-screen picture";
    m.SetFullScreen(false);
  }
  EXPECT_TRUE(prompts.Calls().empty()) << ToUtf8(prompts.Calls().empty() ? L"" : prompts.Calls()[0].text);
}

// A double-click on the preview puts it over the whole screen, topmost and
// without a cursor; another puts it back into the window. In click mode the
// double-click's first press is a click as well.
TEST(PreviewWindow, DoubleClickTogglesFullScreenAndBack) {
  TempFolder dir(L"preview-full");
  const std::wstring big = dir / L"big.jpg";
  WriteJpeg(big, 640, 400, 0);
  Pictures pics(dir);
  Maker k;
  MainWindow& m = k.m();
  m.ListBox1.Add(pics.paths[0]);
  m.ListBox1.Add(big);
  m.ListBox1.Add(pics.paths[1]);
  SetMode(k, 0);
  m.Play();
  ASSERT_TRUE(k.WaitPreviewIdle());
  const RECT docked = m.SlideView1.BoundsPx();
  const HWND view = m.SlideView1.hwnd();
  const int cursor = CursorCount();

  auto doubleClick = [&] {
    RECT r;
    GetClientRect(view, &r);
    const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(view, WM_LBUTTONUP, 0, at);
    SendMessageW(view, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(view, WM_LBUTTONUP, 0, at);
  };
  doubleClick();
  EXPECT_EQ(m.PreviewIndex(), 1) << "the first press advanced the show";
  EXPECT_EQ(m.SlideView1.GetAlign(), win::Align::None);
  EXPECT_EQ(GetAncestor(view, GA_PARENT), GetDesktopWindow());
  const LONG_PTR style = GetWindowLongPtrW(view, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & WS_CHILD);
  EXPECT_TRUE(style & WS_VISIBLE);
  EXPECT_TRUE(GetWindowLongPtrW(view, GWL_EXSTYLE) & WS_EX_TOPMOST);
  RECT full;
  GetWindowRect(view, &full);
  EXPECT_EQ(full.left, 0);
  EXPECT_EQ(full.top, 0);
  EXPECT_EQ(full.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(full.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(m.SlideView1.view().BgMode(), bmNone);
  EXPECT_EQ(m.SlideView1.view().FrameWidth(), 0u);
  EXPECT_EQ(CursorCount(), cursor - 1) << "the cursor is hidden";
  ASSERT_TRUE(k.WaitPreviewIdle());
  EXPECT_EQ(Shown(m), 0) << "the big picture";
  SaveScreenshot(view, L"preview-fullscreen.png");

  doubleClick();
  EXPECT_EQ(m.PreviewIndex(), 2);
  EXPECT_EQ(m.SlideView1.GetAlign(), win::Align::Client);
  EXPECT_EQ(GetAncestor(view, GA_PARENT), m.hwnd());
  EXPECT_TRUE(GetWindowLongPtrW(view, GWL_STYLE) & WS_CHILD);
  EXPECT_FALSE(GetWindowLongPtrW(view, GWL_EXSTYLE) & WS_EX_TOPMOST);
  const RECT back = m.SlideView1.BoundsPx();
  EXPECT_TRUE(EqualRect(&back, &docked));
  EXPECT_EQ(CursorCount(), cursor) << "the cursor shows again";
  EXPECT_TRUE(Playing(m)) << "the preview kept playing";
  ASSERT_TRUE(k.WaitPreviewIdle());
  EXPECT_EQ(Shown(m), 2);
  SaveScreenshot(m.hwnd(), L"preview-docked.png");
}

// Esc puts the full-screen preview back into the window and shows the
// cursor again; in the window it does nothing.
TEST(PreviewWindow, EscLeavesFullScreen) {
  TempFolder dir(L"preview-esc");
  Pictures pics(dir);
  Maker k;
  MainWindow& m = k.m();
  for (const auto& p : pics.paths) m.ListBox1.Add(p);
  SetMode(k, 0);
  m.Play();
  ASSERT_TRUE(k.WaitPreviewIdle());
  const int cursor = CursorCount();
  const RECT docked = m.SlideView1.BoundsPx();
  m.ToggleFullScreen();
  ASSERT_EQ(m.SlideView1.GetAlign(), win::Align::None);
  ASSERT_EQ(CursorCount(), cursor - 1);
  EXPECT_EQ(GetFocus(), m.SlideView1.hwnd()) << "the keys go to the picture";
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(GetFocus(), WM_KEYUP, VK_ESCAPE, 0);
  Pump();
  EXPECT_EQ(m.SlideView1.GetAlign(), win::Align::Client);
  EXPECT_EQ(GetAncestor(m.SlideView1.hwnd(), GA_PARENT), m.hwnd());
  const RECT back = m.SlideView1.BoundsPx();
  EXPECT_TRUE(EqualRect(&back, &docked));
  EXPECT_EQ(CursorCount(), cursor) << "the cursor shows again";
  EXPECT_TRUE(Playing(m)) << "the preview plays on";
  // In the window Esc changes nothing.
  PostMessageW(m.SlideView1.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  EXPECT_EQ(m.SlideView1.GetAlign(), win::Align::Client);
  EXPECT_EQ(CursorCount(), cursor);
}

}  // namespace
}  // namespace lmv::test
