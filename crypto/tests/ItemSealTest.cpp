// Sealed package items and the package key. The same tests run natively
// (OpenSSL) and under wine (CNG). The pinned items below were computed
// independently with Python (hashlib.pbkdf2_hmac for the key,
// cryptography's AESGCM for the cipher text and tag):
//
//   key = pbkdf2_hmac('sha256', folded.encode('utf-8'), salt, iterations, 32)
//   header = b'LMVE' + b'\x01' + struct.pack('<I', iterations) + salt + nonce
//   item = header + AESGCM(key).encrypt(nonce, plain, header + struct.pack('<I', position))
//
// so each backend must write them byte for byte and open them: what one
// platform seals, the other opens.
#include "crypto/ItemSeal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "crypto/PasswordRecord.h"

namespace lmv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads two hex digits per byte, like the helper in the AES-GCM tests.
Bytes Hex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

Bytes BytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// Copies the unmasked key out of WithKey so tests can compare keys. Outside WithKey only the copy
// holds it.
Bytes KeyBytes(const PackageKey& key) {
  Bytes out;
  key.WithKey([&](std::span<const std::uint8_t, kAesKeySize> k) { out.assign(k.begin(), k.end()); });
  return out;
}

// Deterministic filler: each byte is bits 16 to 23 of the running seed. Different seeds give
// different bytes, and each size gets its own seed.
Bytes Pattern(std::size_t n, unsigned seed) {
  Bytes out(n);
  for (auto& b : out) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 16);
  }
  return out;
}

struct Pinned {
  const char* what;
  std::u16string password;
  Bytes salt;
  std::uint32_t iterations;
  Bytes nonce;
  std::uint32_t position;
  Bytes plain;
  const char* key;
  const char* sealed;
};

// The first two items share the password, salt and rounds, so they share one key.
std::vector<Pinned> PinnedItems() {
  const Bytes salt = Hex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
  const Bytes nonce = Hex("0102030405060708090a0b0c");
  const char* secretKey = "8d183f6c9198e0b322752bc99858fe3b645800f1f46b780741d0fb349170aedc";
  Bytes first40(40);
  for (std::size_t i = 0; i < first40.size(); ++i) first40[i] = static_cast<std::uint8_t>(i);
  return {
      {"an empty item", u"Secret", salt, 1000, nonce, 0, {}, secretKey,
       "4c4d564501e8030000a0a1a2a3a4a5a6a7a8a9aaabacadaeaf0102030405060708090a0b0cbfe3b02fdccae704d5bb32e551a655c2"},
      {"a short text at position 3", u"Secret", salt, 1000, nonce, 3, BytesOf("A picture's bytes, sealed."), secretKey,
       "4c4d564501e8030000a0a1a2a3a4a5a6a7a8a9aaabacadaeaf0102030405060708090a0b0c8e7fdc63cbecd819996498fdacabe7d17c71"
       "be0cdabfe33b416a185f37302b0d3579bcb71f2f8b4d6325"},
      // "Пароль x": the Latin x is folded, the Cyrillic letters are not.
      {"a Cyrillic password, one round, a position of four bytes", u"Пароль x", Bytes(16, 0x5a), 1, Bytes(12, 0xff),
       0x01020304, first40, "518b39760e1d462579d89b654cd36f11580ff77d236b52b337de130c10fb47e8",
       "4c4d564501010000005a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5affffffffffffffffffffffff1e11c4d3c9ab0e5587a42973f4f5963af96f"
       "61cc21dae1082ac1a25f1b57132dc1b14c8229e584f96df0836f2254d979f586728ec005257e"},
  };
}

TEST(ItemSeal, GivesAndOpensTheBytesComputedElsewhere) {
  for (const Pinned& p : PinnedItems()) {
    SCOPED_TRACE(p.what);
    const PackageKey key =
        PackageKey::Derive(p.password, std::span<const std::uint8_t, 16>(p.salt.data(), 16), p.iterations);
    EXPECT_EQ(KeyBytes(key), Hex(p.key));
    const Bytes sealed =
        SealItemWithNonce(key, p.position, p.plain, std::span<const std::uint8_t, kGcmNonceSize>(p.nonce.data(), 12));
    EXPECT_EQ(sealed, Hex(p.sealed));
    // The output starts non-empty, so a successful open must resize it to the plain length, 0 for
    // the empty item.
    Bytes plain = {1, 2, 3};
    EXPECT_TRUE(UnsealItem(key, p.position, Hex(p.sealed), plain));
    EXPECT_EQ(plain, p.plain);
  }
}

TEST(ItemSeal, RoundTripsItemsOfEverySize) {
  const PackageKey key = PackageKey::Create(u"Secret", 1000);
  // Sizes 15, 16 and 17 sit around the AES block size, and 0 gives an item that is all header and
  // tag.
  for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 4096u, 100000u}) {
    SCOPED_TRACE(size);
    const Bytes plain = Pattern(size, static_cast<unsigned>(size));
    const Bytes sealed = SealItem(key, 7, plain);
    // Every sealed item is exactly 53 bytes longer than its plain bytes.
    ASSERT_EQ(sealed.size(), size + kSealOverhead);
    EXPECT_TRUE(IsSealedItem(sealed));
    const auto header = ReadSealHeader(sealed);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->iterations, 1000u);
    EXPECT_EQ(header->salt, key.salt());
    Bytes back;
    EXPECT_TRUE(UnsealItem(key, 7, sealed, back));
    EXPECT_EQ(back, plain);
    // If any 64-byte run of the plain bytes appears unchanged in the sealed bytes, the cipher did
    // not cover it.
    if (size >= 64) {
      EXPECT_EQ(std::search(sealed.begin(), sealed.end(), plain.begin(), plain.begin() + 64), sealed.end())
          << "the plain bytes show through";
    }
  }
  // A fresh nonce each time: the same bytes sealed twice differ.
  const Bytes plain = Pattern(100, 1);
  const Bytes a = SealItem(key, 0, plain), b = SealItem(key, 0, plain);
  EXPECT_NE(a, b);
  // Bytes 0 to 24 are the magic, version, rounds and salt, which are fixed by the key. The random
  // nonce starts at byte 25.
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 25, b.begin())) << "the same key's salt and rounds";
}

// Whatever is changed, cut off, moved or opened with another key: the item
// does not open, and the caller's buffer holds nothing of it.
TEST(ItemSeal, AnythingChangedDoesNotOpen) {
  const PackageKey key = PackageKey::Create(u"Secret", 1000);
  const Bytes plain = Pattern(100, 42);
  const Bytes sealed = SealItem(key, 2, plain);
  // Passes only if the open fails and the 5-byte 0xEE buffer comes back empty, which follows
  // UnsealItem's promise to empty `plainOut`.
  auto refused = [&](const PackageKey& k, std::uint32_t position, const Bytes& item) {
    Bytes out(5, 0xEE);
    const bool opened = UnsealItem(k, position, item, out);
    return !opened && out.empty();
  };
  // Every bit of every byte: header, cipher text, tag.
  for (std::size_t at = 0; at < sealed.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      Bytes changed = sealed;
      changed[at] ^= static_cast<std::uint8_t>(1 << bit);
      EXPECT_TRUE(refused(key, 2, changed)) << "byte " << at << " bit " << bit;
    }
  }
  // Every length from 0 to 152 is tried. Those under 53 fail the form check, and the rest fail the
  // tag.
  for (std::size_t length = 0; length < sealed.size(); ++length) {
    EXPECT_TRUE(refused(key, 2, Bytes(sealed.begin(), sealed.begin() + static_cast<std::ptrdiff_t>(length))))
        << "cut to " << length << " bytes";
  }
  Bytes longer = sealed;
  longer.push_back(0);
  EXPECT_TRUE(refused(key, 2, longer)) << "a byte added";
  // 0x102 and 0x80000002 differ from 2 only in higher bytes, which shows that all 4 bytes of the
  // position go into the associated data.
  for (std::uint32_t position : {0u, 1u, 3u, 0x102u, 0x80000002u}) {
    EXPECT_TRUE(refused(key, position, sealed)) << "opened at position " << position;
  }

  // Another password with the same salt and rounds; the same password with
  // another salt or another round count.
  const PackageKey otherPassword = PackageKey::Derive(u"Secret!", key.salt(), 1000);
  PackageKey::Salt otherSalt = key.salt();
  otherSalt[0] ^= 1;
  const PackageKey saltedElse = PackageKey::Derive(u"Secret", otherSalt, 1000);
  const PackageKey roundsElse = PackageKey::Derive(u"Secret", key.salt(), 1001);
  for (const PackageKey* other : {&otherPassword, &saltedElse, &roundsElse}) EXPECT_TRUE(refused(*other, 2, sealed));

  Bytes back;
  // "SECRET" folds to the same bytes as "Secret", so the key derived again opens the item.
  EXPECT_TRUE(UnsealItem(PackageKey::Derive(u"SECRET", key.salt(), 1000), 2, sealed, back))
      << "the same key derived again, from the password in other Latin letter case";
  EXPECT_EQ(back, plain);
}

TEST(ItemSeal, OnlyItemsOfTheSealedFormAreTakenForSealed) {
  const PackageKey key = PackageKey::Create(u"x", 1);
  // The smallest sealed item has empty plain bytes: 37 + 0 + 16 = 53.
  const Bytes smallest = SealItem(key, 0, {});
  ASSERT_EQ(smallest.size(), 53u);
  Bytes version2 = smallest;
  version2[4] = 2;
  Bytes otherMagic = smallest;
  otherMagic[3] = 'F';
  // Zeros after the magic and version are enough to count as sealed, because only the form is
  // checked here and nothing is decrypted.
  Bytes padded = BytesOf("LMVE\x01");
  padded.resize(53, 0);
  struct Case {
    const char* what;
    Bytes item;
    bool sealed;
  } cases[] = {
      {"the smallest sealed item", smallest, true},
      {"its header and tag one byte short", Bytes(smallest.begin(), smallest.end() - 1), false},
      {"version 2", version2, false},
      {"another magic", otherMagic, false},
      {"the magic and version followed by zeros", padded, true},
      {"a JPEG", Hex("ffd8ffe000104a46494600010100000100010000ffdb004300080606070605080707070909080a0c140d0c0b0b0c1912130f"),
       false},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsSealedItem(c.item), c.sealed);
    EXPECT_EQ(ReadSealHeader(c.item).has_value(), c.sealed);
  }
}

TEST(PackageKey, FoldsLatinLettersOnlyAndEachPackageHasItsOwnSalt) {
  const PackageKey key = PackageKey::Create(u"Пароль x", 1000);
  struct Case {
    const char16_t* password;
    bool same;
  } cases[] = {{u"Пароль x", true}, {u"Пароль X", true}, {u"пароль x", false}, {u"Пароль x ", false}};
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(KeyBytes(PackageKey::Derive(cases[i].password, key.salt(), 1000)) == KeyBytes(key), cases[i].same)
        << "case " << i;

  // Two keys of one password differ by their salts.
  const PackageKey again = PackageKey::Create(u"Пароль x", 1000);
  EXPECT_NE(again.salt(), key.salt());
  EXPECT_NE(KeyBytes(again), KeyBytes(key));
  // Create without a count uses the full default of 600000 rounds.
  EXPECT_EQ(PackageKey::Create(u"a").iterations(), kPasswordIterations);
}

TEST(PackageKey, RoundCountsOutOfRangeAreRefusedUnread) {
  const PackageKey::Salt salt{};
  // Each call throws before any hashing, so even 0xFFFFFFFF rounds return at once.
  EXPECT_THROW(PackageKey::Derive(u"x", salt, 0), std::invalid_argument);
  EXPECT_THROW(PackageKey::Derive(u"x", salt, kMaxPasswordIterations + 1), std::invalid_argument);
  EXPECT_THROW(PackageKey::Derive(u"x", salt, 0xFFFFFFFFu), std::invalid_argument);
  EXPECT_THROW(PackageKey::Create(u"x", 0), std::invalid_argument);
}

// The key's own bytes stand nowhere in the object, and a key moved away
// leaves nothing behind.
TEST(PackageKey, KeepsTheKeyMaskedAndMovesWithoutACopy) {
  PackageKey key = PackageKey::Create(u"Secret", 1000);
  const Bytes k = KeyBytes(key);
  // Searches the object's raw bytes for any 8-byte run of the key. If found, the key was stored
  // unmasked.
  auto holds = [&](const PackageKey& object, const Bytes& bytes, std::size_t run) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&object);
    const Bytes image(p, p + sizeof object);
    for (std::size_t at = 0; at + run <= bytes.size(); ++at)
      if (std::search(image.begin(), image.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + run)) != image.end())
        return true;
    return false;
  };
  EXPECT_FALSE(holds(key, k, 8)) << "8 bytes of the key stand in the object as they are";

  PackageKey moved = std::move(key);
  EXPECT_EQ(KeyBytes(moved), k);
  // A moved-from key must throw instead of yielding zero bytes.
  EXPECT_THROW(KeyBytes(key), std::logic_error) << "the key moved from holds no key";  // NOLINT(bugprone-use-after-move)
  PackageKey assigned = PackageKey::Create(u"other", 1);
  // The assignment wipes the target's own key and takes the moved key. The source then behaves as
  // a moved-from key.
  assigned = std::move(moved);
  EXPECT_EQ(KeyBytes(assigned), k);
  EXPECT_THROW(KeyBytes(moved), std::logic_error);  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace lmv
