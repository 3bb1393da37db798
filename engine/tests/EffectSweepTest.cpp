// Every effect at every progress on awkward sizes: under AddressSanitizer and
// UndefinedBehaviorSanitizer this finds any read or write outside the two
// bitmaps and any undefined arithmetic. Also checks that every pixel of a
// frame is a pixel of the old frame or of the new picture wherever the effect
// only copies, which all but the blends and the shaded rolls do.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "engine/EffectTable.h"
#include "engine/raster/Blit.h"
#include "engine/raster/Random.h"
#include "engine/tests/TestPictures.h"

namespace lmv {
namespace {

// Pixel (x, y) of the old frame or the new picture, for pictures up to 1024
// pixels a side: y and x in ten bits each and a tag in the top four bits of
// red, 0101 for the old frame and 1010 for the new picture, so that a pixel
// blended from both or shaded shows as neither at nearly every progress.
constexpr Pixel kOld = 0x5, kNew = 0xA;
Bitmap Tagged(int w, int h, Pixel tag) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, tag << 20 | static_cast<Pixel>(y) << 10 | static_cast<Pixel>(x));
  return b;
}

// The effects whose frames hold pixels of neither picture: the rolls of the
// unrolls are shaded, the others mix the two pictures' channels.
const std::set<int> kMixing = {
    14, 15, 31, 32,  // "Unroll from left", "... right", "... top", "... bottom"
    119,             // "Fade"
    168,             // "Pixelate"
    172,             // "Channel Mix"
};

// "(x, y) shows 0x..." for the first pixel of a frame drawn over tagged
// pictures that is neither an old nor a new pixel, "" when there is none.
std::string FirstForeignPixel(const Bitmap& f) {
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) {
      const Pixel p = f.PixelAt(x, y), tag = p >> 20;
      const int u = static_cast<int>(p & 0x3FF), v = static_cast<int>((p >> 10) & 0x3FF);
      if ((tag != kOld && tag != kNew) || u >= f.Width() || v >= f.Height()) {
        std::ostringstream s;
        s << "(" << x << ", " << y << ") shows 0x" << std::hex << p;
        return s.str();
      }
    }
  return "";
}

// "(x, y)" of the first pixel where the two differ, top row first.
std::string FirstDifference(const Bitmap& a, const Bitmap& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.PixelAt(x, y) != b.PixelAt(x, y)) return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return "none";
}

struct Size {
  int w, h;
  bool everyProgress;
};

class EffectSweep : public ::testing::TestWithParam<int> {};

TEST_P(EffectSweep, StaysInsideTheBitmapsAndCopiesOnlyOldOrNewPixels) {
  const int style = GetParam();
  const bool copies = !kMixing.contains(style);
  const Size sizes[] = {{1, 1, true}, {7, 3, true}, {3, 7, true}, {1, 1000, true}, {1000, 1, true},
                        {2, 2, true}, {641, 479, false}, {479, 641, false}};
  const int someProgress[] = {1, 2, 3, 25, 49, 50, 51, 75, 97, 98, 99};
  for (const Size& s : sizes) {
    const Bitmap old = Tagged(s.w, s.h, kOld), picture = Tagged(s.w, s.h, kNew);
    auto run = [&](int progress) {
      Bitmap screen = old;
      SetRandSeed(12345);
      DrawTransitionStep(screen, picture, style, progress);
      ASSERT_EQ(screen.Width(), s.w);
      ASSERT_EQ(screen.Height(), s.h);
      if (copies) {
        ASSERT_EQ(FirstForeignPixel(screen), "") << s.w << " x " << s.h << " at " << progress;
      }
    };
    if (s.everyProgress) {
      for (int p = 1; p <= 99; ++p) run(p);
    } else {
      for (int p : someProgress) run(p);
    }
  }
}

// The frame drawn in one go from the old frame must be the frame the effect
// draws over a copy of the old frame, pixel for pixel, whatever the screen
// held before: here noise of its own, so a pixel the fast path forgets to
// draw shows. Odd sizes, sizes too small for a stretched block, and sizes wide
// enough for the vector paths of the copies and blends.
TEST_P(EffectSweep, ComposingFromTheOldFrameDrawsTheSameFrame) {
  const int style = GetParam();
  const Size sizes[] = {{1, 1, true},   {2, 3, true},   {3, 2, true},    {9, 5, true},
                        {37, 23, true}, {23, 37, true}, {203, 117, false}, {117, 203, false}};
  const int someProgress[] = {0, 1, 2, 3, 9, 10, 11, 25, 33, 34, 49, 50, 51, 66, 67, 75, 89, 90, 91, 97, 98, 99, 100};
  for (const Size& s : sizes) {
    const Bitmap old = testing::Noise(s.w, s.h, 1), picture = testing::Noise(s.w, s.h, 2),
                 stale = testing::Noise(s.w, s.h, 3);
    auto run = [&](int progress) {
      Bitmap expected(s.w, s.h);
      BlockCopy(expected, 0, 0, s.w, s.h, old, 0, 0);
      SetRandSeed(12345);
      DrawTransitionStep(expected, picture, style, progress);
      const std::uint32_t seedAfter = RandSeed();
      Bitmap screen = stale;
      SetRandSeed(12345);
      ComposeTransitionFrame(screen, old, picture, style, progress);
      ASSERT_EQ(RandSeed(), seedAfter) << s.w << " x " << s.h << " at " << progress;
      ASSERT_TRUE(screen == expected) << s.w << " x " << s.h << " at " << progress << ": first difference at "
                                      << FirstDifference(screen, expected);
    };
    if (s.everyProgress) {
      for (int p = 0; p <= 100; ++p) run(p);
    } else {
      for (int p : someProgress) run(p);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllEffects, EffectSweep, ::testing::Range(1, kEffectCount + 1),
                         [](const auto& info) { return "Effect" + std::to_string(info.param); });

}  // namespace
}  // namespace lmv
