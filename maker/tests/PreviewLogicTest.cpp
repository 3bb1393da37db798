#include "maker/PreviewLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace lmv {
namespace {

class FakePreview : public PreviewHost {
 public:
  int count = 3;
  std::vector<int> shown;
  // Entries that cannot be shown; 0 also fails as the first slide.
  std::set<int> broken;
  bool playing = false, timer = false, music = false;
  bool warned = false;
  // The music's operations as they were asked for ("start", "stop"), and
  // those that fail.
  std::vector<std::string> musicLog;
  std::set<std::string> failing;

  int ListCount() override { return count; }
  void ShowSlide(int i) override {
    if (broken.count(i)) throw std::runtime_error("cannot load");
    shown.push_back(i);
  }
  void ShowFirstSlide() override {
    if (broken.count(0)) throw std::runtime_error("not a picture");
    shown.push_back(0);
  }
  void RepaintPreview() override {}
  void ProcessMessages() override {}
  void SetPlaying(bool p) override { playing = p; }
  void EnableTimer(bool e) override { timer = e; }
  bool HasMusic() override { return music; }
  void StartMusic() override { Music("start"); }
  void StopMusic() override { Music("stop"); }
  void WarnNoPictures() override { warned = true; }

 private:
  void Music(const std::string& what) {
    musicLog.push_back(what);
    if (failing.count(what)) throw std::runtime_error("the music cannot be played");
  }
};

TEST(Preview, TimerModeShowsOnePictureAtEachTickAndStopsAtTheFourth) {
  FakePreview host;
  PreviewLogic p(host);
  p.ClickMode = false;
  p.Play();
  EXPECT_TRUE(host.playing);
  EXPECT_TRUE(host.timer);
  EXPECT_TRUE(host.shown.empty()) << "the first picture waits for the first tick";
  p.Tick();
  p.Tick();
  p.Tick();
  EXPECT_EQ(host.shown, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(host.playing);
  p.Tick();
  EXPECT_FALSE(host.playing);
  EXPECT_FALSE(host.timer);
  EXPECT_EQ(host.shown.size(), 3u) << "the last picture stays";
}

TEST(Preview, ClickModeShowsTheFirstPictureAtPlayAndStopsAfterTheLast) {
  FakePreview host;
  PreviewLogic p(host);
  p.Play();
  EXPECT_EQ(host.shown, std::vector<int>{0});
  p.Click();
  p.Click();
  EXPECT_EQ(host.shown, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(host.playing);
  p.Click();
  EXPECT_FALSE(host.playing);
  p.Click();
  EXPECT_EQ(host.shown.size(), 3u) << "further clicks do nothing until play";
  p.Play();
  EXPECT_EQ(host.shown.back(), 0) << "play starts again at the first picture";
}

TEST(Preview, AClickBeforeAnyStartShowsTheSecondPicture) {
  FakePreview host;
  PreviewLogic p(host);
  p.Click();
  EXPECT_EQ(host.shown, std::vector<int>{1});
}

TEST(Preview, PlayWithAnEmptyListWarns) {
  FakePreview host;
  host.count = 0;
  PreviewLogic p(host);
  p.Play();
  EXPECT_TRUE(host.warned);
  EXPECT_FALSE(host.playing);
  p.Tick();
  EXPECT_TRUE(host.shown.empty());
}

// Entries that cannot be shown are passed over within the same step, in
// both modes, the first entry of click mode included; the step after the
// last entry that could be shown ends the preview.
TEST(Preview, EntriesThatCannotBeShownArePassedOver) {
  constexpr int kEnd = -1;  // the action ended the preview (or never started it)
  struct Case {
    const char* what;
    bool click;
    std::set<int> broken;
    std::vector<int> shown;  // by play (click mode only) and then each step
  } cases[] = {
      {"timer mode, the second", false, {1}, {0, 2, 3, kEnd}},
      {"timer mode, the first", false, {0}, {1, 2, 3, kEnd}},
      {"timer mode, the last two", false, {2, 3}, {0, 1, kEnd}},
      {"timer mode, all", false, {0, 1, 2, 3}, {kEnd}},
      {"click mode, the second", true, {1}, {0, 2, 3, kEnd}},
      {"click mode, the first", true, {0}, {1, 2, 3, kEnd}},
      {"click mode, all but the last", true, {0, 1, 2}, {3, kEnd}},
      {"click mode, all", true, {0, 1, 2, 3}, {kEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePreview host;
    host.count = 4;
    host.broken = c.broken;
    PreviewLogic p(host);
    p.ClickMode = c.click;
    p.Play();
    if (!c.click) {
      EXPECT_TRUE(host.shown.empty());
    }
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      SCOPED_TRACE("action " + std::to_string(i));
      // In click mode the first action is play itself.
      if (!c.click || i > 0) {
        host.shown.clear();
        c.click ? p.Click() : p.Tick();
      }
      if (c.shown[i] == kEnd) {
        EXPECT_TRUE(host.shown.empty());
        EXPECT_FALSE(host.playing);
        EXPECT_FALSE(host.timer);
        EXPECT_EQ(p.PreviewIndex, 4);
      } else {
        EXPECT_EQ(host.shown, std::vector<int>{c.shown[i]});
        EXPECT_TRUE(host.playing);
        EXPECT_EQ(p.PreviewIndex, c.shown[i]);
      }
    }
  }
}

// Whatever the music player does, nothing leaves the handlers and the
// pictures go on; music that failed is not tried again before the next start.
// The music loops by itself: the steps leave it alone.
TEST(Preview, MusicFailuresAreSilent) {
  using Log = std::vector<std::string>;
  struct Case {
    const char* what;
    std::set<std::string> failing;
    // The preview run to its end (two pictures in timer mode, three in
    // click mode, whose first comes with play).
    Log log;
  } cases[] = {
      {"nothing fails", {}, {"start", "stop"}},
      {"it cannot be played", {"start"}, {"start"}},
      {"it cannot be stopped", {"stop"}, {"start", "stop"}},
      {"nothing works", {"start", "stop"}, {"start"}},
  };
  for (const bool click : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (click ? ", click mode" : ", timer mode"));
      FakePreview host;
      host.count = click ? 3 : 2;
      host.music = true;
      host.failing = c.failing;
      PreviewLogic p(host);
      p.ClickMode = click;
      EXPECT_NO_THROW(p.Play());
      for (int step = 0; step < 3; ++step) {
        EXPECT_NO_THROW(click ? p.Click() : p.Tick());
      }
      EXPECT_FALSE(host.playing);
      EXPECT_EQ(host.shown, click ? (std::vector<int>{0, 1, 2}) : (std::vector<int>{0, 1}));
      EXPECT_EQ(host.musicLog, c.log);
      // The stop command after the end has nothing left to stop.
      EXPECT_NO_THROW(p.StopPlaying());
      EXPECT_EQ(host.musicLog, c.log);

      // Stopped by the user while it plays.
      host.musicLog.clear();
      p.Play();
      EXPECT_NO_THROW(p.StopPlaying());
      const bool opened = !c.failing.count("start");
      EXPECT_EQ(host.musicLog, (opened ? Log{"start", "stop"} : Log{"start"}));
    }
  }
}

TEST(Preview, MusicStartsAgainAtTheNextPlay) {
  FakePreview host;
  host.music = true;
  host.failing = {"start"};
  PreviewLogic p(host);
  p.ClickMode = false;
  p.Play();
  p.Tick();
  host.failing.clear();
  p.StopPlaying();
  p.Play();
  p.Tick();
  EXPECT_EQ(host.musicLog, (std::vector<std::string>{"start", "start"}));
}

}  // namespace
}  // namespace lmv
