// Text at the Win32 boundary: the programs keep UTF-8 in std::string and
// UTF-16 in std::wstring; these are the conversions between them and the
// ANSI code page. UTF-16 -> UTF-8 is lmv::ToUtf8 of common/Text.h, the same
// on every system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/Text.h"

namespace lmv::win {

// UTF-8 -> UTF-16. Invalid UTF-8 sequences become U+FFFD.
std::wstring ToWide(std::string_view utf8);

// UTF-16 -> the ANSI code page (CP_ACP), only when every character converts
// exactly: no best-fit substitutes ("ё" -> "e") and no default character.
// Returns nothing when the text cannot be written losslessly.
std::optional<std::string> TryToAnsi(std::wstring_view text);
// The ANSI bytes when the text converts losslessly, otherwise its UTF-8 bytes.
std::string ToAnsiOrUtf8(std::wstring_view text);
// ANSI code page bytes -> UTF-16.
std::wstring AnsiToWide(std::string_view ansi);

}  // namespace lmv::win
