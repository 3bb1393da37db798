#include "common/Base64.h"

namespace lmv {

void AppendBase64(std::string& out, std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Whole groups of three bytes, four digits each.
  for (; bytes.size() - i >= 3; i += 3) {
    const std::uint32_t group = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    const char digits[4] = {kDigits[group >> 18], kDigits[group >> 12 & 63], kDigits[group >> 6 & 63],
                            kDigits[group & 63]};
    out.append(digits, 4);
  }
  // One or two bytes left: two or three digits and the padding.
  if (i < bytes.size()) {
    const bool two = bytes.size() - i == 2;
    const std::uint32_t group = std::uint32_t{bytes[i]} << 16 | (two ? std::uint32_t{bytes[i + 1]} << 8 : 0);
    out += kDigits[group >> 18];
    out += kDigits[group >> 12 & 63];
    out += two ? kDigits[group >> 6 & 63] : '=';
    out += '=';
  }
}

}  // namespace lmv
