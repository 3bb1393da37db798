// Bars, uneven shreds, speckles and criss-cross reveals, effects 60-68,
// 71-79, 86-109 and 124-127: the new picture shows through one of the three
// masks of the effect helpers, advancing from one or more edges. The family
// is a table of the masks' arguments; each row becomes one effect's mask,
// drawn through the shared mask reveal (MaskCopy.h). 99 crosses two sets of
// bars.
//
// Bars are reproducible (the same arguments give the same region); shreds and
// speckles draw their jitter from the shared Random without reseeding, so
// their ragged edges tremble from frame to frame.
#include <array>
#include <cstddef>
#include <iterator>
#include <utility>
#include <variant>

#include "engine/EffectHelpers.h"
#include "engine/effects/Families.h"
#include "engine/effects/MaskCopy.h"

namespace lmv {
namespace {

// A mask and its style along each axis.
template <class Style>
struct MaskArgs {
  Style x, y;
};
using Bars = MaskArgs<BarStyle>;
using Shreds = MaskArgs<ShredStyle>;
using Speckles = MaskArgs<SpeckleStyle>;

struct MaskEffect {
  int number;
  std::variant<Bars, Shreds, Speckles> mask;
};

constexpr BarStyle kNoBars = BarStyle::None;
constexpr ShredStyle kNoShreds = ShredStyle::None;
constexpr SpeckleStyle kNoSpeckles = SpeckleStyle::None;

constexpr MaskEffect kMaskEffects[] = {
    // Bars along one axis.
    {60, Bars{BarStyle::FromFar, kNoBars}},      // "Bars in from right"
    {61, Bars{BarStyle::FromNear, kNoBars}},     // "Bars in from left"
    {62, Bars{BarStyle::NearThenFar, kNoBars}},  // "Bars left then right"
    {63, Bars{BarStyle::FarThenNear, kNoBars}},  // "Bars right then left"
    {64, Bars{BarStyle::BothSides, kNoBars}},    // "Bars from both sides"
    {71, Bars{kNoBars, BarStyle::FromFar}},      // "Bars from bottom"
    {72, Bars{kNoBars, BarStyle::FromNear}},     // "Bars from top"
    {73, Bars{kNoBars, BarStyle::NearThenFar}},  // "Bars top then bottom"
    {74, Bars{kNoBars, BarStyle::FarThenNear}},  // "Bars bottom then top"
    {75, Bars{kNoBars, BarStyle::BothSides}},    // "Bars from top and bottom"
    // Criss-cross: bars along both axes.
    {86, Bars{BarStyle::FromFar, BarStyle::FromFar}},          // "Criss Cross reveal from bottom right"
    {87, Bars{BarStyle::FromFar, BarStyle::FromNear}},         // "Criss Cross reveal from top right"
    {88, Bars{BarStyle::FromNear, BarStyle::FromFar}},         // "Criss Cross reveal from bottom left"
    {89, Bars{BarStyle::FromNear, BarStyle::FromNear}},        // "Criss Cross reveal from top left"
    {90, Bars{BarStyle::NearThenFar, BarStyle::NearThenFar}},  // "Criss Cross reveal bounce from top left"
    {91, Bars{BarStyle::NearThenFar, BarStyle::FarThenNear}},  // "Criss Cross reveal bounce from bottom left"
    {92, Bars{BarStyle::FarThenNear, BarStyle::NearThenFar}},  // "Criss Cross reveal bounce from top right"
    {93, Bars{BarStyle::FarThenNear, BarStyle::FarThenNear}},  // "Criss Cross reveal bounce from bottom right"
    {94, Bars{BarStyle::FromFar, BarStyle::BothSides}},        // "Criss Cross reveal from right top and bottom"
    {95, Bars{BarStyle::FromNear, BarStyle::BothSides}},       // "Criss Cross reveal from left top and bottom"
    {96, Bars{BarStyle::BothSides, BarStyle::FromFar}},        // "Criss Cross reveal from left right and bottom"
    {97, Bars{BarStyle::BothSides, BarStyle::FromNear}},       // "Criss Cross reveal from left right and top"
    {98, Bars{BarStyle::BothSides, BarStyle::BothSides}},      // "Criss Cross reveal from top left right and bottom"
    // Uneven shreds.
    {65, Shreds{ShredStyle::FromFar, kNoShreds}},                         // "Uneven shred from right"
    {66, Shreds{ShredStyle::FromNear, kNoShreds}},                        // "Uneven shred from left"
    {67, Shreds{ShredStyle::OutFromMiddle, kNoShreds}},                   // "Uneven shred out from middle (horiz)"
    {68, Shreds{ShredStyle::InFromEdges, kNoShreds}},                     // "Uneven shred in to middle (horiz)"
    {76, Shreds{kNoShreds, ShredStyle::FromFar}},                         // "Unven shred from bottom"
    {77, Shreds{kNoShreds, ShredStyle::FromNear}},                        // "Uneven shred from top"
    {78, Shreds{kNoShreds, ShredStyle::OutFromMiddle}},                   // "Uneven shred from horizon"
    {79, Shreds{kNoShreds, ShredStyle::InFromEdges}},                     // "Uneven shred in to horizon"
    {100, Shreds{ShredStyle::FromFar, ShredStyle::FromFar}},              // "Uneven shred from bottom and right"
    {101, Shreds{ShredStyle::FromFar, ShredStyle::FromNear}},             // "Uneven shred from top and right"
    {102, Shreds{ShredStyle::FromNear, ShredStyle::FromFar}},             // "Uneven shred from bottom and left"
    {103, Shreds{ShredStyle::FromNear, ShredStyle::FromNear}},            // "Uneven shred from top and left"
    {104, Shreds{ShredStyle::FromFar, ShredStyle::OutFromMiddle}},        // "Uneven shred from horiz and right"
    {105, Shreds{ShredStyle::FromNear, ShredStyle::OutFromMiddle}},       // "Uneven shred from horiz and left"
    {106, Shreds{ShredStyle::OutFromMiddle, ShredStyle::FromFar}},        // "Uneven shred from bottom and vert middle"
    {107, Shreds{ShredStyle::OutFromMiddle, ShredStyle::FromNear}},       // "Uneven shred from top and vert middle"
    {108, Shreds{ShredStyle::OutFromMiddle, ShredStyle::OutFromMiddle}},  // "Uneven shred from centre"
    {109, Shreds{ShredStyle::InFromEdges, ShredStyle::InFromEdges}},      // "Uneven shred to centre"
    // Speckles.
    {124, Speckles{SpeckleStyle::FromFar, kNoSpeckles}},   // "Speckle appear from right"
    {125, Speckles{SpeckleStyle::FromNear, kNoSpeckles}},  // "Speckle appear from left"
    {126, Speckles{kNoSpeckles, SpeckleStyle::FromFar}},   // "Speckle appear from bottom"
    {127, Speckles{kNoSpeckles, SpeckleStyle::FromNear}},  // "Speckle appear from top"
};

// Bars from one side advance by twice the extent, so that their first set of
// bands is full at half-way and the second at the end; bars from both sides,
// and the crosses that pair them with bars from one side, advance by the
// extent itself. Shreds and speckles advance by the extent.
Region MakeMask(const Bars& m, int W, int H, int X, int Y) {
  const int k = m.x == BarStyle::BothSides || m.y == BarStyle::BothSides ? 1 : 2;
  const auto size = [k](BarStyle style, int extent) { return style == BarStyle::None ? 0 : k * extent; };
  return CreateBarsRegion(size(m.x, X), size(m.y, Y), W, H, m.x, m.y);
}
Region MakeMask(const Shreds& m, int W, int H, int X, int Y) { return CreateShredRegion(X, Y, W, H, m.x, m.y); }
Region MakeMask(const Speckles& m, int W, int H, int X, int Y) { return CreateSpeckleRegion(X, Y, W, H, m.x, m.y); }
Region MakeMask(const MaskEffect& e, int W, int H, int X, int Y) {
  return std::visit([&](const auto& m) { return MakeMask(m, W, H, X, Y); }, e.mask);
}

// The mask of row I of the table.
template <std::size_t I>
Region RowMask(int W, int H, int X, int Y, int) {
  return MakeMask(kMaskEffects[I], W, H, X, Y);
}

// 99 "Criss Cross reveal from bottom left top right": where the bars from the
// bottom right cross those from the top left.
Region CrissCrossFromBottomLeftTopRight(int W, int H, int X, int Y, int) {
  Region mask = MakeMask(Bars{BarStyle::FromFar, BarStyle::FromFar}, W, H, X, Y);
  mask &= MakeMask(Bars{BarStyle::FromNear, BarStyle::FromNear}, W, H, X, Y);
  return mask;
}

// The rows of the table, and 99.
template <std::size_t... I>
constexpr std::array<TEffectRow, sizeof...(I) + 1> MakeRows(std::index_sequence<I...>) {
  return {{FrameMaskRow<RowMask<I>>(kMaskEffects[I].number)...,
           FrameMaskRow<CrissCrossFromBottomLeftTopRight>(99)}};
}
constexpr auto kBarsShreds = MakeRows(std::make_index_sequence<std::size(kMaskEffects)>());

}  // namespace

TEffectFamily BarsShreds() { return kBarsShreds; }

}  // namespace lmv
