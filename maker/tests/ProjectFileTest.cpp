/*
 * Tests the project file format: saving settings to bytes, and reading bytes back into
 * ProjectSettings. EncodeProjectFile writes the lines from ProjectLines in the ANSI code page when
 * every line converts, and as UTF-8 with the EF BB BF mark otherwise. DecodeProjectFile and
 * SplitLines turn bytes back into lines, which ReadProjectLines assigns into settings as it goes
 * and reports the mode through a callback. ReadProjectFile does the whole read and returns a
 * ProjectFault, and on any fault it leaves the settings exactly as they were. ProjectName gives a
 * project's display name from its path.
 */
#include "maker/ProjectFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "common/Text.h"

namespace lmv {

// Readable failures.
void PrintTo(ProjectFault fault, std::ostream* os) {
  // The array is indexed by the fault's integer value, so its names must stay in the same order as
  // ProjectFault's enumerators, starting from None.
  static constexpr const char* kNames[] = {"None",    "NotText", "TooFewLines", "BadInterval",
                                           "BadMode", "BadStep", "NoPictures"};
  *os << kNames[static_cast<int>(fault)];
}

// timerInterval is printed next to the interval text, so a failure shows when the two disagree.
void PrintTo(const ProjectSettings& s, std::ostream* os) {
  using testing::PrintToString;
  *os << "{pictures " << PrintToString(s.pictures) << ", music " << PrintToString(s.music) << ", interval "
      << PrintToString(s.interval) << " (" << s.timerInterval << "), mode " << PrintToString(s.mode) << ", step "
      << PrintToString(s.step) << ", password " << PrintToString(s.password) << "}";
}

namespace {

// A stand-in for Windows-1251: ASCII, the Cyrillic letters at 0xC0..0xFF and
// Ё/ё; anything else does not convert.
class Cp1251 : public AnsiCodePage {
 public:
  // Stops at the first character outside the mapped ranges and returns nullopt. That failure is
  // what sends a whole file to UTF-8.
  std::optional<std::string> Encode(std::wstring_view text) const override {
    std::string out;
    for (wchar_t c : text) {
      // U+0410..U+044F map linearly onto 0xC0..0xFF. For example, U+0416 becomes 0xC0 + 6 = 0xC6.
      if (c < 0x80) out += static_cast<char>(c);
      else if (c >= 0x410 && c <= 0x44F) out += static_cast<char>(0xC0 + (c - 0x410));
      else if (c == 0x401) out += '\xA8';
      else if (c == 0x451) out += '\xB8';
      else return std::nullopt;
    }
    return out;
  }
  // Never fails: bytes 0x80..0xBF other than 0xA8 and 0xB8 come back as '?'. For example, 0xC5
  // gives 0x410 + 5 = U+0415.
  std::wstring Decode(std::string_view bytes) const override {
    std::wstring out;
    for (char ch : bytes) {
      // The cast makes bytes from 0x80 up compare as 128..255 rather than as negative values when
      // char is signed.
      auto b = static_cast<unsigned char>(ch);
      if (b < 0x80) out += static_cast<wchar_t>(b);
      else if (b >= 0xC0) out += static_cast<wchar_t>(0x410 + (b - 0xC0));
      else if (b == 0xA8) out += L'\u0401';
      else if (b == 0xB8) out += L'\u0451';
      else out += L'?';
    }
    return out;
  }
};

// One shared instance, used by every encode and decode in these tests.
const Cp1251 kAnsi;

// Opens bytes as the main window does, collecting the modes handed over.
struct Opened {
  // Starts as the caller's settings, so any field the reader never assigns keeps its earlier
  // value.
  ProjectSettings s;
  // Each value the reader hands to the mode callback, in the order it was handed.
  std::vector<std::wstring> modes;
  // Set only when ReadProjectLines throws ProjectFileError.
  bool failed = false;
};

// Unlike ReadProjectFile, this assigns straight into o.s. A throw therefore leaves every field the
// reader set before it failed.
Opened Open(std::string_view bytes, ProjectSettings before = {}) {
  Opened o{std::move(before), {}, false};
  try {
    ReadProjectLines(SplitLines(DecodeProjectFile(bytes, kAnsi)), o.s,
                     [&](const std::wstring& mode) { o.modes.push_back(mode); });
  } catch (const ProjectFileError&) {
    o.failed = true;
  }
  return o;
}

// The interval line comes from timerInterval (4000), since s.interval is left empty here. With no
// password, nothing follows the step line except its CRLF.
TEST(ProjectFile, TheWorkedExampleByteForByte) {
  ProjectSettings s;
  s.pictures = {L"C:\\Photos\\a.jpg", L"C:\\Photos\\b.png"};
  s.music = L"C:\\Music\\song.mp3";
  s.timerInterval = 4000;
  s.mode = L"1";
  s.step = L"7";
  EXPECT_EQ(EncodeProjectFile(ProjectLines(s), kAnsi),
            "C:\\Photos\\a.jpg\r\nC:\\Photos\\b.png\r\nC:\\Music\\song.mp3\r\n4000\r\n1\r\n7\r\n");
}

TEST(ProjectFile, RoundTripWithPasswordAndMusic) {
  ProjectSettings s;
  s.pictures = {L"C:\\a.jpg", L"D:\\Фото\\б.BMP", L"C:\\c.png"};
  s.music = L"C:\\m\\track.wav";
  s.timerInterval = 2500;
  s.interval = L"2500";
  s.mode = L"0";
  s.step = L"3";
  s.password = L"pbkdf2-sha256$600000$c2FsdA==$aGFzaA==";
  std::string bytes = EncodeProjectFile(ProjectLines(s), kAnsi);
  // Every character here, the Cyrillic ones included, has a Cp1251 byte, so the file must not
  // start with the UTF-8 mark.
  EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << "every line converts: ANSI";

  Opened o = Open(bytes);
  ASSERT_FALSE(o.failed);
  EXPECT_EQ(o.s.pictures, s.pictures);
  EXPECT_EQ(o.s.music, s.music);
  EXPECT_EQ(o.s.timerInterval, 2500);
  EXPECT_EQ(o.s.interval, L"2500");
  EXPECT_EQ(o.s.mode, L"0");
  EXPECT_EQ(o.s.step, L"3");
  EXPECT_EQ(o.s.password, s.password);
  // The mode callback runs exactly once, with the mode line's text.
  EXPECT_EQ(o.modes, std::vector<std::wstring>{L"0"});
}

// The emoji has no Cp1251 byte, so Encode returns nullopt and the whole file goes to UTF-8 with
// the mark, the plain second line included.
TEST(ProjectFile, NamesTheAnsiCodePageLacksAreWrittenAsUtf8WithAMark) {
  ProjectSettings s;
  s.pictures = {L"C:\\Отпуск \U0001F3D6\\море.jpg", L"C:\\plain.jpg"};
  s.mode = L"1";
  s.step = L"5";
  std::string bytes = EncodeProjectFile(ProjectLines(s), kAnsi);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  Opened o = Open(bytes);
  ASSERT_FALSE(o.failed);
  EXPECT_EQ(o.s.pictures, s.pictures);
}

TEST(ProjectFile, AnAnsiFileWrittenByHandOpens) {
  // "C:\Фото\кот.jpg" in Windows-1251, LF line ends, no break after the last line.
  Opened o = Open("C:\\\xD4\xEE\xF2\xEE\\\xEA\xEE\xF2.jpg\n3000\n0\n5");
  ASSERT_FALSE(o.failed);
  EXPECT_EQ(o.s.pictures, std::vector<std::wstring>{L"C:\\Фото\\кот.jpg"});
  EXPECT_EQ(o.s.step, L"5");
}

// A break directly before the end adds no empty item, a break between two breaks does, and empty
// text gives no lines at all.
TEST(ProjectFile, LinesEndWithCrLfCrOrLf) {
  EXPECT_EQ(SplitLines(L"a\r\nb\rc\nd"), (std::vector<std::wstring>{L"a", L"b", L"c", L"d"}));
  EXPECT_EQ(SplitLines(L"a\r\n\r\nb\r\n"), (std::vector<std::wstring>{L"a", L"", L"b"}));
  EXPECT_EQ(SplitLines(L""), std::vector<std::wstring>{});
}

// Rows give the state after Open from the fixed "before" settings. They show that the reader works
// from the last line backwards: an optional "p" password line, then step, mode and interval. The
// remaining lines become pictures, and only the last of them can become music. When a music or
// password line is missing, ReadProjectLines keeps the earlier value. On failure, the pictures and
// the fields reached before the throw stay assigned. For example, "soon" becomes the interval text
// while timerInterval stays 1234.
TEST(ProjectFile, ReaderRules) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::wstring> pictures;
    std::wstring music, password, step, mode, interval;
    std::int32_t timer;
    bool failed;
  } cases[] = {
      {"a last line of just p is an empty password", "a.jpg\r\n3000\r\n1\r\n5\r\np\r\n", {L"a.jpg"}, L"keep.mp3",
       L"", L"5", L"1", L"3000", 3000, false},
      {"a list item ending in .MP3 becomes the music", "a.jpg\r\nsound.MP3\r\n2000\r\n0\r\n4\r\n", {L"a.jpg"},
       L"sound.MP3", L"old", L"4", L"0", L"2000", 2000, false},
      {"music with another extension stays a picture", "a.jpg\r\nsong.ogg\r\n3000\r\n0\r\n5\r\n",
       {L"a.jpg", L"song.ogg"}, L"keep.mp3", L"old", L"5", L"0", L"3000", 3000, false},
      {"only the last remaining line can be music", "x.wav\r\na.jpg\r\n3000\r\n0\r\n5\r\n", {L"x.wav", L"a.jpg"},
       L"keep.mp3", L"old", L"5", L"0", L"3000", 3000, false},
      {"one line: the list shows it and the step takes it", "C:\\only.jpg\r\n", {L"C:\\only.jpg"}, L"keep.mp3",
       L"old", L"C:\\only.jpg", L"m", L"i", 1234, true},
      {"two lines: the step and the mode are taken, then it fails", "x\r\ny\r\n", {L"x", L"y"}, L"keep.mp3", L"old",
       L"y", L"x", L"i", 1234, true},
      {"letters in the interval line leave the settings lines as pictures",
       "a.jpg\r\nsoon\r\n1\r\n5\r\n", {L"a.jpg"}, L"keep.mp3", L"old", L"5", L"1", L"soon", 1234, true},
      {"a password file with too few lines", "3\r\npREC\r\n", {L"3", L"pREC"}, L"keep.mp3", L"REC", L"3", L"m", L"i",
       1234, true},
      {"an empty file", "", {}, L"keep.mp3", L"old", L"s", L"m", L"i", 1234, true},
  };
  // Every row starts from the same values, so a field a row never reaches shows as its "before"
  // value.
  for (const auto& c : cases) {
    ProjectSettings before;
    before.music = L"keep.mp3";
    before.password = L"old";
    before.step = L"s";
    before.mode = L"m";
    before.interval = L"i";
    before.timerInterval = 1234;
    Opened o = Open(c.bytes, before);
    EXPECT_EQ(o.failed, c.failed) << c.what;
    EXPECT_EQ(o.s.pictures, c.pictures) << c.what;
    EXPECT_EQ(o.s.music, c.music) << c.what;
    EXPECT_EQ(o.s.password, c.password) << c.what;
    EXPECT_EQ(o.s.step, c.step) << c.what;
    EXPECT_EQ(o.s.mode, c.mode) << c.what;
    EXPECT_EQ(o.s.interval, c.interval) << c.what;
    EXPECT_EQ(o.s.timerInterval, c.timer) << c.what;
  }
}

// The mode line is read and handed to the callback before the interval line "x" makes the read
// fail.
TEST(ProjectFile, TheModeIsAppliedBeforeTheIntervalIsRead) {
  // A damaged interval still leaves the mode applied, as the steps before the
  // failure stay done.
  Opened o = Open("a.jpg\r\nx\r\n1\r\n5\r\n");
  EXPECT_TRUE(o.failed);
  EXPECT_EQ(o.modes, std::vector<std::wstring>{L"1"});
}

// What the window holds before an open: every field set, so that a change shows.
ProjectSettings Before() {
  ProjectSettings s;
  s.pictures = {L"C:\\before.jpg"};
  s.music = L"C:\\keep.mp3";
  s.interval = L"4000";
  s.mode = L"1";
  s.step = L"7";
  s.password = L"REC";
  s.timerInterval = 4000;
  return s;
}

// The same seed always gives the same bytes: each byte is the low 8 bits of one mt19937 draw.
std::string RandomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (char& b : bytes) b = static_cast<char>(rng() & 0xFF);
  return bytes;
}

// Each row must fail with its fault and change nothing. This holds even where, as in ReaderRules,
// ReadProjectLines alone would have assigned some fields.
TEST(ProjectFile, FilesThatAreNotProjectsAreRejectedWhole) {
  // The length is passed explicitly because of the embedded NULs; the string would otherwise stop
  // at the first one. The 20 bytes are counted to the final \x10.
  std::string png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20);
  // The appended tail is a valid settings block, so the rejection has to come from the leading
  // bytes.
  png += "\r\n3000\r\n0\r\n5\r\n";
  const struct {
    const char* what;
    std::string bytes;
    ProjectFault fault;
  } cases[] = {
      {"random bytes", RandomBytes(4096, 1), ProjectFault::NotText},
      {"random bytes ending like a project", RandomBytes(300, 2) + "\r\n3000\r\n0\r\n5\r\n", ProjectFault::NotText},
      {"a picture's bytes", png, ProjectFault::NotText},
      {"a NUL in a picture line", std::string("a\0.jpg\r\n3000\r\n0\r\n5\r\n", 20), ProjectFault::NotText},
      {"a tab in a picture line", "a\t.jpg\r\n3000\r\n0\r\n5\r\n", ProjectFault::NotText},
      {"UTF-16 text", std::string("\xFF\xFE" "a\0.\0j\0p\0g\0\r\0\n\0", 16), ProjectFault::NotText},
      {"broken UTF-8 after the mark", "\xEF\xBB\xBF" "C:\\\xD0.jpg\r\n3000\r\n0\r\n5\r\n", ProjectFault::NotText},
      {"an empty file", "", ProjectFault::TooFewLines},
      {"one line", "C:\\only.jpg\r\n", ProjectFault::TooFewLines},
      {"two lines", "x\r\ny\r\n", ProjectFault::TooFewLines},
      {"a password file with too few lines", "0\r\n5\r\npREC\r\n", ProjectFault::TooFewLines},
      {"a text file of a few lines", "Dear friend,\r\nsee you soon.\r\n", ProjectFault::TooFewLines},
      {"letters in the interval", "a.jpg\r\nsoon\r\n1\r\n5\r\n", ProjectFault::BadInterval},
      {"a negative interval", "a.jpg\r\n-3000\r\n1\r\n5\r\n", ProjectFault::BadInterval},
      {"an empty interval", "a.jpg\r\n\r\n1\r\n5\r\n", ProjectFault::BadInterval},
      {"mode 2", "a.jpg\r\n3000\r\n2\r\n5\r\n", ProjectFault::BadMode},
      {"mode 01", "a.jpg\r\n3000\r\n01\r\n5\r\n", ProjectFault::BadMode},
      {"step 0", "a.jpg\r\n3000\r\n0\r\n0\r\n", ProjectFault::BadStep},
      {"step 11", "a.jpg\r\n3000\r\n0\r\n11\r\n", ProjectFault::BadStep},
      {"letters in the step", "a.jpg\r\n3000\r\n0\r\nfast\r\n", ProjectFault::BadStep},
      {"a bad step before a password", "a.jpg\r\n3000\r\n0\r\n12\r\npREC\r\n", ProjectFault::BadStep},
      {"settings only", "3000\r\n0\r\n5\r\n", ProjectFault::NoPictures},
      {"settings and a password only", "3000\r\n0\r\n5\r\npREC\r\n", ProjectFault::NoPictures},
      {"music and settings only", "C:\\song.mp3\r\n3000\r\n0\r\n5\r\n", ProjectFault::NoPictures},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectSettings s = Before();
    EXPECT_EQ(ReadProjectFile(c.bytes, kAnsi, s), c.fault);
    // All or nothing: even a fault found late leaves every field equal to Before().
    EXPECT_EQ(s, Before()) << "nothing of a file that is not a project is taken";
  }
}

TEST(ProjectFile, ProjectsReadWholeInEveryEncoding) {
    const struct {
    const char* what;
    std::string bytes;
    std::vector<std::wstring> pictures;
    std::wstring music, interval, mode, step, password;
  } cases[] = {
      {"the worked example", "C:\\Photos\\a.jpg\r\nC:\\Photos\\b.png\r\nC:\\Music\\song.mp3\r\n4000\r\n1\r\n7\r\n",
       {L"C:\\Photos\\a.jpg", L"C:\\Photos\\b.png"}, L"C:\\Music\\song.mp3", L"4000", L"1", L"7", L""},
      {"no music, no password: the project before had both, this one has neither", "a.jpg\r\n3000\r\n0\r\n5\r\n",
       {L"a.jpg"}, L"", L"3000", L"0", L"5", L""},
      {"music and a password", "a.jpg\r\nb.jpg\r\nm.WAV\r\n2500\r\n0\r\n10\r\npREC2\r\n", {L"a.jpg", L"b.jpg"},
       L"m.WAV", L"2500", L"0", L"10", L"REC2"},
      {"a last line of just p is no password", "a.jpg\r\n3000\r\n1\r\n1\r\np\r\n", {L"a.jpg"}, L"", L"3000", L"1",
       L"1", L""},
      {"ANSI (Windows-1251), LF ends, no break at the end", "C:\\\xD4\xEE\xF2\xEE\\\xEA\xEE\xF2.jpg\n3000\n0\n5",
       {L"C:\\Фото\\кот.jpg"}, L"", L"3000", L"0", L"5", L""},
      {"UTF-8 with the mark", "\xEF\xBB\xBF" "C:\\\xD0\x9E\xD1\x82\xD0\xBF\xD1\x83\xD1\x81\xD0\xBA \xF0\x9F\x8F\x96.jpg\r\n"
       "C:\\\xD0\xBF\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.mp3\r\n3000\r\n1\r\n5\r\n",
       {L"C:\\Отпуск \U0001F3D6.jpg"}, L"C:\\песня.mp3", L"3000", L"1", L"5", L""},
      {"an empty line in the middle is an empty item", "a.jpg\r\n\r\nb.jpg\r\n3000\r\n0\r\n5\r\n",
       {L"a.jpg", L"", L"b.jpg"}, L"", L"3000", L"0", L"5", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectSettings s = Before();
    // ASSERT ends the test at the first row that fails to read, before its fields are checked.
    ASSERT_EQ(ReadProjectFile(c.bytes, kAnsi, s), ProjectFault::None);
    EXPECT_EQ(s.pictures, c.pictures);
    EXPECT_EQ(s.music, c.music);
    EXPECT_EQ(s.interval, c.interval);
    // timerInterval must equal the decimal value of the interval text, for example "2500" gives
    // 2500.
    EXPECT_EQ(s.timerInterval, *ParseDecimal(c.interval));
    EXPECT_EQ(s.mode, c.mode);
    EXPECT_EQ(s.step, c.step);
    EXPECT_EQ(s.password, c.password);
  }
  // What a save writes reads back whole, in the code page and as UTF-8.
  for (const std::wstring& picture : {std::wstring(L"D:\\Фото\\б.BMP"), std::wstring(L"C:\\море \U0001F30A.png")}) {
    // The first picture converts to Cp1251 and the second does not, so one file is written as ANSI
    // and the other as UTF-8. Both must read back equal to what was saved.
    ProjectSettings saved = Before();
    saved.pictures = {picture, L"C:\\c.jpg"};
    saved.password = L"pbkdf2-sha256$600000$c2FsdA==$aGFzaA==";
    // Starts from defaults, so equality shows that every field came from the file.
    ProjectSettings read;
    ASSERT_EQ(ReadProjectFile(EncodeProjectFile(ProjectLines(saved), kAnsi), kAnsi, read), ProjectFault::None);
    EXPECT_EQ(read, saved);
  }
}

// Only a final ".lmv" is removed, in any letter case. Dots in folders or earlier in the name stay,
// another extension such as ".jpg" stays, and both slash kinds separate folders.
TEST(ProjectFile, AProjectIsNamedByItsFileWithoutTheExtension) {
  const struct {
    std::wstring path, name;
  } cases[] = {
      {L"C:\\Проекты\\Отпуск.lmv", L"Отпуск"},
      {L"C:\\a.b\\Море.2024.LMV", L"Море.2024"},
      {L"D:/show/trip.lmv", L"trip"},
      {L"C:\\old\\picture.jpg", L"picture.jpg"},
      {L"C:\\no extension", L"no extension"},
      {L"plain.lmv", L"plain"},
  };
  // The path is printed as UTF-8 so that a failure shows it readably.
  for (const auto& c : cases) EXPECT_EQ(ProjectName(c.path), c.name) << ToUtf8(c.path);
}

}  // namespace
}  // namespace lmv
