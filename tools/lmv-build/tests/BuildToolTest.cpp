/*
 * Exercises the lmv-build program from its arguments to the written file. ParseArguments is
 * checked for its defaults, for options mixed with pictures in any order, and for each input it
 * must refuse with UsageError, which Main turns into exit code 2. Files writes encoded pictures, a
 * player file and music into a scratch folder, and its Build method makes the argument list. The
 * built program is compared byte for byte with WriteSlideshow's output, or opened with the
 * password to recover each sealed item. Files that cannot be read or written must give exit code 1
 * and leave no output.
 */
#include "tools/lmv-build/BuildTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codec/tests/TestPictures.h"
#include "crypto/ItemSeal.h"
#include "crypto/PasswordRecord.h"
#include "package/SlideshowPackage.h"
#include "package/tests/TestFiles.h"

namespace lmv::build {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using lmv::testing::ReadBytes;
using lmv::testing::ScratchDir;
using lmv::testing::WriteBytes;

// Returns a real PNG from the codec test helper as a byte string, so it can be written to disk and
// compared with unsealed items.
std::string PngFile(int w, int h, int seed) {
  const test::Bytes b = test::PatternPng(w, h, seed);
  return {b.begin(), b.end()};
}

// Builds an RGB JPEG of w by h; the samples are i * 5 cut to a byte, so they wrap every 52 steps
// and give a varied pattern.
std::string JpegFile(int w, int h) {
  test::JpegSource s;
  s.width = w;
  s.height = h;
  // Three samples per pixel, so the loop runs w * h * 3 times, for example 24 * 16 * 3 = 1152.
  for (int i = 0; i < w * h * 3; ++i) s.samples.push_back(static_cast<std::uint8_t>(i * 5));
  const test::Bytes b = test::EncodeJpeg(s);
  return {b.begin(), b.end()};
}

// A player stand-in, two pictures and a piece of music in a scratch folder.
struct Files {
  ScratchDir dir;
  // The player file only has to begin with "MZ"; the 3000 filler bytes give it some size.
  const std::string player = "MZ" + std::string(3000, 'p');
  const std::vector<std::string> pictures = {PngFile(30, 20, 1), JpegFile(24, 16)};
  const std::string music = "RIFF....WAVEfmt music bytes";
  Files() {
    WriteBytes(dir / "LumiverPlayer.exe", player);
    WriteBytes(dir / "one.png", pictures[0]);
    // The upper-case extension checks that pictures are recognised whatever the case of their
    // extension.
    WriteBytes(dir / "two.JPG", pictures[1]);
    WriteBytes(dir / "song.wav", music);
  }
  std::string Path(const char* name) const { return (dir / name).string(); }
  // Options come first, then any extra ones from more, and the two pictures always come last.
  Args Build(const char* out, Args more = {}) const {
    Args a = {"--player", Path("LumiverPlayer.exe"), "--out", Path(out)};
    a.insert(a.end(), more.begin(), more.end());
    a.push_back(Path("one.png"));
    a.push_back(Path("two.JPG"));
    return a;
  }
};

// The minimal list gives the defaults: 3000 ms, click mode, step 5, no password and no music.
TEST(BuildToolArguments, TakeWhatTheMakersOptionsOffer) {
  const Args minimal = {"--player", "p.exe", "--out", "s.exe", "a.jpg"};
  BuildOptions o = ParseArguments(minimal);
  EXPECT_EQ(o.interval, 3000u);
  EXPECT_FALSE(o.timer);
  EXPECT_EQ(o.step, 5);
  EXPECT_TRUE(o.password.empty());
  EXPECT_TRUE(o.music.empty());
  EXPECT_EQ(o.pictures, std::vector<fs::path>{"a.jpg"});

  // Options and pictures are mixed, with --out after some pictures, so the parser must not require
  // pictures to come last. The UTF-8 password must come back as UTF-16, including a character
  // outside the 16-bit range.
  o = ParseArguments({"--interval", "10000", "--mode", "timer", "--step", "10", "--password", "Пароль \xF0\x9F\x98\x80",
                      "--music", "x.WMA", "--player", "p.exe", "a.png", "b.BMP", "--out", "s.exe", "c.jpeg"});
  EXPECT_EQ(o.interval, 10000u);
  EXPECT_TRUE(o.timer);
  EXPECT_EQ(o.step, 10);
  EXPECT_EQ(o.password, u"Пароль \U0001F600");
  EXPECT_EQ(o.music, fs::path("x.WMA"));
  EXPECT_EQ(o.pictures.size(), 3u);

  struct Case {
    const char* what;
    Args args;
  } bad[] = {
      {"nothing", {}},
      {"no player", {"--out", "s.exe", "a.jpg"}},
      {"no out", {"--player", "p.exe", "a.jpg"}},
      {"no picture", {"--player", "p.exe", "--out", "s.exe"}},
      {"a picture of no picture kind", {"--player", "p.exe", "--out", "s.exe", "a.gif"}},
      {"interval too short", {"--interval", "999", "--player", "p.exe", "--out", "s.exe", "a.jpg"}},
      {"interval too long", {"--interval", "10001", "--player", "p.exe", "--out", "s.exe", "a.jpg"}},
      {"interval with a unit", {"--interval", "3000ms", "--player", "p.exe", "--out", "s.exe", "a.jpg"}},
      {"another mode", {"--mode", "fast", "--player", "p.exe", "--out", "s.exe", "a.jpg"}},
      {"step 0", {"--step", "0", "--player", "p.exe", "--out", "s.exe", "a.jpg"}},
      {"step 11", {"--step", "11", "--player", "p.exe", "--out", "s.exe", "a.jpg"}},
      {"an empty password", {"--password", "", "--player", "p.exe", "--out", "s.exe", "a.jpg"}},
      {"a password that is no UTF-8", {"--password", "ab\xFF", "--player", "p.exe", "--out", "s.exe", "a.jpg"}},
      {"music of another kind", {"--music", "song.ogg", "--player", "p.exe", "--out", "s.exe", "a.jpg"}},
      {"a value missing", {"--player", "p.exe", "--out", "s.exe", "a.jpg", "--step"}},
      {"an unknown option", {"--fast", "--player", "p.exe", "--out", "s.exe", "a.jpg"}},
  };
  // Each bad list must throw UsageError from the parser and also make Main return 2.
  for (const Case& c : bad) {
    EXPECT_THROW(ParseArguments(c.args), UsageError) << c.what;
    EXPECT_EQ(Main(c.args), 2) << c.what;
  }
}

// Without a password the program is byte for byte what the maker's build
// writes for the same list and settings.
TEST(BuildTool, WritesWhatTheMakerWrites) {
  // With the same list and settings, the tool and WriteSlideshow must write identical bytes.
  Files f;
  ASSERT_EQ(Main(f.Build("show.exe", {"--interval", "4000", "--mode", "timer", "--step", "7", "--music",
                                      f.Path("song.wav")})),
            0);
  // WriteSlideshow needs a working folder, which is separate from the output folder.
  ScratchDir temp;
  // The settings are text: interval, mode ("1" for timer), step, and an empty password.
  WriteSlideshow(f.player, {f.dir / "one.png", f.dir / "two.JPG"}, f.dir / "song.wav",
                 SlideshowSettings{"4000", "1", "7", ""}, temp.path(), f.dir / "expected.exe");
  EXPECT_TRUE(ReadBytes(f.dir / "show.exe") == ReadBytes(f.dir / "expected.exe"));
}

// A password seals both pictures and the music; the remaining settings keep their defaults.
TEST(BuildTool, WithAPasswordSealsThePicturesAndTheMusic) {
  Files f;
  ASSERT_EQ(Main(f.Build("show.exe", {"--password", "Пароль x", "--music", f.Path("song.wav")})), 0);
  TQLAFile a;
  a.LoadFromFile(f.dir / "show.exe");
  // The test expects seven items in the written package.
  ASSERT_EQ(a.Count(), 7);
  const std::string record = SettingText(SettingsItem(a, SettingsEntry::Password));
  EXPECT_TRUE(CheckPassword(record, u"Пароль X"));
  // rfind with position 0 only matches at the start, so this checks that the record begins with
  // this prefix.
  EXPECT_EQ(record.rfind("pbkdf2-sha256$600000$", 0), 0u) << record;
  EXPECT_EQ(SettingText(SettingsItem(a, SettingsEntry::Interval)), "3000");
  // Click mode, the default, is stored as "0".
  EXPECT_EQ(SettingText(SettingsItem(a, SettingsEntry::Mode)), "0");
  EXPECT_EQ(SettingText(SettingsItem(a, SettingsEntry::Step)), "5");

  // The expected plain bytes, in item order: the two pictures, then the music.
  const std::vector<std::string> plain = {f.pictures[0], f.pictures[1], f.music};
  const std::string first = a.Items(0).OpenStream().ReadToEnd();
  // The seal header of the first item provides the salt and iteration count for deriving the one
  // key that opens every item.
  const auto header = ReadSealHeader(std::vector<std::uint8_t>(first.begin(), first.end()));
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->iterations, kPasswordIterations);
  const PackageKey key = PackageKey::Derive(u"Пароль X", header->salt, header->iterations);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::string item = a.Items(i).OpenStream().ReadToEnd();
    std::vector<std::uint8_t> opened;
    // Each item is opened with the same key and its own index, and must give back the original
    // bytes.
    ASSERT_TRUE(UnsealItem(key, static_cast<std::uint32_t>(i), std::vector<std::uint8_t>(item.begin(), item.end()),
                           opened));
    EXPECT_EQ(std::string(opened.begin(), opened.end()), plain[static_cast<std::size_t>(i)]);
  }
}

// A file that cannot be read or written: exit status 1, and no program.
TEST(BuildTool, AFileThatCannotBeReadOrWrittenIsStatusOne) {
  // Every case must return 1 and must not leave a file at its output path.
  Files f;
  // Its extension passes the parser, so this failure can only come from reading the content, which
  // makes it status 1 rather than 2.
  WriteBytes(f.dir / "text.png", "This is a text file, not a picture.");
  struct Case {
    const char* what;
    Args args;
    fs::path out;
  } cases[] = {
      {"a missing picture",
       {"--player", f.Path("LumiverPlayer.exe"), "--out", f.Path("a.exe"), f.Path("one.png"), f.Path("gone.png")},
       f.dir / "a.exe"},
      {"text named as a picture",
       {"--player", f.Path("LumiverPlayer.exe"), "--out", f.Path("b.exe"), f.Path("text.png")}, f.dir / "b.exe"},
      {"a missing player", {"--player", f.Path("gone.exe"), "--out", f.Path("c.exe"), f.Path("one.png")},
       f.dir / "c.exe"},
      {"missing music",
       {"--player", f.Path("LumiverPlayer.exe"), "--music", f.Path("gone.mp3"), "--password", "x", "--out",
        f.Path("d.exe"), f.Path("one.png")},
       f.dir / "d.exe"},
      {"a folder that does not exist",
       {"--player", f.Path("LumiverPlayer.exe"), "--out", f.Path("no/e.exe"), f.Path("one.png")}, f.dir / "no/e.exe"},
  };
  // Checking that the output is absent shows that a failed build leaves nothing, not even a partly
  // written program.
  for (const Case& c : cases) {
    EXPECT_EQ(Main(c.args), 1) << c.what;
    EXPECT_FALSE(fs::exists(c.out)) << c.what;
  }
}

}  // namespace
}  // namespace lmv::build
