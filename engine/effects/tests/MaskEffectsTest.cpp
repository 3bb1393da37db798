// Every effect of the mask families copies the new picture in place through
// its mask: each pixel of a frame is the old or the new pixel of its own
// position, at any progress and on odd sizes, and the mask grows to cover
// most of the picture by the end.
#include <gtest/gtest.h>

#include "engine/effects/tests/MaskTesting.h"
#include "engine/raster/Random.h"

namespace lmv {
namespace {

using namespace lmv::testing;

// Blinds and grid shreds; bars, shreds, speckles and criss-cross; curved,
// sector and turning shapes; polygons.
const int kMaskEffects[] = {
    118, 137, 138, 139, 140, 141, 142, 143, 146, 147, 148, 149, 153, 164,
    60,  61,  62,  63,  64,  65,  66,  67,  68,  71,  72,  73,  74,  75,  76,  77,  78,  79,  86,  87,
    88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107,
    108, 109, 124, 125, 126, 127,
    58,  59,  69,  70,  80,  81,  82,  83,  84,  85,  144, 145, 150, 151, 152,
    110, 111, 112, 113, 114, 115, 116, 117, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 165, 166, 167,
};

TEST(MaskEffects, AllNinetySixAreBuilt) {
  EXPECT_EQ(std::size(kMaskEffects), 96u);
  for (int style : kMaskEffects) EXPECT_NE(Effects[style].Proc, nullptr) << style;
}

TEST(MaskEffects, EveryPixelIsTheOldOrTheNewPixelOfItsPosition) {
  for (int style : kMaskEffects)
    for (auto [W, H] : {std::pair{97, 61}, std::pair{61, 97}})
      for (int progress : {1, 2, 33, 50, 67, 98, 99}) {
        SCOPED_TRACE(::testing::Message() << "effect " << style << " on " << W << "x" << H << " at " << progress);
        SetRandSeed(static_cast<std::uint32_t>(progress));
        NewPixels(Frame(style, W, H, progress, static_cast<std::uint32_t>(progress)));
      }
}

TEST(MaskEffects, MostOfThePictureIsNewAt99) {
  // The driver draws the whole picture at 100; one step before, every mask
  // covers most of it. (The sweeps leave their last 7.2 degrees, the
  // zigzags the tips of their teeth, "Rectangles ..." the gaps between strips.)
  for (int style : kMaskEffects) {
    SetRandSeed(3);
    const std::int64_t area = Area(NewPixels(Frame(style, 400, 300, 99)));
    EXPECT_GT(area, 400 * 300 * 85 / 100) << style;
  }
}

}  // namespace
}  // namespace lmv
