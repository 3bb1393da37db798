#include "player/Screensaver.h"

#include <cstdlib>
#include <limits>

namespace lmv {
namespace {

constexpr bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t'; }

// The next word of `text` (words are separated by spaces and tabs), taken off it.
std::wstring_view NextWord(std::wstring_view& text) {
  std::size_t start = 0;
  while (start < text.size() && IsSpace(text[start])) ++start;
  std::size_t end = start;
  while (end < text.size() && !IsSpace(text[end])) ++end;
  const std::wstring_view word = text.substr(start, end - start);
  text.remove_prefix(end);
  return word;
}

// A window number: decimal digits only, within 64 bits; 0 for anything else.
std::uint64_t WindowNumber(std::wstring_view text) {
  if (text.empty()) return 0;
  std::uint64_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return 0;
    const unsigned digit = static_cast<unsigned>(c - L'0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

wchar_t LowerLatin(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

}  // namespace

StartRequest ParseStartArguments(std::wstring_view arguments, bool screensaverFile) {
  const StartRequest none{screensaverFile ? StartMode::Configure : StartMode::Show};
  std::wstring_view rest = arguments;
  const std::wstring_view option = NextWord(rest);
  if (option.size() < 2 || (option[0] != L'/' && option[0] != L'-')) return none;
  // The window number follows a colon, or stands as the next word.
  std::wstring_view number = option.substr(2);
  if (!number.empty() && number[0] != L':') return none;  // "/start", "/scr": no screensaver argument
  number = number.empty() ? NextWord(rest) : number.substr(1);
  if (number.empty()) number = NextWord(rest);  // "/c: 123"
  const std::uint64_t window = WindowNumber(number);
  switch (LowerLatin(option[1])) {
    case L's':
      return {StartMode::Screensaver};
    case L'p':
      // Without a window to draw in there is nothing to do.
      return {window ? StartMode::Preview : StartMode::Nothing, window};
    case L'c':
      return {StartMode::Configure, window};
    case L'a':
      // Changing the screensaver's password (old Windows): there is none.
      return {StartMode::Nothing};
    default:
      return none;
  }
}

bool IsScreensaverFile(std::wstring_view path) {
  const std::size_t dot = path.find_last_of(L'.');
  const std::size_t slash = path.find_last_of(L"\\/");
  if (dot == std::wstring_view::npos || (slash != std::wstring_view::npos && dot < slash)) return false;
  const std::wstring_view ext = path.substr(dot + 1);
  return ext.size() == 3 && LowerLatin(ext[0]) == L's' && LowerLatin(ext[1]) == L'c' && LowerLatin(ext[2]) == L'r';
}

bool MouseWatch::MovedTo(int x, int y) {
  if (!rest_) {
    rest_ = Point{x, y};
    return false;
  }
  return std::abs(x - rest_->x) > kSlack || std::abs(y - rest_->y) > kSlack;
}

}  // namespace lmv
