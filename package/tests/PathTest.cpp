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

std::string Shown(const Path& p) { return PathToUtf8(p); }
std::string Shown(const fs::path& p) { return PathToUtf8(Path(p)); }

TEST(Path, AgreesWithTheStandardPath) {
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
    for (const auto& name : names) EXPECT_EQ(Shown(ours / name), Shown(theirs / name)) << Shown(Path(name));
  }
}

TEST(Path, TakesNarrowTextAsUtf8AndWideTextWhateverTheLocale) {
  const std::string utf8 = "Фото/Лето.jpg";
  const std::wstring wide = L"Фото/Лето.jpg";
  EXPECT_EQ(Path(utf8), Path(wide));
  EXPECT_EQ(PathToUtf8(Path(wide)), utf8);
  EXPECT_EQ(Path(utf8).wstring(), wide);
  Path name = Path(wide).filename();
  name += ".1-2.tmp";
  EXPECT_EQ(PathToUtf8(name), "Лето.jpg.1-2.tmp");
}

TEST(Path, MixesWithTheStandardPath) {
  const fs::path folder = Path(L"Фото");
  const Path name(L"Лето.jpg");
  const auto joined = folder / name;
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
