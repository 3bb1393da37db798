// Bars, criss-cross reveals, uneven shreds and speckles: the bands of the
// bars on 800 x 600, and for the random masks the zone that every frame must
// show, the zone that no frame may show, and the trembling between frames.
#include <gtest/gtest.h>

#include <vector>

#include "engine/EffectHelpers.h"
#include "engine/effects/tests/MaskTesting.h"
#include "engine/raster/Random.h"

namespace lmv {
namespace {

using namespace lmv::testing;

// Bands of e lines numbered from the top (or the left); the even ones cover
// [evenFrom, evenTo) along the other axis, the odd ones [oddFrom, oddTo).
struct Bands {
  int evenFrom, evenTo, oddFrom, oddTo;
};
Region BandRegion(int W, int H, int e, Bands b, bool columns) {
  std::vector<Rect> rects;
  const int length = columns ? W : H;
  for (int i = 0; i < length; i += e) {
    const bool even = (i / e) % 2 == 0;
    const int from = even ? b.evenFrom : b.oddFrom, to = even ? b.evenTo : b.oddTo;
    rects.push_back(columns ? Rect{i, from, i + e, to} : Rect{from, i, to, i + e});
  }
  return Region::FromRects(rects).Intersected({0, 0, W, H});
}

struct BarsCase {
  int style, progress;
  Bands bands;
};

TEST(Bars, BandsOn800x600) {
  // Bands 13 thick (600 div 50 + 1). At 25: X = 200, Y = 150; at 50 the first
  // set is exactly full; at 51 (X = 408, Y = 306) the second set has begun by
  // 16 (12) lines; at 75: X = 600, Y = 450.
  const BarsCase rows[] = {
      {60, 25, {400, 800, 0, 0}},   {60, 50, {0, 800, 0, 0}},   {60, 51, {0, 800, 784, 800}},
      {60, 75, {0, 800, 400, 800}}, {61, 25, {0, 400, 0, 0}},   {61, 51, {0, 800, 0, 16}},
      {61, 75, {0, 800, 0, 400}},   {62, 25, {0, 400, 0, 0}},   {62, 75, {0, 800, 400, 800}},
      {63, 25, {400, 800, 0, 0}},   {63, 75, {0, 800, 0, 400}},
      // "Bars from both sides": the odd bands from the left, the even ones
      // from the right, X long each; at 50 each half of the picture.
      {64, 25, {600, 800, 0, 200}}, {64, 50, {400, 800, 0, 400}},
  };
  for (const BarsCase& c : rows) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.style << " at " << c.progress);
    EXPECT_EQ(NewPixels(Frame(c.style, 800, 600, c.progress)), BandRegion(800, 600, 13, c.bands, false));
  }
  const BarsCase columns[] = {
      {71, 25, {300, 600, 0, 0}},   {71, 50, {0, 600, 0, 0}},   {71, 51, {0, 600, 588, 600}},
      {71, 75, {0, 600, 300, 600}}, {72, 25, {0, 300, 0, 0}},   {72, 75, {0, 600, 0, 300}},
      {73, 25, {0, 300, 0, 0}},     {73, 75, {0, 600, 300, 600}}, {74, 25, {300, 600, 0, 0}},
      {74, 75, {0, 600, 0, 300}},   {75, 50, {300, 600, 0, 300}},
  };
  for (const BarsCase& c : columns) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.style << " at " << c.progress);
    EXPECT_EQ(NewPixels(Frame(c.style, 800, 600, c.progress)), BandRegion(800, 600, 13, c.bands, true));
  }
}

TEST(Bars, CrissCrossIsTheUnionOfBothBandSets) {
  // 86 at 25 on 800 x 600: the even row bands from the right and the even
  // column bands from the bottom.
  EXPECT_EQ(NewPixels(Frame(86, 800, 600, 25)),
            BandRegion(800, 600, 13, {400, 800, 0, 0}, false) | BandRegion(800, 600, 13, {300, 600, 0, 0}, true));
  // 98 at 25: both kinds of "both sides" bands, X and Y long.
  EXPECT_EQ(NewPixels(Frame(98, 800, 600, 25)),
            BandRegion(800, 600, 13, {600, 800, 0, 200}, false) | BandRegion(800, 600, 13, {450, 600, 0, 150}, true));
}

// The bands of one bar style advanced by `size` along an axis `length` long,
// the far edge being the right or the bottom one.
Bands StyleBands(BarStyle style, int size, int length) {
  const bool second = size > length;
  const int first = second ? length : size, next = second ? size - length : 0;
  const Bands fromFar{length - first, length, length - next, length}, fromNear{0, first, 0, next};
  switch (style) {
    case BarStyle::None: return {0, 0, 0, 0};
    case BarStyle::FromFar: return fromFar;
    case BarStyle::FromNear: return fromNear;
    case BarStyle::NearThenFar: return {fromNear.evenFrom, fromNear.evenTo, fromFar.oddFrom, fromFar.oddTo};
    case BarStyle::FarThenNear: return {fromFar.evenFrom, fromFar.evenTo, fromNear.oddFrom, fromNear.oddTo};
    case BarStyle::BothSides: return {length - size, length, 0, size};
  }
  return {};
}

TEST(Bars, EveryCrissCrossRowFollowsItsName) {
  // rows: the style of the bands of rows (far: from the right, near: from
  // the left); columns likewise (far: from the bottom, near: from the top).
  // The bands advance by `scale` times the extents: twice in the crosses that
  // finish their first set of bands at half-way, once in those with a set of
  // bands from both sides, which both finish at the end.
  struct Row {
    int style;
    BarStyle rows, columns;
    int scale;
  };
  using enum BarStyle;
  const Row table[] = {
      {86, FromFar, FromFar, 2},         {87, FromFar, FromNear, 2},         {88, FromNear, FromFar, 2},
      {89, FromNear, FromNear, 2},       {90, NearThenFar, NearThenFar, 2},  {91, NearThenFar, FarThenNear, 2},
      {92, FarThenNear, NearThenFar, 2}, {93, FarThenNear, FarThenNear, 2},  {94, FromFar, BothSides, 1},
      {95, FromNear, BothSides, 1},      {96, BothSides, FromFar, 1},        {97, BothSides, FromNear, 1},
      {98, BothSides, BothSides, 1},
  };
  for (const Row& r : table)
    for (int progress : {30, 70}) {
      SCOPED_TRACE(::testing::Message() << "effect " << r.style << " at " << progress);
      const TEffectExtents ext = EffectExtents(800, 600, progress);
      const int xSize = r.scale * ext.X, ySize = r.scale * ext.Y;
      EXPECT_EQ(NewPixels(Frame(r.style, 800, 600, progress)),
                BandRegion(800, 600, 13, StyleBands(r.rows, xSize, 800), false) |
                    BandRegion(800, 600, 13, StyleBands(r.columns, ySize, 600), true));
    }
}

TEST(Bars, CrissCrossFromBottomLeftTopRightStartsWithTheCornerCrossings) {
  // At 10 (X = 80, Y = 60) the bands from opposite edges do not meet yet:
  // only the even rows and even columns cross, within 160 columns and 120
  // rows of the top-right and bottom-left corners.
  const Region f = NewPixels(Frame(99, 800, 600, 10));
  const Region evenCrossings =
      BandRegion(800, 600, 13, {0, 800, 0, 0}, false) & BandRegion(800, 600, 13, {0, 600, 0, 0}, true);
  const Region corners = Region(Rect{640, 0, 800, 120}) | Region(Rect{0, 480, 160, 600});
  EXPECT_EQ(f, evenCrossings & corners);
  // Late on the middle fills: at 90 both sets of bands are past half-way, so
  // the even row bands are full, the one through the centre (rows 286-298) too.
  EXPECT_TRUE(NewPixels(Frame(99, 800, 600, 90)).Contains(400, 292));
}

TEST(Bars, TheSameRegionOnEveryCallWithoutDrawingRandomNumbers) {
  const int styles[] = {60, 61, 62, 63, 64, 71, 72, 73, 74, 75, 86, 87, 88, 89,
                        90, 91, 92, 93, 94, 95, 96, 97, 98, 99};
  for (int style : styles)
    for (int progress : {3, 50, 77}) {
      SetRandSeed(1);
      const Bitmap first = Frame(style, 123, 77, progress);
      EXPECT_EQ(RandSeed(), 1u) << style;
      SetRandSeed(99);
      EXPECT_TRUE(Frame(style, 123, 77, progress) == first) << style << " at " << progress;
    }
}

// One axis of a shred: strips of random length r in [extent - j, extent + j)
// with j a tenth of the length along the axis (0 once the extent reaches it).
// What every frame shows along the axis, and what none may show.
struct Zone {
  std::vector<std::pair<int, int>> always, never;
};
Zone ShredZone(ShredStyle style, int length, int extent) {
  const int j = extent < length ? length / 10 : 0;
  const int rMin = extent - j, rMax = extent + j - (j > 0 ? 1 : 0);
  const int half = length / 2, hMin = rMin / 2, hMax = rMax / 2;
  switch (style) {
    case ShredStyle::None: return {{}, {{0, length}}};
    case ShredStyle::FromFar: return {{{length - rMin, length}}, {{0, length - rMax}}};
    case ShredStyle::FromNear: return {{{0, rMin}}, {{rMax, length}}};
    case ShredStyle::OutFromMiddle: return {{{half - hMin, half + hMin}}, {{0, half - hMax}, {half + hMax, length}}};
    case ShredStyle::InFromEdges: return {{{0, hMin}, {length - hMin, length}}, {{hMax, length - hMax}}};
  }
  return {};
}
// The region that every frame shows and the one no frame may show, for strips
// that run across the picture (rows for the x styles, columns for y styles).
Region ZoneRegion(const std::vector<std::pair<int, int>>& spans, int W, int H, bool columns) {
  std::vector<Rect> rects;
  for (auto [from, to] : spans) rects.push_back(columns ? Rect{0, from, W, to} : Rect{from, 0, to, H});
  return Region::FromRects(rects).Intersected({0, 0, W, H});
}

struct RandomMaskCase {
  int style;
  ShredStyle xStyle, yStyle;
};

// Checks two successive frames: both show `always`, neither shows anything of
// `never`, and they differ.
void ExpectTremblingInsideZone(int style, int W, int H, int progress, const Region& always, const Region& never) {
  SCOPED_TRACE(::testing::Message() << "effect " << style << " at " << progress);
  SetRandSeed(2024);
  const Region first = NewPixels(Frame(style, W, H, progress));
  EXPECT_NE(RandSeed(), 2024u) << "draws from the shared generator";
  const Region second = NewPixels(Frame(style, W, H, progress));  // no reseeding in between
  for (const Region* f : {&first, &second}) {
    EXPECT_EQ(*f & always, always);
    EXPECT_TRUE((*f & never).IsEmpty());
  }
  EXPECT_NE(first, second) << "new jitter in every frame";
}

TEST(Shreds, EveryFrameDiffersButStaysInsideItsZone) {
  using enum ShredStyle;
  const RandomMaskCase cases[] = {
      {65, FromFar, None},                 {66, FromNear, None},                {67, OutFromMiddle, None},
      {68, InFromEdges, None},             {76, None, FromFar},                 {77, None, FromNear},
      {78, None, OutFromMiddle},           {79, None, InFromEdges},             {100, FromFar, FromFar},
      {101, FromFar, FromNear},            {102, FromNear, FromFar},            {103, FromNear, FromNear},
      {104, FromFar, OutFromMiddle},       {105, FromNear, OutFromMiddle},      {106, OutFromMiddle, FromFar},
      {107, OutFromMiddle, FromNear},      {108, OutFromMiddle, OutFromMiddle}, {109, InFromEdges, InFromEdges},
  };
  const int W = 800, H = 600;
  for (int progress : {30, 50, 70}) {
    const TEffectExtents ext = EffectExtents(W, H, progress);
    for (const RandomMaskCase& c : cases) {
      // Shown by either kind of strip for sure; not shown where neither kind may reach.
      Region always, never(Rect{0, 0, W, H});
      if (c.xStyle != None) {
        const Zone z = ShredZone(c.xStyle, W, ext.X);
        always |= ZoneRegion(z.always, W, H, false);
        never &= ZoneRegion(z.never, W, H, false);
      }
      if (c.yStyle != None) {
        const Zone z = ShredZone(c.yStyle, H, ext.Y);
        always |= ZoneRegion(z.always, W, H, true);
        never &= ZoneRegion(z.never, W, H, true);
      }
      ExpectTremblingInsideZone(c.style, W, H, progress, always, never);
    }
  }
}

TEST(Shreds, StripsWithANegativeLengthAddNothing) {
  // "Uneven shred from right" at 1 on 800 x 600: X = 8, lengths -72 .. 87,
  // strips 4 rows thick. The columns left of 800 - 87 never show, and the
  // strips with a length of 0 or less (nearly half of them) show nothing.
  SetRandSeed(7);
  const Region f = NewPixels(Frame(65, 800, 600, 1));
  EXPECT_TRUE((f & Region(Rect{0, 0, 713, 600})).IsEmpty());
  int emptyStrips = 0;
  for (int y = 0; y < 600; y += 4) emptyStrips += (f & Region(Rect{0, y, 800, y + 4})).IsEmpty();
  EXPECT_GT(emptyStrips, 40);
  EXPECT_LT(emptyStrips, 110);
}

TEST(Speckles, ASolidPartWithSpecksAheadOfIt) {
  // 800 x 600 at 50: X = 400, Y = 300. Across: zone 80, specks 4 wide; the
  // first two specks ahead of the solid edge are always there (chance 2/k for
  // k = 1, 2), none lies beyond the zone. Down: zone 60, specks 3 high.
  const int W = 800, H = 600;
  auto across = [&](int from, int to) { return Region(Rect{from, 0, to, H}); };
  auto down = [&](int from, int to) { return Region(Rect{0, from, W, to}); };
  ExpectTremblingInsideZone(124, W, H, 50, across(392, 800), across(0, 320));
  ExpectTremblingInsideZone(125, W, H, 50, across(0, 408), across(480, 800));
  ExpectTremblingInsideZone(126, W, H, 50, down(294, 600), down(0, 240));
  ExpectTremblingInsideZone(127, W, H, 50, down(0, 306), down(360, 600));
}

TEST(Speckles, SpecksThinOutAwayFromTheSolidEdge) {
  // Over many frames the speck columns near the edge are new more often
  // than the far ones.
  SetRandSeed(5);
  std::int64_t near = 0, far = 0;
  for (int i = 0; i < 20; ++i) {
    const Region f = NewPixels(Frame(124, 800, 600, 50));
    near += Area(f & Region(Rect{360, 0, 392, 600}));
    far += Area(f & Region(Rect{320, 0, 352, 600}));
  }
  EXPECT_GT(near, 2 * far);
  EXPECT_GT(far, 0);
}

}  // namespace
}  // namespace lmv
