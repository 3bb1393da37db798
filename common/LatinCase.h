// Case rules for the Latin letters a-z alone, in narrow and wide forms: file
// extensions (".JPG"), effect names and other fixed words are compared this
// way whatever the system's language, and no other letter (Cyrillic,
// accented) ever changes. Header-only, so that every library can use it
// without linking to another.
#pragma once

#include <string>
#include <string_view>

namespace lmv {

namespace latin_case {

template <typename Char>
constexpr Char Upper(Char c) {
  return c >= Char('a') && c <= Char('z') ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}

template <typename Char>
constexpr bool Equal(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

template <typename Char>
constexpr bool EndsInExtension(std::basic_string_view<Char> name, std::basic_string_view<Char> ext) {
  const auto dot = name.rfind(Char('.'));
  return dot != std::basic_string_view<Char>::npos && Equal(name.substr(dot), ext);
}

template <typename Char>
std::basic_string<Char> UpperAll(std::basic_string_view<Char> text) {
  std::basic_string<Char> out(text);
  for (Char& c : out) c = Upper(c);
  return out;
}

}  // namespace latin_case

// a-z -> A-Z; every other character unchanged.
constexpr char UpperLatin(char c) { return latin_case::Upper(c); }
constexpr wchar_t UpperLatin(wchar_t c) { return latin_case::Upper(c); }
inline std::string UpperLatin(std::string_view text) { return latin_case::UpperAll(text); }
inline std::wstring UpperLatin(std::wstring_view text) { return latin_case::UpperAll(text); }

// Equality ignoring the case of the Latin letters a-z only.
constexpr bool EqualsIgnoringLatinCase(std::string_view a, std::string_view b) { return latin_case::Equal(a, b); }
constexpr bool EqualsIgnoringLatinCase(std::wstring_view a, std::wstring_view b) { return latin_case::Equal(a, b); }

// Whether `name` ends in `ext` (".mp3") from its last full stop, ignoring Latin case.
constexpr bool HasExtension(std::string_view name, std::string_view ext) {
  return latin_case::EndsInExtension(name, ext);
}
constexpr bool HasExtension(std::wstring_view name, std::wstring_view ext) {
  return latin_case::EndsInExtension(name, ext);
}

}  // namespace lmv
