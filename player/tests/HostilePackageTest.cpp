// Damaged and hostile slideshow files, started as programs: the built
// LumiverPlayer.exe followed by a package that is cut short, points outside
// the file, claims two billion items, carries a name of 100 MB, settings with
// letters, a picture that is a ZIP archive, no pictures, music that is
// garbage. Each must show what can be shown, say that it is damaged and end,
// or end cleanly: no crash (no crash dialog, no exception exit code, no
// message box but the one that says the file is damaged), no hang (a window
// that stays open closes on Esc within seconds, the player ends when that
// message is closed), and no memory blow-up (its peak private bytes, read
// while it runs, stay within a bound set by the size of its file).
#include "player/tests/PlayerTestFiles.h"
#include "testsupport/ProcessDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "crypto/PasswordRecord.h"
#include "package/FileIO.h"
#include "player/Texts.h"

namespace lmv {
namespace {

namespace fs = std::filesystem;
using driver::Figures;
using driver::Process;
using player_test::Garbage;
using player_test::Quarters;

const fs::path kPlayer = driver::FromBuildPath(LMV_PLAYER_EXE);
// What the player says of a damaged file, in the language wine gives it.
const std::wstring kDamagedText = Tr(PlayerText::DamagedSlideshow);

const Bitmap kPicture =
    Quarters(160, 120, Rgb(220, 30, 30), Rgb(30, 200, 30), Rgb(30, 30, 220), Rgb(240, 240, 40));

// --- Packages written byte by byte ------------------------------------------------

void PutInt32(std::string& out, std::int64_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(u >> (8 * i) & 0xFF));
}

struct Record {
  std::string name, data;
};

// The appended part: records, then the trailer with the archive offset
// `base` (the length of what precedes them) and the item count.
std::string Archive(const std::vector<Record>& records, std::int64_t base,
                    std::optional<std::int64_t> count = std::nullopt) {
  std::string out;
  for (const Record& r : records) {
    PutInt32(out, static_cast<std::int64_t>(r.name.size()));
    PutInt32(out, static_cast<std::int64_t>(r.data.size()));
    out += r.name;
    out += r.data;
  }
  PutInt32(out, base);
  PutInt32(out, count.value_or(static_cast<std::int64_t>(records.size())));
  out += "QLA_ARC";
  return out;
}

std::vector<Record> Settings(const std::string& interval, const std::string& mode, const std::string& step,
                             const std::string& password = "") {
  return {{"interval.txt", interval}, {"regim.txt", mode}, {"timeeffect.txt", step}, {"passtext.txt", password}};
}

std::vector<Record> Concat(std::vector<Record> a, const std::vector<Record>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Player() {
  static const std::string bytes = ReadWholeFile(kPlayer);
  return bytes;
}

// The file of a whole slideshow: the player and a package of these records.
std::string Slideshow(const std::vector<Record>& records) {
  return Player() + Archive(records, static_cast<std::int64_t>(Player().size()));
}

std::string Bmp() { return player_test::EncodeBmp(kPicture); }
std::string Jpeg() { return player_test::EncodeJpeg(kPicture); }

// A ZIP archive holding one stored file.
std::string Zip() {
  std::string local = std::string("PK\x03\x04", 4) + std::string(22, '\0') + std::string("\x05\0\0\0", 4) + "a.txt" +
                      "hello";
  std::string central = std::string("PK\x01\x02", 4) + std::string(42, '\0') + "a.txt";
  std::string end = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  return local + central + end;
}

// A JPEG header that claims 16000 x 16000 pixels for a few bytes of data.
std::string HugeJpeg() {
  std::string j = Jpeg();
  for (std::size_t at = 2; at + 9 < j.size();) {
    if (static_cast<unsigned char>(j[at + 1]) == 0xC0) {
      j[at + 5] = static_cast<char>(16000 >> 8), j[at + 6] = static_cast<char>(16000 & 0xFF);
      j[at + 7] = static_cast<char>(16000 >> 8), j[at + 8] = static_cast<char>(16000 & 0xFF);
      break;
    }
    at += 2 + (static_cast<unsigned char>(j[at + 2]) << 8 | static_cast<unsigned char>(j[at + 3]));
  }
  return j;
}

// --- The cases ---------------------------------------------------------------------------

enum class Outcome {
  Refused,      // the system does not start the file: it is no whole program
  Ends,         // the player ends by itself, at once or after its show
  SaysDamaged,  // a message box says the file is damaged; the player ends when it is closed
  StaysOpen,    // a window stays (the show or the prompt) until Esc
};

struct Case {
  const char* name;
  // Writes the slideshow file (large files are written here, in the test's
  // scratch folder, and never committed).
  std::function<void(const fs::path&)> write;
  Outcome outcome;
  // When set: a click on the show must bring this picture to the screen.
  const Bitmap* shownAfterClick = nullptr;
  // When set: the show must bring this picture to the screen by itself.
  const Bitmap* shown = nullptr;
};

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

auto Bytes(std::function<std::string()> make) {
  return [make](const fs::path& file) { WriteFile(file, make()); };
}

// A whole show (two pictures, music, timer mode) cut to `keep` bytes of its
// package; with `trailer`, a trailer for all its items is put back after the cut.
auto CutShow(double keep, bool trailer) {
  return Bytes([keep, trailer] {
    const std::vector<Record> records =
        Concat({{"a.bmp", Bmp()}, {"b.jpg", Jpeg()}, {"song.wav", player_test::Wave(300)}},
               Settings("200", "1", "10"));
    const std::string whole = Slideshow(records);
    const std::size_t package = whole.size() - Player().size();
    std::string cut = whole.substr(0, Player().size() + static_cast<std::size_t>(package * keep));
    if (trailer) {
      std::string t;
      PutInt32(t, static_cast<std::int64_t>(Player().size()));
      PutInt32(t, static_cast<std::int64_t>(records.size()));
      cut += t + "QLA_ARC";
    }
    return cut;
  });
}

// An archive whose records are `records` and whose trailer says what is given.
auto WithTrailer(std::vector<Record> records, std::int64_t offset, std::int64_t count) {
  return Bytes([records, offset, count] { return Player() + Archive(records, offset, count); });
}

// Item count two billion over `empty` bytes of zeros: that many records of
// no name and no data, then the file ends.
void FloodOfEmptyRecords(const fs::path& file, std::size_t empty) {
  std::string bytes = Player();
  bytes.append(empty, '\0');
  PutInt32(bytes, static_cast<std::int64_t>(Player().size()));
  PutInt32(bytes, 2000000000);
  bytes += "QLA_ARC";
  WriteFile(file, bytes);
}

// A picture item whose name is 100 MB long (and ends in ".jpg"), then the settings.
void HundredMegabyteName(const fs::path& file) {
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  const std::string player = Player();
  f.write(player.data(), static_cast<std::streamsize>(player.size()));
  const std::size_t nameLength = 100u << 20;
  const std::string jpeg = Jpeg();
  std::string header;
  PutInt32(header, static_cast<std::int64_t>(nameLength));
  PutInt32(header, static_cast<std::int64_t>(jpeg.size()));
  f.write(header.data(), static_cast<std::streamsize>(header.size()));
  const std::string block(1 << 20, 'n');
  for (std::size_t i = 0; i + 1 < nameLength >> 20; ++i) f.write(block.data(), static_cast<std::streamsize>(block.size()));
  f.write(block.data(), static_cast<std::streamsize>(block.size() - 4));
  f.write(".jpg", 4);
  f.write(jpeg.data(), static_cast<std::streamsize>(jpeg.size()));
  std::string rest;
  for (const Record& r : Settings("3000", "0", "10")) {
    PutInt32(rest, static_cast<std::int64_t>(r.name.size()));
    PutInt32(rest, static_cast<std::int64_t>(r.data.size()));
    rest += r.name + r.data;
  }
  PutInt32(rest, static_cast<std::int64_t>(player.size()));
  PutInt32(rest, 5);
  rest += "QLA_ARC";
  f.write(rest.data(), static_cast<std::streamsize>(rest.size()));
}

std::vector<Case> Cases() {
  const std::int64_t playerSize = static_cast<std::int64_t>(Player().size());
  const std::vector<Record> show = Concat({{"a.bmp", Bmp()}}, Settings("3000", "0", "10"));
  std::vector<Case> cases = {
      // Truncated: the trailer goes with the end of the file, so no package is found.
      {"cut in the first picture", CutShow(0.1, false), Outcome::Ends},
      {"cut in the music", CutShow(0.8, false), Outcome::Ends},
      {"cut by one byte", Bytes([] {
         std::string s = Slideshow(Concat({{"a.bmp", Bmp()}}, Settings("200", "1", "10")));
         s.pop_back();
         return s;
       }),
       Outcome::Ends},
      {"only the player's first half", Bytes([] { return Player().substr(0, Player().size() / 2); }),
       Outcome::Refused},
      // Cut short inside the records, the trailer put back: a read error.
      {"records cut in the first picture, trailer kept", CutShow(0.1, true), Outcome::SaysDamaged},
      {"records cut in the music, trailer kept", CutShow(0.8, true), Outcome::SaysDamaged},
      {"records cut in the settings, trailer kept", CutShow(0.995, true), Outcome::SaysDamaged},
      // The trailer points outside the file, or at the wrong place.
      {"archive offset past the end", WithTrailer(show, playerSize + 100000, 5), Outcome::SaysDamaged},
      {"archive offset negative", WithTrailer(show, -15, 5), Outcome::SaysDamaged},
      {"archive offset 2^31 - 1", WithTrailer(show, 0x7FFFFFFF, 5), Outcome::SaysDamaged},
      {"archive offset at the start of the player", WithTrailer(show, 0, 5), Outcome::SaysDamaged},
      {"empty archive", WithTrailer({}, playerSize, 0), Outcome::Ends},
      {"item count negative", WithTrailer(show, playerSize, -5), Outcome::Ends},
      // Two billion items.
      {"item count two billion after a whole package", WithTrailer(show, playerSize, 2000000000),
       Outcome::SaysDamaged},
      {"item count two billion over 4 MB of empty records",
       [](const fs::path& f) { FloodOfEmptyRecords(f, 4u << 20); }, Outcome::SaysDamaged},
      // Lengths that lie.
      {"name length 100 MB that the file lacks",
       Bytes([playerSize] {
         std::string a;
         PutInt32(a, 100 << 20);
         PutInt32(a, 10);
         a += "short";
         PutInt32(a, playerSize);
         PutInt32(a, 5);
         return Player() + a + "QLA_ARC";
       }),
       Outcome::SaysDamaged},
      {"data length 2^31 - 1", Bytes([playerSize] {
         std::string a;
         PutInt32(a, 5);
         PutInt32(a, 0x7FFFFFFF);
         a += "a.bmp" + Bmp();
         PutInt32(a, playerSize);
         PutInt32(a, 5);
         return Player() + a + "QLA_ARC";
       }),
       Outcome::SaysDamaged},
      {"negative name length", Bytes([playerSize] {
         std::string a;
         PutInt32(a, -8);
         PutInt32(a, 0);
         PutInt32(a, playerSize);
         PutInt32(a, 5);
         return Player() + a + "QLA_ARC";
       }),
       Outcome::SaysDamaged},
      {"a name of 100 MB", HundredMegabyteName, Outcome::StaysOpen},
      // Settings entries that hold letters.
      {"step with letters", Bytes([] { return Slideshow(Concat({{"a.bmp", Bmp()}}, Settings("3000", "0", "fast"))); }),
       Outcome::SaysDamaged},
      {"interval with letters in the timer show",
       Bytes([] { return Slideshow(Concat({{"a.bmp", Bmp()}, {"b.bmp", Bmp()}}, Settings("soon", "1", "10"))); }),
       Outcome::SaysDamaged},
      {"mode with letters", Bytes([] { return Slideshow(Concat({{"a.bmp", Bmp()}}, Settings("3000", "timer", "10"))); }),
       Outcome::StaysOpen},
      {"step of 2^31 - 1 and an interval of 0",
       Bytes([] { return Slideshow(Concat({{"a.bmp", Bmp()}}, Settings("0", "1", "2147483647"))); }),
       Outcome::StaysOpen},
      {"password record with letters",
       Bytes([] { return Slideshow(Concat({{"a.bmp", Bmp()}}, Settings("3000", "0", "10", "letters, no record"))); }),
       Outcome::StaysOpen},
      {"password record asking for ten million rounds",
       Bytes([] {
         return Slideshow(Concat({{"a.bmp", Bmp()}},
                                 Settings("3000", "0", "10",
                                          "pbkdf2-sha256$10000000$EBESExQVFhcYGRobHB0eHw==$"
                                          "mxo4/MmmfXYi15FpgSdWql1ep94HCUfn2xE/xa7WQUU=")));
       }),
       Outcome::StaysOpen},
      // Pictures that are none.
      {"a picture that is a ZIP archive, then a good one",
       Bytes([] { return Slideshow(Concat({{"a.jpg", Zip()}, {"b.bmp", Bmp()}}, Settings("3000", "0", "10"))); }),
       Outcome::StaysOpen, &kPicture, &kPicture},
      {"a picture that is a ZIP archive in the timer show",
       Bytes([] { return Slideshow(Concat({{"a.png", Zip()}, {"b.bmp", Bmp()}}, Settings("3000", "1", "10"))); }),
       Outcome::StaysOpen, nullptr, &kPicture},
      {"a JPEG that claims 16000 x 16000 pixels, then a good picture",
       Bytes([] { return Slideshow(Concat({{"a.jpg", HugeJpeg()}, {"b.bmp", Bmp()}}, Settings("3000", "0", "10"))); }),
       Outcome::StaysOpen, &kPicture},
      {"zero pictures", Bytes([] { return Slideshow(Settings("3000", "0", "10")); }), Outcome::SaysDamaged},
      {"zero pictures but music",
       Bytes([] { return Slideshow(Concat({{"song.wav", player_test::Wave(300)}}, Settings("100", "1", "10"))); }),
       Outcome::SaysDamaged},
      // Music that is garbage.
      {"music with garbage, timer show",
       Bytes([] {
         return Slideshow(Concat({{"a.bmp", Bmp()}, {"song.mp3", Garbage(20000, 7)}}, Settings("3000", "1", "10")));
       }),
       Outcome::StaysOpen, nullptr, &kPicture},
      {"music with garbage, click show",
       Bytes([] {
         return Slideshow(Concat({{"a.bmp", Bmp()}, {"song.wma", Garbage(20000, 9)}}, Settings("3000", "0", "10")));
       }),
       Outcome::StaysOpen, &kPicture},
      {"a wave file whose header lies",
       Bytes([] {
         std::string wave = player_test::Wave(300);
         for (std::size_t at : {4u, 16u, 40u}) wave[at] = wave[at + 1] = wave[at + 2] = wave[at + 3] = '\xFF';
         return Slideshow(Concat({{"a.bmp", Bmp()}, {"song.wav", wave}}, Settings("3000", "0", "10")));
       }),
       Outcome::StaysOpen, &kPicture},
  };
  return cases;
}

// Peak private bytes a slideshow may reach: what a small show needs under
// wine, plus three times its file (the package is held in memory, and a
// picture is decoded beside its bytes).
std::uint64_t MemoryBound(std::uint64_t fileSize) { return (160ull << 20) + 3 * fileSize; }

class HostilePackages : public ::testing::TestWithParam<std::size_t> {};

TEST_P(HostilePackages, ShowWhatCanBeShownOrEndCleanly) {
  const Case c = Cases()[GetParam()];
  SCOPED_TRACE(c.name);
  driver::Scratch scratch(L"lmv-hostile-");
  const fs::path temp = scratch.path() / L"temp";
  fs::create_directories(temp);
  const fs::path file = scratch.path() / L"show.exe";
  c.write(file);
  const std::uint64_t fileSize = fs::file_size(file);
  driver::EndCrashDebuggers();

  Process player(file, temp);
  if (c.outcome == Outcome::Refused) {
    EXPECT_FALSE(player.Started()) << "the system started half a program";
    EXPECT_TRUE(driver::CrashDebuggers().empty()) << "wine's crash dialog is up";
    return;
  }
  ASSERT_TRUE(player.Started());
  Figures peak;
  auto sample = [&] {
    const Figures f = player.Measure();
    peak.peakPrivateBytes = std::max(peak.peakPrivateBytes, f.peakPrivateBytes);
    peak.peakWorkingSet = std::max(peak.peakWorkingSet, f.peakWorkingSet);
  };
  // Watches the process for `ms`, sampling its memory; ends early when it exits.
  auto watch = [&](DWORD ms) {
    driver::WaitFor(
        [&] {
          sample();
          return !player.Running();
        },
        ms, 10);
  };

  if (c.outcome == Outcome::Ends) {
    watch(30000);
    ASSERT_FALSE(player.Running()) << "the player should have ended by itself";
  } else if (c.outcome == Outcome::SaysDamaged) {
    HWND box = nullptr;
    driver::WaitFor([&] {
      sample();
      box = player.WaitForMessageBox(L"LumiverPlayer", kDamagedText, 10);
      return box || !player.Running();
    });
    ASSERT_NE(box, nullptr) << "no message that the file is damaged; the player "
                            << (player.Running() ? "runs" : "has ended");
    EXPECT_EQ(player.Dialogs(), std::vector<HWND>{box}) << "another message box is shown";
    EXPECT_EQ(player.WaitForWindow(L"LmvForm", nullptr, 0), nullptr) << "a window is shown";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    watch(10000);
    ASSERT_FALSE(player.Running()) << "the player goes on after the message";
  } else {
    HWND form = player.WaitForWindow(L"LmvForm", nullptr, 30000);
    ASSERT_NE(form, nullptr) << "no window; the player " << (player.Running() ? "runs" : "has ended");
    watch(1500);
    ASSERT_TRUE(player.Running()) << "the player ended (exit code " << std::hex << player.ExitCode() << ")";
    EXPECT_TRUE(player.Dialogs().empty()) << "a message box is shown";
    // Waits, sampling, until the screen shows `picture`; the first pixel that differs if it does not.
    auto onScreen = [&](const Bitmap& picture) {
      std::string difference;
      driver::WaitFor([&] {
        sample();
        difference = driver::CentredOnBlack(driver::Screenshot(), picture);
        return difference.empty();
      });
      return difference;
    };
    if (c.shown) {
      EXPECT_EQ(onScreen(*c.shown), "") << "the good picture is not shown";
    }
    if (c.shownAfterClick) {
      HWND view = driver::ChildOfClass(form, L"LumiverSlideView");
      ASSERT_NE(view, nullptr);
      driver::PostClick(view);
      EXPECT_EQ(onScreen(*c.shownAfterClick), "") << "the good picture is not shown after a click";
    }
    driver::PostKey(form, VK_ESCAPE);
    watch(10000);
    ASSERT_FALSE(player.Running()) << "Esc did not close the window";
  }
  EXPECT_FALSE(driver::IsCrashExitCode(player.ExitCode())) << "exit code " << std::hex << player.ExitCode();
  EXPECT_EQ(player.ExitCode(), 0u);
  EXPECT_TRUE(driver::CrashDebuggers().empty()) << "wine's crash dialog is up";
  driver::EndCrashDebuggers();
  EXPECT_LE(peak.peakPrivateBytes, MemoryBound(fileSize))
      << "peak private bytes " << peak.peakPrivateBytes / 1048576 << " MB for a file of " << fileSize / 1048576
      << " MB";
  std::error_code ec;
  EXPECT_TRUE(fs::is_empty(temp, ec)) << "the music file or its folder is left behind";
  std::printf("[ figures  ] %s: file %.1f MB, peak private %.1f MB, peak working set %.1f MB\n", c.name,
              fileSize / 1048576.0, peak.peakPrivateBytes / 1048576.0, peak.peakWorkingSet / 1048576.0);
}

INSTANTIATE_TEST_SUITE_P(Table, HostilePackages, ::testing::Range<std::size_t>(0, Cases().size()));

}  // namespace
}  // namespace lmv
