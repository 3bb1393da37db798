// Bars, uneven shreds, speckles and criss-cross reveals, effects 60-68,
// 71-79, 86-109 and 124-127: the new picture shows through one of the three
// masks of the effect helpers, advancing from one or more edges. The family
// is a table of the masks' arguments; each row becomes one effect procedure
// and its one-pass frame. 99 crosses two sets of bars.
//
// Bars are reproducible (the same arguments give the same region); shreds and
// speckles draw their jitter from the shared Random without reseeding, so
// their ragged edges tremble from frame to frame.
#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "engine/EffectHelpers.h"
#include "engine/effects/Families.h"
#include "engine/effects/MaskCopy.h"

namespace lmv {
namespace {

enum class Mask { Bars, Shreds, Speckles };

// XSize = xScale * X and YSize = yScale * Y. Bars from one side advance by
// twice the extent, so that their first set of bands is full at half-way and
// the second at the end; bars from both sides (style 3), and the crosses that
// pair them with bars from one side, advance by the extent itself.
struct MaskEffect {
  int number;
  Mask mask;
  int xScale, yScale;
  int xStyle, yStyle;
};

constexpr MaskEffect kMaskEffects[] = {
    {60, Mask::Bars, 2, 0, 1, 0},      // "Bars in from right"
    {61, Mask::Bars, 2, 0, 2, 0},      // "Bars in from left"
    {62, Mask::Bars, 2, 0, 4, 0},      // "Bars left then right"
    {63, Mask::Bars, 2, 0, 5, 0},      // "Bars right then left"
    {64, Mask::Bars, 1, 0, 3, 0},      // "Bars from both sides"
    {65, Mask::Shreds, 1, 0, 1, 0},    // "Uneven shred from right"
    {66, Mask::Shreds, 1, 0, 2, 0},    // "Uneven shred from left"
    {67, Mask::Shreds, 1, 0, 3, 0},    // "Uneven shred out from middle (horiz)"
    {68, Mask::Shreds, 1, 0, 4, 0},    // "Uneven shred in to middle (horiz)"
    {71, Mask::Bars, 0, 2, 0, 1},      // "Bars from bottom"
    {72, Mask::Bars, 0, 2, 0, 2},      // "Bars from top"
    {73, Mask::Bars, 0, 2, 0, 4},      // "Bars top then bottom"
    {74, Mask::Bars, 0, 2, 0, 5},      // "Bars bottom then top"
    {75, Mask::Bars, 0, 1, 0, 3},      // "Bars from top and bottom"
    {76, Mask::Shreds, 0, 1, 0, 1},    // "Unven shred from bottom"
    {77, Mask::Shreds, 0, 1, 0, 2},    // "Uneven shred from top"
    {78, Mask::Shreds, 0, 1, 0, 3},    // "Uneven shred from horizon"
    {79, Mask::Shreds, 0, 1, 0, 4},    // "Uneven shred in to horizon"
    {86, Mask::Bars, 2, 2, 1, 1},      // "Criss Cross reveal from bottom right"
    {87, Mask::Bars, 2, 2, 1, 2},      // "Criss Cross reveal from top right"
    {88, Mask::Bars, 2, 2, 2, 1},      // "Criss Cross reveal from bottom left"
    {89, Mask::Bars, 2, 2, 2, 2},      // "Criss Cross reveal from top left"
    {90, Mask::Bars, 2, 2, 4, 4},      // "Criss Cross reveal bounce from top left"
    {91, Mask::Bars, 2, 2, 4, 5},      // "Criss Cross reveal bounce from bottom left"
    {92, Mask::Bars, 2, 2, 5, 4},      // "Criss Cross reveal bounce from top right"
    {93, Mask::Bars, 2, 2, 5, 5},      // "Criss Cross reveal bounce from bottom right"
    {94, Mask::Bars, 1, 1, 1, 3},      // "Criss Cross reveal from right top and bottom"
    {95, Mask::Bars, 1, 1, 2, 3},      // "Criss Cross reveal from left top and bottom"
    {96, Mask::Bars, 1, 1, 3, 1},      // "Criss Cross reveal from left right and bottom"
    {97, Mask::Bars, 1, 1, 3, 2},      // "Criss Cross reveal from left right and top"
    {98, Mask::Bars, 1, 1, 3, 3},      // "Criss Cross reveal from top left right and bottom"
    {100, Mask::Shreds, 1, 1, 1, 1},   // "Uneven shred from bottom and right"
    {101, Mask::Shreds, 1, 1, 1, 2},   // "Uneven shred from top and right"
    {102, Mask::Shreds, 1, 1, 2, 1},   // "Uneven shred from bottom and left"
    {103, Mask::Shreds, 1, 1, 2, 2},   // "Uneven shred from top and left"
    {104, Mask::Shreds, 1, 1, 1, 3},   // "Uneven shred from horiz and right"
    {105, Mask::Shreds, 1, 1, 2, 3},   // "Uneven shred from horiz and left"
    {106, Mask::Shreds, 1, 1, 3, 1},   // "Uneven shred from bottom and vert middle"
    {107, Mask::Shreds, 1, 1, 3, 2},   // "Uneven shred from top and vert middle"
    {108, Mask::Shreds, 1, 1, 3, 3},   // "Uneven shred from centre"
    {109, Mask::Shreds, 1, 1, 4, 4},   // "Uneven shred to centre"
    {124, Mask::Speckles, 1, 1, 1, 0}, // "Speckle appear from right"
    {125, Mask::Speckles, 1, 1, 2, 0}, // "Speckle appear from left"
    {126, Mask::Speckles, 1, 1, 0, 1}, // "Speckle appear from bottom"
    {127, Mask::Speckles, 1, 1, 0, 2}, // "Speckle appear from top"
};

Region MakeMask(const MaskEffect& m, int W, int H, int X, int Y) {
  const int xSize = m.xScale * X, ySize = m.yScale * Y;
  switch (m.mask) {
    case Mask::Bars: return CreateBarsRegion(xSize, ySize, W, H, m.xStyle, m.yStyle);
    case Mask::Shreds: return CreateShredRegion(xSize, ySize, W, H, m.xStyle, m.yStyle);
    case Mask::Speckles: return CreateSpeckleRegion(xSize, ySize, W, H, m.xStyle, m.yStyle);
  }
  return {};
}

// The procedure of row I of the table.
template <std::size_t I>
void MaskReveal(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  CopyThrough(S, P, W, H, MakeMask(kMaskEffects[I], W, H, X, Y));
}

// The same frame in one pass: the new picture inside the mask, the old frame
// outside it.
template <std::size_t I>
void MaskRevealOverOldFrame(Bitmap& S, const Bitmap& O, const Bitmap& P, int W, int H, int X, int Y, int) {
  CopyEither(S, P, O, MakeMask(kMaskEffects[I], W, H, X, Y));
}

// 99 "Criss Cross reveal from bottom left top right": where the bars from the
// bottom right cross those from the top left.
void CrissCrossFromBottomLeftTopRight(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int) {
  Region mask = CreateBarsRegion(2 * X, 2 * Y, W, H, 1, 1);
  mask &= CreateBarsRegion(2 * X, 2 * Y, W, H, 2, 2);
  CopyThrough(S, P, W, H, mask);
}

// The rows of the table, and 99.
template <std::size_t... I>
constexpr std::array<TEffectRow, sizeof...(I) + 1> MakeRows(std::index_sequence<I...>) {
  return {{TEffectRow{kMaskEffects[I].number, MaskReveal<I>, MaskRevealOverOldFrame<I>}...,
           TEffectRow{99, CrissCrossFromBottomLeftTopRight}}};
}
constexpr auto kBarsShreds = MakeRows(std::make_index_sequence<std::size(kMaskEffects)>());

}  // namespace

TEffectFamily BarsShreds() { return kBarsShreds; }

}  // namespace lmv
