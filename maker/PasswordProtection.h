// A slideshow's password as the maker's builds use it: the password record,
// which the project and the package keep, and the package key, which seals
// the pictures and the music of every build (crypto/ItemSeal.h). Both come
// from the password by PBKDF2 with many rounds, each with a salt of its own;
// they are derived at the same time on two threads, so that setting or
// giving a password takes as long as one of them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "crypto/PackageKey.h"
#include "crypto/PasswordRecord.h"
#include "package/SlideshowPackage.h"

namespace lmv {

struct PasswordProtection {
  std::string record;
  PackageKey key;
};

// The record and the key of a new password, each with a fresh random salt
// and `iterations` rounds. An empty password (no password) has neither:
// std::invalid_argument. Throws CryptoError when the platform fails.
PasswordProtection ProtectWithPassword(std::u16string_view password, std::uint32_t iterations = kPasswordIterations);

// A new key for `entered` when it is the password of `record` (the Latin
// letters' case aside), derived while the record checks it; nothing when it
// is not (the key derived meanwhile is wiped); an empty entry is never the
// password. Throws CryptoError when the platform fails to derive the key of
// the right password.
std::optional<PackageKey> KeyForPassword(std::string_view record, std::u16string_view entered,
                                         std::uint32_t iterations = kPasswordIterations);

// The sealer of a build: the pictures and the music sealed with `key`, which
// must outlive it.
ItemSealer SealerFor(const PackageKey& key);

// Runs `there` on a thread of its own while `here` runs on this one (one
// after the other when no thread can be had) and returns once both have
// ended; an exception of either is thrown again here, `here`'s first.
void RunSideBySide(const std::function<void()>& there, const std::function<void()>& here);

}  // namespace lmv
