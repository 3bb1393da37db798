// Portable text helpers: UTF-8 <-> wide strings (UTF-16 where wchar_t has 16
// bits, as on Windows; UTF-32 elsewhere) and decimal integers read the way the
// programs' settings fields are read. The Latin-only case rules are in
// common/LatinCase.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lmv {

// A surrogate without its pair (16-bit wchar_t) becomes U+FFFD.
std::string ToUtf8(std::wstring_view text);
// Invalid sequences become U+FFFD.
std::wstring FromUtf8(std::string_view text);
// Strict: nullopt when `text` is not valid UTF-8.
std::optional<std::wstring> FromUtf8Strict(std::string_view text);
// UTF-16 whatever the width of wchar_t (a password as an edit control holds
// it); strict as FromUtf8Strict.
std::optional<std::u16string> Utf16FromUtf8Strict(std::string_view text);

// A decimal integer: optional sign and digits, nothing else, within 32 bits.
std::optional<std::int32_t> ParseDecimal(std::wstring_view text);

}  // namespace lmv
