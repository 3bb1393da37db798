#include "maker/PreviewLogic.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

namespace lmv {
namespace {

class FakePreview : public PreviewHost {
 public:
  int count = 3;
  std::vector<int> shown;
  std::set<int> broken;
  bool playing = false, timer = false, music = false, musicAtEnd = false, musicOpen = false;
  bool firstFails = false, warned = false;
  std::vector<std::string> musicLog;

  int ListCount() override { return count; }
  void ShowSlide(int i) override {
    if (broken.count(i)) throw std::runtime_error("cannot load");
    shown.push_back(i);
  }
  void ShowFirstSlide() override {
    if (firstFails) throw std::runtime_error("not a picture");
    shown.push_back(0);
  }
  void RepaintPreview() override {}
  void ProcessMessages() override {}
  void SetPlaying(bool p) override { playing = p; }
  void EnableTimer(bool e) override { timer = e; }
  bool HasMusic() override { return music; }
  void StartMusic() override {
    musicLog.push_back("start");
    musicOpen = true;
  }
  void StopMusic() override {
    musicLog.push_back("stop");
    if (!musicOpen) throw std::runtime_error("device not open");
  }
  bool MusicAtEnd() override { return musicAtEnd; }
  void WarnNoPictures() override { warned = true; }
};

TEST(Preview, TimerModeShowsOnePictureAtEachTickAndStopsAtTheFourth) {
  FakePreview host;
  PreviewLogic p(host);
  p.ClickMode = false;
  p.Play();
  EXPECT_TRUE(host.playing);
  EXPECT_TRUE(host.timer);
  EXPECT_TRUE(host.shown.empty()) << "the first picture waits for the first tick";
  p.Timer1Timer();
  p.Timer1Timer();
  p.Timer1Timer();
  EXPECT_EQ(host.shown, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(host.playing);
  p.Timer1Timer();
  EXPECT_FALSE(host.playing);
  EXPECT_FALSE(host.timer);
  EXPECT_EQ(host.shown.size(), 3u) << "the last picture stays";
}

TEST(Preview, ClickModeShowsTheFirstPictureAtPlayAndStopsAfterTheLast) {
  FakePreview host;
  PreviewLogic p(host);
  p.Play();
  EXPECT_EQ(host.shown, std::vector<int>{0});
  p.SlideViewClick();
  p.SlideViewClick();
  EXPECT_EQ(host.shown, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(host.playing);
  p.SlideViewClick();
  EXPECT_FALSE(host.playing);
  p.SlideViewClick();
  EXPECT_EQ(host.shown.size(), 3u) << "further clicks do nothing until play";
  p.Play();
  EXPECT_EQ(host.shown.back(), 0) << "play starts again at the first picture";
}

TEST(Preview, AClickBeforeAnyStartShowsTheSecondPicture) {
  FakePreview host;
  PreviewLogic p(host);
  p.SlideViewClick();
  EXPECT_EQ(host.shown, std::vector<int>{1});
}

TEST(Preview, PlayWithAnEmptyListWarns) {
  FakePreview host;
  host.count = 0;
  PreviewLogic p(host);
  p.Play();
  EXPECT_TRUE(host.warned);
  EXPECT_FALSE(host.playing);
  p.Timer1Timer();
  EXPECT_TRUE(host.shown.empty());
}

TEST(Preview, AFirstPictureThatCannotLoadLeavesPlayStopped) {
  FakePreview host;
  host.firstFails = true;
  PreviewLogic p(host);
  p.PreviewIndex = 2;
  EXPECT_THROW(p.Play(), std::runtime_error);
  EXPECT_FALSE(host.playing);
  EXPECT_EQ(p.PreviewIndex, 2);
}

TEST(Preview, AnEntryThatCannotLoadIsSkipped) {
  FakePreview host;
  host.broken = {1};
  PreviewLogic p(host);
  p.ClickMode = false;
  p.Play();
  for (int i = 0; i < 3; ++i) p.Timer1Timer();
  EXPECT_EQ(host.shown, (std::vector<int>{0, 2}));
}

TEST(Preview, MusicRestartsAtItsEndAndStopsWithThePreview) {
  FakePreview host;
  host.music = true;
  PreviewLogic p(host);
  p.ClickMode = false;
  p.Play();
  host.musicAtEnd = true;
  p.Timer1Timer();
  EXPECT_EQ(host.musicLog, (std::vector<std::string>{"start", "start"}));
  p.StopPlaying();
  EXPECT_EQ(host.musicLog.back(), "stop");
}

TEST(Preview, StoppingMusicThatNeverOpenedAtTheNaturalEndIsReported) {
  FakePreview host;
  host.music = true;
  host.count = 1;
  PreviewLogic p(host);
  p.ClickMode = false;
  p.Play();
  host.musicOpen = false;
  p.Timer1Timer();
  EXPECT_THROW(p.Timer1Timer(), std::runtime_error);
  EXPECT_FALSE(host.playing) << "the stopped state is set before the failure";
  host.musicOpen = false;
  EXPECT_NO_THROW(p.StopPlaying()) << "the stop command ignores the failure";
}

}  // namespace
}  // namespace lmv
