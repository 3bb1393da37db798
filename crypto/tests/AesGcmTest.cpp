// AES-256-GCM against the published test vectors (test cases 13, 14 and 16
// of the mode's original paper), natively through OpenSSL and under wine through
// CNG: both must give these bytes. Then what a tampered message does.
#include "crypto/AesGcm.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/PasswordRecord.h"

namespace lmv {
namespace {

// Reads two hex digits per byte. An odd final digit is ignored.
std::vector<std::uint8_t> Hex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

struct Vector {
  const char* name;
  std::string key, nonce, associated, plain, cipher, tag;
};

// A run of '0' characters decodes to zero bytes: 64 of them give the 32-byte key and 24 give the
// 12-byte nonce.
const Vector kVectors[] = {
    {"13: empty message", std::string(64, '0'), std::string(24, '0'), "", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
    {"14: one block of zeros", std::string(64, '0'), std::string(24, '0'), "", std::string(32, '0'),
     "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
    {"16: associated data and a part block",
     "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
     "feedfacedeadbeeffeedfacedeadbeefabaddad2",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de6"
     "57ba637b39",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a"
     "0abcc9f662",
     "76fc6ece0f4e1768cddf8853bb2d551b"},
};

TEST(AesGcm, GivesThePublishedBytesBothWays) {
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.name);
    // The fixed-extent spans below assume the key is 32 bytes and the nonce 12, as the vectors
    // provide.
    const auto key = Hex(v.key), nonce = Hex(v.nonce), associated = Hex(v.associated), plain = Hex(v.plain);
    std::vector<std::uint8_t> cipher(plain.size());
    std::array<std::uint8_t, kGcmTagSize> tag{};
    AesGcmEncrypt(std::span<const std::uint8_t, kAesKeySize>(key.data(), kAesKeySize),
                  std::span<const std::uint8_t, kGcmNonceSize>(nonce.data(), kGcmNonceSize), associated, plain, cipher,
                  tag);
    EXPECT_EQ(cipher, Hex(v.cipher));
    EXPECT_EQ(std::vector<std::uint8_t>(tag.begin(), tag.end()), Hex(v.tag));

    // The buffer is filled with 0xEE first, so a decryption that writes nothing cannot pass as a
    // match.
    std::vector<std::uint8_t> back(cipher.size(), 0xEE);
    EXPECT_TRUE(AesGcmDecrypt(std::span<const std::uint8_t, kAesKeySize>(key.data(), kAesKeySize),
                              std::span<const std::uint8_t, kGcmNonceSize>(nonce.data(), kGcmNonceSize), associated,
                              cipher, tag, back));
    EXPECT_EQ(back, plain);
  }
}

// A change anywhere — in the cipher text, the tag, the associated data, the
// nonce or the key — makes the decryption fail and leaves no plain text.
TEST(AesGcm, ATamperedMessageIsRefusedAndGivesNothing) {
  std::array<std::uint8_t, kAesKeySize> key{};
  std::array<std::uint8_t, kGcmNonceSize> nonce{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 7 + 1);
  for (std::size_t i = 0; i < nonce.size(); ++i) nonce[i] = static_cast<std::uint8_t>(200 - i);
  // 100000 bytes cover many blocks, so the change at byte 54321 lies in the middle of the message.
  std::vector<std::uint8_t> plain(100000), associated = {1, 2, 3, 4, 5};
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 31 >> 3);
  std::vector<std::uint8_t> cipher(plain.size());
  std::array<std::uint8_t, kGcmTagSize> tag{};
  AesGcmEncrypt(key, nonce, associated, plain, cipher, tag);

  enum class Part { Cipher, Tag, Associated, Nonce, Key };
  // Each case changes one part of fresh copies, so exactly one thing differs from the sealed
  // message.
  for (Part part : {Part::Cipher, Part::Tag, Part::Associated, Part::Nonce, Part::Key}) {
    SCOPED_TRACE(static_cast<int>(part));
    auto c = cipher;
    auto t = tag;
    auto a = associated;
    auto n = nonce;
    auto k = key;
    switch (part) {
      case Part::Cipher: c[54321] ^= 0x10; break;
      case Part::Tag: t[15] ^= 0x01; break;
      case Part::Associated: a[0] ^= 0x80; break;
      case Part::Nonce: n[3] ^= 0x02; break;
      case Part::Key: k[31] ^= 0x40; break;
    }
    std::vector<std::uint8_t> back(c.size(), 0xEE);
    EXPECT_FALSE(AesGcmDecrypt(k, n, a, c, t, back));
    // The 0xEE filler must be replaced by zeros, which shows that a failed decryption clears the
    // output instead of leaving partial plain text.
    EXPECT_EQ(back, std::vector<std::uint8_t>(back.size(), 0)) << "nothing of the message is given out";
  }
  std::vector<std::uint8_t> back(cipher.size());
  EXPECT_TRUE(AesGcmDecrypt(key, nonce, associated, cipher, tag, back));
  EXPECT_EQ(back, plain);
  // An output one byte short of the message is refused when decrypting and throws when encrypting.
  std::vector<std::uint8_t> shortBuffer(cipher.size() - 1);
  EXPECT_FALSE(AesGcmDecrypt(key, nonce, associated, cipher, tag, shortBuffer));
  EXPECT_THROW(AesGcmEncrypt(key, nonce, associated, plain, shortBuffer, tag), CryptoError);
}

}  // namespace
}  // namespace lmv
