// AES-256-GCM from Windows' CNG (bcrypt.dll).

#include <windows.h>

#include <bcrypt.h>

#include <cstring>
#include <limits>
#include <vector>

#include "crypto/AesGcm.h"
#include "crypto/PasswordRecord.h"

namespace lmv {
namespace {

constexpr std::size_t kMaxUlong = std::numeric_limits<ULONG>::max();

bool Succeeded(NTSTATUS status) { return status >= 0; }

// An AES key in GCM mode, its handles closed on every way out. The key
// object (CNG's copy of the key and its schedule) lives in a buffer of ours,
// wiped once the key is destroyed, so that no copy of the key stays behind
// in memory CNG frees. (Wine's CNG ignores the buffer and keeps its own
// copy, which it frees unwiped.)
class GcmKey {
 public:
  explicit GcmKey(const std::uint8_t* key) {
    if (!Succeeded(BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_AES_ALGORITHM, nullptr, 0))) return;
    if (!Succeeded(BCryptSetProperty(algorithm_, BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(
                                         const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_GCM)),
                                     sizeof(BCRYPT_CHAIN_MODE_GCM), 0)))
      return;
    ULONG objectSize = 0, got = 0;
    if (Succeeded(BCryptGetProperty(algorithm_, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectSize),
                                    sizeof objectSize, &got, 0)) &&
        got == sizeof objectSize) {
      object_.resize(objectSize);
    }
    BCryptGenerateSymmetricKey(algorithm_, &key_, object_.empty() ? nullptr : object_.data(),
                               static_cast<ULONG>(object_.size()), const_cast<PUCHAR>(key),
                               static_cast<ULONG>(kAesKeySize), 0);
  }
  ~GcmKey() {
    if (key_) BCryptDestroyKey(key_);
    SecureZero(object_.data(), object_.size());
    if (algorithm_) BCryptCloseAlgorithmProvider(algorithm_, 0);
  }
  GcmKey(const GcmKey&) = delete;
  GcmKey& operator=(const GcmKey&) = delete;
  BCRYPT_KEY_HANDLE get() const { return key_; }

 private:
  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_KEY_HANDLE key_ = nullptr;
  std::vector<UCHAR> object_;
};

// The GCM parameters of one call. CNG takes non-const pointers but only
// reads the nonce, the associated data and (when decrypting) the tag.
BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO ModeInfo(const std::uint8_t* nonce, std::span<const std::uint8_t> associated,
                                              std::uint8_t* tag) {
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
  BCRYPT_INIT_AUTH_MODE_INFO(info);
  info.pbNonce = const_cast<PUCHAR>(nonce);
  info.cbNonce = static_cast<ULONG>(kGcmNonceSize);
  info.pbAuthData = associated.empty() ? nullptr : const_cast<PUCHAR>(associated.data());
  info.cbAuthData = static_cast<ULONG>(associated.size());
  info.pbTag = tag;
  info.cbTag = static_cast<ULONG>(kGcmTagSize);
  return info;
}

bool Fits(std::span<const std::uint8_t> s) { return s.size() <= kMaxUlong; }

}  // namespace

void AesGcmEncrypt(std::span<const std::uint8_t, kAesKeySize> key, std::span<const std::uint8_t, kGcmNonceSize> nonce,
                   std::span<const std::uint8_t> associated, std::span<const std::uint8_t> plain,
                   std::span<std::uint8_t> cipher, std::span<std::uint8_t, kGcmTagSize> tag) {
  if (cipher.size() != plain.size() || !Fits(plain) || !Fits(associated)) {
    throw CryptoError("AES-GCM arguments out of range");
  }
  const GcmKey k(key.data());
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = ModeInfo(nonce.data(), associated, tag.data());
  ULONG written = 0;
  if (!k.get() || !Succeeded(BCryptEncrypt(k.get(), const_cast<PUCHAR>(plain.data()), static_cast<ULONG>(plain.size()),
                                            &info, nullptr, 0, cipher.data(), static_cast<ULONG>(cipher.size()),
                                            &written, 0)) ||
      written != plain.size()) {
    throw CryptoError("AES-GCM encryption failed");
  }
}

bool AesGcmDecrypt(std::span<const std::uint8_t, kAesKeySize> key, std::span<const std::uint8_t, kGcmNonceSize> nonce,
                   std::span<const std::uint8_t> associated, std::span<const std::uint8_t> cipher,
                   std::span<const std::uint8_t, kGcmTagSize> tag, std::span<std::uint8_t> plain) noexcept {
  bool ok = plain.size() == cipher.size() && Fits(cipher) && Fits(associated);
  if (ok) {
    const GcmKey k(key.data());
    std::uint8_t expected[kGcmTagSize];
    std::memcpy(expected, tag.data(), kGcmTagSize);
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = ModeInfo(nonce.data(), associated, expected);
    ULONG written = 0;
    ok = k.get() && Succeeded(BCryptDecrypt(k.get(), const_cast<PUCHAR>(cipher.data()),
                                            static_cast<ULONG>(cipher.size()), &info, nullptr, 0, plain.data(),
                                            static_cast<ULONG>(plain.size()), &written, 0)) &&
         written == cipher.size();
  }
  if (!ok) std::memset(plain.data(), 0, plain.size());
  return ok;
}

}  // namespace lmv
