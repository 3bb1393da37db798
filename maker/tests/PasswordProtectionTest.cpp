/*
 * Tests that ProtectWithPassword yields a record that checks entries and a package key equal to
 * what a player derives from the same password, salt and rounds. KeyForPassword must give a key
 * only for an accepted entry against an intact record. The sealer made from that key must bind
 * each item to its position and key. RunSideBySide must run its two functions at the same time,
 * the second on the calling thread, and pass on either one's failure.
 */
#include "maker/PasswordProtection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "crypto/ItemSeal.h"

namespace lmv {
namespace {

// Few rounds: what is tested is which password and salt go in, not the count.
constexpr std::uint32_t kRounds = 1000;

// The bytes are reached only inside WithKey, so they are copied out to let two keys be compared as
// plain vectors.
std::vector<std::uint8_t> KeyBytes(const PackageKey& key) {
  std::vector<std::uint8_t> out;
  key.WithKey([&](std::span<const std::uint8_t, kAesKeySize> k) { out.assign(k.begin(), k.end()); });
  return out;
}

// The key a player derives for `password` from the salt and rounds of `key`.
std::vector<std::uint8_t> PlayersKey(std::u16string_view password, const PackageKey& key) {
  // Only the salt and round count are taken from `key`, so equal bytes mean the same password, up
  // to what the derivation ignores, went in.
  return KeyBytes(PackageKey::Derive(password, key.salt(), key.iterations()));
}

TEST(PasswordProtection, TheRecordChecksThePasswordAndTheKeyIsTheOneAPlayerDerives) {
  const PasswordProtection p = ProtectWithPassword(u"Secret пароль", kRounds);
  // A Latin letter typed in the other case is accepted, a Cyrillic one is not.
  EXPECT_TRUE(CheckPassword(p.record, u"sECRET пароль"));
  EXPECT_FALSE(CheckPassword(p.record, u"Secret ПАРОЛЬ"));
  EXPECT_EQ(p.key.iterations(), kRounds);
  // The derivation ignores the case of Latin letters the same way the record check does.
  EXPECT_EQ(KeyBytes(p.key), PlayersKey(u"SECRET пароль", p.key));
  EXPECT_NE(KeyBytes(p.key), PlayersKey(u"Secret ПАРОЛЬ", p.key));
  // Protecting the same password again draws a new salt, so both the record and the key differ.
  const PasswordProtection again = ProtectWithPassword(u"Secret пароль", kRounds);
  EXPECT_NE(again.record, p.record);
  EXPECT_NE(again.key.salt(), p.key.salt()) << "every password set gets a key of its own";
  EXPECT_THROW(ProtectWithPassword(u"", kRounds), std::invalid_argument);
}

TEST(PasswordProtection, OnlyTheRightPasswordGivesAKey) {
  const std::string record = MakePasswordRecord(u"Secret пароль", kRounds);
  struct Case {
    const char* what;
    std::string record;
    std::u16string entered;
    bool key;
  } cases[] = {
      {"the password as set", record, u"Secret пароль", true},
      {"its Latin letters in another case", record, u"sECRET пароль", true},
      {"its Cyrillic letters in another case", record, u"Secret Пароль", false},
      {"another password", record, u"Secret", false},
      {"nothing typed", record, u"", false},
      {"no record", "", u"Secret пароль", false},
      {"a record damaged", record.substr(0, record.size() - 4), u"Secret пароль", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No key comes for a wrong, empty or Cyrillic-case-changed entry, for an empty record, or for
    // a record with its last 4 bytes cut off.
    const std::optional<PackageKey> key = KeyForPassword(c.record, c.entered, kRounds);
    ASSERT_EQ(key.has_value(), c.key);
    if (key) {
      // Compared with the key derived from the entry as typed, so for "sECRET пароль" this also
      // shows that the key does not depend on Latin case.
      EXPECT_EQ(KeyBytes(*key), PlayersKey(c.entered, *key));
    }
  }
}

TEST(PasswordProtection, TheSealerSealsEachItemForItsPosition) {
  const PasswordProtection p = ProtectWithPassword(u"Secret", kRounds);
  const ItemSealer sealer = SealerFor(p.key);
  EXPECT_EQ(sealer.overhead, kSealOverhead);
  const std::vector<std::uint8_t> plain = {'J', 'F', 'I', 'F', 0, 1, 2, 3, 255};
  const std::vector<std::uint8_t> sealed = sealer.seal(3, plain);
  // 9 plain bytes come out as 9 + kSealOverhead sealed bytes.
  ASSERT_EQ(sealed.size(), plain.size() + sealer.overhead);
  std::vector<std::uint8_t> opened;
  ASSERT_TRUE(UnsealItem(p.key, 3, sealed, opened));
  EXPECT_EQ(opened, plain);
  // The same bytes unsealed at position 2 must fail, as must a key from another password with the
  // same salt and rounds.
  EXPECT_FALSE(UnsealItem(p.key, 2, sealed, opened)) << "sealed for another position";
  const PackageKey other = PackageKey::Derive(u"Other", p.key.salt(), p.key.iterations());
  EXPECT_FALSE(UnsealItem(other, 3, sealed, opened)) << "opened with the key of another password";
}

TEST(PasswordProtection, BothSidesRunAtOnceAndTheirFailuresArrive) {
  std::thread::id there, here;
  // Each side waits until the other has started too: run one after the
  // other, the first would find the second not started.
  std::atomic<int> started{0};
  // Each side counts itself in and then spins for up to 30 s for the other; it returns true only
  // if both arrived, which cannot happen if the two run one after the other.
  auto met = [&] {
    ++started;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (started < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    return started == 2;
  };
  bool thereMet = false, hereMet = false;
  RunSideBySide([&] { there = std::this_thread::get_id(); thereMet = met(); },
                [&] { here = std::this_thread::get_id(); hereMet = met(); });
  EXPECT_TRUE(thereMet && hereMet) << "the two sides did not run at the same time";
  EXPECT_NE(there, here);
  // The second function runs on the thread that called RunSideBySide.
  EXPECT_EQ(here, std::this_thread::get_id());

  bool hereRan = false;
  // A failure on the other thread still lets the calling side run, and it is rethrown here.
  EXPECT_THROW(RunSideBySide([] { throw std::runtime_error("there"); }, [&] { hereRan = true; }), std::runtime_error);
  EXPECT_TRUE(hereRan);
  bool thereEnded = false;
  EXPECT_THROW(RunSideBySide([&] { thereEnded = true; }, [] { throw std::logic_error("here"); }), std::logic_error);
  EXPECT_TRUE(thereEnded) << "the thread is joined before the failure leaves";
}

}  // namespace
}  // namespace lmv
