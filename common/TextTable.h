// The tables of the texts a user sees. Each program (and the toolkit) names
// its texts in an enum that ends in Count, and gives one table per language
// that lists every one of them once, in the enum's order:
//
//   enum class PlayerText { EnterPassword, Accept, Count };
//   constexpr TextEntry<PlayerText> kRussian[] = {
//       {PlayerText::EnterPassword, L"Введите пароль!"},
//       {PlayerText::Accept, L"Принять"},
//   };
//   constexpr TextEntry<PlayerText> kEnglish[] = { ... };
//   static_assert(ListsEveryText(kRussian) && ListsEveryText(kEnglish));
//   static_assert(SamePlaceholders(kRussian, kEnglish));
//
// so that a text missing from a table, listed out of order or left empty
// stops the build. A text with values in it marks their places with %1 to
// %9 (FormatText), and a translation must use the same ones.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/Language.h"

namespace lmv {

template <typename Id>
struct TextEntry {
  Id id;
  const wchar_t* text;
};

// Whether `table` has an entry for every id from the first to Id::Count,
// each in its own place, with a text that is not empty.
template <typename Id, std::size_t N>
constexpr bool ListsEveryText(const TextEntry<Id> (&table)[N]) {
  if (N != static_cast<std::size_t>(Id::Count)) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(table[i].id) != i || !table[i].text || !table[i].text[0]) return false;
  }
  return true;
}

// The places %1 to %9 a text marks, as bits 1 to 9.
constexpr unsigned PlaceholdersOf(const wchar_t* text) {
  unsigned marks = 0;
  for (; text && *text; ++text) {
    if (text[0] == L'%' && text[1] >= L'1' && text[1] <= L'9') marks |= 1u << (text[1] - L'0');
  }
  return marks;
}

// Whether each text of `a` marks the same places as the text of `b` for the
// same id.
template <typename Id, std::size_t N>
constexpr bool SamePlaceholders(const TextEntry<Id> (&a)[N], const TextEntry<Id> (&b)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (PlaceholdersOf(a[i].text) != PlaceholdersOf(b[i].text)) return false;
  }
  return true;
}

// The text of `id` in `language`, from the two tables checked above.
template <typename Id, std::size_t N>
const wchar_t* TextIn(const TextEntry<Id> (&russian)[N], const TextEntry<Id> (&english)[N], Id id,
                      Language language) {
  return (language == Language::Russian ? russian : english)[static_cast<std::size_t>(id)].text;
}

// `pattern` with %1 put in by the first value, %2 by the second and so on.
// A mark without a value, and a % before anything but 1 to 9, stay as they
// are; the values are put in as they are, marks of their own included.
std::wstring FormatText(std::wstring_view pattern, std::initializer_list<std::wstring_view> values);

}  // namespace lmv
