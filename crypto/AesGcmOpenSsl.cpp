// AES-256-GCM from OpenSSL's libcrypto (every platform but Windows).

#include <climits>
#include <cstring>
#include <memory>

#include <openssl/evp.h>

#include "crypto/AesGcm.h"
#include "crypto/PasswordRecord.h"

namespace lmv {
namespace {

// Lets Context free its cipher context on every return path, including the failures in Start.
struct FreeContext {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, FreeContext>;

// The OpenSSL calls take lengths as int, so longer spans are refused before the casts below.
bool Fits(std::span<const std::uint8_t> s) { return s.size() <= static_cast<std::size_t>(INT_MAX); }

// A context set up for AES-256-GCM with `key` and `nonce`, encrypting or
// decrypting; null when OpenSSL fails.
Context Start(bool encrypt, const std::uint8_t* key, const std::uint8_t* nonce) {
  Context c(EVP_CIPHER_CTX_new());
  if (!c) return nullptr;
  // Both init functions share a signature, so one code path serves both directions.
  const auto init = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  // The first init picks the cipher, then the nonce length is set. Only then does the second init
  // load the key and nonce, so the nonce is read with the length just set.
  if (init(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kGcmNonceSize), nullptr) != 1 ||
      init(c.get(), nullptr, nullptr, key, nonce) != 1) {
    return nullptr;
  }
  return c;
}

}  // namespace

void AesGcmEncrypt(std::span<const std::uint8_t, kAesKeySize> key, std::span<const std::uint8_t, kGcmNonceSize> nonce,
                   std::span<const std::uint8_t> associated, std::span<const std::uint8_t> plain,
                   std::span<std::uint8_t> cipher, std::span<std::uint8_t, kGcmTagSize> tag) {
  if (cipher.size() != plain.size() || !Fits(plain) || !Fits(associated)) {
    throw CryptoError("AES-GCM arguments out of range");
  }
  Context c = Start(true, key.data(), nonce.data());
  int n = 0;
  // Associated data goes in with a null output, so it is authenticated but not encrypted, and
  // empty parts skip their update. In GCM the final call writes no bytes, and the tag is read
  // after it.
  if (!c || (!associated.empty() &&
             EVP_EncryptUpdate(c.get(), nullptr, &n, associated.data(), static_cast<int>(associated.size())) != 1) ||
      (!plain.empty() &&
       EVP_EncryptUpdate(c.get(), cipher.data(), &n, plain.data(), static_cast<int>(plain.size())) != 1) ||
      EVP_EncryptFinal_ex(c.get(), cipher.data() + plain.size(), &n) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagSize), tag.data()) != 1) {
    throw CryptoError("AES-GCM encryption failed");
  }
}

bool AesGcmDecrypt(std::span<const std::uint8_t, kAesKeySize> key, std::span<const std::uint8_t, kGcmNonceSize> nonce,
                   std::span<const std::uint8_t> associated, std::span<const std::uint8_t> cipher,
                   std::span<const std::uint8_t, kGcmTagSize> tag, std::span<std::uint8_t> plain) noexcept {
  bool ok = plain.size() == cipher.size() && Fits(cipher) && Fits(associated);
  if (ok) {
    Context c = Start(false, key.data(), nonce.data());
    std::uint8_t expected[kGcmTagSize];
    // The tag setter takes a non-const pointer, so the tag is copied into a local buffer first.
    std::memcpy(expected, tag.data(), kGcmTagSize);
    int n = 0;
    // The tag must be set before DecryptFinal, which fails on a mismatch and so makes ok false.
    ok = c &&
         (associated.empty() ||
          EVP_DecryptUpdate(c.get(), nullptr, &n, associated.data(), static_cast<int>(associated.size())) == 1) &&
         (cipher.empty() ||
          EVP_DecryptUpdate(c.get(), plain.data(), &n, cipher.data(), static_cast<int>(cipher.size())) == 1) &&
         EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagSize), expected) == 1 &&
         EVP_DecryptFinal_ex(c.get(), plain.data() + plain.size(), &n) == 1;
  }
  // Update has already written plain text before the tag is checked. Zeroing keeps those bytes
  // from reaching the caller.
  if (!ok) std::memset(plain.data(), 0, plain.size());
  return ok;
}

}  // namespace lmv
