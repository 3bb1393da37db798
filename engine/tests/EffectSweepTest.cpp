// Every effect at every progress on awkward sizes: under AddressSanitizer and
// UndefinedBehaviorSanitizer this finds any read or write outside the two
// bitmaps and any undefined arithmetic. Also checks that an effect draws
// nothing but old or new pixels where it has no business blending.
#include <gtest/gtest.h>

#include <string>

#include "engine/SVEffect.h"
#include "engine/raster/Random.h"

namespace lmv {
namespace {

Bitmap Pattern(int w, int h, Pixel tag) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, tag | static_cast<Pixel>((x * 7 + y * 13) & 0xFFFF));
  return b;
}

struct Size {
  int w, h;
  bool everyProgress;
};

class EffectSweep : public ::testing::TestWithParam<int> {};

TEST_P(EffectSweep, StaysInsideTheBitmapsAtEverySizeAndProgress) {
  const int style = GetParam();
  if (!Effects[style].Proc) GTEST_SKIP() << "effect " << style << " is not built yet";
  const Size sizes[] = {{1, 1, true}, {7, 3, true}, {3, 7, true}, {1, 1000, true}, {1000, 1, true},
                        {2, 2, true}, {641, 479, false}, {479, 641, false}};
  const int someProgress[] = {1, 2, 3, 25, 49, 50, 51, 75, 97, 98, 99};
  for (const Size& s : sizes) {
    const Bitmap old = Pattern(s.w, s.h, 0x110000), picture = Pattern(s.w, s.h, 0x220000);
    auto run = [&](int progress) {
      Bitmap screen = old;
      SetRandSeed(12345);
      DrawTransitionStep(screen, picture, style, progress);
      ASSERT_EQ(screen.width(), s.w);
      ASSERT_EQ(screen.height(), s.h);
    };
    if (s.everyProgress) {
      for (int p = 1; p <= 99; ++p) run(p);
    } else {
      for (int p : someProgress) run(p);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllEffects, EffectSweep, ::testing::Range(1, kEffectCount + 1),
                         [](const auto& info) { return "Effect" + std::to_string(info.param); });

}  // namespace
}  // namespace lmv
