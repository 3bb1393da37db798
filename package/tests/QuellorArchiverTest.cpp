/*
 * Tests the archive container against its documented layout. Helpers build records and trailers
 * byte by byte, apart from the writer, and each test writes a host file, appends or loads, and
 * compares names and bytes. The lazy reader is checked against the whole read on shared sample
 * files, for in-place views, for leaving items unchanged on ReadBytes, for concurrent reads and
 * for the file's state while items exist. A table of damaged archives must give a read error in
 * both readers and keep the items before the damage.
 */
#include "package/QuellorArchiver.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "package/tests/TestFiles.h"

namespace lmv {
namespace {

using testing::Int32;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Offset and count as int32 little-endian plus the 7-byte magic: 15 bytes, the trailer size.
std::string Trailer(std::int32_t offset, std::int32_t count) {
  return Int32(offset) + Int32(count) + "QLA_ARC";
}

// Name length, data length, name, data; Record("a", "b") is 10 bytes.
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
  // 100 host bytes, a record of 8 + 5 + 3 = 16 bytes and the 15-byte trailer make 131; the
  // trailer's offset, 100, is 0x64.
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
  // "MZ program" is 10 bytes, so the trailer holds offset 10 and count 0.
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
  // An empty name, empty data and a 70000-byte item probe the edges of the record format.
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
  // Loading never replaces: the second load adds the same item again after the first.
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
  // The second trailer is now the file's last 15 bytes, so the first archive is read as part of
  // the host.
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
  // A stream read to its end yields nothing more until OpenStream rewinds it.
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
  // Bit 0x20 is toggled in each magic byte in turn, so every byte is tested as a mismatch on its
  // own; the item added before must survive.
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
  // AppendToFile needs an existing file and must not create one.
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

// --- Reading lazily: names and lengths at once, bytes when asked for.

// Files that both ways of reading must see alike.
struct Archived {
  const char* what;
  std::string bytes;
};

std::vector<Archived> SampleFiles() {
  std::string binary;
  for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
  const std::string big(3 << 20, 'B');  // more than one block of copying
  // The offsets follow the hosts. "MZ" plus 500 zeros is 502. In the two-archive case the second
  // record starts after "host" (4), the first record (8 + 5 + 1 = 14) and the first trailer (15),
  // at 33. The last case must load without error in both readers.
  return {
      {"several items", "MZ" + std::string(500, '\0') + Record("b.jpg", binary) + Record("", "no name") +
                            Record("empty.txt", "") + Record("big.png", big) + Trailer(502, 4)},
      {"no items", "host" + Trailer(4, 0)},
      {"two archives, the second found",
       "host" + Record("first", "1") + Trailer(4, 1) + Record("second", "22") + Trailer(4 + 14 + 15, 1)},
      {"no archive", "just a program, no archive at its end"},
      {"a count of zero or less", "host" + Record("a", "b") + Trailer(4, -3)},
  };
}

TEST(QuellorArchiverLazy, SeesWhatTheWholeReadSees) {
  ScratchDir dir;
  for (const Archived& a : SampleFiles()) {
    SCOPED_TRACE(a.what);
    const auto host = dir / "host.bin";
    WriteBytes(host, a.bytes);
    TQLAFile whole, lazy;
    whole.LoadFromFile(host);
    lazy.OpenFromFile(host);
    ASSERT_EQ(lazy.Count(), whole.Count());
    for (int i = 0; i < whole.Count(); ++i) {
      EXPECT_EQ(lazy.Items(i).Name, whole.Items(i).Name);
      EXPECT_EQ(lazy.Items(i).Size(), whole.Items(i).Size());
      EXPECT_EQ(lazy.Items(i).ReadBytes(), whole.Items(i).ReadBytes());
      // Views come from both: the lazy item's from the file, the whole item's from its held
      // stream.
      for (const TQLAFile* a : {&lazy, &whole}) {
        const TItemView v = a->Items(i).View();
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(v.data()), v.size()) == whole.Items(i).ReadBytes())
            << "viewed in place, item " << i;
      }
      // OpenStream comes last because it moves the lazy item's bytes into its stream.
      EXPECT_EQ(lazy.Items(i).OpenStream().ReadToEnd(), whole.Items(i).Stream.Bytes());
    }
    // Written out again, both give the same file.
    WriteBytes(dir / "a.bin", "X");
    WriteBytes(dir / "b.bin", "X");
    whole.AppendToFile(dir / "a.bin");
    lazy.AppendToFile(dir / "b.bin");
    // Appending must not depend on whether an item's bytes are held or still in the file.
    EXPECT_TRUE(ReadBytes(dir / "a.bin") == ReadBytes(dir / "b.bin"));
  }
}

TEST(QuellorArchiverLazy, ReadsTheBytesOnlyWhenAskedAndKeepsTheFileFromWriters) {
  ScratchDir dir;
  const auto host = dir / "show.exe";
  WriteBytes(host, "MZ" + Record("a.jpg", "AAAA") + Record("b.jpg", "BBBB") + Trailer(2, 2));
  TQLAFile lazy;
  lazy.OpenFromFile(host);
  ASSERT_EQ(lazy.Count(), 2);
  EXPECT_EQ(lazy.Items(1).Size(), 4);
  // Size comes from the record header alone; the stream stays empty until OpenStream.
  EXPECT_TRUE(lazy.Items(1).Stream.Bytes().empty()) << "nothing read yet";
  EXPECT_EQ(lazy.Items(1).ReadBytes(), "BBBB");
  EXPECT_TRUE(lazy.Items(1).Stream.Bytes().empty()) << "ReadBytes leaves the item as it was";
  EXPECT_EQ(lazy.Items(0).OpenStream().ReadToEnd(), "AAAA");
  EXPECT_EQ(lazy.Items(0).Stream.Bytes(), "AAAA") << "OpenStream keeps what it read";
#ifdef _WIN32
  // On Windows a writer is refused until both archives holding items from the file are cleared.
  EXPECT_THROW(File::Open(host, File::Mode::ReadWriteExisting), FileError) << "no writer while the show runs";
  TQLAFile other;
  EXPECT_NO_THROW(other.OpenFromFile(host)) << "other readers are welcome";
  other.Clear();
  lazy.Clear();
  EXPECT_NO_THROW(File::Open(host, File::Mode::ReadWriteExisting)) << "the file is let go with the items";
#else
  // Without share modes a writer can change the file under the items: they
  // read what is there when they are asked, and a file cut short is a read
  // error, not bytes made up.
  std::filesystem::resize_file(host, 2 + 13 + 4);
  // The file was cut to 2 + 13 + 4 = 19 bytes: "MZ" plus the whole first record (8 + 5 header
  // bytes, four data bytes). Item 0 still reads, while item 1 lies wholly past the end.
  EXPECT_EQ(lazy.Items(0).ReadBytes(), "AAAA");
  for (bool inPlace : {false, true}) {
    try {
      // Both the copying read and the in-place view must report the cut as a Read error.
      inPlace ? static_cast<void>(lazy.Items(1).View()) : static_cast<void>(lazy.Items(1).ReadBytes());
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_EQ(e.kind(), FileError::Kind::Read);
    }
  }
#endif
}

TEST(QuellorArchiverLazy, ThreadsReadItemsAtTheSameTime) {
  ScratchDir dir;
  const auto host = dir / "show.exe";
  std::string file = "MZ";
  std::vector<std::string> contents;
  for (int i = 0; i < 4; ++i) {
    contents.push_back(std::string(100000 + i, static_cast<char>('a' + i)));
    file += Record("p" + std::to_string(i) + ".jpg", contents.back());
  }
  WriteBytes(host, file + Trailer(2, 4));
  TQLAFile lazy;
  lazy.OpenFromFile(host);
  // One counter per thread, so no two threads write the same element.
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 40; ++k) {
        // Each thread starts at a different item and cycles through all four, ten reads of each.
        const int i = (t + k) % 4;
        if (lazy.Items(i).ReadBytes() != contents[i]) ++wrong[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(QuellorArchiverLazy, MissingFileIsAnOpenError) {
  ScratchDir dir;
  TQLAFile lazy;
  try {
    lazy.OpenFromFile(dir / "missing.exe");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.kind(), FileError::Kind::Open);
  }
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
  // Each damaged file is read both ways, each time into a fresh archive.
  for (bool lazily : {false, true}) {
    SCOPED_TRACE(lazily ? "read lazily" : "read whole");
    TQLAFile loaded;
    try {
      lazily ? loaded.OpenFromFile(host) : loaded.LoadFromFile(host);
      ADD_FAILURE() << "no error for " << GetParam().what;
    } catch (const FileError& e) {
      EXPECT_EQ(e.kind(), FileError::Kind::Read) << e.what();
    }
    // Items read before the damaged record stay.
    EXPECT_EQ(loaded.Count(), GetParam().itemsKept);
    if (loaded.Count() > 0) {
      EXPECT_EQ(loaded.Items(0).Name, "good");
      EXPECT_EQ(loaded.Items(0).ReadBytes(), "1234");
    }
  }
}

// A 4-byte host, so Trailer(4, …) points just past it and the good record is item 0.
const std::string kHost = "HOST";
const std::string kGood = Record("good", "1234");

// The cases cover a file too short for a trailer, lengths that are negative or run past the file,
// and a count or data length far beyond the file's size, which must fail without allocating that
// much. An offset outside the file keeps no item.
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
      // Test names may hold only letters, digits and underscores, so anything else becomes '_';
      // the cast to unsigned char keeps isalnum defined for bytes above 127.
      for (auto& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return n;
    });

}  // namespace
}  // namespace lmv
