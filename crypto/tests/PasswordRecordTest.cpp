// The password record. The same tests run natively (OpenSSL) and under wine
// (CNG): the vectors and the fixed records below were computed independently
// (Python's hashlib.pbkdf2_hmac), so both backends must give the same bytes.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "crypto/PasswordRecord.h"

namespace lmv {
namespace {

std::vector<std::uint8_t> BytesOf(std::string_view s) { return {s.begin(), s.end()}; }

std::string HexOf(std::span<const std::uint8_t> bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

TEST(Pbkdf2Sha256, TestVectors) {
  struct Vector {
    std::string password, salt;
    std::uint32_t iterations;
    const char* hex;  // the derived key; its length is the output length
  };
  using namespace std::string_view_literals;
  const Vector vectors[] = {
      {"password", "salt", 1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
      {"password", "salt", 2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
      {"password", "salt", 4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
      // Longer than one SHA-256 block of output: two blocks, the second cut short.
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
      {std::string("pass\0word"sv), std::string("sa\0lt"sv), 4096, "89b69d0516f829893c696226650a8687"},
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
      // A password longer than the 64-byte HMAC block is hashed first.
      {std::string(100, 'x'),
       "0123456789abcdef", 1000, "15d47c0768c0818b8f6d0160b7a5f0f697256000890573df3df8a6de1060fe51"},
      {"\xD0\x9F\xD0\x90\xD0\xA0\xD0\x9E\xD0\x9B\xD0\xAC",  // "ПАРОЛЬ" in UTF-8
       std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"sv), 10,
       "b64befa915c56d49067eead9b1c17c15925723993986a9994e94e7e734d5cb71"},
  };
  for (const Vector& v : vectors) {
    SCOPED_TRACE(std::string(v.password) + " / " + std::to_string(v.iterations));
    std::vector<std::uint8_t> out(std::string_view(v.hex).size() / 2);
    Pbkdf2Sha256(BytesOf(v.password), BytesOf(v.salt), v.iterations, out);
    EXPECT_EQ(HexOf(out), v.hex);
  }
}

TEST(PasswordRecord, RoundTripWithTheDefaultIterations) {
  const std::string record = MakePasswordRecord(u"Secret");
  // pbkdf2-sha256$600000$<16 bytes: 24 characters>$<32 bytes: 44 characters>
  ASSERT_EQ(record.rfind("pbkdf2-sha256$600000$", 0), 0u) << record;
  const std::string rest = record.substr(std::string("pbkdf2-sha256$600000$").size());
  ASSERT_EQ(rest.size(), 24u + 1 + 44) << record;
  EXPECT_EQ(rest[24], '$');
  for (char c : record) EXPECT_TRUE(c >= 0x21 && c <= 0x7E) << "not a printable character in " << record;

  EXPECT_TRUE(CheckPassword(record, u"Secret"));
  EXPECT_TRUE(CheckPassword(record, u"sECRET"));
  EXPECT_FALSE(CheckPassword(record, u"Secret "));
  EXPECT_FALSE(CheckPassword(record, u""));
}

TEST(PasswordRecord, LatinLettersFoldedOthersNot) {
  struct Case {
    const char16_t* password;
    const char16_t* entered;
    bool accepted;
  };
  const Case cases[] = {
      {u"abc", u"ABC", true},
      {u"MiXeD42!", u"mixed42!", true},
      {u"пароль", u"пароль", true},
      {u"пароль", u"ПАРОЛЬ", false},
      {u"пароль", u"Пароль", false},
      {u"Пароль1x", u"Пароль1X", true},
      {u"Пароль1x", u"пароль1x", false},
      {u"straße", u"STRASSE", false},
      {u"straße", u"STRAßE", true},
      {u"\uFF41", u"\uFF21", false},  // full-width a and A are not Latin a to z
      {u"a", u"b", false},
  };
  for (const Case& c : cases) {
    const std::string record = MakePasswordRecord(c.password, 1000);
    EXPECT_EQ(CheckPassword(record, c.entered), c.accepted);
  }
}

TEST(PasswordRecord, FoldPassword) {
  EXPECT_EQ(FoldPassword(u"azAZ09@[`{ ~"), u"AZAZ09@[`{ ~");
  EXPECT_EQ(FoldPassword(u"пароль Ёё"), u"пароль Ёё");
  EXPECT_EQ(FoldPassword(u"äéıßǆ"), u"äéıßǆ");
  EXPECT_EQ(FoldPassword(u""), u"");
}

// Records written elsewhere (with Python) verify: the count and the salt come
// from the record, and the hashed bytes are the UTF-8 of the folded text.
TEST(PasswordRecord, FixedRecordsVerify) {
  struct Case {
    const char* record;
    const char16_t* entered;
    bool accepted;
  };
  const char* secret = "pbkdf2-sha256$1000$EBESExQVFhcYGRobHB0eHw==$mxo4/MmmfXYi15FpgSdWql1ep94HCUfn2xE/xa7WQUU=";
  const char* upperCyrillic = "pbkdf2-sha256$1000$EBESExQVFhcYGRobHB0eHw==$F2ZlLTSlGaiIDo55gLLmOcXHhJAHm+92VW1CaBUmxfo=";
  const char* mixedCyrillic = "pbkdf2-sha256$1000$EBESExQVFhcYGRobHB0eHw==$mUOMrvFz82CzShbG7vU9PiYVQUiI7VC1RkE6sxkBzWo=";
  const char* emoji = "pbkdf2-sha256$1000$EBESExQVFhcYGRobHB0eHw==$2R7MTlUXpy1nInq/SU3J8SPOKb6Hw9B1CPhErilySoc=";
  const char* loneSurrogate = "pbkdf2-sha256$1000$EBESExQVFhcYGRobHB0eHw==$93pPsOdLhjuP1I1nk7EihgoZud5OBF1ejR4Ebti8+n4=";
  const Case cases[] = {
      {secret, u"secret", true},  // the record of "SECRET"
      {secret, u"SeCrEt", true},
      {secret, u"secre", false},
      {"pbkdf2-sha256$1$EBESExQVFhcYGRobHB0eHw==$nU03BjOlgHPUTXKi068IWL6gTIgxXYqlNcm/DrHngz0=", u"Secret", true},
      {"pbkdf2-sha256$1000$AAECAwQFBgc=$DjQgsjy/MCLVWLTXNqvjzTopKQ3B4buuBwIqV1XiWSk=", u"secret", true},  // 8-byte salt
      {"pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+Pw==$"
       "t/NoOcKzfAZ0rqQXNKABMU8ewyLxgqam235b8Q9vrEg=",
       u"secret", true},                          // 64-byte salt
      {upperCyrillic, u"ПАРОЛЬ1x", true},       // the record of "ПАРОЛЬ1X"
      {upperCyrillic, u"пароль1x", false},
      {mixedCyrillic, u"Пароль1x", true},       // the record of "Пароль1X"
      {mixedCyrillic, u"ПАРОЛЬ1X", false},
      {emoji, u"pass word \U0001F600", true},    // "PASS WORD 😀": a surrogate pair is one 4-byte character
      {loneSurrogate, u"a\xD800" u"b", true},   // "A\uFFFDB": a lone surrogate hashes as U+FFFD
  };
  for (const Case& c : cases) EXPECT_EQ(CheckPassword(c.record, c.entered), c.accepted) << c.record;
}

// Each of these would accept "secret" if it were read as a record; none is
// one, so every entry is rejected.
TEST(PasswordRecord, DamagedRecordsRejectEveryEntry) {
  const std::string good = "pbkdf2-sha256$1000$EBESExQVFhcYGRobHB0eHw==$mxo4/MmmfXYi15FpgSdWql1ep94HCUfn2xE/xa7WQUU=";
  ASSERT_TRUE(CheckPassword(good, u"secret"));
  const std::string salt = "EBESExQVFhcYGRobHB0eHw==", hash = "mxo4/MmmfXYi15FpgSdWql1ep94HCUfn2xE/xa7WQUU=";
  const std::string damaged[] = {
      "",
      "pbkdf2-sha256",
      "pbkdf2-sha256$1000$" + salt,
      "pbkdf2-sha256$1000$" + salt + "$",
      "pbkdf2-sha256$1000$$" + hash,
      "pbkdf2-sha256$$" + salt + "$" + hash,
      "pbkdf2-sha256$1000$" + salt + "$" + hash + "$",
      "pbkdf2-sha256$1000$" + salt + "$" + hash + "$1000",
      "pbkdf2-sha1$1000$" + salt + "$" + hash,
      "PBKDF2-SHA256$1000$" + salt + "$" + hash,
      "$pbkdf2-sha256$1000$" + salt + "$" + hash,
      " " + good,
      good + " ",
      good + "\n",
      good + "\r\n",
      "pbkdf2-sha256$01000$" + salt + "$" + hash,  // no leading zeros
      "pbkdf2-sha256$+1000$" + salt + "$" + hash,
      "pbkdf2-sha256$1e3$" + salt + "$" + hash,
      "pbkdf2-sha256$0$" + salt + "$" + hash,
      "pbkdf2-sha256$4294968296$" + salt + "$" + hash,  // 1000 + 2^32: no wrapping around
      // More than ten million iterations: refused unread, although this hash is right for it.
      "pbkdf2-sha256$10000001$" + salt + "$xLRzk5dw8vVlKZjexP4XHGZLGDLSX9E4Q6LRXbSvxR0=",
      // Salts of 4 and 65 bytes, with the right hashes for them.
      "pbkdf2-sha256$1000$AQIDBA==$iOBOqw8t3ZYHqL2tZXPfsCTmKpN+Ihfx42+Ugi4ghCA=",
      "pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0A=$"
      "Qy9e74hVHpQJIJda7OZbGh2UeMI8rUZYqn7D24ZmPAQ=",
      // Base64 that is not strictly base64.
      "pbkdf2-sha256$1000$EBESExQVFhcYGRobHB0eHw$" + hash,      // padding missing
      "pbkdf2-sha256$1000$EBESExQVFhcYGRobHB0eHw===$" + hash,   // too much padding
      "pbkdf2-sha256$1000$EBESExQVFhcYGRobHB0eHx==$" + hash,    // stray bits in the last digit
      "pbkdf2-sha256$1000$EBESExQVFh=YGRobHB0eHw==$" + hash,    // padding in the middle
      "pbkdf2-sha256$1000$EBESExQVFhcY GRobHB0eHw==$" + hash,
      "pbkdf2-sha256$1000$EBESExQVFhcYGRobHB0eHw==$mxo4_MmmfXYi15FpgSdWql1ep94HCUfn2xE-xa7WQUU=",  // URL alphabet
      // Hashes of 31 and 33 bytes.
      "pbkdf2-sha256$1000$" + salt + "$mxo4/MmmfXYi15FpgSdWql1ep94HCUfn2xE/xa7WQQ==",
      "pbkdf2-sha256$1000$" + salt + "$mxo4/MmmfXYi15FpgSdWql1ep94HCUfn2xE/xa7WQUUA",
  };
  for (const std::string& record : damaged) {
    EXPECT_FALSE(CheckPassword(record, u"secret")) << '"' << record << '"';
    EXPECT_FALSE(CheckPassword(record, u"")) << '"' << record << '"';
  }
}

TEST(PasswordRecord, EachRecordHasItsOwnSalt) {
  const std::string a = MakePasswordRecord(u"same", 1000), b = MakePasswordRecord(u"same", 1000);
  EXPECT_NE(a, b);
  const auto saltOf = [](const std::string& r) { return r.substr(19, 24); };  // after "pbkdf2-sha256$1000$"
  EXPECT_NE(saltOf(a), saltOf(b));
  EXPECT_TRUE(CheckPassword(a, u"SAME"));
  EXPECT_TRUE(CheckPassword(b, u"SAME"));
}

TEST(PasswordRecord, EmptyPasswordMeansNoRecord) {
  EXPECT_EQ(MakePasswordRecord(u""), "");
  EXPECT_FALSE(CheckPassword("", u""));
}

TEST(PasswordRecord, IterationCountOutOfRangeIsRefused) {
  EXPECT_THROW(MakePasswordRecord(u"x", 0), std::invalid_argument);
  EXPECT_THROW(MakePasswordRecord(u"x", kMaxPasswordIterations + 1), std::invalid_argument);
}

TEST(SecureRandomBytes, DrawsDiffer) {
  std::array<std::uint8_t, 32> a{}, b{};
  SecureRandomBytes(a);
  SecureRandomBytes(b);
  EXPECT_NE(a, b);
  EXPECT_NE(a, (std::array<std::uint8_t, 32>{}));
}

}  // namespace
}  // namespace lmv
