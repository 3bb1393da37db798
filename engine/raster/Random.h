// The process-wide pseudo-random generator both programs draw from.
//
// One unsigned 32-bit seed, 0 at program start and never seeded from the
// clock. Each draw sets seed := seed * 134775813 + 1 (mod 2^32) and returns
// the upper 32 bits of the 64-bit product seed * n, a number from 0 to n - 1
// (Random(0) = 0, still advancing the seed). A fresh program therefore always
// draws the same sequence.
//
// The generator is deliberately unguarded, as the effects that save, replace
// and restore the seed expect; the seed is an atomic only so that a draw on
// the animation thread and one on the window thread are not undefined
// behaviour.
#pragma once

#include <atomic>
#include <cstdint>

namespace lmv {

std::uint32_t RandSeed();
void SetRandSeed(std::uint32_t seed);
std::int32_t Random(std::int32_t n);

// Saves the seed, sets another one, and puts the saved one back when it goes
// out of scope (also when the drawing in between throws).
class ScopedRandSeed {
 public:
  explicit ScopedRandSeed(std::uint32_t seed) : saved_(RandSeed()) { SetRandSeed(seed); }
  ~ScopedRandSeed() { SetRandSeed(saved_); }
  ScopedRandSeed(const ScopedRandSeed&) = delete;
  ScopedRandSeed& operator=(const ScopedRandSeed&) = delete;

 private:
  std::uint32_t saved_;
};

}  // namespace lmv
