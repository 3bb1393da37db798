// A sealed package item: the bytes of a picture or of the music encrypted
// with the package key (AES-256-GCM), as a slideshow with a password holds
// them.
//
//   offset  size  field
//   0       4     "LMVE"
//   4       1     version, 1
//   5       4     the key's PBKDF2 rounds, u32 little-endian
//   9       16    the key's salt (not the password record's)
//   25      12    nonce, fresh and random for each item
//   37      n     cipher text of the item's n plain bytes
//   37 + n  16    tag
//
// The associated data are the 37 header bytes followed by the item's
// position in the package (its index among the archive's items) as u32
// little-endian: an item moved to another place, swapped with another, or
// given another salt or round count no longer opens. Every sealed item of
// one package carries the same salt and rounds (one key per package).
//
// An item is sealed when it starts with "LMVE", its byte 4 is 1 and it is at
// least 53 bytes long; anything else is an item of plain bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "crypto/AesGcm.h"
#include "crypto/PackageKey.h"

namespace lmv {

inline constexpr std::uint8_t kSealMagic[4] = {'L', 'M', 'V', 'E'};
inline constexpr std::uint8_t kSealVersion = 1;
inline constexpr std::size_t kSealHeaderSize = 37;
// How much longer a sealed item is than its plain bytes: the header and the tag.
inline constexpr std::size_t kSealOverhead = kSealHeaderSize + kGcmTagSize;

// What a sealed item's header says about the key it was sealed with.
struct SealHeader {
  std::uint32_t iterations = 0;
  PackageKey::Salt salt{};
};

// Whether `item` has the form of a sealed item (magic, version, length).
bool IsSealedItem(std::span<const std::uint8_t> item) noexcept;

// The key's salt and rounds from a sealed item's header; nothing when the
// item is not sealed. Nothing here is checked against the tag: a header
// that was changed gives a key that opens nothing.
std::optional<SealHeader> ReadSealHeader(std::span<const std::uint8_t> item) noexcept;

// `plain` sealed with `key` for the item at `position`, under a fresh random
// nonce. Throws CryptoError when the platform fails.
std::vector<std::uint8_t> SealItem(const PackageKey& key, std::uint32_t position, std::span<const std::uint8_t> plain);
// The same under a given nonce, for bytes that must come out the same every
// time (tests). A nonce must never seal two items with one key.
std::vector<std::uint8_t> SealItemWithNonce(const PackageKey& key, std::uint32_t position,
                                            std::span<const std::uint8_t> plain,
                                            std::span<const std::uint8_t, kGcmNonceSize> nonce);

// Opens a sealed item into `plainOut` (resized to the plain length), the
// buffer its reader then reads. Returns false, and leaves `plainOut` empty,
// when the item is not sealed, was sealed with another key or for another
// position, or has been changed or cut short in any byte. Never throws.
bool UnsealItem(const PackageKey& key, std::uint32_t position, std::span<const std::uint8_t> sealed,
                std::vector<std::uint8_t>& plainOut) noexcept;

}  // namespace lmv
