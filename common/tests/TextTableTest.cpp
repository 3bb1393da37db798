/*
 * Exercises the table checks, text lookup and FormatText on a small enum. Each bad table breaks
 * exactly one rule.
 */
#include "common/TextTable.h"

#include <gtest/gtest.h>

#include <string>

#include "common/Language.h"
#include "common/Text.h"

namespace lmv {
namespace {

// Count_ is an ordinary member in the middle. Only the last member, Count with value 3, sets the
// length a whole table must have.
enum class Sample { Title, Count_, Greeting, Count };

TEST(TextTable, AWholeTableInOrderPassesAndEveryFaultIsCaught) {
  constexpr TextEntry<Sample> whole[] = {{Sample::Title, L"Лумивер"}, {Sample::Count_, L"Кол-во: %1"},
                                         {Sample::Greeting, L"Привет"}};
  // Two entries fail the size test. In swapped, Greeting (2) sits at index 1, and in twice, Title
  // (0) does. The last two tables leave the second text empty or null.
  constexpr TextEntry<Sample> missing[] = {{Sample::Title, L"Lumiver"}, {Sample::Count_, L"Pictures: %1"}};
  constexpr TextEntry<Sample> swapped[] = {{Sample::Title, L"Lumiver"}, {Sample::Greeting, L"Hello"},
                                           {Sample::Count_, L"Pictures: %1"}};
  constexpr TextEntry<Sample> twice[] = {{Sample::Title, L"Lumiver"}, {Sample::Title, L"Lumiver"},
                                         {Sample::Greeting, L"Hello"}};
  constexpr TextEntry<Sample> empty[] = {{Sample::Title, L"Lumiver"}, {Sample::Count_, L""},
                                         {Sample::Greeting, L"Hello"}};
  constexpr TextEntry<Sample> null[] = {{Sample::Title, L"Lumiver"}, {Sample::Count_, nullptr},
                                        {Sample::Greeting, L"Hello"}};
  static_assert(ListsEveryText(whole));
  EXPECT_FALSE(ListsEveryText(missing));
  EXPECT_FALSE(ListsEveryText(swapped));
  EXPECT_FALSE(ListsEveryText(twice));
  EXPECT_FALSE(ListsEveryText(empty));
  EXPECT_FALSE(ListsEveryText(null));
}

TEST(TextTable, TranslationsMustMarkTheSamePlaces) {
  // Both tables mark places 1 and 2, in different orders. A % followed by a space is not a mark.
  constexpr TextEntry<Sample> russian[] = {{Sample::Title, L"Лумивер"}, {Sample::Count_, L"Файл «%1»: %2"},
                                           {Sample::Greeting, L"100 % готово"}};
  constexpr TextEntry<Sample> english[] = {{Sample::Title, L"Lumiver"}, {Sample::Count_, L"%2 (\"%1\")"},
                                           {Sample::Greeting, L"100 % done"}};
  // lost drops %2 from the second text, and extra adds %1 to the first.
  constexpr TextEntry<Sample> lost[] = {{Sample::Title, L"Lumiver"}, {Sample::Count_, L"File \"%1\""},
                                        {Sample::Greeting, L"Done"}};
  constexpr TextEntry<Sample> extra[] = {{Sample::Title, L"Lumiver %1"}, {Sample::Count_, L"%1: %2"},
                                         {Sample::Greeting, L"Done"}};
  static_assert(SamePlaceholders(russian, english));
  EXPECT_FALSE(SamePlaceholders(russian, lost));
  EXPECT_FALSE(SamePlaceholders(russian, extra));
  // Bits 9 and 1 are set; the repeated %1, %0 and the bare % add nothing.
  EXPECT_EQ(PlaceholdersOf(L"%9 and %1, %1 again, % and %0"), (1u << 9) | (1u << 1));

  // TextIn picks the table by language and indexes it by the id's value, 1 here.
  EXPECT_STREQ(TextIn(russian, english, Sample::Count_, Language::Russian), L"Файл «%1»: %2");
  EXPECT_STREQ(TextIn(russian, english, Sample::Count_, Language::English), L"%2 (\"%1\")");
}

TEST(TextTable, FormatTextPutsTheValuesInTheirPlaces) {
  struct Case {
    const wchar_t* pattern;
    std::initializer_list<std::wstring_view> values;
    const wchar_t* expected;
  };
  // Marks may repeat or come out of order, and a mark without a value stays. A mark inside a value
  // is not expanded, because only the pattern is scanned.
  const Case cases[] = {
      {L"Кол-во: %1", {L"12"}, L"Кол-во: 12"},
      {L"%2 before %1", {L"one", L"two"}, L"two before one"},
      {L"%1 and %1", {L"x"}, L"x and x"},
      {L"no marks", {L"unused"}, L"no marks"},
      {L"%1 of %2", {L"only one"}, L"only one of %2"},
      {L"100 % and %0 and %", {L"v"}, L"100 % and %0 and %"},
      // A value is put in as it is, even when it holds a mark.
      {L"File \"%1\": %2", {L"C:\\50%2.jpg", L"access denied"}, L"File \"C:\\50%2.jpg\": access denied"},
      {L"%1", {L""}, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatText(c.pattern, c.values), c.expected) << ToUtf8(c.pattern);
  }
}

}  // namespace
}  // namespace lmv
