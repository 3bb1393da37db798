// PBKDF2 and random bytes from OpenSSL's libcrypto (every platform but Windows).

#include <climits>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "crypto/PasswordRecord.h"

namespace lmv {

void Pbkdf2Sha256(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                  std::uint32_t iterations, std::span<std::uint8_t> out) {
  // OpenSSL's PBKDF2 takes int counts and lengths, so anything above INT_MAX is refused before the
  // casts.
  if (iterations < 1 || iterations > INT_MAX || password.size() > INT_MAX || salt.size() > INT_MAX ||
      out.empty() || out.size() > INT_MAX) {
    throw CryptoError("PBKDF2 arguments out of range");
  }
  static const char kNothing[1] = {0};
  // An empty password is passed as a one-byte static array of length 0, so the call never gets a
  // null pointer for it.
  const char* p = password.empty() ? kNothing : reinterpret_cast<const char*>(password.data());
  if (PKCS5_PBKDF2_HMAC(p, static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        static_cast<int>(iterations), EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1) {
    throw CryptoError("PBKDF2-HMAC-SHA256 failed");
  }
}

void SecureRandomBytes(std::span<std::uint8_t> out) {
  if (out.empty()) return;
  // RAND_bytes reports success as 1, and anything else is treated as a failure.
  if (out.size() > INT_MAX || RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) {
    throw CryptoError("the system's random generator failed");
  }
}

}  // namespace lmv
