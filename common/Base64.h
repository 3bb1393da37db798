// Base64 as RFC 4648 defines it: the standard alphabet, with padding.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lmv {

// Appends the base64 text of `bytes` to `out`.
void AppendBase64(std::string& out, std::span<const std::uint8_t> bytes);

}  // namespace lmv
