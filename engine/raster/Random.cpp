/*
 * Holds the one seed all draws share; each draw loads it, advances it and stores the new value
 * back.
 */
#include "Random.h"

namespace lmv {
namespace {
std::atomic<std::uint32_t> g_seed{0};
}

std::uint32_t RandSeed() { return g_seed.load(std::memory_order_relaxed); }

void SetRandSeed(std::uint32_t seed) { g_seed.store(seed, std::memory_order_relaxed); }

std::int32_t Random(std::int32_t n) {
  std::uint32_t seed = g_seed.load(std::memory_order_relaxed) * 134775813u + 1u;
  g_seed.store(seed, std::memory_order_relaxed);
  // The top 32 bits of seed * n scale the seed into 0 to n - 1: seed 2^31 with n = 10 gives 5.
  return static_cast<std::int32_t>((std::uint64_t{seed} * static_cast<std::uint32_t>(n)) >> 32);
}

}  // namespace lmv
