#include <gtest/gtest.h>

#include <vector>

#include "engine/raster/PixelCopy.h"

namespace lmv {
namespace {

// A buffer of numbered pixels with room on both sides, so that a copy that
// writes one pixel too many or too few, or reads from the wrong place, shows.
std::vector<Pixel> Numbered(std::size_t n) {
  std::vector<Pixel> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = 0xA0000000u + static_cast<Pixel>(i);
  return v;
}

// Every length up to a few vector steps and beyond, every start modulo the
// vector width on both sides.
constexpr std::size_t kLongest = 75;
constexpr std::size_t kRoom = 40;

TEST(CopyPixels, CopiesExactlyTheRunWhateverItsLengthAndPlace) {
  for (std::size_t n = 0; n <= kLongest; ++n)
    for (std::size_t from = 0; from < 4; ++from)
      for (std::size_t to = 0; to < 4; ++to) {
        const std::vector<Pixel> source = Numbered(kLongest + 8);
        std::vector<Pixel> target(kLongest + 8, 0xC0FFEEu), want = target;
        for (std::size_t i = 0; i < n; ++i) want[to + i] = source[from + i];
        CopyPixels(target.data() + to, source.data() + from, n);
        ASSERT_EQ(target, want) << n << " pixels from " << from << " to " << to;
      }
}

TEST(MovePixels, ReadsTheRunAsItWasBeforeWhenItOverlapsItself) {
  // Moves by every distance up to a few vector steps either way (0: onto
  // itself), and copies between runs that do not meet.
  for (std::size_t n = 0; n <= kLongest; ++n)
    for (long shift = -static_cast<long>(kRoom); shift <= static_cast<long>(kRoom); ++shift) {
      std::vector<Pixel> buffer = Numbered(kLongest + 2 * kRoom), want = buffer;
      const std::size_t from = kRoom, to = static_cast<std::size_t>(static_cast<long>(kRoom) + shift);
      for (std::size_t i = 0; i < n; ++i) want[to + i] = buffer[from + i];
      MovePixels(buffer.data() + to, buffer.data() + from, n);
      ASSERT_EQ(buffer, want) << n << " pixels moved by " << shift;
    }
}

}  // namespace
}  // namespace lmv
