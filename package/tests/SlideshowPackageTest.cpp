/*
 * Checks how slideshow packages are laid out and read back: the pictures in the order given, the
 * music if any, then the four settings entries interval.txt, regim.txt, timeeffect.txt and
 * passtext.txt. The settings are found by their place from the end of the archive, so the item
 * five from the end is the music or, without music, the last picture. SettingText turns lone line
 * breaks into CR LF, and the picture and music checks go by the last extension, whatever the case
 * of its letters. WriteSlideshow must give the same bytes as building the archive and appending it
 * to the player, and a failed build must leave the target and the temporary folder as they were.
 */
#include "package/SlideshowPackage.h"

#include <gtest/gtest.h>

#include "package/tests/TestFiles.h"

namespace lmv {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Name and content of every item in order, so a whole archive can be compared in one expectation.
std::vector<std::pair<std::string, std::string>> Contents(TQLAFile& a) {
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = 0; i < a.Count(); ++i) out.emplace_back(a.Items(i).Name, a.Items(i).OpenStream().ReadToEnd());
  return out;
}

TEST(SlideshowPackage, OnePictureWithDefaultsHasFiveItems) {
  ScratchDir dir, temp;
  WriteBytes(dir / "a.jpg", "JPEG");
  TQLAFile archive;
  AddSlideshowItems(archive, {dir / "a.jpg"}, {}, SlideshowSettings{}, temp.path());

  using Items = std::vector<std::pair<std::string, std::string>>;
  // With default settings the four entries hold 3000, 0, 5 and nothing.
  EXPECT_EQ(Contents(archive), (Items{{"a.jpg", "JPEG"},
                                      {"interval.txt", "3000"},
                                      {"regim.txt", "0"},
                                      {"timeeffect.txt", "5"},
                                      {"passtext.txt", ""}}));
  EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << "settings files are deleted after use";
}

TEST(SlideshowPackage, MusicStandsBetweenThePicturesAndTheSettings) {
  ScratchDir dir, temp;
  WriteBytes(dir / "1.png", "P1");
  WriteBytes(dir / "2.BMP", "P2");
  WriteBytes(dir / "song.MP3", "ID3");
  TQLAFile archive;
  SlideshowSettings s{"4000", "1", "7", "pbkdf2-sha256$1$AAAA$BBBB"};
  AddSlideshowItems(archive, {dir / "1.png", dir / "2.BMP"}, dir / "song.MP3", s, temp.path());

  // Two pictures, the music and four settings make 7 items.
  ASSERT_EQ(archive.Count(), 7);
  EXPECT_EQ(archive.Items(2).Name, "song.MP3");
  EXPECT_EQ(SettingText(SettingsItem(archive, SettingsEntry::Interval)), "4000");
  EXPECT_EQ(SettingText(SettingsItem(archive, SettingsEntry::Mode)), "1");
  EXPECT_EQ(SettingText(SettingsItem(archive, SettingsEntry::Step)), "7");
  EXPECT_EQ(SettingText(SettingsItem(archive, SettingsEntry::Password)), s.password);
  // 7 - 5 = 2, which is the music's place just before the settings.
  EXPECT_EQ(MusicKindOfName(archive.Items(archive.Count() - 5).Name), MusicKind::Mp3);
}

TEST(SlideshowPackage, AMissingPictureAddsNoSettingsFile) {
  ScratchDir dir, temp;
  TQLAFile archive;
  EXPECT_THROW(AddSlideshowItems(archive, {dir / "gone.jpg"}, {}, SlideshowSettings{}, temp.path()), FileError);
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST(SlideshowPackage, SettingsAreFoundByPositionWhateverTheirNames) {
  TQLAFile archive;
  archive.AddItem("pic.jpg", "x");
  archive.AddItem("a", "2500");
  archive.AddItem("b", "1");
  archive.AddItem("c", "3");
  archive.AddItem("d", "");
  EXPECT_EQ(SettingText(SettingsItem(archive, SettingsEntry::Interval)), "2500");
  EXPECT_EQ(SettingText(SettingsItem(archive, SettingsEntry::Password)), "");
  // Here there are five items, so 5 - 5 = 0, which is the picture.
  EXPECT_EQ(MusicKindOfName(archive.Items(archive.Count() - 5).Name), MusicKind::None)
      << "without music, item C-5 is the last picture";

  TQLAFile tooShort;
  tooShort.AddItem("a", "1");
  // One item cannot hold the four settings entries, so looking one up is out of range.
  EXPECT_THROW(SettingsItem(tooShort, SettingsEntry::Interval), std::out_of_range);
}

TEST(SlideshowPackage, SettingTextTurnsLoneLineBreaksIntoCrLf) {
  struct Case {
    std::string raw, text;
  } cases[] = {
      {"3000", "3000"}, {"a\rb", "a\r\nb"}, {"a\nb", "a\r\nb"}, {"a\r\nb", "a\r\nb"},
      {"\n\r", "\r\n\r\n"}, {"\r\r\n", "\r\n\r\n"}, {"", ""},
  };
  for (const auto& c : cases) {
    TQLAFileItem item;
    item.Stream.Bytes() = c.raw;
    EXPECT_EQ(SettingText(item), c.text);
  }
}

TEST(SlideshowPackage, ExtensionsIgnoreTheCaseOfLatinLetters) {
  struct Case {
    const char* name;
    bool picture;
    MusicKind music;
  } cases[] = {
      {"a.jpg", true, MusicKind::None},   {"a.JPG", true, MusicKind::None},  {"a.Jpeg", true, MusicKind::None},
      {"a.bmp", true, MusicKind::None},   {"x.y.PNG", true, MusicKind::None}, {"a.jpg.txt", false, MusicKind::None},
      {"jpg", false, MusicKind::None},    {"a.mp3", false, MusicKind::Mp3},  {"a.WAV", false, MusicKind::Wav},
      {"a.wMa", false, MusicKind::Wma},   {"a.mp4", false, MusicKind::None}, {".png", true, MusicKind::None},
      {"interval.txt", false, MusicKind::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPictureName(c.name), c.picture) << c.name;
    EXPECT_EQ(MusicKindOfName(c.name), c.music) << c.name;
  }
  EXPECT_EQ(ExtensionOf("a.b.c"), ".c");
  EXPECT_EQ(ExtensionOf("none"), "");
  EXPECT_STREQ(MusicFileNameFor(MusicKind::Wma), "music.wma");
}

}  // namespace
}  // namespace lmv

namespace lmv {
namespace {

TEST(WriteSlideshow, GivesTheSameBytesAsTheArchiveContainer) {
  ScratchDir dir, temp;
  WriteBytes(dir / "a.jpg", std::string(3 << 20, 'j'));  // larger than one copy block
  WriteBytes(dir / "b.png", "PNG");
  WriteBytes(dir / "tune.wma", "WMA");
  SlideshowSettings s{"5000", "1", "2", "rec"};
  const std::string player = "MZ" + std::string(1000, 'p');

  WriteSlideshow(player, {dir / "a.jpg", dir / "b.png"}, dir / "tune.wma", s, temp.path(), dir / "show.exe");

  WriteBytes(dir / "expected.exe", player);
  TQLAFile a;
  AddSlideshowItems(a, {dir / "a.jpg", dir / "b.png"}, dir / "tune.wma", s, temp.path());
  a.AppendToFile(dir / "expected.exe");
  EXPECT_TRUE(ReadBytes(dir / "show.exe") == ReadBytes(dir / "expected.exe"));
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST(WriteSlideshow, AFailedBuildLeavesTheOlderSlideshowAndNoTemporaryFile) {
  ScratchDir dir, temp;
  WriteBytes(dir / "a.jpg", "JPEG");
  WriteBytes(dir / "show.exe", "the older slideshow");
  // The second picture does not exist, so the build fails partway through.
  EXPECT_THROW(WriteSlideshow("MZ", {dir / "a.jpg", dir / "gone.jpg"}, {}, SlideshowSettings{}, temp.path(),
                              dir / "show.exe"),
               FileError);
  EXPECT_EQ(ReadBytes(dir / "show.exe"), "the older slideshow");
  EXPECT_THROW(WriteSlideshow("MZ", {dir / "a.jpg"}, dir / "no-music.mp3", SlideshowSettings{}, temp.path(),
                              dir / "show.exe"),
               FileError);
  EXPECT_EQ(ReadBytes(dir / "show.exe"), "the older slideshow");
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  // No temporary output stays in the target's folder after either failure.
  EXPECT_EQ(files, 2u) << "only a.jpg and show.exe";
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST(WriteSlideshow, AnUnwritableTargetIsReported) {
  ScratchDir dir, temp;
  WriteBytes(dir / "a.jpg", "JPEG");
  // The folder "no" does not exist, so the target cannot be created.
  const Path target = dir / "no" / "show.exe";
  try {
    WriteSlideshow("MZ", {dir / "a.jpg"}, {}, SlideshowSettings{}, temp.path(), target);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    // The message names the file the user chose, not the temporary one.
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + PathToUtf8(target) + "\". " + e.reason());
    EXPECT_FALSE(e.reason().empty());
  }
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST(WriteSlideshow, TwoBuildsInARowAreIndependent) {
  ScratchDir dir, temp;
  WriteBytes(dir / "1.jpg", "ONE");
  WriteBytes(dir / "2.jpg", "TWO");
  WriteSlideshow("MZ", {dir / "1.jpg", dir / "2.jpg"}, {}, SlideshowSettings{}, temp.path(), dir / "show.exe");
  WriteSlideshow("MZ", {dir / "2.jpg"}, {}, SlideshowSettings{}, temp.path(), dir / "show.exe");
  TQLAFile loaded;
  loaded.LoadFromFile(dir / "show.exe");
  // The second build replaces the first, leaving one picture and four settings.
  ASSERT_EQ(loaded.Count(), 5);
  EXPECT_EQ(loaded.Items(0).Name, "2.jpg");
}

}  // namespace
}  // namespace lmv
