/*
 * Derives the package key with PBKDF2-HMAC-SHA256 over the folded UTF-8 password bytes and keeps
 * it only as two halves: a random pad and the key XORed with it. WithKey joins the halves into a
 * stack buffer just for the length of the callback. Moves hand both halves over and then wipe the
 * source, so only one object ever holds a given key.
 */
#include "crypto/PackageKey.h"

#include <algorithm>
#include <stdexcept>

#include "crypto/PasswordBytes.h"
#include "crypto/PasswordRecord.h"

namespace lmv {

PackageKey PackageKey::Create(std::u16string_view password) { return Create(password, kPasswordIterations); }

// The salt is drawn here, so two keys made from one password get different salts and different
// keys.
PackageKey PackageKey::Create(std::u16string_view password, std::uint32_t iterations) {
  Salt salt;
  SecureRandomBytes(salt);
  return Derive(password, salt, iterations);
}

PackageKey PackageKey::Derive(std::u16string_view password, std::span<const std::uint8_t, kSaltSize> salt,
                              std::uint32_t iterations) {
  // The range is checked before any hashing, so a round count read from a forged header costs no
  // time.
  if (iterations < 1 || iterations > kMaxPasswordIterations) {
    throw std::invalid_argument("package key iteration count out of range");
  }
  PackageKey key;
  std::copy(salt.begin(), salt.end(), key.salt_.begin());
  key.iterations_ = iterations;
  SecureRandomBytes(key.pad_);
  std::array<std::uint8_t, kAesKeySize> plain;
  // If PBKDF2 throws, the partly written key is wiped before the exception goes on; PasswordBytes
  // wipes its own buffer as it unwinds.
  try {
    const PasswordBytes bytes(password);
    Pbkdf2Sha256(bytes.bytes(), key.salt_, iterations, plain);
  } catch (...) {
    SecureZero(plain.data(), plain.size());
    throw;
  }
  // Example: key byte 0x3C with pad byte 0xA5 is stored as 0x99; WithKey gets 0x99 ^ 0xA5 = 0x3C
  // back.
  for (std::size_t i = 0; i < plain.size(); ++i) key.masked_[i] = static_cast<std::uint8_t>(plain[i] ^ key.pad_[i]);
  SecureZero(plain.data(), plain.size());
  key.holdsKey_ = true;
  return key;
}

PackageKey::PackageKey(PackageKey&& other) noexcept
    : masked_(other.masked_), pad_(other.pad_), salt_(other.salt_), iterations_(other.iterations_),
      holdsKey_(other.holdsKey_) {
  // After the wipe the source has holdsKey_ false, so its WithKey throws instead of using a zeroed
  // key.
  other.Wipe();
}

PackageKey& PackageKey::operator=(PackageKey&& other) noexcept {
  if (this != &other) {
    // The old key is wiped before it is overwritten; the self check keeps a self move from wiping
    // the key it is taking.
    Wipe();
    masked_ = other.masked_;
    pad_ = other.pad_;
    salt_ = other.salt_;
    iterations_ = other.iterations_;
    holdsKey_ = other.holdsKey_;
    other.Wipe();
  }
  return *this;
}

PackageKey::~PackageKey() { Wipe(); }

void PackageKey::Wipe() noexcept {
  SecureZero(masked_.data(), masked_.size());
  SecureZero(pad_.data(), pad_.size());
  holdsKey_ = false;
}

void PackageKey::WithKey(const std::function<void(std::span<const std::uint8_t, kAesKeySize>)>& use) const {
  if (!holdsKey_) throw std::logic_error("the package key has been moved away");
  // The destructor wipes the unmasked bytes whether `use` returns or throws.
  struct Unmasked {
    std::array<std::uint8_t, kAesKeySize> bytes;
    ~Unmasked() { SecureZero(bytes.data(), bytes.size()); }
  } key;
  for (std::size_t i = 0; i < key.bytes.size(); ++i) key.bytes[i] = static_cast<std::uint8_t>(masked_[i] ^ pad_[i]);
  use(key.bytes);
}

}  // namespace lmv
