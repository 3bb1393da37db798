// The effect table: numbering, names, the X and Y rule, name lookup and the
// way one transition step is drawn.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/EffectTable.h"
#include "engine/effects/Families.h"
#include "engine/tests/TestPictures.h"

namespace lmv {
namespace {

using testing::Pattern;

TEST(EffectTable, HasRowsOneToOneSeventyTwoWithTheirNames) {
  const std::pair<int, const char*> names[] = {
      {1, "Expand from right"},
      {18, "Expand from bottom"},
      {25, "Expand in from top"},
      {29, "Slide in from top / bottom"},
      {33, "Expand from bottom"},   // the same name as 18
      {34, "Expand in from top"},   // the same name as 25
      {58, "Curved Reveal from left"},
      {76, "Unven shred from bottom"},
      {114, "Diagonal sweep from top left bottom right anticlockwise"},
      {135, "Push and sqeeze down"},
      {146, "Rectangles apear from left and disapear to right"},
      {172, "Channel Mix"},
  };
  for (auto [n, name] : names) EXPECT_STREQ(Effects[n].Name, name) << n;
  EXPECT_THROW(Effects[0], std::out_of_range);
  EXPECT_THROW(Effects[173], std::out_of_range);

  // Apart from the two known pairs, every name is different.
  std::set<std::string> distinct;
  for (int n = TEffectTable::Low; n <= TEffectTable::High; ++n) {
    EXPECT_STRNE(Effects[n].Name, "") << n;
    distinct.insert(Effects[n].Name);
  }
  EXPECT_EQ(distinct.size(), 170u);
}

TEST(EffectTable, TheFamiliesHoldEveryNumberOnceAndEveryRowHasAProcedure) {
  // A number held by two families would leave the row to whichever comes
  // last; a number held by none would leave a row without a procedure.
  int held[kEffectCount + 1] = {};
  for (const auto family : kEffectFamilies)
    for (const TEffectRow& row : family()) {
      ASSERT_GE(row.Number, TEffectTable::Low);
      ASSERT_LE(row.Number, TEffectTable::High);
      ++held[row.Number];
    }
  for (int n = TEffectTable::Low; n <= TEffectTable::High; ++n) {
    EXPECT_EQ(held[n], 1) << n;
    EXPECT_NE(Effects[n].Proc, nullptr) << n;
  }
}

TEST(EffectTable, ExtentsFollowTheLongerSide) {
  struct Case {
    int W, H, progress, X, Y;
  };
  const Case cases[] = {
      {640, 480, 50, 320, 240},
      {300, 400, 33, 99, 132},  // higher than wide: Y exact, X from it
      {3, 2, 50, 2, 1},         // 1.5 rounds up; Y = MulDiv(2, 2, 3)
      {100, 100, 37, 37, 37},
      {401, 10, 25, 100, 2},
      {100, 200, 30, 30, 60},
      {0, 0, 50, 0, 0},
  };
  for (const Case& c : cases) {
    const TEffectExtents e = EffectExtents(c.W, c.H, c.progress);
    EXPECT_EQ(e.X, c.X) << c.W << "x" << c.H << " at " << c.progress;
    EXPECT_EQ(e.Y, c.Y) << c.W << "x" << c.H << " at " << c.progress;
  }
}

TEST(EffectTable, NamesAreFoundWithoutRegardToCase) {
  const std::pair<const char*, int> cases[] = {
      {"expand from BOTTOM", 18}, {"custom", 0},   {"CUSTOM", 0},          {"Nothing", -1},
      {"expand in from top", 25}, {"channel mix", 172}, {"Expand from bottom ", -1}, {"", -1},
  };
  for (auto [name, n] : cases) EXPECT_EQ(FindEffect(name), n) << name;
  EXPECT_EQ(EffectName(0), "Custom");
  EXPECT_EQ(EffectName(33), "Expand from bottom");
  EXPECT_EQ(EffectName(173), "");
}

TEST(EffectTable, AStepDrawsNothingAtZeroThePictureAtAHundredAndTheEffectBetween) {
  const Bitmap old = Pattern(40, 20, 0x10000000);
  const Bitmap picture = Pattern(40, 20, 0x20000000);
  struct Case {
    int style, progress;
    bool custom;  // the custom drawing is expected to run
    const char* frame;  // "old", "picture" or "mixed"
  };
  const Case cases[] = {
      {5, 0, false, "old"},     {5, 100, false, "picture"}, {5, 50, false, "mixed"},
      {0, 50, true, "old"},     {0, 0, false, "old"},       {0, 100, false, "picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "style " << c.style << " at " << c.progress);
    Bitmap screen = old;
    bool custom = false;
    DrawTransitionStep(screen, picture, c.style, c.progress, [&custom] { custom = true; });
    EXPECT_EQ(custom, c.custom);
    if (std::string(c.frame) == "old") {
      EXPECT_TRUE(screen == old);
    }
    if (std::string(c.frame) == "picture") {
      EXPECT_TRUE(screen == picture);
    }
    if (std::string(c.frame) == "mixed") {
      EXPECT_EQ(screen.PixelAt(19, 7), picture.PixelAt(19, 7));
      EXPECT_EQ(screen.PixelAt(20, 7), old.PixelAt(20, 7));
    }
  }
}

}  // namespace
}  // namespace lmv
