/*
 * Derives a password's package key and its stored record, or checks an entry against a record. The
 * two slow derivations run at once through RunSideBySide: one on a new thread, one on the
 * caller's. SealerFor wraps a key as an item sealer that captures it by reference, so the key must
 * outlive the sealer.
 */
#include "maker/PasswordProtection.h"

#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "crypto/ItemSeal.h"

namespace lmv {

// `there` runs on a new thread, or on this thread before `here` when no thread can be made; either
// way it has finished before this returns. A failure of `here` takes precedence over one of
// `there`.
void RunSideBySide(const std::function<void()>& there, const std::function<void()>& here) {
  std::exception_ptr thereFailed;
  auto runThere = [&] {
    try {
      there();
    } catch (...) {
      thereFailed = std::current_exception();
    }
  };
  std::thread thread;
  try {
    thread = std::thread(runThere);
  } catch (const std::system_error&) {
    runThere();  // no thread to spare
  }
  try {
    here();
  } catch (...) {
    // The thread is joined before the rethrow, because destroying a joinable std::thread ends the
    // program and `there` still uses the caller's locals.
    if (thread.joinable()) thread.join();
    throw;
  }
  if (thread.joinable()) thread.join();
  if (thereFailed) std::rethrow_exception(thereFailed);
}

PasswordProtection ProtectWithPassword(std::u16string_view password, std::uint32_t iterations) {
  if (password.empty()) throw std::invalid_argument("an empty password protects nothing");
  std::optional<PackageKey> key;
  std::string record;
  RunSideBySide([&] { key.emplace(PackageKey::Create(password, iterations)); },
                [&] { record = MakePasswordRecord(password, iterations); });
  // key is set here: had Create thrown, RunSideBySide would already have rethrown.
  return {std::move(record), std::move(*key)};
}

std::optional<PackageKey> KeyForPassword(std::string_view record, std::u16string_view entered,
                                         std::uint32_t iterations) {
  // No record is made of an empty password.
  if (entered.empty()) return std::nullopt;
  std::optional<PackageKey> key;
  std::exception_ptr failed;
  bool right = false;
  RunSideBySide(
      [&] {
        try {
          key.emplace(PackageKey::Create(entered, iterations));
        } catch (...) {
          failed = std::current_exception();  // matters only for the right password
        }
      },
      [&] { right = CheckPassword(record, entered); });
  // A wrong entry gives nullopt even when the key derivation failed.
  if (!right) return std::nullopt;
  if (failed) std::rethrow_exception(failed);
  return key;
}

ItemSealer SealerFor(const PackageKey& key) {
  return {kSealOverhead, [&key](std::uint32_t position, std::span<const std::uint8_t> plain) {
            return SealItem(key, position, plain);
          }};
}

}  // namespace lmv
