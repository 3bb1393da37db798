/*
 * Tests UTF-8 round trips, UTF-16 output, rejection of malformed UTF-8 and decimal parsing.
 */
#include "common/Text.h"

#include <gtest/gtest.h>

namespace lmv {
namespace {

TEST(Text, Utf8RoundTripIncludingCharactersOutsideTheBmp) {
  // The emoji lies outside the BMP. With 16-bit wchar_t it therefore runs through the
  // surrogate-pair paths in both directions.
  const std::wstring samples[] = {L"", L"C:\\Photos\\a.jpg", L"Снимок лето.JPG", L"emoji \U0001F600 end", L"\u00e9\u4e2d"};
  for (const auto& s : samples) {
    EXPECT_EQ(FromUtf8(ToUtf8(s)), s);
    EXPECT_EQ(FromUtf8Strict(ToUtf8(s)), s);
  }
  EXPECT_EQ(ToUtf8(L"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Text, Utf8ToUtf16WithSurrogatePairs) {
  EXPECT_EQ(Utf16FromUtf8Strict("Пароль x \xF0\x9F\x98\x80"), u"Пароль x \U0001F600");
  EXPECT_EQ(Utf16FromUtf8Strict("\xF0\x9F\x98\x80")->size(), 2u);
  EXPECT_EQ(Utf16FromUtf8Strict(""), u"");
}

TEST(Text, InvalidUtf8IsRejectedByTheStrictReader) {
  // In order: overlong, overlong, encoded surrogate, truncated four-byte sequence, lone
  // continuation byte, invalid lead byte and truncated two-byte sequence.
  const std::string bad[] = {"\xC0\xAF", "\xE0\x80\x80", "\xED\xA0\x80", "abc\xF0\x9F", "\x80", "\xFF", "\xC3"};
  for (const auto& b : bad) {
    EXPECT_FALSE(FromUtf8Strict(b).has_value()) << b.size();
    EXPECT_FALSE(Utf16FromUtf8Strict(b).has_value()) << b.size();
    EXPECT_NE(FromUtf8(b).find(L'\uFFFD'), std::wstring::npos);
  }
}

TEST(Text, DecimalIntegers) {
  // 2147483648 has no sign and exceeds the limit. -2147483648 is the one value whose magnitude is
  // above the int32 maximum and that still fits.
  struct Case {
    const wchar_t* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {L"3000", 3000}, {L"-12", -12}, {L"+7", 7},          {L"0", 0},       {L"2147483647", 2147483647},
      {L"", {}},       {L"12a", {}},  {L" 12", {}},        {L"12 ", {}},    {L"2147483648", {}},
      {L"-", {}},      {L"$10", {}},  {L"99999999999", {}}, {L"-2147483648", -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << std::string(ToUtf8(c.text));
}

}  // namespace
}  // namespace lmv
