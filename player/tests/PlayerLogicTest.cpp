#include "player/PlayerLogic.h"

#include <gtest/gtest.h>

#include <set>

#include "package/tests/TestFiles.h"

namespace lmv {
namespace {

// Records what the logic asks of the window.
class FakeHost : public PlayerHost {
 public:
  std::vector<std::string> log;
  std::vector<int> shown;
  std::set<int> broken;  // items whose decoding fails
  bool closed = false;
  bool musicExists = false, musicAtEnd = false, musicFails = false;
  bool secondInstance = false, ended = false;
  int step = -1;
  std::uint32_t interval = 1;
  std::filesystem::path exe, musicFolder;

  bool ClaimSingleInstance() override { return !secondInstance; }
  void EndProcess() override { ended = true, log.push_back("end"); }
  std::filesystem::path OwnExecutable() override { return exe; }
  std::filesystem::path MusicFolder() override {
    std::filesystem::create_directories(musicFolder);
    return musicFolder;
  }
  void SetTransitionStep(int s) override { step = s; }
  void LayoutPasswordPrompt() override { log.push_back("prompt"); }
  void LayoutFullScreenShow() override { log.push_back("fullscreen"); }

  void ShowSlide(int index) override {
    if (broken.count(index)) throw std::runtime_error("damaged picture");
    shown.push_back(index);
    log.push_back("show " + std::to_string(index));
  }
  void ProcessMessages() override {}
  void CloseWindow() override { closed = true, log.push_back("close"); }
  void EnableSlideTimer() override { log.push_back("timer1"); }
  void SetSlideTimerInterval(std::uint32_t ms) override { interval = ms; }
  void EnableMusicTimer() override { log.push_back("musictimer"); }
  void StartMusic() override {
    log.push_back("music");
    if (musicFails) throw std::runtime_error("no device");
    musicAtEnd = false;
  }
  bool MusicFileExists() override { return musicExists; }
  bool MusicAtEnd() override { return musicAtEnd; }
};

// A package of `pictures` pictures, optional music and the four settings.
void FillPackage(TQLAFile& a, int pictures, bool music, const std::string& mode, const std::string& interval = "3000") {
  for (int i = 0; i < pictures; ++i) a.AddItem("p" + std::to_string(i) + ".jpg", "JPEG");
  if (music) a.AddItem("song.mp3", "ID3");
  a.AddItem("interval.txt", interval);
  a.AddItem("regim.txt", mode);
  a.AddItem("timeeffect.txt", "5");
  a.AddItem("passtext.txt", "");
}

struct Show {
  FakeHost host;
  PlayerLogic logic{host};
  Show(int pictures, bool music, const std::string& mode) {
    FillPackage(logic.Archive, pictures, music, mode);
    logic.r = mode;
    logic.Memo1 = "3000";
    logic.SlideExtension = ".jpg";
    host.musicExists = music;
  }
};

TEST(PlayerSequencing, TimerModeClosesSevenIntervalsAfterTheLastPictureWithoutMusic) {
  for (bool music : {false, true}) {
    Show s(3, music, "1");
    s.logic.StartShow();
    EXPECT_EQ(s.host.shown, std::vector<int>{0});
    int ticks = 0, lastPictureTick = -1;
    while (!s.host.closed && ticks < 100) {
      std::size_t before = s.host.shown.size();
      s.logic.Timer1Timer();
      ++ticks;
      if (s.host.shown.size() > before) lastPictureTick = ticks;
      if (ticks == 1) {
        EXPECT_EQ(s.host.interval, 3000u) << "the first tick sets the real interval";
      }
    }
    EXPECT_EQ(s.host.shown, (std::vector<int>{0, 0, 1, 2})) << "the first tick shows item 0 again";
    EXPECT_EQ(ticks - lastPictureTick, music ? 8 : 7) << "music " << music;
  }
}

TEST(PlayerSequencing, ClickModeClosesOnTheSixthClickAfterTheLastPictureWithoutMusic) {
  for (bool music : {false, true}) {
    Show s(2, music, "0");
    s.logic.StartShow();
    EXPECT_EQ(s.host.shown, std::vector<int>{0});
    s.logic.quorvexClick();
    EXPECT_EQ(s.host.shown, (std::vector<int>{0, 1}));
    int clicks = 0;
    while (!s.host.closed && clicks < 100) {
      s.logic.quorvexClick();
      ++clicks;
    }
    EXPECT_EQ(clicks, music ? 7 : 6) << "music " << music;
    EXPECT_EQ(s.host.shown.size(), 2u);
  }
}

TEST(PlayerSequencing, MusicStartsAfterTheFirstSlideInClickModeAndBeforeItInTimerMode) {
  Show click(1, true, "0");
  click.logic.StartShow();
  EXPECT_EQ(click.host.log, (std::vector<std::string>{"show 0", "musictimer", "music"}));
  Show timer(1, true, "1");
  timer.logic.StartShow();
  EXPECT_EQ(timer.host.log, (std::vector<std::string>{"music", "show 0", "timer1"}));
}

TEST(PlayerSequencing, MusicThatCannotOpenLeavesStartShow) {
  Show timer(2, true, "1");
  timer.host.musicFails = true;
  EXPECT_THROW(timer.logic.StartShow(), std::runtime_error);
  EXPECT_TRUE(timer.host.shown.empty()) << "in timer mode the first slide is not shown";
  Show click(2, true, "0");
  click.host.musicFails = true;
  EXPECT_THROW(click.logic.StartShow(), std::runtime_error);
  EXPECT_EQ(click.host.shown, std::vector<int>{0});
  click.logic.quorvexClick();
  EXPECT_EQ(click.host.shown, (std::vector<int>{0, 1})) << "clicks go on working";
}

TEST(PlayerSequencing, AnyOtherModeShowsNothing) {
  Show s(2, false, "2");
  s.logic.StartShow();
  s.logic.quorvexClick();
  EXPECT_TRUE(s.host.log.empty());
}

TEST(PlayerSequencing, ADamagedPictureDoesNotStopTheShow) {
  Show timer(3, false, "1");
  timer.host.broken = {1};
  timer.logic.StartShow();
  for (int i = 0; i < 4; ++i) timer.logic.Timer1Timer();
  EXPECT_EQ(timer.host.shown, (std::vector<int>{0, 0, 2}));

  Show click(3, false, "0");
  click.host.broken = {1};
  click.logic.StartShow();
  click.logic.quorvexClick();
  click.logic.quorvexClick();
  EXPECT_EQ(click.host.shown, (std::vector<int>{0, 2}));
}

TEST(PlayerSequencing, TheMusicRestartsOnceItHasReachedItsEnd) {
  Show s(1, true, "1");
  s.logic.StartShow();
  s.host.log.clear();
  s.logic.Timer1Timer();
  EXPECT_EQ(s.host.log, std::vector<std::string>{"show 0"});
  s.host.musicAtEnd = true;
  s.logic.Timer1Timer();
  EXPECT_EQ(s.host.log.back(), "music");
  s.host.musicFails = true;
  s.host.musicAtEnd = true;
  EXPECT_NO_THROW(s.logic.MusicCheck());
}

TEST(PlayerSequencing, KeysAdvanceInClickModeAndEscCloses) {
  const int advancing[] = {0x27, 0x28, 0x22, 0x20, 0x0D};
  for (int key : advancing) {
    Show click(3, false, "0");
    click.logic.StartShow();
    EXPECT_TRUE(click.logic.FormKeyDown(key)) << "the key is used up: " << key;
    EXPECT_EQ(click.host.shown, (std::vector<int>{0, 1})) << key;
    Show timer(3, false, "1");
    timer.logic.StartShow();
    EXPECT_FALSE(timer.logic.FormKeyDown(key)) << "left to the focused control (the password entry): " << key;
    EXPECT_EQ(timer.host.shown, (std::vector<int>{0})) << "keys do not advance a timed show: " << key;
  }
  Show idle(1, false, "2");
  EXPECT_TRUE(idle.logic.FormKeyDown(0x1B));
  EXPECT_TRUE(idle.host.closed);
  Show other(2, false, "0");
  other.logic.StartShow();
  EXPECT_FALSE(other.logic.FormKeyDown('A'));
  EXPECT_EQ(other.host.shown, std::vector<int>{0});
}

// Start-up from a real slideshow file.
struct Startup {
  testing::ScratchDir dir;
  FakeHost host;
  PlayerLogic logic{host};
  Startup() {
    host.exe = dir / "show.exe";
    host.musicFolder = dir / "music-folder";
    testing::WriteBytes(host.exe, "MZ player" + std::string(100, '\0'));
  }
  void Append(TQLAFile& a) { a.AppendToFile(host.exe); }
};

TEST(PlayerStartup, AShowWithoutPasswordGoesFullScreenAndStarts) {
  Startup s;
  TQLAFile a;
  FillPackage(a, 2, false, "1", "4000");
  s.Append(a);
  s.logic.FormCreate();
  EXPECT_EQ(s.host.log, (std::vector<std::string>{"fullscreen", "show 0", "timer1"}));
  EXPECT_EQ(s.host.step, 5);
  EXPECT_EQ(s.logic.Memo1, "4000");
  EXPECT_TRUE(s.logic.MusicFile.empty());
  EXPECT_FALSE(std::filesystem::exists(s.host.musicFolder)) << "no music, no folder";
}

TEST(PlayerStartup, MusicIsWrittenToItsOwnFolderAndDeletedAtClose) {
  Startup s;
  TQLAFile a;
  a.AddItem("a.jpg", "JPEG");
  a.AddItem("Song.WAV", "RIFF....WAVE");
  a.AddItem("i", "3000");
  a.AddItem("r", "0");
  a.AddItem("t", "7");
  a.AddItem("p", "pbkdf2-sha256$600000$c2FsdA==$aGFzaA==");
  s.Append(a);
  s.host.musicExists = true;
  s.logic.FormCreate();
  EXPECT_EQ(s.host.log, std::vector<std::string>{"prompt"}) << "a password record asks first";
  EXPECT_EQ(s.logic.MusicFile, s.host.musicFolder / "music.wav");
  EXPECT_EQ(testing::ReadBytes(s.logic.MusicFile), "RIFF....WAVE");
  s.logic.DeleteMusicFile();
  EXPECT_FALSE(std::filesystem::exists(s.host.musicFolder));
}

TEST(PlayerStartup, DamagedPackagesStopTheSetUpWhereTheyFail) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> items;
    std::vector<std::string> log;
    int step;
  } cases[] = {
      {"no items", {}, {"end"}, -1},
      {"a step with letters", {{"a.jpg", ""}, {"i", "3000"}, {"r", "1"}, {"t", "five"}, {"p", ""}}, {}, -1},
      {"fewer than five items", {{"i", "3000"}, {"r", "1"}, {"t", "5"}, {"p", ""}}, {}, 5},
  };
  for (const auto& c : cases) {
    Startup s;
    TQLAFile a;
    for (const auto& [name, bytes] : c.items) a.AddItem(name, bytes);
    s.Append(a);
    s.logic.FormCreate();
    EXPECT_EQ(s.host.log, c.log) << c.what;
    EXPECT_EQ(s.host.step, c.step) << c.what;
  }
}

TEST(PlayerStartup, ASecondSlideshowEndsAtOnce) {
  Startup s;
  s.host.secondInstance = true;
  s.logic.FormCreate();
  EXPECT_EQ(s.host.log, std::vector<std::string>{"end"});
}

TEST(PlayerStartup, APlayerWithoutAPackageEndsAtOnce) {
  Startup s;
  s.logic.FormCreate();
  EXPECT_EQ(s.host.log, std::vector<std::string>{"end"});
}

}  // namespace
}  // namespace lmv
