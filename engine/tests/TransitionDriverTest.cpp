// The transition driver on a simulated window thread: steps, timing, Stop,
// Manual, OverDraw, custom drawing, the order of the events and the threads
// they run on.
#include <gtest/gtest.h>

#include <set>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/SlideView.h"
#include "engine/tests/SimWindow.h"
#include "engine/tests/TestPictures.h"

namespace lmv {
namespace {

using testing::Pattern;
using testing::SimWindow;

struct Event {
  std::string what;
  int progress;
  std::thread::id thread;
};

class EventLog {
 public:
  void Add(const std::string& what, int progress) {
    std::lock_guard<std::mutex> g(m_);
    events_.push_back({what, progress, std::this_thread::get_id()});
  }
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> g(m_);
    return events_;
  }
  std::vector<int> ProgressOf(const std::string& what) {
    std::vector<int> out;
    for (const Event& e : Events())
      if (e.what == what) out.push_back(e.progress);
    return out;
  }
  int Count(const std::string& what) { return static_cast<int>(ProgressOf(what).size()); }
  void Reset() {
    std::lock_guard<std::mutex> g(m_);
    events_.clear();
  }

 private:
  std::mutex m_;
  std::vector<Event> events_;
};

// Waits (on the worker) until the window thread has told the worker to terminate.
void AwaitTermination(const TSlideView& view) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(view.Thread() && view.Thread()->Terminated()) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class TransitionDriver : public ::testing::Test {
 protected:
  TransitionDriver() {
    window.Attach(&view);
    window.UseFakeClock(1000);
    view.SetStyle(5);  // "Reveal from left"
    view.SetColor(Rgb(1, 2, 3));
  }

  void Hook() {
    view.OnStart = [this](TCustomSlideView& v, Bitmap& picture, Bitmap& screen) {
      startScreen = screen;
      log.Add("start", v.Progress());
    };
    view.OnBeforeNewFrame = [this](TCustomSlideView& v, Bitmap&, Bitmap&) { log.Add("before", v.Progress()); };
    view.OnAfterNewFrame = [this](TCustomSlideView& v, Bitmap&, Bitmap&) { log.Add("after", v.Progress()); };
    view.OnProgress = [this](TCustomSlideView& v) { log.Add("progress", v.Progress()); };
    view.OnComplete = [this](TCustomSlideView& v) { log.Add("complete", v.Progress()); };
    view.OnStop = [this](TCustomSlideView& v) { log.Add("stop", v.Progress()); };
    window.onRepaintNow = [this] { log.Add("repaint", view.Progress()); };
  }

  // Shows a picture whole (through a manual transition) without recording events.
  void Show(const Bitmap& picture) {
    const bool manual = view.Manual(), reverse = view.Reverse();
    view.SetReverse(false);
    view.SetManual(true);
    view.Picture().SetGraphic(picture);
    view.Execute();
    view.SetProgress(100);
    view.Stop();
    view.SetManual(manual);
    view.SetReverse(reverse);
    window.PumpUntil([] { return true; });
  }

  bool RunToEnd() { return window.PumpUntil([this] { return !view.Busy(); }); }

  // What the frame of `progress` of effect `style` over `old` shows.
  Bitmap ExpectedFrame(const Bitmap& old, const Bitmap& picture, int style, int progress) {
    Bitmap frame = old;
    DrawTransitionStep(frame, picture, style, progress);
    return frame;
  }

  SimWindow window{64, 48};
  TSlideView view{window};
  EventLog log;
  Bitmap startScreen;
  const Bitmap first = Pattern(32, 24, 0x10000000);
  const Bitmap second = Pattern(32, 24, 0x20000000);
  const Bitmap third = Pattern(32, 24, 0x30000000);
};

class ThreadedOrInline : public TransitionDriver, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(Driver, ThreadedOrInline, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Threaded" : "Inline"; });

TEST_P(ThreadedOrInline, StepThirtyRunsInFourStepsWithEventsInOrderOnTheirThreads) {
  struct Case {
    bool reverse;
    std::vector<int> progress;
    std::vector<int> custom;
  };
  const Case cases[] = {{false, {30, 60, 90, 100}, {30, 60, 90}}, {true, {70, 40, 10, 0}, {70, 40, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reverse ? "Reverse" : "Forward");
    Show(first);
    log.Reset();
    Hook();
    view.OnCustomDraw = [this](TCustomSlideView& v, Bitmap&, Bitmap&) { log.Add("custom", v.Progress()); };
    view.SetThreaded(GetParam());
    view.SetStyle(0);
    view.SetStep(30);
    view.SetReverse(c.reverse);
    view.Picture().SetGraphic(second);
    const std::thread::id main = std::this_thread::get_id();
    view.Execute();
    ASSERT_TRUE(RunToEnd());

    EXPECT_EQ(log.ProgressOf("progress"), c.progress);
    EXPECT_EQ(log.ProgressOf("custom"), c.custom);
    // Forward ends on the picture itself, Reverse on the old frame.
    EXPECT_TRUE(view.ScreenBitmap() == (c.reverse ? first : second));

    // OnStart; per step before, custom (not at the end), after, repaint,
    // progress; then OnComplete and OnStop.
    std::vector<std::string> expected = {"start"};
    for (int p : c.progress) {
      expected.insert(expected.end(), {"before"});
      if (p != 0 && p != 100) expected.push_back("custom");
      expected.insert(expected.end(), {"after", "repaint", "progress"});
    }
    expected.insert(expected.end(), {"complete", "stop"});
    std::vector<std::string> got;
    std::thread::id worker;
    for (const Event& e : log.Events()) {
      got.push_back(e.what);
      const bool onStepThread = e.what == "before" || e.what == "custom" || e.what == "after" || e.what == "progress";
      if (!onStepThread) {
        EXPECT_EQ(e.thread, main) << e.what << " at " << e.progress;
      } else if (!GetParam()) {
        EXPECT_EQ(e.thread, main) << e.what << " at " << e.progress;
      } else {
        if (worker == std::thread::id()) worker = e.thread;
        EXPECT_NE(e.thread, main) << e.what << " at " << e.progress;
        EXPECT_EQ(e.thread, worker) << e.what << " at " << e.progress;
      }
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(view.Thread(), nullptr);
  }
}

TEST_P(ThreadedOrInline, ExactTimingScalesTheStepAfterASlowOne) {
  struct Case {
    bool exact;
    int delay;
    std::uint32_t slowAtEight;  // extra milliseconds the step to 8 takes
    std::vector<int> firstSteps;
  };
  const Case cases[] = {
      {true, 40, 100, {4, 8, 18, 22, 26}},   // 100 ms instead of 40: the next step adds 10, then 4 again
      {true, 40, 60, {4, 8, 14, 18}},        // 4 * 60 / 40 = 6
      {false, 40, 100, {4, 8, 12, 16}},      // without ExactTiming the transition just lasts longer
      {true, 40, 30, {4, 8, 12, 16}},        // a step within Delay is not scaled
      {true, 0, 100, {4, 8, 12, 16}},        // Delay 0: nothing to scale by, the step stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "exact " << c.exact << " delay " << c.delay << " slow " << c.slowAtEight);
    log.Reset();
    Hook();
    view.OnProgress = [this, &c](TCustomSlideView& v) {
      log.Add("progress", v.Progress());
      if (v.Progress() == 8) window.AdvanceClock(c.slowAtEight);
    };
    view.SetThreaded(GetParam());
    view.SetStep(4);
    view.SetDelay(static_cast<std::uint16_t>(c.delay));
    view.SetExactTiming(c.exact);
    view.Picture().SetGraphic(second);
    view.Execute();
    ASSERT_TRUE(RunToEnd());
    std::vector<int> got = log.ProgressOf("progress");
    ASSERT_GE(got.size(), c.firstSteps.size());
    got.resize(c.firstSteps.size());
    EXPECT_EQ(got, c.firstSteps);
    EXPECT_EQ(log.ProgressOf("progress").back(), 100);
  }
}

TEST_P(ThreadedOrInline, StopMidWayKeepsTheFrameFiresOnStopOnceAndTheNextRunStartsThere) {
  Show(first);
  Hook();
  view.SetThreaded(GetParam());
  view.SetStep(4);
  view.OnProgress = [this](TCustomSlideView& v) {
    log.Add("progress", v.Progress());
    if (v.Progress() == 48) {
      // As if the user clicked a Stop button now.
      window.PostTask([this] { view.Stop(); });
      if (GetParam()) AwaitTermination(view);
    }
  };
  view.Picture().SetGraphic(second);
  view.Execute();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(view.Progress(), 48);
  EXPECT_EQ(log.ProgressOf("progress").back(), 48);
  EXPECT_EQ(log.Count("stop"), 1);
  EXPECT_EQ(log.Count("complete"), 0);
  EXPECT_EQ(view.Thread(), nullptr);
  const Bitmap frame48 = ExpectedFrame(first, second, 5, 48);
  EXPECT_TRUE(view.ScreenBitmap() == frame48);
  // The window shows it too (DisplayRect is the picture's rectangle at the top-left).
  for (int x : {0, 14, 15, 31}) EXPECT_EQ(window.screen.PixelAt(x, 10), frame48.PixelAt(x, 10)) << x;

  // The next transition starts from the 48 percent frame and runs normally.
  log.Reset();
  view.OnProgress = [this](TCustomSlideView& v) { log.Add("progress", v.Progress()); };
  view.Picture().SetGraphic(third);
  view.Execute();
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(startScreen == frame48);
  EXPECT_FALSE(view.OldFrameIsBackground());
  EXPECT_EQ(log.Count("complete"), 1);
  EXPECT_EQ(log.Count("stop"), 1);
  EXPECT_TRUE(view.ScreenBitmap() == third);
}

TEST_P(ThreadedOrInline, StopCalledByAStepHandlerEndsTheTransitionAsStopped) {
  // On the worker a Stop cannot wait for the worker's end: it must not hang.
  Hook();
  view.SetThreaded(GetParam());
  view.OnProgress = [this](TCustomSlideView& v) {
    log.Add("progress", v.Progress());
    if (v.Progress() == 20) view.Stop();
  };
  view.Picture().SetGraphic(second);
  view.Execute();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(view.Progress(), 20);
  EXPECT_EQ(log.ProgressOf("progress").back(), 20);
  EXPECT_EQ(log.Count("stop"), 1);
  EXPECT_EQ(log.Count("complete"), 0);
  EXPECT_EQ(view.Thread(), nullptr);
  // The next transition completes normally.
  view.OnProgress = nullptr;
  view.Picture().SetGraphic(third);
  view.Execute();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(log.Count("complete"), 1);
}

TEST_P(ThreadedOrInline, ManualFreezesAndContinuesFromTheSamePercent) {
  Show(first);
  Hook();
  view.SetThreaded(GetParam());
  view.SetStep(4);
  view.OnProgress = [this](TCustomSlideView& v) {
    log.Add("progress", v.Progress());
    if (v.Progress() == 20 && !view.Manual()) {
      window.PostTask([this] { view.SetManual(true); });
      if (GetParam()) AwaitTermination(view);
    }
  };
  view.Picture().SetGraphic(second);
  view.Execute();
  ASSERT_TRUE(window.PumpUntil([this] { return view.Manual() && view.Thread() == nullptr; }));
  // Frozen: time passes, messages are handled, nothing moves.
  for (int i = 0; i < 20; ++i) {
    window.AdvanceClock(100);
    window.ProcessMessages();
  }
  EXPECT_TRUE(view.Busy());
  EXPECT_EQ(view.Progress(), 20);
  EXPECT_EQ(log.ProgressOf("progress").back(), 20);
  EXPECT_EQ(log.Count("stop"), 0);
  EXPECT_TRUE(view.ScreenBitmap() == ExpectedFrame(first, second, 5, 20));

  view.SetManual(false);
  ASSERT_TRUE(RunToEnd());
  std::vector<int> after = log.ProgressOf("progress");
  const std::vector<int> tail(after.begin() + 5, after.end());
  std::vector<int> expected;
  for (int p = 24; p <= 100; p += 4) expected.push_back(p);
  EXPECT_EQ(tail, expected);
  EXPECT_EQ(log.Count("complete"), 1);
  EXPECT_EQ(log.Count("stop"), 1);
  EXPECT_TRUE(view.ScreenBitmap() == second);
}

TEST_P(ThreadedOrInline, AFailureOnTheStepThreadEndsTheTransitionAsCompleted) {
  Hook();
  view.SetThreaded(GetParam());
  view.OnProgress = [](TCustomSlideView& v) {
    if (v.Progress() == 20) throw std::runtime_error("handler failed");
  };
  view.Picture().SetGraphic(second);
  if (GetParam()) {
    view.Execute();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(log.Count("complete"), 1);
    EXPECT_EQ(log.Count("stop"), 1);
  } else {
    // On the window thread the failure reaches the caller of Execute.
    EXPECT_THROW(view.Execute(), std::runtime_error);
    EXPECT_EQ(log.Count("stop"), 0);
  }
  EXPECT_FALSE(view.Busy());
  EXPECT_EQ(view.Progress(), 20);
  // The control is usable again.
  view.OnProgress = nullptr;
  view.Picture().SetGraphic(third);
  view.Execute();
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(view.ScreenBitmap() == third);
}

TEST_F(TransitionDriver, StepIsKeptWithinOneToAHundred) {
  const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {4, 4}, {100, 100}, {250, 100}, {-5, 1}};
  for (auto [written, stored] : cases) {
    view.SetStep(written);
    EXPECT_EQ(view.Step(), stored) << written;
  }
}

TEST_F(TransitionDriver, ManualProgressWritesComposeOncePerNewValue) {
  Show(first);
  Hook();
  view.SetManual(true);
  view.Picture().SetGraphic(second);
  view.Execute();
  EXPECT_TRUE(view.Busy());
  EXPECT_EQ(log.Count("start"), 1);
  window.PumpUntil([] { return true; });
  EXPECT_EQ(log.Count("before"), 0);
  // The window shows the old frame.
  EXPECT_EQ(window.screen.PixelAt(20, 5), first.PixelAt(20, 5));

  view.SetProgress(30);
  view.SetProgress(30);
  EXPECT_EQ(log.ProgressOf("before"), std::vector<int>{30});
  EXPECT_EQ(log.ProgressOf("progress"), std::vector<int>{30});
  EXPECT_EQ(window.screen.PixelAt(5, 5), second.PixelAt(5, 5));  // repainted at once
  EXPECT_EQ(window.screen.PixelAt(20, 5), first.PixelAt(20, 5));

  view.SetProgress(250);  // counts as 100
  EXPECT_EQ(view.Progress(), 100);
  EXPECT_TRUE(view.ScreenBitmap() == second);
  view.SetProgress(10);  // back again
  EXPECT_TRUE(view.ScreenBitmap() == ExpectedFrame(first, second, 5, 10));

  view.Stop();
  EXPECT_FALSE(view.Busy());
  EXPECT_EQ(log.Count("stop"), 1);
  EXPECT_EQ(log.Count("complete"), 0);
  // Not Busy: writes are ignored.
  view.SetProgress(50);
  EXPECT_EQ(view.Progress(), 10);
}

TEST_F(TransitionDriver, EffectsDrawingStraightFromTheOldFrameGiveTheSameFramesAsOverACopyOfIt) {
  // Effects with a one-pass Compose (a wipe, a stretch over the whole frame,
  // two bands, a blend, a pivot, a squeeze, a mask). Without a handler before
  // the effect the control composes in one pass; with one, the handler sees
  // the old frame on Screen and the effect draws over it. Both frames are the
  // effect over a copy of the old frame.
  Show(first);
  for (const int style : {5, 7, 13, 119, 120, 131, 60}) {
    for (const bool handler : {false, true}) {
      Bitmap seenBefore;
      view.OnBeforeNewFrame = nullptr;
      if (handler) view.OnBeforeNewFrame = [&](TCustomSlideView&, Bitmap&, Bitmap& screen) { seenBefore = screen; };
      view.SetStyle(style);
      view.SetManual(true);
      view.Picture().SetGraphic(second);
      view.Execute();
      // Backwards too, so that what Screen held before is not the old frame.
      for (const int progress : {99, 1, 50, 37}) {
        view.SetProgress(progress);
        EXPECT_TRUE(view.ScreenBitmap() == ExpectedFrame(first, second, style, progress))
            << "effect " << style << " at " << progress << (handler ? " with" : " without") << " a handler";
        if (handler) {
          EXPECT_TRUE(seenBefore == first) << "effect " << style << " at " << progress;
        }
      }
      view.Stop();
      window.PumpUntil([] { return true; });
      view.OnBeforeNewFrame = nullptr;
      Show(first);
    }
  }
}

TEST_F(TransitionDriver, ExecuteIsIgnoredWithoutAGraphicAndWhileBusy) {
  Hook();
  view.Execute();
  EXPECT_FALSE(view.Busy());
  EXPECT_EQ(log.Count("start"), 0);

  view.SetManual(true);
  view.Picture().SetGraphic(second);
  view.Execute();
  view.Picture().SetGraphic(third);  // changes nothing visible during the run
  view.Execute();
  EXPECT_EQ(log.Count("start"), 1);
  view.SetProgress(100);
  EXPECT_TRUE(view.ScreenBitmap() == second);
  view.Stop();
}

TEST_F(TransitionDriver, OverDrawStartsFromTheShownFrameOnlyWhenTheSizeMatches) {
  struct Case {
    const char* name;
    bool overDraw;
    int width;
    bool fromBackground;
  };
  const Case cases[] = {
      {"same size", true, 32, false},
      {"other size", true, 40, true},
      {"OverDraw off", false, 32, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(first);
    Hook();
    view.SetOverDraw(c.overDraw);
    view.Picture().SetGraphic(Pattern(c.width, 24, 0x20000000));
    view.Execute();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(view.OldFrameIsBackground(), c.fromBackground);
    // Nothing behind the picture but the control's Color (bmTiled without a graphic).
    const Bitmap expected = c.fromBackground ? Bitmap(c.width, 24, Rgb(1, 2, 3)) : first;
    EXPECT_TRUE(startScreen == expected);
  }
}

TEST_F(TransitionDriver, StyleZeroDrawsThroughTheHandlerOrShowsTheOldFrame) {
  Show(first);
  Hook();
  view.SetStyle(0);
  view.SetManual(true);
  view.Picture().SetGraphic(second);
  view.Execute();
  view.SetProgress(50);
  EXPECT_TRUE(view.ScreenBitmap() == first);  // no handler: the old frame
  view.SetProgress(100);
  EXPECT_TRUE(view.ScreenBitmap() == second);
  view.Stop();

  // With a handler: called for 1..99 only, drawing onto the frame being built.
  Show(first);
  view.SetReverse(true);
  std::vector<int> calls;
  view.OnCustomDraw = [&calls](TCustomSlideView& v, Bitmap& picture, Bitmap& screen) {
    calls.push_back(v.Progress());
    screen.SetPixel(0, 0, picture.PixelAt(1, 1));
  };
  view.SetManual(true);
  view.Picture().SetGraphic(second);
  view.Execute();
  for (int p : {99, 50, 1, 0, 100}) view.SetProgress(p);
  EXPECT_EQ(calls, (std::vector<int>{99, 50, 1}));
  view.SetProgress(37);
  EXPECT_EQ(view.ScreenBitmap().PixelAt(0, 0), second.PixelAt(1, 1));
  view.Stop();
}

TEST_F(TransitionDriver, StyleChangeRecomposesAManualFrameAtOnce) {
  Show(first);
  view.SetManual(true);
  view.Picture().SetGraphic(second);
  view.Execute();
  view.SetProgress(50);
  EXPECT_TRUE(view.ScreenBitmap() == ExpectedFrame(first, second, 5, 50));
  view.SetStyle(6);  // "Reveal from right"
  EXPECT_TRUE(view.ScreenBitmap() == ExpectedFrame(first, second, 6, 50));
  window.PumpUntil([] { return true; });
  EXPECT_EQ(window.screen.PixelAt(31, 3), second.PixelAt(31, 3));
  EXPECT_EQ(window.screen.PixelAt(0, 3), first.PixelAt(0, 3));
  view.Stop();
}

TEST_F(TransitionDriver, StyleWritesOutOfRangeAreIgnored) {
  view.SetStyle(33);
  for (int bad : {173, 255, -1, 1000}) {
    view.SetStyle(bad);
    EXPECT_EQ(view.Style(), 33) << bad;
  }
  view.SetStyle(172);
  EXPECT_EQ(view.Style(), 172);
  view.SetStyle(0);
  EXPECT_EQ(view.Style(), 0);
}

TEST_F(TransitionDriver, StyleNameReadsAndWrites) {
  view.SetStyle(33);
  EXPECT_EQ(view.StyleName(), "Expand from bottom");
  view.SetStyle(0);
  EXPECT_EQ(view.StyleName(), "Custom");
  struct Case {
    const char* written;
    int style;
  };
  const Case cases[] = {
      {"expand from BOTTOM", 18},  // the first of the two rows with this name
      {"custom", 0},
      {"Nothing", 0},              // no match: unchanged
      {"Expand in from top", 25},  // 34 has the same name
      {"CHANNEL MIX", 172},
      {"Unven shred from bottom", 76},
      {"Uneven shred from bottom", 76},  // no such row: unchanged
      {"Fade ", 76},
  };
  for (const Case& c : cases) {
    view.SetStyleName(c.written);
    EXPECT_EQ(view.Style(), c.style) << c.written;
  }
}

TEST_F(TransitionDriver, TheWorkerRunsAtTheChosenPriority) {
  view.SetThreadPriority(tpHigher);
  view.Picture().SetGraphic(second);
  view.Execute();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(window.priority, tpHigher);
  EXPECT_TRUE(window.priorityOnOtherThread);
}

TEST_F(TransitionDriver, AFailureWhilePreparingLeavesTheControlIdle) {
  view.OnStart = [](TCustomSlideView&, Bitmap&, Bitmap&) { throw std::runtime_error("start failed"); };
  view.Picture().SetGraphic(second);
  EXPECT_THROW(view.Execute(), std::runtime_error);
  EXPECT_FALSE(view.Busy());
  EXPECT_EQ(view.Thread(), nullptr);
  view.OnStart = nullptr;
  view.Execute();
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(view.ScreenBitmap() == second);
}

TEST_F(TransitionDriver, TheInlineWaitSurvivesTheTickCounterWrapping) {
  // Each round of message handling takes 50 ms. The first deadline is
  // 0xFFFFFFF8; the first round takes the counter past it, around to 2.
  window.UseFakeClock(0xFFFFFFD0u);
  window.pumpCost = 50;
  window.waitCap = 10;
  window.maxPumps = 1000;
  Hook();
  view.SetThreaded(false);
  view.Picture().SetGraphic(second);
  view.Execute();
  EXPECT_FALSE(view.Busy());
  EXPECT_EQ(log.Count("complete"), 1);
  EXPECT_EQ(log.ProgressOf("progress").size(), 25u);
}

TEST_F(TransitionDriver, DestroyingTheControlDuringATransitionStopsItSilently) {
  auto doomed = std::make_unique<TSlideView>(window);
  window.Attach(doomed.get());
  int events = 0;
  std::atomic<int> steps{0};
  doomed->OnComplete = [&events](TCustomSlideView&) { ++events; };
  doomed->OnStop = [&events](TCustomSlideView&) { ++events; };
  doomed->OnProgress = [&steps](TCustomSlideView&) { ++steps; };
  doomed->SetStep(1);
  doomed->Picture().SetGraphic(second);
  doomed->Execute();
  ASSERT_TRUE(window.PumpUntil([&steps] { return steps >= 3; }));
  doomed.reset();
  window.Attach(&view);
  EXPECT_EQ(events, 0);
  window.PumpUntil([] { return true; });
}

TEST_F(TransitionDriver, ClearIsIgnoredWhileBusyAndEmptiesTheViewAfterwards) {
  Show(first);
  view.SetManual(true);
  view.Picture().SetGraphic(second);
  view.Execute();
  view.Clear();
  EXPECT_FALSE(view.ScreenBitmap().IsEmpty());
  view.Stop();
  view.Clear();
  EXPECT_TRUE(view.ScreenBitmap().IsEmpty());
  EXPECT_EQ(view.PictureRect(), Rect{});
  EXPECT_EQ(view.DisplayRect(), Rect{});
  window.PumpUntil([] { return true; });
  EXPECT_EQ(window.screen.PixelAt(5, 5), Rgb(1, 2, 3));
}

}  // namespace
}  // namespace lmv

namespace lmv {
namespace {

TEST_F(TransitionDriver, EachTransitionStartsFromFreshBitmapsWhateverMemoryTheyReuse) {
  // Three transitions of one size, then one from the background after a
  // change of size: every picture and old frame is a new bitmap (effects
  // seed their patterns with its identity) holding exactly what it should.
  struct Seen {
    std::uint32_t picture, old;
    Bitmap pictureCopy, oldCopy;
  };
  std::vector<Seen> seen;
  view.OnStart = [&](TCustomSlideView&, Bitmap& picture, Bitmap& old) {
    seen.push_back({picture.Identity(), old.Identity(), picture, old});
  };
  view.SetStep(100);
  const Bitmap larger = Pattern(40, 30, 0x40000000);
  for (const Bitmap* p : {&first, &second, &third, &larger}) {
    view.Picture().SetGraphic(*p);
    view.Execute();
    ASSERT_TRUE(RunToEnd());
  }
  ASSERT_EQ(seen.size(), 4u);
  std::set<std::uint32_t> identities;
  for (const Seen& s : seen) identities.insert({s.picture, s.old});
  EXPECT_EQ(identities.size(), 8u) << "no identity repeats";
  EXPECT_TRUE(seen[0].pictureCopy == first);
  EXPECT_TRUE(seen[1].pictureCopy == second);
  EXPECT_TRUE(seen[2].pictureCopy == third);
  EXPECT_TRUE(seen[3].pictureCopy == larger);
  EXPECT_TRUE(seen[1].oldCopy == first) << "over the picture shown before";
  EXPECT_TRUE(seen[2].oldCopy == second);
  EXPECT_EQ(seen[3].oldCopy.Width(), 40) << "a new size starts from the background";
  EXPECT_TRUE(seen[3].oldCopy == Bitmap(40, 30, seen[3].oldCopy.PixelAt(0, 0)))
      << "the background left nothing of the earlier pictures";
}

}  // namespace
}  // namespace lmv
