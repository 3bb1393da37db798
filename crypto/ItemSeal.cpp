/*
 * Seals one package item with AES-256-GCM and opens it again. A sealed item holds a header (magic,
 * version, little-endian round count, the key's salt and a random nonce), then the cipher text,
 * then the tag. The header and the item's position together form the associated data. An item
 * moved to another position, or one with an altered header, therefore fails to open.
 */
#include "crypto/ItemSeal.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "crypto/PasswordRecord.h"

namespace lmv {
namespace {

// Byte offsets in the header: the round count at 5 to 8, the salt from 9 and the nonce from 25.
constexpr std::size_t kIterationsAt = 5, kSaltAt = 9, kNonceAt = 25;
// The header and the item's position.
constexpr std::size_t kAssociatedSize = kSealHeaderSize + 4;

// Little-endian: 100000 (0x000186A0) is stored as A0 86 01 00.
void PutU32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetU32(const std::uint8_t* in) {
  return std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 | std::uint32_t{in[3]} << 24;
}

std::array<std::uint8_t, kAssociatedSize> AssociatedData(std::span<const std::uint8_t> header, std::uint32_t position) {
  std::array<std::uint8_t, kAssociatedSize> out;
  std::copy_n(header.begin(), kSealHeaderSize, out.begin());
  PutU32(out.data() + kSealHeaderSize, position);
  return out;
}

}  // namespace

// The size test comes first, so memcmp and item[4] stay within the item.
bool IsSealedItem(std::span<const std::uint8_t> item) noexcept {
  return item.size() >= kSealOverhead && std::memcmp(item.data(), kSealMagic, sizeof kSealMagic) == 0 &&
         item[4] == kSealVersion;
}

std::optional<SealHeader> ReadSealHeader(std::span<const std::uint8_t> item) noexcept {
  if (!IsSealedItem(item)) return std::nullopt;
  SealHeader h;
  h.iterations = GetU32(item.data() + kIterationsAt);
  std::copy_n(item.begin() + kSaltAt, PackageKey::kSaltSize, h.salt.begin());
  return h;
}

std::vector<std::uint8_t> SealItem(const PackageKey& key, std::uint32_t position, std::span<const std::uint8_t> plain) {
  std::array<std::uint8_t, kGcmNonceSize> nonce;
  // Each seal gets a fresh random nonce, since GCM must never reuse a nonce under one key.
  SecureRandomBytes(nonce);
  return SealItemWithNonce(key, position, plain, nonce);
}

std::vector<std::uint8_t> SealItemWithNonce(const PackageKey& key, std::uint32_t position,
                                            std::span<const std::uint8_t> plain,
                                            std::span<const std::uint8_t, kGcmNonceSize> nonce) {
  std::vector<std::uint8_t> sealed(plain.size() + kSealOverhead);
  std::uint8_t* header = sealed.data();
  std::memcpy(header, kSealMagic, sizeof kSealMagic);
  header[4] = kSealVersion;
  PutU32(header + kIterationsAt, key.iterations());
  std::copy(key.salt().begin(), key.salt().end(), header + kSaltAt);
  std::copy(nonce.begin(), nonce.end(), header + kNonceAt);
  // Computed only after the whole header, nonce included, is written, because it copies those
  // bytes.
  const auto associated = AssociatedData(sealed, position);
  const std::span<std::uint8_t> cipher(sealed.data() + kSealHeaderSize, plain.size());
  const std::span<std::uint8_t, kGcmTagSize> tag(sealed.data() + kSealHeaderSize + plain.size(), kGcmTagSize);
  // Encryption runs inside WithKey's callback, which supplies the 32-byte key.
  key.WithKey([&](std::span<const std::uint8_t, kAesKeySize> k) {
    AesGcmEncrypt(k, nonce, associated, plain, cipher, tag);
  });
  return sealed;
}

bool UnsealItem(const PackageKey& key, std::uint32_t position, std::span<const std::uint8_t> sealed,
                std::vector<std::uint8_t>& plainOut) noexcept {
  plainOut.clear();
  const std::optional<SealHeader> header = ReadSealHeader(sealed);
  // One key per package: an item that names another salt or round count was
  // not sealed with this key.
  if (!header || header->iterations != key.iterations() || header->salt != key.salt()) return false;
  try {
    // This cannot wrap around, because ReadSealHeader accepted only items at least kSealOverhead
    // long.
    const std::size_t n = sealed.size() - kSealOverhead;
    // resize can throw bad_alloc. The catch below turns that into a false return, since the
    // function is noexcept.
    plainOut.resize(n);
    const auto associated = AssociatedData(sealed, position);
    const std::span<const std::uint8_t, kGcmNonceSize> nonce(sealed.data() + kNonceAt, kGcmNonceSize);
    const std::span<const std::uint8_t> cipher(sealed.data() + kSealHeaderSize, n);
    const std::span<const std::uint8_t, kGcmTagSize> tag(sealed.data() + kSealHeaderSize + n, kGcmTagSize);
    bool opened = false;
    key.WithKey([&](std::span<const std::uint8_t, kAesKeySize> k) {
      opened = AesGcmDecrypt(k, nonce, associated, cipher, tag, plainOut);
    });
    // Clearing on failure also drops the length set by resize above.
    if (!opened) plainOut.clear();
    return opened;
  } catch (...) {
    // No memory for the plain bytes.
    plainOut.clear();
    return false;
  }
}

}  // namespace lmv
