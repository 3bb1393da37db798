// startup_probe: times the player's start-up and one transition on a
// slideshow file, through the player's own portable code (PlayerLogic,
// SlideSource, the slide-view engine) with a window that only counts frames.
//
//   startup_probe [--password TEXT] PACKAGE_FILE [SCREEN_W SCREEN_H]
//     startup_ms=<f> first_frame_ms=<f> peak_rss_mb=<f> [unlock_ms=<f> open_ms=<f>]
//   startup_probe --transition [--password TEXT] PACKAGE_FILE [SCREEN_W SCREEN_H]
//     tick_to_first_frame_ms=<f> transition_ms=<f> step=<n>
//     default_tick_to_first_frame_ms=<f> default_transition_ms=<f>
//
// With a password, the prompt of a protected slideshow is answered as
// "Принять" answers it (PlayerLogic::Unlock: the record checked while the
// package key is derived) and the show started; the time that takes is
// unlock_ms, which startup_ms and first_frame_ms leave out (the audience
// spends longer typing): they are the time to the prompt plus the time from
// the unlocked key to the show started and to its first frame, so that they
// compare with a slideshow without a password and show what opening the
// sealed pictures adds. open_ms is the time one more opening of the first
// picture takes, measured after the show's figures: the part of the first
// frame spent on decryption.
//
// Start-up: from the start of main, the package opened, the settings read,
// the music written, the first picture decoded for the screen and its
// transition started with the package's step (startup_ms), until the first
// frame of that transition is composed and painted (first_frame_ms). The
// peak resident memory is taken after the next picture has been decoded
// ahead as well, as it is in a running show.
//
// Transition: after the first slide's transition has ended and the next
// picture has been decoded ahead (the show's interval leaves time for both),
// a tick (timer mode) or click (click mode) shows the next picture; from it
// to the first frame of its transition, and to the last; once at the
// package's step, then once more with the control at its defaults (Step 4,
// Delay 40: a one-second transition).
//
// The screen is 1920 x 1080 unless given. The music is written as the player
// writes it (to a folder of the probe's in the temporary-files folder,
// removed at the end) but not played.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/Text.h"
#include "crypto/ItemSeal.h"
#include "engine/SlideView.h"
#include "engine/SlideViewHost.h"
#include "engine/raster/Blit.h"
#include "player/PlayerLogic.h"
#include "player/SlideSource.h"

namespace lmv {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0, Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(t - t0).count();
}

// A window of screen size on this thread. Frames are "painted" by copying
// them into a screen bitmap on the thread that asks for the repaint (the
// window thread only waits meanwhile), and their times are kept.
class ProbeWindow : public TSlideViewHost {
 public:
  ProbeWindow(int width, int height) : width_(width), height_(height), screen_(width, height) {}
  void Attach(TCustomSlideView* view) { view_ = view; }

  // Frames painted since the last Reset, and when the first and last came.
  void Reset() {
    std::lock_guard<std::mutex> g(m_);
    frames_ = 0;
    first_.reset();
    last_.reset();
  }
  bool WaitFrames(int n, std::chrono::seconds timeout) {
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, timeout, [&] { return frames_ >= n; });
  }
  std::optional<Clock::time_point> FirstFrame() {
    std::lock_guard<std::mutex> g(m_);
    return first_;
  }
  std::optional<Clock::time_point> LastFrame() {
    std::lock_guard<std::mutex> g(m_);
    return last_;
  }
  // Runs the window's messages until the running transition has ended.
  bool WaitTransitionEnd(TSlideView& view, std::chrono::seconds timeout) {
    const auto end = Clock::now() + timeout;
    while (view.Busy()) {
      ProcessMessages();
      if (Clock::now() > end) return false;
      std::unique_lock<std::mutex> l(m_);
      cv_.wait_for(l, std::chrono::milliseconds(1), [&] { return done_; });
    }
    return true;
  }

  bool HandleAllocated() const override { return true; }
  void HandleNeeded() override {}
  TWindowSize ClientSize() const override { return {width_, height_}; }
  TWindowSize WindowSize() const override { return {width_, height_}; }
  void SetWindowSize(TWindowSize) override {}
  void Invalidate(const Rect*) override {}
  void RepaintNow(const Rect& r) override {
    {
      // The frame goes to the screen as the window's paint takes it: one
      // stretching copy of the whole frame into the display rectangle.
      TCanvasLock locked(view_->ScreenBitmap());
      const TBitmap& frame = view_->ScreenBitmap();
      const Rect d = view_->DisplayRect();
      StretchCopy(screen_, d.left, d.top, d.Width(), d.Height(), frame, 0, 0, frame.Width(), frame.Height());
    }
    const auto now = Clock::now();
    std::lock_guard<std::mutex> g(m_);
    ++frames_;
    if (!first_) first_ = now;
    last_ = now;
    cv_.notify_all();
  }
  void PostAnimationDone() override {
    std::lock_guard<std::mutex> g(m_);
    done_ = true;
    cv_.notify_all();
  }
  bool DispatchAnimationDone() override {
    {
      std::lock_guard<std::mutex> g(m_);
      if (!done_) return false;
      done_ = false;
    }
    view_->WMAnimationDone();
    return true;
  }
  void ProcessMessages() override { DispatchAnimationDone(); }
  void WaitForMessages(std::uint32_t ms) override {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait_for(l, std::chrono::milliseconds(ms), [&] { return done_; });
  }
  std::uint32_t TickCount() override {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
  }
  void Sleep(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void SetCurrentThreadPriority(TThreadPriority) override {}
  void WaitForWorker(const std::function<bool()>& ended) override {
    std::unique_lock<std::mutex> l(m_);
    while (!ended()) cv_.wait_for(l, std::chrono::milliseconds(1));
  }
  void WorkerEnded() override {
    std::lock_guard<std::mutex> g(m_);
    cv_.notify_all();
  }

 private:
  const int width_, height_;
  Bitmap screen_;
  TCustomSlideView* view_ = nullptr;
  std::mutex m_;
  std::condition_variable cv_;
  int frames_ = 0;
  bool done_ = false;
  std::optional<Clock::time_point> first_, last_;
};

// The player's window as far as its portable logic sees it.
class ProbePlayer : public PlayerHost {
 public:
  ProbePlayer(std::filesystem::path package, int width, int height)
      : package_(std::move(package)), width_(width), height_(height), window_(width, height), view_(window_) {
    window_.Attach(&view_);
    // The player's control: centred, proportional, step 5 until the package says otherwise.
    view_.SetCenter(true);
    view_.SetProportional(true);
    view_.SetStep(5);
  }
  ~ProbePlayer() override {
    view_.Stop();
    logic.DeleteMusicFile();
  }

  PlayerLogic logic{*this};
  SlideSource slides{logic.Archive};
  ProbeWindow& window() { return window_; }
  TSlideView& view() { return view_; }
  bool ended = false;

  bool ClaimSingleInstance() override { return true; }
  void EndProcess() override { ended = true; }
  Path OwnExecutable() override { return package_; }
  Path MusicFolder() override {
    if (musicFolder_.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "startup_probe-XXXXXX").string();
      if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create the music folder");
      musicFolder_ = pattern;
    }
    return musicFolder_;
  }
  void SetTransitionStep(int step) override { view_.SetStep(step); }
  void LayoutPasswordPrompt() override { passwordPrompt = true; }
  void LayoutFullScreenShow() override {}
  void LayoutPreview() override {}
  void ReportDamagedPackage() override { damaged = true; }
  void ShowSlide(int index) override { ShowSlideOn(view_, slides, index, width_, height_); }
  void ProcessMessages() override { window_.ProcessMessages(); }
  void CloseWindow() override {}
  void EnableSlideTimer() override {}
  void SetSlideTimerInterval(std::uint32_t) override {}
  void StartMusic() override {}
  bool MusicFileExists() override { return !logic.MusicFile.empty() && std::filesystem::exists(logic.MusicFile); }

  bool passwordPrompt = false;
  bool damaged = false;

 private:
  std::filesystem::path package_;
  const int width_, height_;
  ProbeWindow window_;
  TSlideView view_;
  std::filesystem::path musicFolder_;
};

double PeakRssMb() {
  // VmHWM of /proc/self/status where there is one, else getrusage.
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f)) {
      if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    }
    std::fclose(f);
    if (kb >= 0) return kb / 1024.0;
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "startup_probe: %s\n", what);
  std::exit(1);
}

// Answers the password prompt, if the show asks for one, as the window
// does; returns how long the check and the key's derivation took (0 for a
// show without a password).
double Unlock(ProbePlayer& p, const std::optional<std::u16string>& password) {
  if (!p.passwordPrompt) {
    if (password) Fail("the slideshow asks for no password");
    return 0;
  }
  if (!password) Fail("the slideshow asks for a password: give it with --password");
  const auto start = Clock::now();
  if (!p.logic.Unlock(*password)) Fail("the password is not the slideshow's");
  const double ms = MsSince(start, Clock::now());
  p.slides.SetKey(p.logic.Key());
  p.passwordPrompt = false;
  p.logic.StartShow();
  return ms;
}

// The time it takes to open the first picture once more, as the show opened
// it (its pages are in memory by now, as they were for the show's decoding).
double OpenFirstPicture(ProbePlayer& p) {
  const TQLAFileItem& item = p.logic.Archive.Items(0);
  const TItemView view = item.View();
  std::vector<std::uint8_t> plain;
  const auto start = Clock::now();
  if (!p.logic.Key() || !UnsealItem(*p.logic.Key(), 0, std::span(view.data(), view.size()), plain))
    Fail("the first picture is not sealed with the slideshow's key");
  return MsSince(start, Clock::now());
}

void CheckShowStarted(ProbePlayer& p) {
  if (p.damaged) Fail("the slideshow file is damaged");
  if (p.ended) Fail("the file carries no slideshow package");
  if (p.logic.Archive.Count() == 0) Fail("the package cannot be read");
  if (p.passwordPrompt) Fail("the slideshow asks for a password");
  if (p.logic.Archive.Count() == 0 || (p.logic.r != "0" && p.logic.r != "1")) Fail("the show did not start");
  if (!p.view().Busy() && !p.window().FirstFrame()) Fail("the first picture could not be shown");
}

int Startup(const std::filesystem::path& package, const std::optional<std::u16string>& password, int width,
            int height, Clock::time_point t0) {
  double startup = 0, firstFrame = 0, unlock = 0, open = 0;
  {
    ProbePlayer p(package, width, height);
    p.logic.StartUp();
    unlock = Unlock(p, password);
    // The time spent on the password is left out of the show's figures.
    startup = MsSince(t0, Clock::now()) - unlock;
    CheckShowStarted(p);
    if (!p.window().WaitFrames(1, std::chrono::seconds(30))) Fail("no frame within 30 s");
    firstFrame = MsSince(t0, *p.window().FirstFrame()) - unlock;
    // What a running show holds next: the next picture decoded ahead.
    p.slides.WaitIdle();
    p.window().WaitTransitionEnd(p.view(), std::chrono::seconds(30));
    if (password) open = OpenFirstPicture(p);
  }
  std::printf("startup_ms=%.3f first_frame_ms=%.3f peak_rss_mb=%.3f", startup, firstFrame, PeakRssMb());
  if (password) std::printf(" unlock_ms=%.3f open_ms=%.3f", unlock, open);
  std::printf("\n");
  return 0;
}

int Transition(const std::filesystem::path& package, const std::optional<std::u16string>& password, int width,
               int height) {
  ProbePlayer p(package, width, height);
  p.logic.StartUp();
  Unlock(p, password);
  CheckShowStarted(p);
  const bool timerMode = p.logic.r == "1";
  // The timer show's first tick comes a millisecond after the start and
  // shows the first picture again, while its transition runs.
  if (timerMode) p.logic.Tick();
  if (!p.window().WaitTransitionEnd(p.view(), std::chrono::seconds(60))) Fail("the first transition does not end");
  p.slides.WaitIdle();

  // One transition at the package's step (the slideshow's own setting), then
  // one at the control's defaults, Step 4 and Delay 40: 25 frames, one second.
  const auto next = [&p, timerMode](const char* what) {
    p.window().Reset();
    const auto tick = Clock::now();
    if (timerMode) {
      p.logic.Tick();
    } else {
      p.logic.Click();
    }
    if (!p.view().Busy() && !p.window().FirstFrame()) Fail((std::string("the ") + what + " item is no picture that can be shown").c_str());
    if (!p.window().WaitTransitionEnd(p.view(), std::chrono::seconds(60))) Fail("the transition does not end");
    if (!p.window().FirstFrame()) Fail("the transition showed no frame");
    p.slides.WaitIdle();
    return std::pair(MsSince(tick, *p.window().FirstFrame()), MsSince(tick, *p.window().LastFrame()));
  };
  const int step = p.view().Step();
  const auto [firstFrame, length] = next("second");
  p.view().SetStep(4);
  p.view().SetDelay(40);
  const auto [defaultFirstFrame, defaultLength] = next("third");
  std::printf("tick_to_first_frame_ms=%.3f transition_ms=%.3f step=%d default_tick_to_first_frame_ms=%.3f "
              "default_transition_ms=%.3f\n",
              firstFrame, length, step, defaultFirstFrame, defaultLength);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: startup_probe [--password TEXT] PACKAGE_FILE [SCREEN_W SCREEN_H]\n"
               "       startup_probe --transition [--password TEXT] PACKAGE_FILE [SCREEN_W SCREEN_H]\n");
  return 2;
}

}  // namespace
}  // namespace lmv

int main(int argc, char** argv) {
  const auto t0 = lmv::Clock::now();
  int arg = 1;
  const bool transition = argc > 1 && std::strcmp(argv[1], "--transition") == 0;
  if (transition) ++arg;
  std::optional<std::u16string> password;
  if (argc > arg + 1 && std::strcmp(argv[arg], "--password") == 0) {
    password = lmv::Utf16FromUtf8Strict(argv[arg + 1]);
    if (!password || password->empty()) return lmv::Usage();
    arg += 2;
  }
  if (argc != arg + 1 && argc != arg + 3) return lmv::Usage();
  const std::filesystem::path package = argv[arg];
  int width = 1920, height = 1080;
  if (argc == arg + 3) {
    width = std::atoi(argv[arg + 1]);
    height = std::atoi(argv[arg + 2]);
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return lmv::Usage();
  }
  try {
    return transition ? lmv::Transition(package, password, width, height)
                      : lmv::Startup(package, password, width, height, t0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startup_probe: %s\n", e.what());
    return 1;
  }
}
