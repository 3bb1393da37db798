/*
 * Converts between UTF-8 and wide or UTF-16 strings, and reads signed decimal integers. Every
 * decoder steps through the bytes with NextUtf8, which moves the index itself and reports a bad
 * sequence as nullopt. The lenient reader puts U+FFFD in its place; the strict readers give up on
 * the whole text. AppendUtf8 and AppendWide encode one code point at a time, the second as a
 * surrogate pair where wchar_t has 16 bits.
 */
#include "common/Text.h"

namespace lmv {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Emits one to four bytes, depending on the size of c; for example, U+1F600 gives F0 9F 98 80.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendWide(std::wstring& out, char32_t c) {
  // With 16-bit wchar_t, a code point above U+FFFF becomes two units: U+1F600 gives D83D DE00.
  // With a wider wchar_t it is stored whole.
  if constexpr (sizeof(wchar_t) == 2) {
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (c >> 10));
      out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
      return;
    }
  }
  out += static_cast<wchar_t>(c);
}

// Decodes one UTF-8 sequence at `i`; nullopt when it is invalid.
std::optional<char32_t> NextUtf8(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int extra;
  char32_t c;
  if (b < 0x80) {
    ++i;
    return b;
  } else if ((b & 0xE0) == 0xC0) {
    extra = 1, c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2, c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3, c = b & 0x07;
  } else {
    ++i;
    return std::nullopt;
  }
  // The last continuation byte, at i + extra, must lie inside s. A truncated sequence costs only
  // its lead byte.
  if (i + extra >= s.size()) {
    ++i;
    return std::nullopt;
  }
  for (int k = 1; k <= extra; ++k) {
    auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) {
      ++i;
      return std::nullopt;
    }
    c = c << 6 | (t & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // The bytes are consumed before the range check. So an overlong C0 AF (value 0x2F, below kMin[1]
  // of 0x80) or an encoded surrogate ED A0 80 (0xD800) gives one nullopt for the whole sequence.
  i += extra + 1;
  if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char32_t>(text[i]);
    if constexpr (sizeof(wchar_t) == 2) {
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
        ++i;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        c = kReplacement;
      }
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::wstring FromUtf8(std::string_view text) {
  std::wstring out;
  // No code point, valid or replaced, yields more wide units than the bytes it consumes, so this
  // reserve is always enough.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) AppendWide(out, NextUtf8(text, i).value_or(kReplacement));
  return out;
}

std::optional<std::wstring> FromUtf8Strict(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto c = NextUtf8(text, i);
    if (!c) return std::nullopt;
    AppendWide(out, *c);
  }
  return out;
}

std::optional<std::u16string> Utf16FromUtf8Strict(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = NextUtf8(text, i);
    if (!c) return std::nullopt;
    if (*c > 0xFFFF) {
      out += static_cast<char16_t>(0xD800 + ((*c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((*c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(*c);
    }
  }
  return out;
}

std::optional<std::int32_t> ParseDecimal(std::wstring_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  if (i == text.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
    v = v * 10 + (text[i] - L'0');
    // Capping the magnitude at 2^31 keeps v far from int64 overflow on long inputs and still lets
    // -2147483648 through. An unsigned 2147483648 passes this check and is rejected only after the
    // sign is applied.
    if (v > 2147483648LL) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

}  // namespace lmv
