/*
 * Pins the engine's random generator and MulDiv to exact numbers. Each Random call first steps the
 * shared seed and then scales it to the range. ScopedRandSeed fixes the seed for one test and puts
 * the old one back on exit. MulDiv rounds halves away from zero and returns -1 for a zero divisor
 * or a result out of range.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/raster/MulDiv.h"
#include "engine/raster/Random.h"

namespace lmv {
namespace {

TEST(Random, FreshSeedGivesTheKnownStyleSequence) {
  ScopedRandSeed seed(0);
  // The first styles a fresh player draws with Random(172).
  const int expected[] = {0, 5, 148, 34, 46, 115, 54, 27};
  for (int e : expected) EXPECT_EQ(Random(172), e);
}

TEST(Random, SeedStepsAndZeroStillAdvances) {
  ScopedRandSeed seed(0);
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(RandSeed(), 1u);
  EXPECT_EQ(Random(0), 0);
  // Traced: seed 0 steps to 0 * 134775813 + 1 = 1, then to 134775814, so a range of 0 still steps
  // the seed.
  EXPECT_EQ(RandSeed(), 134775814u);
  Random(1);
  EXPECT_EQ(RandSeed(), 3698175007u);
}

TEST(Random, ResultIsHighHalfOfProduct) {
  ScopedRandSeed seed(0xFFFFFFF0u);
  // The seed is stepped first, wrapping at 32 bits, and the result is the top 32 bits of the
  // 64-bit product of that new seed and n.
  const std::uint32_t next = 0xFFFFFFF0u * 134775813u + 1u;
  const std::int32_t n = 0x7FFFFFFF;
  EXPECT_EQ(Random(n), static_cast<std::int32_t>((std::uint64_t{next} * n) >> 32));
}

TEST(Random, ScopedSeedRestoresOnExit) {
  SetRandSeed(12345);
  {
    ScopedRandSeed s(7);
    Random(10);
    Random(10);
  }
  EXPECT_EQ(RandSeed(), 12345u);
  // The seed is shared by every test, so it is set back to 0 for the tests that follow.
  SetRandSeed(0);
}

TEST(MulDiv, RoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, want;
  } cases[] = {
      {256, 50, 100, 128},  {256, 1, 100, 3},     // 2.56 -> 3
      {5, 1, 2, 3},         {-5, 1, 2, -3},       // halves away from zero
      {5, -1, 2, -3},       {-5, -1, 2, 3},
      {5, 1, -2, -3},       {7, 1, 2, 4},
      {183, 50, 200, 46},   // 45.75
      {3, 1, 4, 1},         {-3, 1, 4, -1},        // 0.75
      {1, 1, 4, 0},         {-1, 1, 4, 0},         // 0.25
      {65536, 65536, 65536, 65536},                // the product needs 64 bits
      {0x7FFFFFFF, 2, 2, 0x7FFFFFFF},
      {10, 20, 0, -1},                             // zero divisor
      {0x7FFFFFFF, 4, 1, -1},                      // result out of range
  };
  for (const Case& k : cases) EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.want) << k.a << " * " << k.b << " / " << k.c;
}

}  // namespace
}  // namespace lmv
