// AES-256 in Galois/Counter Mode, one message at a time, from the platform's
// cryptography: CNG on Windows, OpenSSL's libcrypto elsewhere. Both give the
// same bytes for the same input (the tests check them against the published
// test vectors).
//
// Each call takes the whole message: CNG's chained calls give wrong tags on
// some systems (wine 8), so nothing here streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lmv {

inline constexpr std::size_t kAesKeySize = 32;
inline constexpr std::size_t kGcmNonceSize = 12;
inline constexpr std::size_t kGcmTagSize = 16;

// Encrypts `plain` into `cipher` (the same size) and writes the tag.
// `associated` is authenticated but not encrypted. Throws CryptoError when
// the platform fails or a size is out of its range.
void AesGcmEncrypt(std::span<const std::uint8_t, kAesKeySize> key, std::span<const std::uint8_t, kGcmNonceSize> nonce,
                   std::span<const std::uint8_t> associated, std::span<const std::uint8_t> plain,
                   std::span<std::uint8_t> cipher, std::span<std::uint8_t, kGcmTagSize> tag);

// Decrypts `cipher` into `plain` (the same size) when the tag matches the
// key, nonce, associated data and cipher text; otherwise returns false and
// `plain` holds zeros. Never throws.
bool AesGcmDecrypt(std::span<const std::uint8_t, kAesKeySize> key, std::span<const std::uint8_t, kGcmNonceSize> nonce,
                   std::span<const std::uint8_t> associated, std::span<const std::uint8_t> cipher,
                   std::span<const std::uint8_t, kGcmTagSize> tag, std::span<std::uint8_t> plain) noexcept;

}  // namespace lmv
