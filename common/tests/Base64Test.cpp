/*
 * Checks AppendBase64 against the standard vectors and against bytes that reach every letter of
 * its alphabet.
 */
#include "common/Base64.h"

#include <gtest/gtest.h>

#include <string_view>

namespace lmv {
namespace {

// Appends to out, so a nonempty start shows that AppendBase64 keeps what is already there.
std::string Encoded(std::string_view text, std::string out = {}) {
  AppendBase64(out, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  return out;
}

TEST(Base64, EncodesTheStandardTestVectors) {
  // RFC 4648, section 10: every length of tail.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Encoded(text), expected) << text;
}

TEST(Base64, UsesTheWholeAlphabetAndAppends) {
  // Bytes whose six-bit groups run 0, 1, ..., 63.
  std::string bytes;
  for (int v = 0; v < 64; v += 4) {
    // Packs the four six-bit values v to v + 3 into 24 bits. For v = 0 that is 0x001083, the bytes
    // 00 10 83, which encode as ABCD.
    const unsigned group = unsigned(v) << 18 | unsigned(v + 1) << 12 | unsigned(v + 2) << 6 | unsigned(v + 3);
    bytes += {static_cast<char>(group >> 16), static_cast<char>(group >> 8), static_cast<char>(group)};
  }
  EXPECT_EQ(Encoded(bytes, "x:"), "x:ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

}  // namespace
}  // namespace lmv
