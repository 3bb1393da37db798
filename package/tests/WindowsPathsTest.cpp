// The archive through real Windows file names: a folder and a file whose names
// hold Cyrillic letters and a character outside the Basic Multilingual Plane.
#include <windows.h>

#include <gtest/gtest.h>

#include "package/QuellorArchiver.h"
#include "package/tests/TestFiles.h"

namespace lmv {
namespace {

std::wstring NameFromArchive(const std::string& bytes) {
  // The name is ANSI when that was lossless, UTF-8 otherwise; try UTF-8 first
  // strictly, then the ANSI code page.
  for (UINT cp : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
    DWORD flags = cp == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) continue;
    std::wstring w(n, L'\0');
    MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
    return w;
  }
  return {};
}

TEST(WindowsPaths, ArchiveRoundTripThroughCyrillicAndEmojiNames) {
  testing::ScratchDir scratch;
  const std::filesystem::path dir = scratch / L"Слайды \U0001F4F7";
  std::filesystem::create_directories(dir);
  const std::wstring pictureName = L"Снимок \U0001F600 лето.jpg";
  const std::filesystem::path picture = dir / pictureName;
  const std::filesystem::path show = dir / L"Показ.exe";

  std::string jpeg(3000, '\0');
  for (std::size_t i = 0; i < jpeg.size(); ++i) jpeg[i] = static_cast<char>(i * 7);
  testing::WriteBytes(picture, jpeg);
  testing::WriteBytes(show, "MZ player");
  ASSERT_TRUE(std::filesystem::exists(picture));

  TQLAFile archive;
  archive.AddFile(picture);
  archive.AddItem("interval.txt", "3000");
  archive.AppendToFile(show);

  TQLAFile loaded;
  loaded.LoadFromFile(show);
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.Items(0).OpenStream().ReadToEnd(), jpeg);
  EXPECT_EQ(NameFromArchive(loaded.Items(0).Name), pictureName);
  EXPECT_EQ(loaded.Items(1).Name, "interval.txt");
  EXPECT_EQ(testing::ReadBytes(show).substr(0, 9), "MZ player");
}

TEST(WindowsPaths, LoadingReadsAFileOthersKeepOpenForWriting) {
  testing::ScratchDir scratch;
  const auto show = scratch / L"открыт.exe";
  testing::WriteBytes(show, "MZ");
  TQLAFile archive;
  archive.AddItem("a.bmp", "BM");
  archive.AppendToFile(show);

  // The player reads its own running executable, which the system keeps open.
  HANDLE other = CreateFileW(show.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  TQLAFile loaded;
  EXPECT_NO_THROW(loaded.LoadFromFile(show));
  CloseHandle(other);
  EXPECT_EQ(loaded.Count(), 1);
}

}  // namespace
}  // namespace lmv
