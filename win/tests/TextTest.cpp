#include "win/Text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

namespace lmv::win {
namespace {

TEST(Text, Utf8RoundTripKeepsEveryCharacter) {
  const std::wstring cases[] = {L"", L"plain", L"Лумивер 3.0", L"C:\\Картинки\\ёж.jpg", L"\U0001F600 smile",
                                std::wstring(L"nul\0inside", 10)};
  for (const auto& w : cases) {
    EXPECT_EQ(ToWide(ToUtf8(w)), w);
  }
  EXPECT_EQ(ToUtf8(L"Ж"), "\xD0\x96");
  EXPECT_EQ(ToWide("\xD0\x96"), L"Ж");
}

TEST(Text, InvalidUtf8BecomesReplacementCharacter) {
  EXPECT_EQ(ToWide("a\xFF" "b"), L"a\uFFFDb");
}

// The ANSI code page of the test machine decides which characters are
// lossless; the Western and the Cyrillic pages are covered. The test command
// runs this case under each of them (LMV_EXPECTED_ACP names the one wanted).
TEST(Text, AnsiConversionIsLosslessOrFails) {
  UINT acp = GetACP();
  if (const char* wanted = std::getenv("LMV_EXPECTED_ACP")) ASSERT_EQ(acp, std::strtoul(wanted, nullptr, 10));
  EXPECT_EQ(TryToAnsi(L"readme.txt"), std::optional<std::string>("readme.txt"));
  EXPECT_EQ(TryToAnsi(L""), std::optional<std::string>(""));
  // Never representable in a single-byte page.
  EXPECT_FALSE(TryToAnsi(L"\U0001F600"));
  EXPECT_EQ(ToAnsiOrUtf8(L"x\U0001F600"), "x\xF0\x9F\x98\x80");
  if (acp == 1252) {
    EXPECT_EQ(TryToAnsi(L"café"), std::optional<std::string>("caf\xE9"));
    // "Ā" would best-fit to "A": that is a loss, so the conversion fails.
    EXPECT_FALSE(TryToAnsi(L"\u0100bc"));
    EXPECT_FALSE(TryToAnsi(L"Лумивер"));
    EXPECT_EQ(ToAnsiOrUtf8(L"Лес.jpg"), ToUtf8(L"Лес.jpg"));
    EXPECT_EQ(ToAnsiOrUtf8(L"café.jpg"), "caf\xE9.jpg");
    EXPECT_EQ(AnsiToWide("caf\xE9"), L"café");
  } else if (acp == 1251) {
    EXPECT_EQ(TryToAnsi(L"Лес"), std::optional<std::string>("\xCB\xE5\xF1"));
    EXPECT_FALSE(TryToAnsi(L"café"));
    EXPECT_EQ(AnsiToWide("\xCB\xE5\xF1"), L"Лес");
  } else {
    GTEST_SKIP() << "code page " << acp << " has no cases here";
  }
}

}  // namespace
}  // namespace lmv::win
