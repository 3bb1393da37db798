// The bytes a password is hashed as, by the password record and by the
// package key alike: the password with its Latin letters a to z folded to
// capitals, in UTF-8. A lone surrogate (an edit control can hold one) is
// encoded as U+FFFD, the same way every time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace lmv {

// The bytes live in a buffer of a fixed size that is wiped when it goes away.
class PasswordBytes {
 public:
  explicit PasswordBytes(std::u16string_view password);
  ~PasswordBytes();
  PasswordBytes(const PasswordBytes&) = delete;
  PasswordBytes& operator=(const PasswordBytes&) = delete;

  std::span<const std::uint8_t> bytes() const { return {buffer_.data(), size_}; }

 private:
  // At most three bytes per UTF-16 unit, so the buffer never grows (growing
  // would leave an unwiped copy behind).
  void put(char32_t byte) { buffer_[size_++] = static_cast<std::uint8_t>(byte); }

  std::vector<std::uint8_t> buffer_;
  std::size_t size_ = 0;
};

}  // namespace lmv
