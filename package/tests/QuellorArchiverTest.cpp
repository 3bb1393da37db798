#include "package/QuellorArchiver.h"

#include <gtest/gtest.h>

#include "package/tests/TestFiles.h"

namespace lmv {
namespace {

using testing::Int32;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

std::string Trailer(std::int32_t offset, std::int32_t count) {
  return Int32(offset) + Int32(count) + "QLA_ARC";
}

std::string Record(const std::string& name, const std::string& data) {
  return Int32(static_cast<std::int32_t>(name.size())) + Int32(static_cast<std::int32_t>(data.size())) + name + data;
}

TEST(QuellorArchiver, AppendsTheDocumentedBytes) {
  ScratchDir dir;
  auto host = dir / "host.bin";
  WriteBytes(host, std::string(100, 'x'));
  TQLAFile archive;
  archive.AddItem("a.txt", "abc");
  archive.AppendToFile(host);

  std::string bytes = ReadBytes(host);
  ASSERT_EQ(bytes.size(), 131u);
  EXPECT_EQ(bytes.substr(0, 100), std::string(100, 'x'));
  const unsigned char expected[] = {0x05, 0, 0, 0, 0x03, 0, 0, 0, 0x61, 0x2E, 0x74, 0x78, 0x74, 0x61, 0x62, 0x63,
                                    0x64, 0, 0, 0, 0x01, 0, 0, 0, 'Q', 'L', 'A', '_', 'A', 'R', 'C'};
  EXPECT_EQ(bytes.substr(100), std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST(QuellorArchiver, EmptyListAppendsOnlyTheTrailer) {
  ScratchDir dir;
  auto host = dir / "host.bin";
  WriteBytes(host, "MZ program");
  TQLAFile().AppendToFile(host);
  EXPECT_EQ(ReadBytes(host), "MZ program" + Trailer(10, 0));

  TQLAFile loaded;
  loaded.LoadFromFile(host);
  EXPECT_EQ(loaded.Count(), 0);
}

TEST(QuellorArchiver, RoundTripKeepsOrderNamesAndBytes) {
  ScratchDir dir;
  auto host = dir / "player.exe";
  WriteBytes(host, "MZ" + std::string(500, '\0'));
  std::string binary;
  for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));

  TQLAFile archive;
  archive.AddItem("b.jpg", binary);
  archive.AddItem("", "data without a name");
  archive.AddItem("empty.txt", "");
  archive.AddItem("A.PNG", std::string(70000, 'p'));
  archive.AppendToFile(host);
  EXPECT_EQ(archive.Count(), 4) << "appending does not change the list";

  TQLAFile loaded;
  loaded.LoadFromFile(host);
  ASSERT_EQ(loaded.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(loaded.Items(i).Name, archive.Items(i).Name);
    EXPECT_EQ(loaded.Items(i).OpenStream().ReadToEnd(), archive.Items(i).Stream.Bytes());
  }
}

TEST(QuellorArchiver, LoadingAppendsToTheList) {
  ScratchDir dir;
  auto host = dir / "host.bin";
  WriteBytes(host, "host");
  TQLAFile archive;
  archive.AddItem("one", "1");
  archive.AppendToFile(host);

  TQLAFile loaded;
  loaded.LoadFromFile(host);
  loaded.LoadFromFile(host);
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.Items(1).Name, "one");
}

TEST(QuellorArchiver, OnlyTheLastArchiveIsFound) {
  ScratchDir dir;
  auto host = dir / "host.bin";
  WriteBytes(host, "host");
  TQLAFile first, second;
  first.AddItem("first", "1");
  second.AddItem("second", "2");
  first.AppendToFile(host);
  second.AppendToFile(host);

  TQLAFile loaded;
  loaded.LoadFromFile(host);
  ASSERT_EQ(loaded.Count(), 1);
  EXPECT_EQ(loaded.Items(0).Name, "second");
}

TEST(QuellorArchiver, OpenStreamRewinds) {
  TQLAFile archive;
  archive.AddItem("x", "hello");
  auto& s = archive.Items(0).OpenStream();
  EXPECT_EQ(s.ReadToEnd(), "hello");
  EXPECT_EQ(s.ReadToEnd(), "");
  EXPECT_EQ(archive.Items(0).OpenStream().ReadToEnd(), "hello");
}

TEST(QuellorArchiver, ItemsOutsideTheListThrow) {
  TQLAFile archive;
  archive.AddItem("x", "1");
  EXPECT_THROW(archive.Items(-1), std::out_of_range);
  EXPECT_THROW(archive.Items(1), std::out_of_range);
  archive.Clear();
  EXPECT_EQ(archive.Count(), 0);
  EXPECT_THROW(archive.Items(0), std::out_of_range);
}

TEST(QuellorArchiver, AFileWithoutTheMagicAddsNothingAndIsNoError) {
  ScratchDir dir;
  auto host = dir / "host.bin";
  std::string good = "host" + Record("a", "b") + Trailer(4, 1);
  for (std::size_t k = good.size() - 7; k < good.size(); ++k) {
    std::string bad = good;
    bad[k] ^= 0x20;
    WriteBytes(host, bad);
    TQLAFile loaded;
    loaded.AddItem("kept", "");
    EXPECT_NO_THROW(loaded.LoadFromFile(host)) << "magic byte " << k;
    EXPECT_EQ(loaded.Count(), 1) << "magic byte " << k;
  }
}

TEST(QuellorArchiver, MissingFilesAreOpenErrors) {
  ScratchDir dir;
  TQLAFile archive;
  try {
    archive.AddFile(dir / "missing.jpg");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.kind(), FileError::Kind::Open);
  }
  EXPECT_EQ(archive.Count(), 0);
  EXPECT_THROW(archive.AppendToFile(dir / "missing.exe"), FileError);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.exe"));
  EXPECT_THROW(archive.LoadFromFile(dir / "missing.exe"), FileError);
}

TEST(QuellorArchiver, AddFileNamesTheItemAfterTheFile) {
  ScratchDir dir;
  WriteBytes(dir / "Photo 1.JPG", "jpeg bytes");
  TQLAFile archive;
  archive.AddFile(dir / "Photo 1.JPG");
  ASSERT_EQ(archive.Count(), 1);
  EXPECT_EQ(archive.Items(0).Name, "Photo 1.JPG");
  EXPECT_EQ(archive.Items(0).Stream.Bytes(), "jpeg bytes");
}

// Damaged archives: each is a read error that keeps the items read before the
// damaged record, and none may allocate more than the file holds.
struct Damaged {
  const char* what;
  std::string bytes;
  int itemsKept;
};

class DamagedArchive : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedArchive, IsAReadErrorKeepingEarlierItems) {
  ScratchDir dir;
  auto host = dir / "host.bin";
  WriteBytes(host, GetParam().bytes);
  TQLAFile loaded;
  try {
    loaded.LoadFromFile(host);
    FAIL() << "no error for " << GetParam().what;
  } catch (const FileError& e) {
    EXPECT_EQ(e.kind(), FileError::Kind::Read) << e.what();
  }
  EXPECT_EQ(loaded.Count(), GetParam().itemsKept);
  if (loaded.Count() > 0) {
    EXPECT_EQ(loaded.Items(0).Name, "good");
  }
}

const std::string kHost = "HOST";
const std::string kGood = Record("good", "1234");

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedArchive,
    ::testing::Values(
        Damaged{"shorter than a trailer", "QLA_ARC", 0},
        Damaged{"empty file", "", 0},
        Damaged{"data runs past the end", kHost + kGood + Int32(3) + Int32(500) + "abc" + Trailer(4, 2), 1},
        Damaged{"name runs past the end", kHost + kGood + Int32(900) + Int32(0) + Trailer(4, 2), 1},
        Damaged{"negative name length", kHost + kGood + Int32(-1) + Int32(0) + Trailer(4, 2), 1},
        Damaged{"negative data length", kHost + kGood + Int32(0) + Int32(-5) + Trailer(4, 2), 1},
        Damaged{"more items than the file holds", kHost + kGood + Trailer(4, 2000000000), 1},
        Damaged{"2 GiB of data in a small file",
                kHost + kGood + Int32(1) + Int32(0x7FFFFFFF) + "n" + std::string(1000, 'd') + Trailer(4, 2), 1},
        Damaged{"offset before the file", kHost + kGood + Trailer(-100, 1), 0},
        Damaged{"offset beyond the file", kHost + kGood + Trailer(1 << 30, 1), 0}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (auto& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return n;
    });

}  // namespace
}  // namespace lmv
