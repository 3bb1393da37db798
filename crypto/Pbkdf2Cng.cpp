// PBKDF2 and random bytes from Windows' CNG (bcrypt.dll).

#include <windows.h>

#include <bcrypt.h>

#include <limits>

#include "crypto/PasswordRecord.h"

namespace lmv {
namespace {

// CNG takes ULONG sizes, so every larger span is refused before being cast.
constexpr std::size_t kMaxUlong = std::numeric_limits<ULONG>::max();

// An NTSTATUS below zero is an error. Zero and positive values are success or information.
bool Succeeded(NTSTATUS status) { return status >= 0; }

// An HMAC-SHA256 algorithm handle, closed on every way out.
class HmacSha256 {
 public:
  // If the open fails the constructor throws, so the destructor never closes a handle that was
  // never opened.
  HmacSha256() {
    if (!Succeeded(BCryptOpenAlgorithmProvider(&handle_, BCRYPT_SHA256_ALGORITHM, nullptr,
                                               BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
      throw CryptoError("cannot open CNG's HMAC-SHA256");
    }
  }
  ~HmacSha256() { BCryptCloseAlgorithmProvider(handle_, 0); }
  HmacSha256(const HmacSha256&) = delete;
  HmacSha256& operator=(const HmacSha256&) = delete;
  BCRYPT_ALG_HANDLE get() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

}  // namespace

void Pbkdf2Sha256(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                  std::uint32_t iterations, std::span<std::uint8_t> out) {
  // A zero round count or an empty output is refused here, as are sizes that would be cut short by
  // the ULONG casts below.
  if (iterations < 1 || password.size() > kMaxUlong || salt.size() > kMaxUlong || out.empty() ||
      out.size() > kMaxUlong) {
    throw CryptoError("PBKDF2 arguments out of range");
  }
  // A new HMAC provider is opened for each call and closed when prf goes out of scope, even if an
  // exception is thrown.
  const HmacSha256 prf;
  // CNG takes non-const pointers but only reads the password and the salt.
  const NTSTATUS status = BCryptDeriveKeyPBKDF2(
      prf.get(), const_cast<PUCHAR>(password.data()), static_cast<ULONG>(password.size()),
      const_cast<PUCHAR>(salt.data()), static_cast<ULONG>(salt.size()), iterations, out.data(),
      static_cast<ULONG>(out.size()), 0);
  if (!Succeeded(status)) throw CryptoError("PBKDF2-HMAC-SHA256 failed");
}

void SecureRandomBytes(std::span<std::uint8_t> out) {
  // An empty span returns before CNG is called at all.
  if (out.empty()) return;
  if (out.size() > kMaxUlong ||
      !Succeeded(BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    throw CryptoError("the system's random generator failed");
  }
}

}  // namespace lmv
