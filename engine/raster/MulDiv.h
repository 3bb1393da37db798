// a * b / c with a 64-bit product, rounded to the nearest integer, halves away
// from zero, as the Win32 MulDiv. Like it, a zero divisor or a result outside
// the 32-bit range gives -1.
#pragma once

#include <cstdint>

namespace lmv {

constexpr std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return -1;
  std::int64_t p = std::int64_t{a} * b;
  bool negative = (p < 0) != (c < 0);
  std::uint64_t up = p < 0 ? static_cast<std::uint64_t>(-p) : static_cast<std::uint64_t>(p);
  std::uint64_t uc = c < 0 ? static_cast<std::uint64_t>(-std::int64_t{c}) : static_cast<std::uint64_t>(c);
  std::uint64_t q = (up + uc / 2) / uc;
  if (q > 0x7FFFFFFFu + (negative ? 1u : 0u)) return -1;
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(q)) : static_cast<std::int32_t>(q);
}

}  // namespace lmv
