/*
 * Fills a pattern's %1 to %9 marks with the matching values in one pass over the pattern.
 */
#include "common/TextTable.h"

namespace lmv {

std::wstring FormatText(std::wstring_view pattern, std::initializer_list<std::wstring_view> values) {
  std::wstring out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == L'%' && i + 1 < pattern.size() && pattern[i + 1] >= L'1' && pattern[i + 1] <= L'9') {
      const auto n = static_cast<std::size_t>(pattern[i + 1] - L'1');
      // A mark with no value falls through, and its two characters are copied as they are.
      if (n < values.size()) {
        out += values.begin()[n];
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace lmv
