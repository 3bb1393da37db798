// Packages of slideshows with a password, whose pictures and music are
// sealed: nothing of them stands in the file as it was, the settings entries
// do, and every sealed item opens again at its own position.
#include "package/SlideshowPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_set>

#include "crypto/ItemSeal.h"
#include "crypto/PasswordRecord.h"
#include "package/tests/TestFiles.h"

namespace lmv {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Length of the byte runs that are compared; a secret shorter than this can never be reported as
// found.
constexpr std::size_t kRun = 64;

// Whether any run of kRun bytes of `needle` stands anywhere in `haystack`:
// every offset of both is looked at (rolling hashes of the needle's runs,
// each hit in the haystack compared byte for byte).
bool HoldsARunOf(const std::string& haystack, const std::string& needle) {
  // With fewer than kRun bytes there is no run to compare: the 70-byte picture has seven runs
  // (offsets 0 to 6), while a 63-byte string has none.
  if (haystack.size() < kRun || needle.size() < kRun) return false;
  constexpr std::uint64_t kBase = 1099511628211ull;
  std::uint64_t top = 1;  // kBase^(kRun-1)
  for (std::size_t i = 1; i < kRun; ++i) top *= kBase;
  // Calls `each` with the offset and hash of every run of `s` from the front, and stops as soon as
  // `each` returns true. All arithmetic is on unsigned 64-bit values, so it wraps modulo 2^64 in
  // the same way for the first hash and the rolled ones.
  auto hashes = [&](const std::string& s, auto&& each) {
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < kRun; ++i) h = h * kBase + static_cast<std::uint8_t>(s[i]);
    for (std::size_t at = 0;; ++at) {
      if (each(at, h)) return true;
      if (at + kRun >= s.size()) return false;
      // Takes out the leaving byte, whose weight is top, shifts the rest up one place and adds the
      // entering byte; this gives the same value as hashing the new run from scratch.
      h = (h - static_cast<std::uint8_t>(s[at]) * top) * kBase + static_cast<std::uint8_t>(s[at + kRun]);
    }
  };
  std::unordered_set<std::uint64_t> runs;
  hashes(needle, [&](std::size_t, std::uint64_t h) {
    runs.insert(h);
    return false;
  });
  return hashes(haystack, [&](std::size_t at, std::uint64_t h) {
    // Different runs can have equal hashes, so a hit counts only when the run itself occurs in the
    // needle.
    return runs.count(h) && needle.find(std::string_view(haystack).substr(at, kRun)) != std::string::npos;
  });
}

// Makes the same bytes for the same seed on every run, each byte taken from bits 16 and up of the
// running seed, so different seeds give different files.
std::string Noise(std::size_t n, unsigned seed) {
  std::string out(n, '\0');
  for (char& c : out) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return out;
}

std::vector<std::uint8_t> BytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// The lambda keeps a reference to `key`, so the sealer must not outlive it. Every item is sealed
// with that one key, for its own position.
ItemSealer SealerOf(const PackageKey& key) {
  return {kSealOverhead, [&key](std::uint32_t position, std::span<const std::uint8_t> plain) {
            return SealItem(key, position, plain);
          }};
}

// Input files for one slideshow, written into `dir`: three pictures of different sizes, the
// smallest just over kRun bytes, and a music file. `temp` is handed to the writer for its settings
// files and must be empty afterwards.
struct Show {
  ScratchDir dir, temp;
  const std::string player = "MZ" + Noise(5000, 99);
  const std::vector<std::string> pictures = {Noise(120000, 1), Noise(30000, 2), Noise(70, 3)};
  const std::string music = Noise(80000, 4);
  std::vector<Path> files;
  Show() {
    const char* names[] = {"a.jpg", "b.PNG", "c.bmp"};
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      WriteBytes(dir / names[i], pictures[i]);
      files.push_back(dir / names[i]);
    }
    WriteBytes(dir / "tune.wav", music);
  }
};

TEST(SealedPackage, HoldsNoRunOfAPictureOrOfTheMusic) {
  Show s;
  const PackageKey key = PackageKey::Create(u"Secret", 1000);
  const ItemSealer sealer = SealerOf(key);
  const SlideshowSettings settings{"4000", "1", "7", MakePasswordRecord(u"Secret", 1000)};
  WriteSlideshow(s.player, s.files, s.dir / "tune.wav", settings, s.temp.path(), s.dir / "sealed.exe", &sealer);
  WriteSlideshow(s.player, s.files, s.dir / "tune.wav", settings, s.temp.path(), s.dir / "plain.exe");
  const std::string sealed = ReadBytes(s.dir / "sealed.exe"), plain = ReadBytes(s.dir / "plain.exe");

  std::vector<std::string> secrets = s.pictures;
  secrets.push_back(s.music);
  for (std::size_t i = 0; i < secrets.size(); ++i) {
    SCOPED_TRACE(i);
    // The plain package is checked first to show that the search does find each secret, so not
    // finding it in the sealed package means something.
    EXPECT_TRUE(HoldsARunOf(plain, secrets[i])) << "the look does not find what stands there";
    EXPECT_FALSE(HoldsARunOf(sealed, secrets[i]));
  }
  EXPECT_TRUE(std::filesystem::is_empty(s.temp.path()));

  TQLAFile a;
  a.LoadFromFile(s.dir / "sealed.exe");
  // Three pictures, the music and the four settings entries, in that order.
  ASSERT_EQ(a.Count(), 8);
  const char* names[] = {"a.jpg", "b.PNG", "c.bmp", "tune.wav", "interval.txt", "regim.txt", "timeeffect.txt",
                         "passtext.txt"};
  for (int i = 0; i < a.Count(); ++i) EXPECT_EQ(a.Items(i).Name, names[i]);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    const std::string item = a.Items(i).OpenStream().ReadToEnd();
    const auto header = ReadSealHeader(BytesOf(item));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->salt, key.salt()) << "one key for the package";
    EXPECT_EQ(header->iterations, 1000u);
    std::vector<std::uint8_t> opened;
    // Each item opens only with the position it stands at, 0 to 3 here.
    ASSERT_TRUE(UnsealItem(key, static_cast<std::uint32_t>(i), BytesOf(item), opened));
    EXPECT_EQ(std::string(opened.begin(), opened.end()), secrets[static_cast<std::size_t>(i)]);
  }
  // The settings entries, the password record included, stand as they are.
  EXPECT_EQ(a.Items(4).OpenStream().ReadToEnd(), "4000");
  EXPECT_EQ(a.Items(5).OpenStream().ReadToEnd(), "1");
  EXPECT_EQ(a.Items(6).OpenStream().ReadToEnd(), "7");
  EXPECT_EQ(a.Items(7).OpenStream().ReadToEnd(), settings.password);
  EXPECT_EQ(sealed.substr(0, s.player.size()), s.player);
  // Sealing grows each of the four sealed items by exactly kSealOverhead and leaves the player and
  // the settings untouched.
  EXPECT_EQ(sealed.size(), plain.size() + 4 * kSealOverhead);
}

// A sealer of our own that anyone can check: the position, then the bytes
// backwards.
std::vector<std::uint8_t> Reversed(std::uint32_t position, std::span<const std::uint8_t> plain) {
  std::vector<std::uint8_t> out(plain.size() + 1);
  // The position is written as a digit, which is one character for positions 0 to 9. With that one
  // extra byte the output matches the overhead of 1 that the sealer below declares.
  out[0] = static_cast<std::uint8_t>('0' + position);
  std::reverse_copy(plain.begin(), plain.end(), out.begin() + 1);
  return out;
}

TEST(SealedPackage, TheWriterAndTheArchiveContainerSealEachItemForItsPosition) {
  Show s;
  const ItemSealer sealer{1, Reversed};
  const SlideshowSettings settings{"3000", "0", "5", "record"};
  WriteSlideshow(s.player, s.files, s.dir / "tune.wav", settings, s.temp.path(), s.dir / "show.exe", &sealer);

  WriteBytes(s.dir / "expected.exe", s.player);
  TQLAFile a;
  AddSlideshowItems(a, s.files, s.dir / "tune.wav", settings, s.temp.path(), &sealer);
  a.AppendToFile(s.dir / "expected.exe");
  // Writing straight to the target must give the same bytes as building the archive in memory and
  // appending it to a copy of the player.
  EXPECT_TRUE(ReadBytes(s.dir / "show.exe") == ReadBytes(s.dir / "expected.exe"));

  ASSERT_EQ(a.Count(), 8);
  std::vector<std::string> secrets = s.pictures;
  secrets.push_back(s.music);
  for (std::size_t i = 0; i < secrets.size(); ++i) {
    // Item i must hold exactly what Reversed makes for position i, so a wrong position shows up as
    // a wrong first byte.
    const auto expected = Reversed(static_cast<std::uint32_t>(i), BytesOf(secrets[i]));
    EXPECT_EQ(a.Items(static_cast<int>(i)).OpenStream().ReadToEnd(), std::string(expected.begin(), expected.end()))
        << "item " << i;
  }
  EXPECT_EQ(SettingText(SettingsItem(a, SettingsEntry::Password)), "record") << "the settings are not sealed";
  EXPECT_TRUE(std::filesystem::is_empty(s.temp.path()));
}

TEST(SealedPackage, ABuildThatCannotSealLeavesNothingBehind) {
  Show s;
  WriteBytes(s.dir / "show.exe", "the older slideshow");
  // Throws at position 1, the second picture, after position 0 has been sealed.
  const ItemSealer failing{1, [](std::uint32_t position, std::span<const std::uint8_t> plain) {
                             if (position == 1) throw CryptoError("no random numbers");
                             return Reversed(position, plain);
                           }};
  const ItemSealer working{1, Reversed};
  struct Case {
    const char* what;
    const ItemSealer* sealer;
    SlideshowSettings settings;
  } cases[] = {
      {"the second picture cannot be sealed", &failing, {"3000", "0", "5", "record"}},
      {"sealed items without a password record", &working, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_ANY_THROW(WriteSlideshow(s.player, s.files, {}, c.settings, s.temp.path(), s.dir / "show.exe", c.sealer));
    EXPECT_EQ(ReadBytes(s.dir / "show.exe"), "the older slideshow");
    TQLAFile a;
    EXPECT_ANY_THROW(AddSlideshowItems(a, s.files, {}, c.settings, s.temp.path(), c.sealer));
    // Position 0 may already have been added before the failure at position 1, but nothing more.
    EXPECT_LE(a.Count(), 1) << "no item after the one that could not be sealed";
    for (int i = 0; i < a.Count(); ++i) EXPECT_NE(a.Items(i).OpenStream().ReadToEnd(), s.pictures[0]) << "added plain";
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(s.dir.path())) files += e.is_regular_file();
    // No temporary or partly written output may stay next to the target.
    EXPECT_EQ(files, 5u) << "three pictures, the music and the older slideshow";
    EXPECT_TRUE(std::filesystem::is_empty(s.temp.path()));
  }
}

}  // namespace
}  // namespace lmv
