// The key that seals the pictures and the music of a slideshow with a
// password: 32 bytes of PBKDF2-HMAC-SHA256 over the same bytes the password
// record hashes (the UTF-8 of the password with its Latin letters folded to
// capitals), with a salt of its own. The record's salt differs, so the record
// in the package gives no shortcut to the key: finding the key costs the
// same rounds as finding the password.
//
// The key is never kept whole: it is stored XORed with a random pad of its
// own, kept beside it, and unmasked only into a buffer on the stack for the
// length of one item's sealing or unsealing (WithKey), which is wiped as soon
// as that is done. A key can be moved, not copied, and wipes itself when it
// goes away.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "crypto/AesGcm.h"

namespace lmv {

class PackageKey {
 public:
  static constexpr std::size_t kSaltSize = 16;
  using Salt = std::array<std::uint8_t, kSaltSize>;

  // The key of a new package: a fresh random salt, kPasswordIterations
  // rounds (or `iterations`, 1 to kMaxPasswordIterations). Throws
  // CryptoError when the platform fails, std::invalid_argument for an
  // iteration count out of range.
  static PackageKey Create(std::u16string_view password);
  static PackageKey Create(std::u16string_view password, std::uint32_t iterations);
  // The key of an existing package, from the salt and the rounds its sealed
  // items carry. An iteration count of 0 or above kMaxPasswordIterations is
  // refused unread (std::invalid_argument) rather than computed for minutes.
  static PackageKey Derive(std::u16string_view password, std::span<const std::uint8_t, kSaltSize> salt,
                           std::uint32_t iterations);

  PackageKey(PackageKey&& other) noexcept;
  PackageKey& operator=(PackageKey&& other) noexcept;
  PackageKey(const PackageKey&) = delete;
  PackageKey& operator=(const PackageKey&) = delete;
  ~PackageKey();

  const Salt& salt() const { return salt_; }
  std::uint32_t iterations() const { return iterations_; }

  // Calls `use` with the key itself, unmasked into a buffer on this
  // thread's stack that is wiped when `use` returns or throws. Any thread
  // may call it at the same time as another. A key that has been moved
  // from throws std::logic_error.
  void WithKey(const std::function<void(std::span<const std::uint8_t, kAesKeySize>)>& use) const;

 private:
  PackageKey() = default;
  void Wipe() noexcept;

  std::array<std::uint8_t, kAesKeySize> masked_{};  // the key XOR pad_
  std::array<std::uint8_t, kAesKeySize> pad_{};
  Salt salt_{};
  std::uint32_t iterations_ = 0;
  bool holdsKey_ = false;
};

}  // namespace lmv
