// What the maker's tests read of a slideshow with a password: whether its
// pictures and music are sealed with the key of that password, open to the
// files' bytes, and leave nothing of those bytes in the program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/ItemSeal.h"

namespace lmv::test {

// Empty when the first plain.size() items of the slideshow program `file`
// are sealed with one key, the one a player derives from `password` and the
// items' salt and rounds, each for its position, and open to exactly
// plain[i]; and when no 64-byte piece of any plain[i] stands in the package
// (every piece of a small file is looked for, 256 spread over a large one).
// Otherwise what is wrong, one line per fault.
std::string SealingFaults(const std::filesystem::path& file, std::u16string_view password,
                          const std::vector<std::string>& plain);

// The key's salt and rounds from the header of the slideshow's first item;
// nothing when that item is not sealed.
std::optional<SealHeader> FirstItemSeal(const std::filesystem::path& file);

}  // namespace lmv::test
