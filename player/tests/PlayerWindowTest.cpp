// The player's window in this process: start-up from a slideshow file of the
// test's, the two layouts, the password gate, showing slides and the music,
// whose sound is captured (ALSA's file plug-in, set by lmv_capture_sound)
// and measured. Message boxes are answered by ScriptedPrompts.
#include "player/PlayerWindow.h"
#include "engine/raster/Downscale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/Language.h"
#include "crypto/PasswordRecord.h"
#include "engine/raster/Random.h"
#include "package/tests/TestFiles.h"
#include "player/Texts.h"
#include "player/tests/PlayerTestFiles.h"
#include "testsupport/ProcessDriver.h"
#include "testsupport/ScriptedPrompts.h"
#include "testsupport/SoundCapture.h"
#include "win/Application.h"
#include "win/Prompt.h"
#include "win/tests/TestUtil.h"
#include "win/tests/LanguageTestUtil.h"

namespace lmv {
namespace {

using player_test::Package;
using player_test::Quarters;
using win::ScriptedPrompts;
using win::test::WaitUntil;

// A 64 by 48 picture in four colours. The tests compare the screen bitmap with it pixel for pixel,
// so it is drawn at its natural size, neither scaled nor mirrored.
const Bitmap kFirst =
    Quarters(64, 48, Rgb(220, 30, 30), Rgb(30, 200, 30), Rgb(30, 30, 220), Rgb(240, 240, 40));
// A second picture of another size (40 by 30) and other colours, so the first can never be
// mistaken for it on screen.
const Bitmap kSecond =
    Quarters(40, 30, Rgb(250, 140, 0), Rgb(0, 160, 160), Rgb(160, 0, 160), Rgb(250, 250, 250));

// Two items in show order: a BMP at index 0 and a PNG at index 1. Tests that click once therefore
// expect kSecond after kFirst.
std::vector<player_test::Item> TwoPictures() {
  return {{"first.bmp", player_test::EncodeBmp(kFirst)}, {"second.png", player_test::EncodePng(kSecond)}};
}

// Creates the player's window over a slideshow file of the test, as the
// program does: the window is the main form and is shown after its start-up.
class PlayerWindowTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before any test builds a window or plays music.
  static void SetUpTestSuite() { capture::UseAlsa(); }
  // Set again before each test because several checks expect this exact title: the form's caption
  // and the caption of every message box.
  void SetUp() override { win::Application::Instance().SetTitle(L"LumiverPlayer"); }

  // Tests that loop over cases also call this themselves. A second call is harmless because form_
  // is then null and the cursor counter has already been used up. The counter ends at -1 after the
  // loop, but Start assigns it anew rather than adding to it.
  void TearDown() override {
    // The window is destroyed first, so the quit message that its closing may post is already
    // queued when the next loop removes it.
    form_.reset();
    // A closed main form ends the message loop; these tests keep pumping.
    MSG msg;
    // With both filter bounds set to WM_QUIT, only quit messages are taken from the queue. Any
    // other pending message stays for the next test's pumping.
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    while (cursorHides_-- > 0) ShowCursor(TRUE);
  }

  // `change`, when given, alters the slideshow file's bytes first.
  PlayerWindow& Start(const Package& package, const std::function<void(std::string&)>& change = nullptr,
                      StartRequest start = {}) {
    // The file begins with "MZ" and 200 zero bytes, and the package is appended after them. The
    // package is found from its trailer at the end, so the bytes before it only need to exist.
    const auto file = dir_ / "show.exe";
    testing::WriteBytes(file, "MZ the player would be here" + std::string(200, '\0'));
    package.AppendTo(file);
    // The change runs on the finished file, package and trailer included. This lets a test corrupt
    // an item the same way a damaged download would. The whole file is then written back.
    if (change) {
      std::string bytes = testing::ReadBytes(file);
      change(bytes);
      testing::WriteBytes(file, bytes);
    }
    // The show count is taken before and after construction, so cursorHides_ holds the net number
    // of hides made during start-up. For example, a count of 0 before and -1 after gives 1, and
    // TearDown shows the cursor once to undo it.
    const int cursorBefore = CursorCount();
    form_ = std::make_unique<PlayerWindow>(file, start);
    cursorHides_ = cursorBefore - CursorCount();
    // Being the main form, its closing ends the message loop. This is why TearDown has to remove
    // WM_QUIT.
    win::Application::Instance().SetMainForm(form_.get());
    form_->Show();
    return *form_;
  }

  // The system's show-cursor count of this thread.
  static int CursorCount() {
    // ShowCursor returns the new count. Raising it and then lowering it leaves the count as it was
    // and returns that value. For example, from -1 it goes to 0 and back to -1, and -1 is
    // returned.
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
  }

  // Requires form_ to be set. After TearDown, form_ is null and this must not be called.
  bool Closed() const { return form_->hwnd() == nullptr; }

  // Waits until the control has finished its transition.
  bool TransitionDone(PlayerWindow& form) {
    // Busy alone could be false before the first slide has begun. Also requiring a non-empty
    // screen bitmap waits until something has actually been drawn. The result is false if 20
    // seconds pass first.
    return WaitUntil([&] { return !form.quorvex.view().Busy() && !form.quorvex.view().ScreenBitmap().IsEmpty(); },
                     20000);
  }

  // Waits for each picture in turn on the screen; in the click show ("0")
  // each is clicked past once its transition is done, in the timed one the
  // timer moves on.
  void ExpectShownInTurn(PlayerWindow& form, const char* mode, std::initializer_list<const Bitmap*> pictures) {
    // EXPECT rather than ASSERT, so a picture that never appears is reported and the following
    // pictures are still checked. In any mode other than "0", nothing is clicked and the timer has
    // to move the show on.
    for (const Bitmap* picture : pictures) {
      EXPECT_TRUE(WaitUntil([&] { return form.quorvex.view().ScreenBitmap() == *picture; }, 20000));
      if (std::string(mode) == "0") {
        ASSERT_TRUE(TransitionDone(form));
        form.Logic().Click();
      }
    }
  }

  // Posted rather than sent, so the keys go through the queue and are handled only when the loop
  // is pumped, for example inside WaitUntil. For WM_KEYUP, 0xC0000001 means a repeat count of 1,
  // bit 30 set (the key was down) and bit 31 set (it is being released).
  static void PostKey(HWND hwnd, int key) {
    PostMessageW(hwnd, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
    PostMessageW(hwnd, WM_KEYUP, static_cast<WPARAM>(key), 0xC0000001);
  }

  static std::string PasswordRecord(std::u16string_view password) { return MakePasswordRecord(password, 1000); }

  // Holds show.exe for the current test. One file name is reused, so every Start overwrites the
  // file of the previous case.
  testing::ScratchDir dir_;
  // Owns the window under test. Reset by TearDown and replaced by each Start.
  std::unique_ptr<PlayerWindow> form_;
  // The net number of cursor hides the form has made. Tests add the hides that come with accepting
  // a password, so TearDown can show the cursor again that many times.
  int cursorHides_ = 0;
};

// Checks the transition style of the first two slides of a freshly started player.
TEST_F(PlayerWindowTest, AFreshPlayerDrawsStyleZeroThenFive) {
  // With the seed fixed, the sequence of styles is the same on every run, so the exact values 0
  // and 5 can be expected.
  SetRandSeed(0);  // as in a process that has just started
  Package p;
  p.pictures = TwoPictures();
  p.step = "25";
  PlayerWindow& form = Start(p);
  EXPECT_EQ(form.quorvex.view().Style(), 0);
  ASSERT_TRUE(TransitionDone(form));
  form.Logic().Click();
  EXPECT_EQ(form.quorvex.view().Style(), 5);
}

// Covers the layout used when the package has no password record, which is the default empty
// record.
TEST_F(PlayerWindowTest, WithoutPasswordTheWindowFillsTheScreenInBlackAndShowsTheFirstPicture) {
  Package p;
  p.pictures = TwoPictures();
  p.step = "25";
  PlayerWindow& form = Start(p);

  // The style bits are read from the real window, so a caption or frame left over from the
  // password layout would show here.
  const LONG_PTR style = GetWindowLongPtrW(form.hwnd(), GWL_STYLE);
  EXPECT_FALSE(style & WS_CAPTION) << "no title bar";
  EXPECT_FALSE(style & (WS_BORDER | WS_THICKFRAME)) << "no border";
  EXPECT_TRUE(GetWindowLongPtrW(form.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  RECT r;
  // The window rectangle must cover the whole primary screen from its corner at 0,0.
  GetWindowRect(form.hwnd(), &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(form.Color(), RGB(0, 0, 0));
  EXPECT_EQ(form.quorvex.view().Color(), 0u) << "the control takes the window's colour";
  EXPECT_TRUE(form.quorvex.Visible());
  EXPECT_FALSE(form.GroupBox1.Visible());
  EXPECT_EQ(cursorHides_, 1) << "the cursor is hidden once";
  EXPECT_EQ(form.quorvex.view().Step(), 25);

  // Position is checked only after the transition, once the first picture is fully drawn.
  ASSERT_TRUE(TransitionDone(form));
  const TSlideView& view = form.quorvex.view();
  EXPECT_EQ(view.ScreenBitmap(), kFirst);
  const RECT client = form.quorvex.ClientRectPx();
  const Rect shown = view.DisplayRect();
  // Integer centring. For example, a 1920-pixel-wide client gives (1920 - 64) / 2 = 928.
  EXPECT_EQ(shown.left, (client.right - kFirst.Width()) / 2) << "centred, natural size";
  EXPECT_EQ(shown.top, (client.bottom - kFirst.Height()) / 2);
  EXPECT_EQ(shown.Width(), kFirst.Width());
}

// The client area of a window as the screen shows it, its children included.
Bitmap OnScreen(HWND window) {
  // GetClientRect gives the size with its origin at 0,0. ClientToScreen then moves that origin to
  // screen coordinates so the pixels can be copied out of a full screenshot. The window must lie
  // wholly on the screen, or PixelAt would read outside the screenshot.
  RECT client;
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const Bitmap screen = driver::Screenshot();
  Bitmap out(client.right, client.bottom);
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) out.SetPixel(x, y, screen.PixelAt(origin.x + x, origin.y + y));
  return out;
}

// A screensaver's preview: the show, timed at its interval and in a loop,
// drawn inside another program's window (here one of the test's), filling
// it, without music or a hidden cursor, until that window goes.
TEST_F(PlayerWindowTest, APreviewDrawsTheShowInsideTheGivenWindowUntilItGoes) {
  // A borderless popup of 152 by 112 at 60,80, so its client area matches its size and fits on any
  // screen. WS_CLIPCHILDREN keeps the parent from painting over the player drawn inside it.
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 60, 80, 152, 112, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  Package p;
  p.pictures = TwoPictures();
  p.music = player_test::Item{"song.wav", player_test::Wave(400)};
  p.interval = "400";
  p.step = "50";
  // The parent's handle is passed as an integer, the way a preview request carries it.
  PlayerWindow& form = Start(p, nullptr, {StartMode::Preview, reinterpret_cast<std::uintptr_t>(parent)});
  EXPECT_EQ(GetParent(form.hwnd()), parent);
  EXPECT_TRUE(GetWindowLongPtrW(form.hwnd(), GWL_STYLE) & WS_CHILD);
  // Both the form and its control must fill the parent's 152 by 112 client area exactly.
  for (const RECT& client : {form.ClientRectPx(), form.quorvex.ClientRectPx()}) {
    EXPECT_EQ(client.right, 152);
    EXPECT_EQ(client.bottom, 112);
  }
  EXPECT_EQ(cursorHides_, 0) << "the cursor belongs to the settings dialog";
  // The package does hold music, so an empty MusicFile shows that the preview skipped it.
  EXPECT_TRUE(form.Logic().MusicFile.empty()) << "no music";
  // Click mode in the package; the preview moves on by itself, and after
  // the last picture comes the first again.
  int n = 0;
  // The third entry checks that the show wraps from the last picture back to the first.
  // CentredOnBlack returns an empty string on a match; otherwise the text describes the difference
  // and is kept for the failure message.
  for (const Bitmap* picture : {&kFirst, &kSecond, &kFirst}) {
    SCOPED_TRACE(++n);
    std::string difference;
    EXPECT_TRUE(WaitUntil(
        [&] {
          difference = driver::CentredOnBlack(OnScreen(parent), *picture);
          return difference.empty();
        },
        20000))
        << difference;
  }
  // Destroying a window also destroys its child windows, so the form's handle becomes null.
  DestroyWindow(parent);
  EXPECT_TRUE(Closed()) << "the preview outlives its window";
}

// The extensions are written in three different mixes of capitals, one for each decoder.
TEST_F(PlayerWindowTest, EachPictureKindIsShownWhateverTheCaseOfItsExtension) {
  const Bitmap third =
      Quarters(48, 32, Rgb(10, 10, 10), Rgb(200, 200, 200), Rgb(200, 60, 60), Rgb(60, 60, 200));
  Package p;
  p.pictures = {{"one.BMP", player_test::EncodeBmp(kFirst)},
                {"two.Png", player_test::EncodePng(kSecond)},
                {"three.JPG", player_test::EncodeJpeg(third)}};
  // Step "50" is used here and in other tests as well.
  p.step = "50";
  PlayerWindow& form = Start(p);
  ASSERT_TRUE(TransitionDone(form));
  EXPECT_EQ(form.quorvex.view().ScreenBitmap(), kFirst);
  form.Logic().Click();
  ASSERT_TRUE(TransitionDone(form));
  EXPECT_EQ(form.quorvex.view().ScreenBitmap(), kSecond);
  form.Logic().Click();
  ASSERT_TRUE(TransitionDone(form));
  // The JPEG is compared within a tolerance of 24 per channel instead of exactly.
  EXPECT_EQ(test::Difference(form.quorvex.view().ScreenBitmap(), third, 24), "") << "JPEG is lossy";
}

TEST_F(PlayerWindowTest, PicturesLargerThanTheScreenComeReducedToTheSizeTheyAreShownAt) {
  // Both pictures are sized from the screen so they are too large on any display. The odd extra
  // pixels (+3, +1) keep the reduction from being an exact division.
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // Wider than the screen, then taller: the first quarter-coloured, the
  // second a JPEG decoded at a smaller scale first.
  const Bitmap wide = Quarters(2 * sw + 3, sh / 2, Rgb(220, 30, 30), Rgb(30, 200, 30), Rgb(30, 30, 220),
                               Rgb(240, 240, 40));
  const Bitmap tall = Quarters(sw / 3, 3 * sh + 1, Rgb(10, 10, 10), Rgb(200, 200, 200), Rgb(200, 60, 60),
                               Rgb(60, 60, 200));
  Package p;
  p.pictures = {{"wide.bmp", player_test::EncodeBmp(wide)}, {"tall.jpg", player_test::EncodeJpeg(tall)}};
  p.step = "50";
  PlayerWindow& form = Start(p);
  const RECT client = form.quorvex.ClientRectPx();
  // Each picture is checked after its transition, then clicked past.
  for (const Bitmap* picture : {&wide, &tall}) {
    SCOPED_TRACE(picture == &wide ? "wide" : "tall");
    ASSERT_TRUE(TransitionDone(form));
    const TSlideView& view = form.quorvex.view();
    // ShownSize gives the expected fitted size for the control's client area, and the screen
    // bitmap must have exactly that size.
    const PictureSize shown = ShownSize(picture->Width(), picture->Height(), client.right, client.bottom);
    EXPECT_EQ(view.ScreenBitmap().Width(), shown.width);
    EXPECT_EQ(view.ScreenBitmap().Height(), shown.height);
    const Rect r = view.DisplayRect();
    EXPECT_EQ(r, Rect::FromSize((client.right - shown.width) / 2, (client.bottom - shown.height) / 2, shown.width,
                                shown.height))
        << "where the whole picture would have been shown";
    // The quarters keep their colours away from the lines between them.
    const Bitmap& b = view.ScreenBitmap();
    // The samples are taken at one quarter and three quarters of each side. These points lie in
    // the middle of a quarter, far from the halfway lines where the reduction mixes colours. For
    // example, at a width of 3843, x = 960 is well left of the boundary near 1921.
    EXPECT_EQ(test::Difference(Bitmap(1, 1, b.PixelAt(b.Width() / 4, b.Height() / 4)),
                               Bitmap(1, 1, picture->PixelAt(picture->Width() / 4, picture->Height() / 4)), 8),
              "");
    EXPECT_EQ(test::Difference(Bitmap(1, 1, b.PixelAt(3 * b.Width() / 4, 3 * b.Height() / 4)),
                               Bitmap(1, 1, picture->PixelAt(3 * picture->Width() / 4, 3 * picture->Height() / 4)), 8),
              "");
    form.Logic().Click();
  }
}

// The keys are posted, so they are handled only through the message loop.
TEST_F(PlayerWindowTest, KeysReachTheShowThroughTheMessageLoop) {
  Package p;
  p.pictures = TwoPictures();
  p.step = "50";
  PlayerWindow& form = Start(p);
  ASSERT_TRUE(TransitionDone(form));
  PostKey(form.hwnd(), VK_NEXT);  // what a presentation remote sends
  // After one key press the click index is 1, which means the show moved one slide.
  ASSERT_TRUE(WaitUntil([&] { return form.Logic().ClickIndex == 1; }));
  ASSERT_TRUE(TransitionDone(form));
  EXPECT_EQ(form.quorvex.view().ScreenBitmap(), kSecond);
  PostKey(form.hwnd(), VK_ESCAPE);
  EXPECT_TRUE(WaitUntil([&] { return Closed(); }));
}

// The prompt as a user reads it in each language, its texts standing whole.
TEST_F(PlayerWindowTest, APasswordOpensTheSmallPrompt) {
  // The expected texts for each language, compared in full.
  struct Texts {
    Language language;
    const wchar_t *prompt, *accept, *wrong;
  } const languages[] = {
      {Language::Russian, L"Введите пароль!", L"Принять", L"Пароль введен неверно!"},
      {Language::English, L"Enter the password", L"OK", L"The password is incorrect."},
  };
  for (const Texts& texts : languages) {
    const Language language = texts.language;
    SCOPED_TRACE(LanguageName(language));
    // Lasts for this iteration only. TearDown at the end of the loop closes the window while the
    // language is still set.
    ScopedLanguage scope(language);
    Package p;
    p.pictures = TwoPictures();
    p.password = PasswordRecord(u"Secret");
    PlayerWindow& form = Start(p);

    EXPECT_EQ(form.Text(), L"LumiverPlayer");
    EXPECT_TRUE(form.GroupBox1.Visible());
    EXPECT_EQ(form.GroupBox1.Text(), texts.prompt);
    // Checks that the text has room to be drawn in full, without being clipped in its control.
    EXPECT_TRUE(win::test::TextStandsWhole(form.GroupBox1, win::test::TextRoom::GroupBox));
    EXPECT_FALSE(form.quorvex.Visible());
    EXPECT_EQ(form.Button1.Text(), texts.accept);
    EXPECT_TRUE(win::test::TextStandsWhole(form.Button1, win::test::TextRoom::Button));
    EXPECT_EQ(form.passedit.Text(), L"");
    EXPECT_TRUE(GetWindowLongPtrW(form.passedit.hwnd(), GWL_STYLE) & ES_PASSWORD);
    // EM_GETPASSWORDCHAR returns the character the entry shows in place of each typed character.
    EXPECT_EQ(SendMessageW(form.passedit.hwnd(), EM_GETPASSWORDCHAR, 0, 0), L'*');
    // BS_TYPEMASK isolates the button type from the other style bits.
    EXPECT_EQ(GetWindowLongPtrW(form.Button1.hwnd(), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON)
        << "the default button";

    const LONG_PTR style = GetWindowLongPtrW(form.hwnd(), GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU) << "the close button remains";
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME) << "fixed size";
    EXPECT_TRUE(GetWindowLongPtrW(form.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);

    const RECT client = form.ClientRectPx();
    // Sizes are in design units scaled by the form, so the test holds at any display scale.
    EXPECT_EQ(client.right, form.Scale(286));
    EXPECT_EQ(client.bottom, form.Scale(45));
    const RECT box = form.GroupBox1.BoundsPx();
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right - box.left, form.Scale(285));
    EXPECT_EQ(box.bottom - box.top, form.Scale(45));
    RECT window;
    GetWindowRect(form.hwnd(), &window);
    // A tolerance of 1 allows for the halving of an odd difference between screen and window size.
    EXPECT_NEAR(window.left, (GetSystemMetrics(SM_CXSCREEN) - (window.right - window.left)) / 2, 1) << "centred";
    EXPECT_NEAR(window.top, (GetSystemMetrics(SM_CYSCREEN) - (window.bottom - window.top)) / 2, 1);
    EXPECT_EQ(cursorHides_, 0) << "the cursor stays visible";
    // Waited for rather than checked at once, because focus can arrive only after pending messages
    // are handled.
    EXPECT_TRUE(WaitUntil([&] { return form.passedit.Focused(); })) << "typing goes to the entry";
    EXPECT_TRUE(form.quorvex.view().ScreenBitmap().IsEmpty()) << "nothing is shown yet";
    // A wrong entry says so in the same language.
    ScriptedPrompts prompts;
    // One OK is queued for the single wrong-password box that the entry below produces.
    prompts.AnswerMessageBox(IDOK);
    form.passedit.SetText(L"Secrets");
    form.Button1.Click();
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].text, texts.wrong);
    EXPECT_EQ(prompts.Calls()[0].caption, L"LumiverPlayer");
    // Ends this language's case so the next one starts with a new window and an empty queue.
    TearDown();
  }
}

// Each entry sent both ways: a click on "Принять", and Enter in the entry,
// which presses "Принять" as the default button.
TEST_F(PlayerWindowTest, ThePasswordGateFoldsLatinLettersOnly) {
  // The cases show that only Latin letters match regardless of case. Cyrillic "пароль" does not
  // match "Пароль", and a trailing space or an empty entry is refused.
  struct Case {
    const char16_t* password;
    const wchar_t* entered;
    bool accepted;
  } cases[] = {
      {u"Secret", L"sECRET", true},
      {u"Secret", L"Secret", true},
      {u"Secret", L"Secret ", false},
      {u"Secret", L"", false},
      {u"Пароль", L"пароль", false},
      {u"Пароль", L"Пароль", true},
      {u"Lumi Пароль 7", L"LUMI Пароль 7", true},
  };
  for (const Case& c : cases) {
    // Every case is run once with a click and once with Enter.
    for (bool enter : {false, true}) {
      SCOPED_TRACE(PathToUtf8(std::wstring(c.entered)) + (enter ? ", Enter" : ", click"));
      ScriptedPrompts prompts;
      prompts.AnswerMessageBox(IDOK);
      Package p;
      p.pictures = TwoPictures();
      p.password = PasswordRecord(c.password);
      PlayerWindow& form = Start(p);
      ASSERT_TRUE(WaitUntil([&] { return form.passedit.Focused(); }));
      form.passedit.SetText(c.entered);
      // Measured around the press, so cursorHidden counts only the hide that comes with an
      // accepted password.
      const int cursorBefore = CursorCount();
      if (enter) {
        // Enter is posted to the entry, so the test must wait. It waits for either outcome: a
        // message box (refused) or the click show starting (accepted, since the package's default
        // mode is "0").
        PostKey(form.passedit.hwnd(), VK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return !prompts.Calls().empty() || form.Logic().ClickMode; }))
            << "the button was not pressed";
      } else {
        form.Button1.Click();
      }
      const int cursorHidden = cursorBefore - CursorCount();
      // Added to the fixture's counter so TearDown shows the cursor again.
      cursorHides_ += cursorHidden;
      EXPECT_EQ(form.passedit.Text(), L"") << "the entry is emptied";
      if (c.accepted) {
        EXPECT_TRUE(prompts.Calls().empty());
        EXPECT_FALSE(form.GroupBox1.Visible());
        EXPECT_TRUE(form.quorvex.Visible());
        EXPECT_FALSE(GetWindowLongPtrW(form.hwnd(), GWL_STYLE) & WS_CAPTION);
        EXPECT_EQ(form.ClientRectPx().right, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_EQ(form.Color(), RGB(0, 0, 0));
        EXPECT_EQ(cursorHidden, 1) << "the cursor is hidden";
        EXPECT_TRUE(form.Logic().ClickMode) << "the show has started";
        EXPECT_TRUE(TransitionDone(form));
        EXPECT_EQ(form.quorvex.view().ScreenBitmap(), kFirst);
      } else {
        ASSERT_EQ(prompts.Calls().size(), 1u);
        const auto& call = prompts.Calls()[0];
        EXPECT_EQ(call.kind, ScriptedPrompts::Kind::MessageBox);
        EXPECT_EQ(call.text, Tr(PlayerText::WrongPassword));
        EXPECT_EQ(call.caption, L"LumiverPlayer");
        // Cast to UINT so it compares with the recorded flags without a sign mismatch.
        EXPECT_EQ(call.flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
        EXPECT_EQ(call.owner, form.hwnd());
        EXPECT_TRUE(form.GroupBox1.Visible()) << "the prompt stays";
        EXPECT_FALSE(form.quorvex.Visible());
        EXPECT_FALSE(form.Logic().ClickMode);
        EXPECT_EQ(cursorHidden, 0);
        if (enter) {
          EXPECT_TRUE(form.passedit.Focused()) << "the next attempt is typed into the entry";
        }
      }
      // Ends this case so the next one starts with a new window.
      TearDown();
    }
  }
}

// Mode "1" with a 60-second interval starts the timer but keeps the first picture on screen
// throughout the test.
TEST_F(PlayerWindowTest, WrongAttemptsCanBeRepeatedUntilTheRightOne) {
  ScriptedPrompts prompts;
  // One OK is queued for each of the three wrong entries.
  for (int i = 0; i < 3; ++i) prompts.AnswerMessageBox(IDOK);
  Package p;
  p.pictures = TwoPictures();
  p.mode = "1";
  p.interval = "60000";
  p.password = PasswordRecord(u"abc");
  PlayerWindow& form = Start(p);
  for (const wchar_t* wrong : {L"abd", L"", L"ab"}) {
    form.passedit.SetText(wrong);
    form.Button1.Click();
  }
  EXPECT_EQ(prompts.Calls().size(), 3u);
  // "ABC" is accepted for "abc" because Latin letters are folded.
  form.passedit.SetText(L"ABC");
  form.Button1.Click();
  EXPECT_EQ(prompts.Calls().size(), 3u);
  EXPECT_TRUE(form.Timer1.Enabled()) << "the timed show has started";
  EXPECT_TRUE(TransitionDone(form));
  EXPECT_EQ(form.quorvex.view().ScreenBitmap(), kFirst);
}

TEST_F(PlayerWindowTest, TheCursorIsBusyWhileThePasswordIsChecked) {
  ScriptedPrompts prompts;
  prompts.AnswerMessageBox(IDOK);
  Package p;
  p.pictures = TwoPictures();
  p.password = MakePasswordRecord(u"Secret");  // the full number of rounds: a noticeable moment
  PlayerWindow& form = Start(p);
  // IDC_WAIT is a shared system cursor, so its handle can be compared with what GetCursor returns.
  const HCURSOR busy = LoadCursorW(nullptr, IDC_WAIT);
  // Checks that the cursor is not already the busy one; otherwise sawBusy would prove nothing.
  ASSERT_NE(GetCursor(), busy);
  // A thread that shares this thread's input state sees its cursor.
  const DWORD windowThread = GetCurrentThreadId();
  std::atomic<bool> attached{false}, checking{true}, sawBusy{false};
  std::thread watcher([&] {
    // Inside the watcher, GetCurrentThreadId is the watcher's own id, which is attached to the
    // window's thread.
    attached = AttachThreadInput(GetCurrentThreadId(), windowThread, TRUE) != FALSE;
    // Spins without sleeping so that even a short busy stretch is seen. It runs until the check on
    // this thread has returned.
    while (checking)
      if (GetCursor() == busy) sawBusy = true;
    AttachThreadInput(GetCurrentThreadId(), windowThread, FALSE);
  });
  // Clicking before the attachment is in place could let the busy stretch pass unseen.
  ASSERT_TRUE(WaitUntil([&] { return attached.load(); })) << "the watcher could not share the input state";
  form.passedit.SetText(L"wrong");
  // The check runs on this thread inside Click, while the watcher polls the cursor.
  form.Button1.Click();
  checking = false;
  watcher.join();
  EXPECT_EQ(prompts.Calls().size(), 1u);
  EXPECT_TRUE(sawBusy) << "the cursor was not the busy one during the check";
  EXPECT_NE(GetCursor(), busy) << "the cursor is given back";
}

// The package has no key, so the music is written out before the password is entered. Closing must
// remove it even though the show never started.
TEST_F(PlayerWindowTest, EscClosesThePromptAndTheMusicFileGoes) {
  ScriptedPrompts prompts;  // no answer queued: a message box would fail the test
  Package p;
  p.pictures = TwoPictures();
  p.music = player_test::Item{"song.wav", player_test::Wave(300)};
  p.password = PasswordRecord(u"Secret");
  PlayerWindow& form = Start(p);
  // The path is copied now, while the form still holds it.
  const auto music = form.Logic().MusicFile;
  ASSERT_TRUE(std::filesystem::exists(music));
  PostKey(form.passedit.hwnd(), VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return Closed(); }));
  EXPECT_FALSE(std::filesystem::exists(music));
  // The folder made for the music goes too, not just the file.
  EXPECT_FALSE(std::filesystem::exists(music.parent_path()));
  EXPECT_TRUE(prompts.Calls().empty());
}

// The stored name's case and extension do not matter: the file written is always music.wav, in
// both modes.
TEST_F(PlayerWindowTest, TheMusicFileLivesInAFolderOfItsOwnUntilTheWindowCloses) {
  struct Case {
    const char* name;
    const char* fileName;
    const char* mode;
  } cases[] = {
      {"Song.WAV", "music.wav", "0"},
      {"tune.wav", "music.wav", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Package p;
    p.pictures = TwoPictures();
    p.music = player_test::Item{c.name, player_test::Wave(500)};
    p.mode = c.mode;
    PlayerWindow& form = Start(p);
    const std::filesystem::path music = form.Logic().MusicFile;
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.filename(), c.fileName);
    const std::filesystem::path folder = music.parent_path();
    EXPECT_TRUE(folder.filename().wstring().starts_with(PlayerWindow::kMusicFolderPrefix)) << PathToUtf8(folder);
    // The returned path ends with a separator. Adding "x" and taking its parent removes that
    // separator, so the paths compare equal. For example, "C:\Temp\" becomes "C:\Temp\x", whose
    // parent is "C:\Temp".
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    EXPECT_EQ(folder.parent_path(), (std::filesystem::path(temp) / "x").parent_path())
        << "under the temporary-files folder";
    // Unsealed music is written byte for byte as stored.
    EXPECT_EQ(testing::ReadBytes(music), p.music->bytes);
    EXPECT_TRUE(form.mp.IsPlaying()) << "the music has started";
    EXPECT_EQ(form.mp.FileName(), music.wstring());

    // Closing is checked right after the call, with no waiting.
    form.Close();
    ASSERT_TRUE(Closed());
    EXPECT_FALSE(form.mp.IsPlaying()) << "the player let go of the file";
    EXPECT_FALSE(std::filesystem::exists(music));
    EXPECT_FALSE(std::filesystem::exists(folder));
    TearDown();
  }
}

// The music loops by itself, without a gap, in both modes: the timed show's
// ticks leave it alone (it used to start again only at a tick after its end).
// What the sound card was given is measured (capture::GaplessLoopFaults).
TEST_F(PlayerWindowTest, TheMusicLoopsWithoutAGapInBothModes) {
  // The whole test is skipped unless sound is being captured to a file.
  const std::filesystem::path captured = capture::CaptureFile();
  if (captured.empty()) GTEST_SKIP() << "no sound capture set up (ctest sets it)";
  const std::filesystem::path mp3 = capture::Fixture("tone.mp3");
  ASSERT_FALSE(mp3.empty()) << "the test music was not made (no ffmpeg when the tests were built)";
  struct Music {
    const char* what;
    player_test::Item item;
    float tone;  // how far it may differ from the tone it was made of
  } musics[] = {
      {"wave", {"loop.wav", capture::ToneWave(44100, 2, capture::kToneHz, capture::kToneFrames, capture::kToneAmplitude)},
       0.001f},
      {"MP3", {"loop.mp3", testing::ReadBytes(mp3)}, 0.05f},
  };
  for (const Music& m : musics) {
    for (const char* mode : {"0", "1"}) {
      SCOPED_TRACE(std::string(m.what) + ", mode " + mode);
      Package p;
      // Twenty pictures alternating kSecond (even indexes) and kFirst (odd), enough that the show
      // is still running while the music loops four times.
      for (int i = 0; i < 20; ++i)
        p.pictures.push_back({"p" + std::to_string(i) + ".bmp", player_test::EncodeBmp(i % 2 ? kFirst : kSecond)});
      p.music = m.item;
      p.mode = mode;
      p.interval = "200";
      // Clears the previous case's capture so only this case's sound is measured.
      std::filesystem::remove(captured);
      PlayerWindow& form = Start(p);
      ASSERT_TRUE(form.mp.IsPlaying());
      // A few slides go by while the music plays, by the timer or by clicks.
      if (std::string(mode) == "1") {
        // Mode "1" waits for four timer ticks. Mode "0" clicks three times. Either way, slides
        // change while the music plays.
        EXPECT_TRUE(WaitUntil([&] { return form.Logic().SlideIndex >= 4; }, 20000));
      } else {
        for (int i = 0; i < 3; ++i) {
          ASSERT_TRUE(TransitionDone(form));
          form.Logic().Click();
        }
      }
      // Four restarts give the measurement at least four loop joins to examine.
      EXPECT_TRUE(WaitUntil([&] { return form.mp.Restarts() >= 4; }, 30000)) << "restarts: " << form.mp.Restarts();
      form.Close();
      ASSERT_TRUE(Closed());
      const std::optional<capture::Sound> sound = capture::ReadCapture(captured);
      ASSERT_TRUE(sound.has_value()) << "nothing captured";
      const capture::LoopReport r =
          capture::MeasureLoops(*sound, capture::ToneFrames(sound->rate), capture::kToneHz, capture::kToneAmplitude);
      // An empty string means no faults. The report is printed when the check fails.
      EXPECT_EQ(capture::GaplessLoopFaults(r, sound->rate, 0, m.tone), "") << r;
      TearDown();
    }
  }
}

// Checks both that no music file is written and that the player does not play.
TEST_F(PlayerWindowTest, ASlideshowWithoutMusicWritesNoFile) {
  Package p;
  p.pictures = TwoPictures();
  PlayerWindow& form = Start(p);
  EXPECT_TRUE(form.Logic().MusicFile.empty());
  EXPECT_FALSE(form.mp.IsPlaying());
  form.Close();
  EXPECT_TRUE(Closed());
}

// The tags and the first frame's header of the test MP3, and nothing after.
std::string CutMp3() {
  // If the fixture is missing, only the three bytes "ID3" are returned.
  const std::filesystem::path mp3 = capture::Fixture("tone.mp3");
  if (mp3.empty()) return "ID3";
  const std::string bytes = testing::ReadBytes(mp3);
  // FF FB begins an MPEG audio frame header, and the +4 keeps that 4-byte header. If the pattern
  // is absent, npos + 4 wraps to 3 and only the first three bytes remain.
  return bytes.substr(0, bytes.find("\xFF\xFB") + 4);
}

TEST_F(PlayerWindowTest, MusicThatCannotPlayLeavesTheShowRunningWithoutIt) {
  struct Music {
    const char* what;
    player_test::Item item;
  } musics[] = {
      {"not a wave file", {"broken.wav", "RIFF but not a wave file at all"}},
      {"a wave file of no length", {"empty.wav", player_test::Wave(0)}},
      {"garbage named .mp3", {"song.mp3", player_test::Garbage(4000, 3)}},
      {"garbage named .wma", {"song.wma", player_test::Garbage(6000, 5)}},
      {"an MP3 file cut off after its first frame header", {"cut.mp3", CutMp3()}},
  };
  // May be empty. Silence is then not checked, but the rest of the test still runs.
  const std::filesystem::path captured = capture::CaptureFile();
  for (const Music& m : musics) {
    for (const char* mode : {"0", "1"}) {
      for (bool password : {false, true}) {
        SCOPED_TRACE(std::string(m.what) + ", mode " + mode + (password ? ", password" : ""));
        ScriptedPrompts prompts;  // no answer queued: a message box would fail the test
        Package p;
        p.pictures = TwoPictures();
        p.music = m.item;
        p.mode = mode;
        p.interval = "300";
        p.step = "50";
        if (password) p.password = PasswordRecord(u"Secret");
        // Removes the last case's capture so silence is judged on this case alone.
        if (!captured.empty()) std::filesystem::remove(captured);
        PlayerWindow& form = Start(p);
        if (password) {
          form.passedit.SetText(L"Secret");
          // Counts the hide that comes with the accepted password so TearDown can undo it.
          const int cursorBefore = CursorCount();
          form.Button1.Click();
          cursorHides_ += cursorBefore - CursorCount();
        }
        // The show records that its music is off, and nothing is playing.
        EXPECT_TRUE(form.Logic().MusicOff);
        EXPECT_FALSE(form.mp.IsPlaying());
        ASSERT_TRUE(TransitionDone(form));
        EXPECT_EQ(form.quorvex.view().ScreenBitmap(), kFirst);
        // Mode "0" needs a click to move on. Mode "1" moves on after its 300 ms interval.
        if (std::string(mode) == "0") form.Logic().Click();
        EXPECT_TRUE(WaitUntil([&] { return form.quorvex.view().ScreenBitmap() == kSecond; }, 20000))
            << "the show goes on";
        EXPECT_FALSE(form.mp.IsPlaying());
        EXPECT_TRUE(prompts.Calls().empty());
        TearDown();
        if (!captured.empty()) {
          const std::optional<capture::Sound> sound = capture::ReadCapture(captured);
          // The check passes if nothing was captured, or if no stretch of the left channel rises
          // above 0.01.
          EXPECT_TRUE(!sound || capture::Audible(sound->left, 0.01f).size() == 0) << "a sound was played";
        }
      }
    }
  }
}

TEST_F(PlayerWindowTest, PicturesThatCannotBeDecodedArePassedOver) {
  const Bitmap third =
      Quarters(48, 32, Rgb(10, 10, 10), Rgb(200, 200, 200), Rgb(200, 60, 60), Rgb(60, 60, 200));
  // Only the first half of a valid PNG is kept, so the file starts correctly and then ends early.
  std::string cutPng = player_test::EncodePng(kSecond);
  cutPng.resize(cutPng.size() / 2);
  for (const char* mode : {"0", "1"}) {
    SCOPED_TRACE(mode);
    ScriptedPrompts prompts;  // no answer queued: a message box would fail the test
    Package p;
    // The empty, text and cut items come before and between the good ones. Skipping them must
    // still show kFirst, kSecond and third in that order.
    p.pictures = {{"empty.jpg", ""},
                  {"first.bmp", player_test::EncodeBmp(kFirst)},
                  {"text.jpg", "This is a text file, not a picture."},
                  {"cut.png", cutPng},
                  {"second.png", player_test::EncodePng(kSecond)},
                  {"third.bmp", player_test::EncodeBmp(third)}};
    p.mode = mode;
    p.interval = "400";
    p.step = "50";
    PlayerWindow& form = Start(p);
    ExpectShownInTurn(form, mode, {&kFirst, &kSecond, &third});
    EXPECT_TRUE(prompts.Calls().empty());
    TearDown();
  }
}

// Mode "2" is neither "0" nor "1", so neither clicks nor the timer move the show.
TEST_F(PlayerWindowTest, AnUnknownModeShowsABlackScreenUntilEsc) {
  Package p;
  p.pictures = TwoPictures();
  p.mode = "2";
  PlayerWindow& form = Start(p);
  EXPECT_TRUE(form.quorvex.Visible());
  EXPECT_FALSE(form.Timer1.Enabled());
  form.Logic().Click();
  // Handles pending messages so anything the click might draw has had its chance.
  win::test::Pump();
  EXPECT_TRUE(form.quorvex.view().ScreenBitmap().IsEmpty()) << "nothing shown";
  PostKey(form.hwnd(), VK_ESCAPE);
  EXPECT_TRUE(WaitUntil([&] { return Closed(); }));
}

// --- Sealed pictures and music (a slideshow with a password as the maker
// writes it now).

TEST_F(PlayerWindowTest, SealedPicturesAndMusicOpenOnlyWithTheRightPassword) {
  const PackageKey key = PackageKey::Create(u"Secret", 1000);
  ScriptedPrompts prompts;
  prompts.AnswerMessageBox(IDOK);
  const std::string wave = player_test::Wave(400);
  Package p;
  p.pictures = TwoPictures();
  p.music = player_test::Item{"song.wav", wave};
  p.password = PasswordRecord(u"Secret");
  // The key must outlive Start, since the items are sealed while Start appends the package.
  p.key = &key;
  p.step = "50";
  PlayerWindow& form = Start(p);
  EXPECT_TRUE(form.GroupBox1.Visible());
  // With the items sealed, the music cannot be written out before the password is known.
  EXPECT_TRUE(form.Logic().MusicFile.empty()) << "the sealed music waits for the password";

  form.passedit.SetText(L"Secrets");
  form.Button1.Click();
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].text, Tr(PlayerText::WrongPassword));
  EXPECT_EQ(form.Logic().Key(), nullptr) << "a wrong entry opens nothing";
  EXPECT_TRUE(form.Logic().MusicFile.empty());
  EXPECT_TRUE(form.quorvex.view().ScreenBitmap().IsEmpty());

  // "SECRET" is accepted because Latin letters are folded before the check.
  form.passedit.SetText(L"SECRET");
  const int cursorBefore = CursorCount();
  form.Button1.Click();
  cursorHides_ += cursorBefore - CursorCount();
  EXPECT_EQ(prompts.Calls().size(), 1u);
  ASSERT_NE(form.Logic().Key(), nullptr);
  ASSERT_FALSE(form.Logic().MusicFile.empty());
  // The music is unsealed before it is written, so the file holds the original wave bytes.
  EXPECT_EQ(testing::ReadBytes(form.Logic().MusicFile), wave) << "the music as it was before it was sealed";
  EXPECT_TRUE(form.mp.IsPlaying()) << "the music has started";
  ASSERT_TRUE(TransitionDone(form));
  EXPECT_EQ(form.quorvex.view().ScreenBitmap(), kFirst) << "the picture as it was before it was sealed";
  form.Logic().Click();
  ASSERT_TRUE(TransitionDone(form));
  EXPECT_EQ(form.quorvex.view().ScreenBitmap(), kSecond);
}

// A sealed item changed in one bit is passed over as a picture that cannot
// be decoded, in both modes; in a package without a password record no
// sealed picture opens, and the show runs through to its end.
TEST_F(PlayerWindowTest, SealedPicturesThatDoNotOpenArePassedOver) {
  const Bitmap third =
      Quarters(48, 32, Rgb(10, 10, 10), Rgb(200, 200, 200), Rgb(200, 60, 60), Rgb(60, 60, 200));
  // The round count must match the record's for the right password to yield this key.
  const PackageKey key = PackageKey::Create(u"Secret", 1000);
  for (const char* mode : {"0", "1"}) {
    SCOPED_TRACE(mode);
    ScriptedPrompts prompts;  // no answer queued: a message box would fail the test
    Package p;
    p.pictures = {{"first.bmp", player_test::EncodeBmp(kFirst)},
                  {"second.png", player_test::EncodePng(kSecond)},
                  {"third.bmp", player_test::EncodeBmp(third)}};
    p.mode = mode;
    p.interval = "400";
    p.step = "50";
    p.password = PasswordRecord(u"Secret");
    p.key = &key;
    // One bit in the middle of the second picture's cipher text.
    PlayerWindow& form = Start(p, [](std::string& bytes) { player_test::FlipBitInItem(bytes, 1); });
    form.passedit.SetText(L"Secret");
    const int cursorBefore = CursorCount();
    form.Button1.Click();
    cursorHides_ += cursorBefore - CursorCount();
    // Only the first and third pictures open. The changed second one is skipped like an
    // undecodable picture.
    ExpectShownInTurn(form, mode, {&kFirst, &third});
    EXPECT_TRUE(prompts.Calls().empty());
    TearDown();
  }

  // Without a password record nothing sealed opens: nothing is shown.
  Package p;
  p.pictures = TwoPictures();
  p.key = &key;
  p.mode = "1";
  // A short interval lets the timed show run through its two items quickly.
  p.interval = "100";
  PlayerWindow& form = Start(p);
  EXPECT_TRUE(form.Timer1.Enabled()) << "the show runs";
  EXPECT_TRUE(form.quorvex.view().ScreenBitmap().IsEmpty()) << "with nothing shown";
  // With nothing to show, the timed show reaches its end and the window closes on its own.
  EXPECT_TRUE(WaitUntil([&] { return Closed(); }, 20000)) << "and ends by itself";
}

}  // namespace
}  // namespace lmv
