#include "common/LatinCase.h"

#include <gtest/gtest.h>

#include "common/Text.h"

namespace lmv {
namespace {

TEST(LatinCase, OnlyLatinLettersFold) {
  EXPECT_EQ(UpperLatin(L"abc xyz ABC 123 пароль é"), L"ABC XYZ ABC 123 пароль é");
  EXPECT_TRUE(EqualsIgnoringLatinCase(L"Song.MP3", L"song.mp3"));
  EXPECT_FALSE(EqualsIgnoringLatinCase(L"Пароль", L"пароль"));
  EXPECT_TRUE(HasExtension(L"C:\\m\\a.b.WaV", L".wav"));
  EXPECT_FALSE(HasExtension(L"wav", L".wav"));
}

// The narrow forms (UTF-8 bytes) answer as the wide ones do for the same text:
// bytes of other letters are never folded, the extension starts at the last
// full stop.
TEST(LatinCase, NarrowAndWideFormsAgree) {
  const struct {
    const wchar_t* a;
    const wchar_t* b;
  } pairs[] = {
      {L"Song.MP3", L"song.mp3"}, {L"@[`{", L"@[`{"},     {L"@", L"`"},           {L"[", L"{"},
      {L"ÉTÉ", L"été"},           {L"Лес.JPG", L"Лес.jpg"}, {L"Лес.jpg", L"лес.jpg"}, {L"a", L"ab"},
      {L"", L""},                 {L"Z", L"z"},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(ToUtf8(p.a) + " ~ " + ToUtf8(p.b));
    const bool wide = EqualsIgnoringLatinCase(p.a, p.b);
    EXPECT_EQ(EqualsIgnoringLatinCase(ToUtf8(p.a), ToUtf8(p.b)), wide);
    EXPECT_EQ(UpperLatin(ToUtf8(p.a)), ToUtf8(UpperLatin(std::wstring_view(p.a))));
    EXPECT_EQ(HasExtension(ToUtf8(p.a), ToUtf8(p.b)), HasExtension(std::wstring_view(p.a), p.b));
  }
  EXPECT_TRUE(EqualsIgnoringLatinCase("Song.MP3", "song.mp3"));
  EXPECT_FALSE(EqualsIgnoringLatinCase("@", "`"));
  EXPECT_TRUE(HasExtension("C:\\m\\a.b.WaV", ".wav"));
  EXPECT_FALSE(HasExtension("a.wav.txt", ".wav"));
  EXPECT_FALSE(HasExtension("wav", ".wav"));
  static_assert(UpperLatin('q') == 'Q' && UpperLatin(L'z') == L'Z' && UpperLatin('{') == '{');
}

}  // namespace
}  // namespace lmv
