#include "player/PlayerLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "crypto/ItemSeal.h"
#include "crypto/PasswordRecord.h"
#include "package/tests/TestFiles.h"
#include "player/SlideSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>

namespace lmv {
namespace {

// Records what the logic asks of the window.
class FakeHost : public PlayerHost {
 public:
  std::vector<std::string> log;
  std::vector<int> shown;
  std::set<int> broken;  // items whose decoding fails
  bool closed = false;
  bool musicExists = false, musicFails = false;
  bool secondInstance = false, ended = false;
  int step = -1;
  std::uint32_t interval = 1;
  std::filesystem::path exe, musicFolder;

  bool ClaimSingleInstance() override { return !secondInstance; }
  void EndProcess() override { ended = true, log.push_back("end"); }
  Path OwnExecutable() override { return exe; }
  Path MusicFolder() override {
    std::filesystem::create_directories(musicFolder);
    return musicFolder;
  }
  void SetTransitionStep(int s) override { step = s; }
  void LayoutPasswordPrompt() override { log.push_back("prompt"); }
  void LayoutFullScreenShow() override { log.push_back("fullscreen"); }
  void LayoutPreview() override { log.push_back("preview"); }
  void ReportDamagedPackage() override { log.push_back("damaged"); }

  void ShowSlide(int index) override {
    if (broken.count(index)) throw std::runtime_error("damaged picture");
    shown.push_back(index);
    log.push_back("show " + std::to_string(index));
  }
  void ProcessMessages() override {}
  void CloseWindow() override { closed = true, log.push_back("close"); }
  void EnableSlideTimer() override { log.push_back("timer1"); }
  void SetSlideTimerInterval(std::uint32_t ms) override { interval = ms; }
  void StartMusic() override {
    log.push_back("music");
    ++musicStarts;
    if (musicFails) throw std::runtime_error("no device");
  }
  int musicStarts = 0;
  // With a logic, whether the music file it wrote is there, as the window answers.
  const PlayerLogic* musicFileOf = nullptr;
  bool MusicFileExists() override {
    if (musicFileOf) return !musicFileOf->MusicFile.empty() && std::filesystem::exists(musicFileOf->MusicFile);
    return musicExists;
  }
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

TEST(PlayerSequencing, TheFirstTickShowsTheFirstSlideAgainAndSetsTheRealInterval) {
  Show s(3, false, "1");
  s.logic.StartShow();
  EXPECT_EQ(s.host.shown, std::vector<int>{0});
  s.logic.Tick();
  EXPECT_EQ(s.host.shown, (std::vector<int>{0, 0}));
  EXPECT_EQ(s.host.interval, 3000u);
}

TEST(PlayerSequencing, MusicStartsAfterTheFirstSlideInClickModeAndBeforeItInTimerMode) {
  Show click(1, true, "0");
  click.logic.StartShow();
  EXPECT_EQ(click.host.log, (std::vector<std::string>{"show 0", "music"}));
  Show timer(1, true, "1");
  timer.logic.StartShow();
  EXPECT_EQ(timer.host.log, (std::vector<std::string>{"music", "show 0", "timer1"}));
}

TEST(PlayerSequencing, MusicThatCannotPlayNeitherStopsNorHoldsUpTheShow) {
  for (const char* mode : {"0", "1"}) {
    SCOPED_TRACE(mode);
    Show s(2, true, mode);
    s.host.musicFails = true;
    EXPECT_NO_THROW(s.logic.StartShow());
    EXPECT_EQ(s.host.shown, std::vector<int>{0}) << "the first slide is shown";
    EXPECT_TRUE(s.logic.MusicOff);
    if (std::string(mode) == "1") {
      ASSERT_NE(std::find(s.host.log.begin(), s.host.log.end(), "timer1"), s.host.log.end())
          << "the slide timer runs";
      s.logic.Tick();
      s.logic.Tick();
    } else {
      s.logic.Click();
    }
    EXPECT_EQ(s.host.shown.back(), 1) << "the show goes on";
    EXPECT_EQ(s.host.musicStarts, 1) << "music that failed is not tried again";
  }
}

TEST(PlayerSequencing, AnyOtherModeShowsNothing) {
  Show s(2, false, "2");
  s.logic.StartShow();
  s.logic.Click();
  EXPECT_TRUE(s.host.log.empty());
}

// A whole show, run by clicks or ticks until the window closes: what each step
// showed (the start is step 0) and how many steps came after the last one
// that showed a picture.
struct ShowRun {
  std::vector<std::vector<int>> steps;
  int stepsAfterLastPicture = 0;
};

ShowRun RunToTheEnd(Show& s, bool timer) {
  ShowRun run;
  s.logic.StartShow();
  run.steps.push_back(s.host.shown);
  int last = s.host.shown.empty() ? -1 : 0;
  for (int step = 1; !s.host.closed && step < 100; ++step) {
    const std::size_t before = s.host.shown.size();
    timer ? s.logic.Tick() : s.logic.Click();
    run.steps.emplace_back(s.host.shown.begin() + static_cast<std::ptrdiff_t>(before), s.host.shown.end());
    if (!run.steps.back().empty()) last = step;
  }
  run.stepsAfterLastPicture = static_cast<int>(run.steps.size()) - 1 - last;
  return run;
}

// Each picture that decodes gets one step (a click, or a tick of the timer,
// whose first tick shows the first slide again); a picture that cannot be
// decoded is passed over without a step of its own. After the last picture
// the window closes on the seventh tick or the sixth click, one step later
// with music.
TEST(PlayerSequencing, EachGoodPictureGetsAStepAndTheShowClosesAfterTheLast) {
  struct Case {
    const char* what;
    int pictures;
    std::set<int> broken;
    bool music;
  } cases[] = {
      {"none broken", 3, {}, false},
      {"none broken, with music", 2, {}, true},
      {"the first", 3, {0}, false},
      {"the first two", 4, {0, 1}, true},
      {"one in the middle", 3, {1}, false},
      {"two in the middle", 5, {1, 2}, true},
      {"the last", 3, {2}, false},
      {"the last two", 4, {2, 3}, true},
      {"every other", 6, {0, 2, 4}, false},
  };
  for (const Case& c : cases) {
    for (bool timer : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (timer ? ", timer" : ", clicks"));
      Show s(c.pictures, c.music, timer ? "1" : "0");
      s.host.broken = c.broken;
      const ShowRun run = RunToTheEnd(s, timer);
      std::vector<std::vector<int>> expected;
      for (int i = 0; i < c.pictures; ++i)
        if (!c.broken.count(i)) expected.push_back({i});
      // The timer's first tick shows the first slide again.
      if (timer && !expected.empty()) expected.insert(expected.begin() + 1, expected.front());
      ASSERT_GE(run.steps.size(), expected.size());
      EXPECT_EQ(std::vector<std::vector<int>>(run.steps.begin(), run.steps.begin() + expected.size()), expected)
          << "every step up to the last good picture shows the next one";
      EXPECT_EQ(run.stepsAfterLastPicture, (timer ? 7 : 6) + (c.music ? 1 : 0));
      EXPECT_TRUE(s.host.closed);
    }
  }
}

TEST(PlayerSequencing, AShowWhosePicturesAllFailShowsNothingAndStillEnds) {
  for (bool timer : {false, true}) {
    SCOPED_TRACE(timer ? "timer" : "clicks");
    Show s(2, false, timer ? "1" : "0");
    s.host.broken = {0, 1};
    RunToTheEnd(s, timer);
    EXPECT_TRUE(s.host.shown.empty());
    EXPECT_TRUE(s.host.closed);
  }
}

// The music player loops the music by itself: no step of either mode starts
// it again (a timed show used to restart it at its ticks, up to an interval
// after its end).
TEST(PlayerSequencing, TheMusicStartsOnceAndLoopsByItself) {
  for (const char* mode : {"0", "1"}) {
    SCOPED_TRACE(mode);
    Show s(3, true, mode);
    s.logic.StartShow();
    for (int i = 0; i < 12 && !s.host.closed; ++i) std::string(mode) == "0" ? s.logic.Click() : s.logic.Tick();
    EXPECT_TRUE(s.host.closed) << "the show ran to its end";
    EXPECT_EQ(s.host.musicStarts, 1);
    EXPECT_EQ(std::count(s.host.log.begin(), s.host.log.end(), "music"), 1);
  }
}

TEST(PlayerSequencing, KeysAdvanceInClickModeAndEscCloses) {
  const int advancing[] = {0x27, 0x28, 0x22, 0x20, 0x0D};
  for (int key : advancing) {
    Show click(3, false, "0");
    click.logic.StartShow();
    EXPECT_TRUE(click.logic.KeyDown(key)) << "the key is used up: " << key;
    EXPECT_EQ(click.host.shown, (std::vector<int>{0, 1})) << key;
    Show timer(3, false, "1");
    timer.logic.StartShow();
    EXPECT_FALSE(timer.logic.KeyDown(key)) << "left to the focused control (the password entry): " << key;
    EXPECT_EQ(timer.host.shown, (std::vector<int>{0})) << "keys do not advance a timed show: " << key;
  }
  Show idle(1, false, "2");
  EXPECT_TRUE(idle.logic.KeyDown(0x1B));
  EXPECT_TRUE(idle.host.closed);
  Show other(2, false, "0");
  other.logic.StartShow();
  EXPECT_FALSE(other.logic.KeyDown('A'));
  EXPECT_EQ(other.host.shown, std::vector<int>{0});
}

// The player's part of a slideshow file, in these tests.
const std::string kStub = "MZ player" + std::string(100, '\0');

// Start-up from a real slideshow file.
struct Startup {
  testing::ScratchDir dir;
  FakeHost host;
  PlayerLogic logic{host};
  Startup() {
    host.exe = dir / "show.exe";
    host.musicFolder = dir / "music-folder";
    testing::WriteBytes(host.exe, kStub);
  }
  void Append(TQLAFile& a) { a.AppendToFile(host.exe); }
};

TEST(PlayerStartup, AShowWithoutPasswordGoesFullScreenAndStarts) {
  Startup s;
  TQLAFile a;
  FillPackage(a, 2, false, "1", "4000");
  s.Append(a);
  s.logic.StartUp();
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
  s.logic.StartUp();
  EXPECT_EQ(s.host.log, std::vector<std::string>{"prompt"}) << "a password record asks first";
  EXPECT_EQ(s.logic.MusicFile, s.host.musicFolder / "music.wav");
  EXPECT_EQ(testing::ReadBytes(s.logic.MusicFile), "RIFF....WAVE");
  s.logic.DeleteMusicFile();
  EXPECT_FALSE(std::filesystem::exists(s.host.musicFolder));
}

TEST(PlayerStartup, MusicThatCannotBeWrittenLeavesTheShowWithoutMusic) {
  Startup s;
  TQLAFile a;
  FillPackage(a, 2, true, "1");
  s.Append(a);
  // A folder that cannot be made: a file stands where its parent should be.
  testing::WriteBytes(s.dir / "not-a-folder", "x");
  s.host.musicFolder = s.dir / "not-a-folder" / "music";
  s.logic.StartUp();
  EXPECT_EQ(s.host.log, (std::vector<std::string>{"fullscreen", "show 0", "timer1"}));
  EXPECT_TRUE(s.logic.MusicFile.empty());
}

// The bytes of a slideshow file whose package is whole: `items` after a stub.
std::string SlideshowBytes(const std::vector<std::pair<std::string, std::string>>& items) {
  testing::ScratchDir dir;
  testing::WriteBytes(dir / "show.exe", kStub);
  TQLAFile a;
  for (const auto& [name, bytes] : items) a.AddItem(name, bytes);
  a.AppendToFile(dir / "show.exe");
  return testing::ReadBytes(dir / "show.exe");
}

// The same with the trailer's archive offset and item count replaced.
std::string WithTrailer(std::string bytes, std::int32_t offset, std::int32_t count) {
  bytes.replace(bytes.size() - 15, 8, testing::Int32(offset) + testing::Int32(count));
  return bytes;
}

TEST(PlayerStartup, ADamagedPackageIsReportedAndThePlayerEnds) {
  using Items = std::vector<std::pair<std::string, std::string>>;
  const Items whole = {{"a.jpg", std::string(300, 'J')}, {"song.wav", "RIFF....WAVE"}, {"i", "3000"},
                       {"r", "1"},                       {"t", "5"},                    {"p", ""}};
  const std::string good = SlideshowBytes(whole);
  const auto stub = static_cast<std::int32_t>(kStub.size());
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> log;
  } cases[] = {
      {"records cut short, the trailer kept", good.substr(0, stub + 200) + good.substr(good.size() - 15),
       {"damaged", "end"}},
      {"an item count the file cannot hold", WithTrailer(good, stub, 2000000000), {"damaged", "end"}},
      {"an archive offset past the end", WithTrailer(good, static_cast<std::int32_t>(good.size()) + 100, 6),
       {"damaged", "end"}},
      {"an archive offset before the start", WithTrailer(good, -15, 6), {"damaged", "end"}},
      {"a step with letters", SlideshowBytes({{"a.jpg", ""}, {"i", "3000"}, {"r", "1"}, {"t", "five"}, {"p", ""}}),
       {"damaged", "end"}},
      {"an interval with letters", SlideshowBytes({{"a.jpg", ""}, {"i", "soon"}, {"r", "1"}, {"t", "5"}, {"p", ""}}),
       {"damaged", "end"}},
      {"fewer than five items", SlideshowBytes({{"i", "3000"}, {"r", "1"}, {"t", "5"}, {"p", ""}}),
       {"damaged", "end"}},
      {"one item", SlideshowBytes({{"a.jpg", ""}}), {"damaged", "end"}},
      {"music but no picture", SlideshowBytes({{"song.wav", "RIFF"}, {"i", "3000"}, {"r", "1"}, {"t", "5"}, {"p", ""}}),
       {"damaged", "end"}},
      // No package at all, or an archive of no items: the bare player, silently.
      {"no archive", kStub, {"end"}},
      {"an archive of no items", SlideshowBytes({}), {"end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Startup s;
    testing::WriteBytes(s.host.exe, c.file);
    s.logic.StartUp();
    EXPECT_EQ(s.host.log, c.log) << "neither a window layout nor a show";
    EXPECT_FALSE(std::filesystem::exists(s.host.musicFolder)) << "no music written";
  }
  Startup undamaged;
  testing::WriteBytes(undamaged.host.exe, good);
  undamaged.host.musicExists = true;
  undamaged.logic.StartUp();
  EXPECT_EQ(undamaged.host.log, (std::vector<std::string>{"fullscreen", "music", "show 0", "timer1"}))
      << "the same package undamaged";
}

TEST(PlayerStartup, ASecondSlideshowEndsAtOnce) {
  Startup s;
  s.host.secondInstance = true;
  s.logic.StartUp();
  EXPECT_EQ(s.host.log, std::vector<std::string>{"end"});
}

TEST(PlayerStartup, APlayerWithoutAPackageEndsAtOnce) {
  Startup s;
  s.logic.StartUp();
  EXPECT_EQ(s.host.log, std::vector<std::string>{"end"});
}

// --- The screensaver and its preview.

// A screensaver runs until the user comes back: after the last picture that
// can be shown comes the first again, one picture a tick, the music and the
// settings entries taking no step, and the window never closes by itself.
TEST(ScreensaverSequencing, AfterTheLastPictureTheFirstComesAgain) {
  struct Case {
    const char* what;
    int pictures;
    std::set<int> broken;
    bool music;
    std::vector<int> cycle;  // what one round of ticks shows
  } cases[] = {
      {"three pictures", 3, {}, false, {0, 1, 2}},
      {"three pictures and music", 3, {}, true, {0, 1, 2}},
      {"one picture", 1, {}, true, {0}},
      {"the first broken", 3, {0}, false, {1, 2}},
      {"the last broken", 3, {2}, true, {0, 1}},
      {"the last two broken", 4, {2, 3}, false, {0, 1}},
      {"one in the middle broken", 3, {1}, false, {0, 2}},
  };
  for (StartMode mode : {StartMode::Screensaver, StartMode::Preview}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (mode == StartMode::Preview ? ", preview" : ""));
      Show s(c.pictures, c.music, "1");
      s.logic.Mode = mode;
      s.host.broken = c.broken;
      s.logic.StartShow();
      s.logic.Tick();  // the first tick shows the first picture again
      s.host.shown.clear();
      const std::size_t rounds = 3;
      for (std::size_t i = 0; i < rounds * c.cycle.size(); ++i) s.logic.Tick();
      std::vector<int> expected;
      // The first picture was shown already: the rounds start after it.
      for (std::size_t i = 0; i < rounds * c.cycle.size(); ++i) expected.push_back(c.cycle[(i + 1) % c.cycle.size()]);
      EXPECT_EQ(s.host.shown, expected);
      EXPECT_FALSE(s.host.closed);
    }
  }
}

TEST(ScreensaverSequencing, PicturesThatAllFailLeaveTheScreenBlackWithoutEnding) {
  Show s(3, true, "1");
  s.logic.Mode = StartMode::Screensaver;
  s.host.broken = {0, 1, 2};
  s.logic.StartShow();
  for (int i = 0; i < 40; ++i) s.logic.Tick();
  EXPECT_TRUE(s.host.shown.empty());
  EXPECT_FALSE(s.host.closed);
}

// Each package below runs as a slideshow program, a screensaver and a preview.
TEST(ScreensaverStartup, EachStartModeLaysOutAndStartsItsShow) {
  struct Case {
    const char* what;
    std::string mode;
    bool music;
    bool password;
    bool secondInstance;
    std::vector<std::string> show, screensaver, preview;
  } cases[] = {
      {"a click show", "0", false, false, false,
       {"fullscreen", "show 0"}, {"fullscreen", "show 0", "timer1"}, {"preview", "show 0", "timer1"}},
      {"a click show with music", "0", true, false, false,
       {"fullscreen", "show 0", "music"},
       {"fullscreen", "music", "show 0", "timer1"},
       {"preview", "show 0", "timer1"}},
      {"a timed show with music", "1", true, false, false,
       {"fullscreen", "music", "show 0", "timer1"},
       {"fullscreen", "music", "show 0", "timer1"},
       {"preview", "show 0", "timer1"}},
      {"a show with a password", "1", true, true, false, {"prompt"}, {"end"}, {"end"}},
      {"a show while another runs", "1", false, false, true, {"end"}, {"end"}, {"preview", "show 0", "timer1"}},
  };
  for (const Case& c : cases) {
    for (StartMode mode : {StartMode::Show, StartMode::Screensaver, StartMode::Preview}) {
      SCOPED_TRACE(std::string(c.what) + " as " +
                   (mode == StartMode::Show ? "show" : mode == StartMode::Screensaver ? "screensaver" : "preview"));
      Startup s;
      TQLAFile a;
      a.AddItem("a.jpg", "JPEG");
      a.AddItem("b.jpg", "JPEG");
      if (c.music) a.AddItem("song.wav", "RIFF....WAVE");
      a.AddItem("interval.txt", "2500");
      a.AddItem("regim.txt", c.mode);
      a.AddItem("timeeffect.txt", "5");
      a.AddItem("passtext.txt", c.password ? MakePasswordRecord(u"Secret", 1000) : "");
      s.Append(a);
      s.logic.Mode = mode;
      s.host.secondInstance = c.secondInstance;
      s.host.musicFileOf = &s.logic;
      s.logic.StartUp();
      EXPECT_EQ(s.host.log,
                mode == StartMode::Show ? c.show : mode == StartMode::Screensaver ? c.screensaver : c.preview);
      const bool musicWritten = !s.logic.MusicFile.empty();
      EXPECT_EQ(musicWritten, c.music && s.host.log != std::vector<std::string>{"end"} && mode != StartMode::Preview)
          << "the preview writes no music";
      if (mode != StartMode::Show && !s.host.ended) {
        s.logic.Tick();
        EXPECT_EQ(s.host.interval, 2500u) << "the package's interval";
      }
      s.logic.DeleteMusicFile();
    }
  }
}

TEST(ScreensaverStartup, OnlyThePreviewEndsSilentlyOnADamagedPackage) {
  for (StartMode mode : {StartMode::Screensaver, StartMode::Preview}) {
    Startup s;
    testing::WriteBytes(s.host.exe, SlideshowBytes({{"a.jpg", ""}, {"i", "soon"}, {"r", "1"}, {"t", "5"}, {"p", ""}}));
    s.logic.Mode = mode;
    s.logic.StartUp();
    const std::vector<std::string> expected =
        mode == StartMode::Preview ? std::vector<std::string>{"end"} : std::vector<std::string>{"damaged", "end"};
    EXPECT_EQ(s.host.log, expected);
  }
}

// --- Sealed pictures and music (a slideshow with a password).

std::string Sealed(const PackageKey& key, int position, const std::string& plain) {
  const auto sealed =
      SealItem(key, static_cast<std::uint32_t>(position), std::span(reinterpret_cast<const std::uint8_t*>(plain.data()),
                                                                    plain.size()));
  return std::string(sealed.begin(), sealed.end());
}

const std::string kWave = "RIFF....WAVEfmt music";

// Two pictures and the music sealed with `key`, the record of "Secret"
// (or `record`), clicks; `change` may alter the items before they are written.
void AppendSealedShow(Startup& s, const PackageKey& key, const std::string& record,
                      const std::function<void(std::vector<std::string>&)>& change = nullptr) {
  std::vector<std::string> items = {Sealed(key, 0, "JPEG one"), Sealed(key, 1, "JPEG two"), Sealed(key, 2, kWave)};
  if (change) change(items);
  TQLAFile a;
  a.AddItem("a.jpg", items[0]);
  a.AddItem("b.jpg", items[1]);
  a.AddItem("song.wav", items[2]);
  a.AddItem("interval.txt", "3000");
  a.AddItem("regim.txt", "0");
  a.AddItem("timeeffect.txt", "5");
  a.AddItem("passtext.txt", record);
  s.Append(a);
}

std::vector<std::uint8_t> KeyBytes(const PackageKey& key) {
  std::vector<std::uint8_t> out;
  key.WithKey([&](std::span<const std::uint8_t, kAesKeySize> k) { out.assign(k.begin(), k.end()); });
  return out;
}

TEST(PlayerUnlock, TheRightPasswordOpensTheKeyAndOnlyThenTheMusic) {
  const PackageKey key = PackageKey::Create(u"Secret", 1000);
  Startup s;
  AppendSealedShow(s, key, MakePasswordRecord(u"Secret", 1000));
  s.host.musicExists = true;
  s.logic.StartUp();
  EXPECT_EQ(s.host.log, std::vector<std::string>{"prompt"});
  EXPECT_TRUE(s.logic.MusicFile.empty()) << "sealed music waits for the password";
  EXPECT_FALSE(std::filesystem::exists(s.host.musicFolder));

  for (const char16_t* wrong : {u"Secrets", u"", u"secreт"}) {
    EXPECT_FALSE(s.logic.Unlock(wrong));
    EXPECT_EQ(s.logic.Key(), nullptr) << "a wrong entry keeps no key";
    EXPECT_FALSE(std::filesystem::exists(s.host.musicFolder)) << "nothing opened by a wrong entry";
  }
  ASSERT_TRUE(s.logic.Unlock(u"sECRET"));
  ASSERT_NE(s.logic.Key(), nullptr);
  EXPECT_EQ(s.logic.Key()->salt(), key.salt());
  EXPECT_EQ(KeyBytes(*s.logic.Key()), KeyBytes(key));
  EXPECT_EQ(s.logic.MusicFile, s.host.musicFolder / "music.wav");
  EXPECT_EQ(testing::ReadBytes(s.logic.MusicFile), kWave);
  s.logic.DeleteMusicFile();
  EXPECT_FALSE(std::filesystem::exists(s.host.musicFolder));
}

// Whatever cannot be opened stays shut, and the player carries on: no key
// for sealed items whose key cannot be derived, no music that does not open.
TEST(PlayerUnlock, WhatCannotBeOpenedStaysShut) {
  const PackageKey key = PackageKey::Create(u"Secret", 1000);
  const std::string record = MakePasswordRecord(u"Secret", 1000);
  auto setU32 = [](std::string& item, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) item[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<std::string>&)> change;
    bool key;    // a key is derived
    bool music;  // and the music opens
  } cases[] = {
      {"the package as written", nullptr, true, true},
      {"rounds beyond the limit in every header",
       [&](std::vector<std::string>& items) {
         for (auto& item : items) setU32(item, 5, kMaxPasswordIterations + 1);
       },
       false, false},
      {"the first item names another salt",
       [](std::vector<std::string>& items) { items[0][9] ^= 1; }, true, false},
      {"a bit of the music's tag flipped", [](std::vector<std::string>& items) { items[2].back() ^= 0x20; }, true,
       false},
      {"the music cut short", [](std::vector<std::string>& items) { items[2].resize(items[2].size() - 1); }, true,
       false},
      {"the pictures plain, the music sealed",
       [](std::vector<std::string>& items) {
         items[0] = "JPEG one";
         items[1] = "JPEG two";
       },
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Startup s;
    AppendSealedShow(s, key, record, c.change);
    s.logic.StartUp();
    ASSERT_EQ(s.host.log, std::vector<std::string>{"prompt"});
    EXPECT_TRUE(s.logic.Unlock(u"Secret")) << "the password is right whatever the items hold";
    EXPECT_EQ(s.logic.Key() != nullptr, c.key);
    EXPECT_EQ(!s.logic.MusicFile.empty(), c.music);
    if (c.music) {
      EXPECT_EQ(testing::ReadBytes(s.logic.MusicFile), kWave);
    } else {
      EXPECT_FALSE(std::filesystem::exists(s.host.musicFolder)) << "nothing written";
    }
    s.logic.DeleteMusicFile();
  }
}

TEST(PlayerUnlock, SealedMusicWithoutAPasswordRecordIsNeverWritten) {
  const PackageKey key = PackageKey::Create(u"Secret", 1000);
  Startup s;
  AppendSealedShow(s, key, "");
  s.logic.StartUp();
  EXPECT_EQ(s.host.log, (std::vector<std::string>{"fullscreen", "show 0"}))
      << "the show starts without a prompt and without music";
  EXPECT_TRUE(s.logic.MusicFile.empty());
  EXPECT_FALSE(std::filesystem::exists(s.host.musicFolder));
}

TEST(PlayerUnlock, APackageOfTheOlderFormOpensAsBefore) {
  Startup s;
  TQLAFile a;
  a.AddItem("a.jpg", "JPEG");
  a.AddItem("song.wav", kWave);
  a.AddItem("i", "3000");
  a.AddItem("r", "0");
  a.AddItem("t", "5");
  a.AddItem("p", MakePasswordRecord(u"Secret", 1000));
  s.Append(a);
  s.logic.StartUp();
  EXPECT_EQ(testing::ReadBytes(s.logic.MusicFile), kWave) << "plain music is written at start-up, as it was";
  EXPECT_FALSE(s.logic.Unlock(u"Secre"));
  EXPECT_TRUE(s.logic.Unlock(u"SECRET"));
  EXPECT_EQ(s.logic.Key(), nullptr) << "no sealed item, no key";
  EXPECT_EQ(testing::ReadBytes(s.logic.MusicFile), kWave);
  s.logic.DeleteMusicFile();
}

// The key kept as the player keeps it, masked, so that looking for it puts
// no copy of it in memory: each byte is unmasked only to be compared.
struct MaskedKey {
  std::array<std::uint8_t, kAesKeySize> masked{}, pad{};
  explicit MaskedKey(const PackageKey& key) {
    SecureRandomBytes(pad);
    key.WithKey([&](std::span<const std::uint8_t, kAesKeySize> k) {
      for (std::size_t i = 0; i < k.size(); ++i) masked[i] = static_cast<std::uint8_t>(k[i] ^ pad[i]);
    });
  }
  std::uint8_t at(std::size_t i) const { return static_cast<std::uint8_t>(masked[i] ^ pad[i]); }
};

// Whether the key stands anywhere in this process's memory: every readable
// mapping, read through /proc/self/mem (so that unreadable pages are passed
// over instead of faulting). Mappings of 1 GiB and more are address space
// reserved, not memory the program uses (AddressSanitizer's shadow spans
// terabytes): reading them would take hours, so they are passed over.
bool MemoryHolds(const MaskedKey& key) {
  const int mem = open("/proc/self/mem", O_RDONLY);
  if (mem < 0) throw std::runtime_error("cannot read /proc/self/mem");
  std::stringstream maps;
  maps << std::ifstream("/proc/self/maps").rdbuf();
  std::vector<std::uint8_t> buffer((1 << 20) + kAesKeySize);
  bool found = false;
  for (std::string line; !found && std::getline(maps, line);) {
    std::uintptr_t start = 0, end = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%zx-%zx %4s", &start, &end, perms) != 3 || perms[0] != 'r') continue;
    if (end - start >= (std::uintptr_t{1} << 30)) continue;
    for (std::uintptr_t at = start; !found && at < end; at += 1 << 20) {
      const std::size_t want = std::min<std::uintptr_t>(end - at, buffer.size());
      const ssize_t got = pread(mem, buffer.data(), want, static_cast<off_t>(at));
      if (got < static_cast<ssize_t>(kAesKeySize)) continue;
      // Candidates by their first byte (memchr), then the whole key.
      const std::uint8_t* const last = buffer.data() + got - kAesKeySize;
      for (const std::uint8_t* p = buffer.data(); !found && p <= last; ++p) {
        p = static_cast<const std::uint8_t*>(std::memchr(p, key.at(0), static_cast<std::size_t>(last - p) + 1));
        if (!p) break;
        std::size_t j = 1;
        while (j < kAesKeySize && p[j] == key.at(j)) ++j;
        found = j == kAesKeySize;
      }
    }
  }
  close(mem);
  return found;
}

// The player's own code (the key's derivation, its masked keeping, the
// opening of items on the window thread and ahead on the decoding thread)
// leaves no copy of the package key in memory: not while the show holds the
// key, not after. OpenSSL wipes what it held of it; so does CNG on Windows.
TEST(PlayerSecrets, NoCopyOfThePackageKeyStaysInMemory) {
  std::optional<MaskedKey> wanted;
  {
    Startup s;
    {
      const PackageKey key = PackageKey::Create(u"Secret", 1000);
      wanted.emplace(key);
      AppendSealedShow(s, key, MakePasswordRecord(u"Secret", 1000));
    }
    ASSERT_FALSE(MemoryHolds(*wanted)) << "the items were sealed";
    s.logic.StartUp();
    ASSERT_TRUE(s.logic.Unlock(u"Secret"));
    ASSERT_NE(s.logic.Key(), nullptr);
    EXPECT_FALSE(MemoryHolds(*wanted)) << "the key derived and held";
    {
      SlideSource slides(s.logic.Archive);
      slides.SetKey(s.logic.Key());
      slides.SetArea(64, 48);
      EXPECT_THROW(slides.Take(0), std::exception) << "opened, then not decoded: no picture";
      slides.DecodeAheadAfter(0);
      slides.WaitIdle();
      EXPECT_EQ(s.logic.MusicFile.filename(), "music.wav") << "the music opened";
      EXPECT_FALSE(MemoryHolds(*wanted)) << "items opened on both threads while the key is held";
    }
    s.logic.DeleteMusicFile();
  }
  EXPECT_FALSE(MemoryHolds(*wanted)) << "the show over";
}

}  // namespace
}  // namespace lmv
