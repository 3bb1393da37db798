// lmv::Path against std::filesystem::path, which it stands in for: the last
// name, the folder above and a name joined to a folder come out the same for
// the paths the programs meet (on Windows: drives, shares, both separators).
#include "package/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "package/FileIO.h"
#include "package/tests/TestFiles.h"

namespace lmv {
namespace {

namespace fs = std::filesystem;

// Both kinds of path are compared through their UTF-8 text, so a mismatch prints readably.
std::string Shown(const Path& p) { return PathToUtf8(p); }
std::string Shown(const fs::path& p) { return PathToUtf8(Path(p)); }

TEST(Path, AgreesWithTheStandardPath) {
  // The list ends with an empty path. The Windows entries cover a bare drive, a drive-relative
  // name, a trailing and a doubled separator, a share and both separator kinds.
  const std::vector<Path::string_type> paths = {
#ifdef _WIN32
      L"show.exe", L"C:\\Users\\anna\\show.exe", L"C:\\show.exe", L"C:\\", L"C:", L"C:show.exe", L"c:/photos/a.jpg",
      L"C:\\photos\\", L"C:\\photos\\\\a.jpg", L"\\\\server\\share\\a.jpg", L"\\photos\\a.jpg", L"photos\\a.jpg",
      L"C:\\Temp\\LumiverPlayer-1-2-3\\music.mp3", L"C:\\Фото\\Лето.jpg",
#else
      "show.exe", "/home/anna/show.exe", "/show.exe", "/", "photos/", "photos//a.jpg", "photos/a.jpg",
      "/tmp/LumiverPlayer-1-2-3/music.mp3", "/home/anna/Фото/Лето.jpg",
#endif
      {}};
  // The last name holds a separator, so joining it adds two components.
  const std::vector<Path::string_type> names = {
#ifdef _WIN32
      L"music.wav", L"Лето.jpg", L"sub\\a.jpg",
#else
      "music.wav", "Лето.jpg", "sub/a.jpg",
#endif
  };
  for (const auto& text : paths) {
    const Path ours(text);
    const fs::path theirs(text);
    SCOPED_TRACE(Shown(ours));
    EXPECT_EQ(Shown(ours.filename()), Shown(theirs.filename()));
    EXPECT_EQ(Shown(ours.parent_path()), Shown(theirs.parent_path()));
    // Each name is joined to each path, and both kinds of path must give the same text.
    for (const auto& name : names) EXPECT_EQ(Shown(ours / name), Shown(theirs / name)) << Shown(Path(name));
  }
}

TEST(Path, TakesNarrowTextAsUtf8AndWideTextWhateverTheLocale) {
  const std::string utf8 = "Фото/Лето.jpg";
  const std::wstring wide = L"Фото/Лето.jpg";
  // The same UTF-8 bytes and wide text must make equal paths, whatever the locale.
  EXPECT_EQ(Path(utf8), Path(wide));
  EXPECT_EQ(PathToUtf8(Path(wide)), utf8);
  EXPECT_EQ(Path(utf8).wstring(), wide);
  Path name = Path(wide).filename();
  // += appends to the name itself without a separator, as temporary names need.
  name += ".1-2.tmp";
  EXPECT_EQ(PathToUtf8(name), "Лето.jpg.1-2.tmp");
}

// The temporary file of a replacing write: beside its target, named after it,
// "<target name>.<process>-<counter>.tmp", and another at every call.
TEST(TemporaryPathBeside, NamesAnotherFileBesideTheTargetAtEveryCall) {
  // Built from narrow text, which Path takes as UTF-8.
  const Path target = Path(std::string("Фото")) / Path(std::string("Лето.exe"));
  const Path first = TemporaryPathBeside(target);
  const Path second = TemporaryPathBeside(target);
  EXPECT_NE(first, second);
  for (const Path& temporary : {first, second}) {
    SCOPED_TRACE(PathToUtf8(temporary));
    EXPECT_EQ(temporary.parent_path(), target.parent_path());
    const std::string name = PathToUtf8(temporary.filename());
    const std::string prefix = "Лето.exe.", suffix = ".tmp";
    ASSERT_GT(name.size(), prefix.size() + suffix.size());
    EXPECT_EQ(name.substr(0, prefix.size()), prefix);
    EXPECT_EQ(name.substr(name.size() - suffix.size()), suffix);
    // The text between prefix and suffix, e.g. "1234-7" from "Лето.exe.1234-7.tmp", must be digits
    // with exactly one dash and something on each side of it.
    const std::string numbers = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t dash = numbers.find('-');
    ASSERT_NE(dash, std::string::npos);
    EXPECT_GT(dash, 0u) << "the process";
    EXPECT_LT(dash + 1, numbers.size()) << "the counter";
    EXPECT_EQ(numbers.find_first_not_of("0123456789-"), std::string::npos);
    EXPECT_EQ(numbers.find('-', dash + 1), std::string::npos);
  }
}

TEST(Path, MixesWithTheStandardPath) {
  const fs::path folder = Path(L"Фото");
  const Path name(L"Лето.jpg");
  const auto joined = folder / name;
  // A standard path joined with a Path stays a standard path, while a Path joined with text stays
  // a Path.
  static_assert(std::is_same_v<decltype(joined), const fs::path>, "a path made of both is a standard one");
  static_assert(std::is_same_v<decltype(Path(folder) / "Лето.jpg"), Path>, "text joins a Path as a Path");
  const Path ours = joined;
  EXPECT_EQ(ours.native(), joined.native());
  EXPECT_TRUE(ours == joined);
  EXPECT_TRUE(joined == ours);
  EXPECT_EQ(Path(folder) / name, ours);
  EXPECT_EQ(fs::path(name / fs::path("x")).filename(), "x");
}

TEST(RemovePath, RemovesAFileOrAnEmptyFolderAndNothingElse) {
  testing::ScratchDir dir;
  const fs::path file = dir / "a.wav", empty = dir / "empty", full = dir / "full";
  testing::WriteBytes(file, "RIFF");
  fs::create_directory(empty);
  fs::create_directory(full);
  testing::WriteBytes(full / "b.wav", "RIFF");

  // RemovePath reports whether it removed anything: true for a file or an empty folder, false for
  // a folder with contents or a missing file.
  EXPECT_TRUE(RemovePath(file));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(RemovePath(empty));
  EXPECT_FALSE(fs::exists(empty));
  EXPECT_FALSE(RemovePath(full)) << "a folder that is not empty stays";
  EXPECT_TRUE(fs::exists(full / "b.wav"));
  EXPECT_FALSE(RemovePath(dir / "missing.wav"));
}

}  // namespace
}  // namespace lmv
