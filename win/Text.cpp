/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page, each conversion sizing its output
 * with one call and filling it with a second. ANSI output is kept only when no default character
 * was used and it converts back to the same UTF-16; otherwise ToAnsiOrUtf8 gives UTF-8.
 */
#include "win/Text.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace lmv::win {

namespace {

// The Win32 calls take int lengths, so a longer text throws instead of wrapping.
int CheckedLength(std::size_t n) {
  if (n > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long to convert");
  return static_cast<int>(n);
}

std::wstring MultiToWide(UINT codePage, std::string_view text) {
  // Empty input returns first, as a zero length makes the conversion call fail.
  if (text.empty()) return {};
  int n = CheckedLength(text.size());
  int wide = MultiByteToWideChar(codePage, 0, text.data(), n, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), n, out.data(), wide);
  return out;
}

}  // namespace

std::wstring ToWide(std::string_view utf8) { return MultiToWide(CP_UTF8, utf8); }

std::wstring AnsiToWide(std::string_view ansi) { return MultiToWide(CP_ACP, ansi); }

std::optional<std::string> TryToAnsi(std::wstring_view text) {
  if (text.empty()) return std::string{};
  int n = CheckedLength(text.size());
  BOOL usedDefault = FALSE;
  int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), n, nullptr, 0, nullptr, &usedDefault);
  if (bytes <= 0 || usedDefault) return std::nullopt;
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), n, out.data(), bytes, nullptr, &usedDefault);
  if (usedDefault) return std::nullopt;
  // A code page without best-fit tables may still map a character to something
  // else silently; the round trip is the final word.
  if (AnsiToWide(out) != text) return std::nullopt;
  return out;
}

std::string ToAnsiOrUtf8(std::wstring_view text) {
  if (auto ansi = TryToAnsi(text)) return *ansi;
  return ToUtf8(text);
}

}  // namespace lmv::win
