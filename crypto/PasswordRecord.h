// The password record: the only form in which a slideshow password is kept.
//
// A record is one printable line
//
//     pbkdf2-sha256$<iterations>$<salt>$<hash>
//
// with the salt (16 random bytes when we make it) and the 32-byte hash in
// standard base64 with padding. The hash is PBKDF2-HMAC-SHA256 over the UTF-8
// bytes of the password after FoldPassword. An empty record means that there
// is no password. A check repeats the hash with the record's own iteration
// count and salt, so records made with another count still verify.
//
// The platform's cryptography does the work: CNG on Windows, OpenSSL's
// libcrypto elsewhere. Both give the same bytes for the same input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lmv {

// Iterations of a new record.
inline constexpr std::uint32_t kPasswordIterations = 600000;
// A record asking for more is not a record of ours; it is refused unread
// rather than making a check run for minutes.
inline constexpr std::uint32_t kMaxPasswordIterations = 10000000;

// The platform's cryptography failed (no random numbers, no PBKDF2).
class CryptoError : public std::runtime_error {
 public:
  explicit CryptoError(const std::string& what) : std::runtime_error(what) {}
};

// The Latin letters a to z turned into A to Z; every other character,
// Cyrillic letters included, stays as it is.
std::u16string FoldPassword(std::u16string_view password);

// A new record of `password` with a fresh random salt; an empty password
// gives the empty record (no password). Throws CryptoError when the platform
// cannot give random bytes or derive the hash, and std::invalid_argument for
// an iteration count outside 1..kMaxPasswordIterations.
std::string MakePasswordRecord(std::u16string_view password);
std::string MakePasswordRecord(std::u16string_view password, std::uint32_t iterations);

// Whether `entered` is the password of `record`, apart from the case of Latin
// letters. The hashes are compared in constant time. A record that cannot be
// parsed, the empty record included, rejects every entry; so does a failure
// of the platform's cryptography. Never throws.
bool CheckPassword(std::string_view record, std::u16string_view entered) noexcept;

// Whether `record` has the form of a password record (the empty text does not).
bool IsPasswordRecord(std::string_view record) noexcept;

// PBKDF2 with HMAC-SHA256: fills `out` with the key derived from `password`
// and `salt` in `iterations` rounds (at least 1). Throws CryptoError when the
// platform fails.
void Pbkdf2Sha256(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                  std::uint32_t iterations, std::span<std::uint8_t> out);

// Bytes from the system's secure random generator. Throws CryptoError.
void SecureRandomBytes(std::span<std::uint8_t> out);

// Overwrites memory with zeros in a way the compiler may not leave out,
// for buffers that held a password.
void SecureZero(void* data, std::size_t size) noexcept;

}  // namespace lmv
