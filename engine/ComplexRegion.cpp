/*
 * Implements the rectangle collector. AddRect appends into a block grown by kGrowBy, keeps Next at
 * the end of the used part and widens Bounds. CreateRegion fills Header and unites the collected
 * rectangles.
 */
#include "engine/ComplexRegion.h"

#include <algorithm>
#include <span>

namespace lmv {

TComplexRegion::TComplexRegion() { Clear(); }

TComplexRegion::~TComplexRegion() = default;

void TComplexRegion::Clear() {
  Data.reset();
  Next = nullptr;
  Count = 0;
  Capacity = 0;
  Bounds = {kEmptyLow, kEmptyLow, kEmptyHigh, kEmptyHigh};
}

void TComplexRegion::AddRect(int Left, int Top, int Right, int Bottom) {
  if (Count == Capacity) {
    std::unique_ptr<Rect[]> grown(new Rect[static_cast<std::size_t>(Capacity) + kGrowBy]);
    if (Count > 0) std::copy(Data.get(), Data.get() + Count, grown.get());
    Data = std::move(grown);
    Capacity += kGrowBy;
    // The old block is gone, so Next must point into the new one.
    Next = Data.get() + Count;
  }
  *Next++ = Rect{Left, Top, Right, Bottom};
  ++Count;
  // Bounds starts inverted, so the first rectangle sets all four edges.
  Bounds.left = std::min(Bounds.left, Left);
  Bounds.top = std::min(Bounds.top, Top);
  Bounds.right = std::max(Bounds.right, Right);
  Bounds.bottom = std::max(Bounds.bottom, Bottom);
}

std::optional<Region> TComplexRegion::CreateRegion() {
  // Data is null only before the first AddRect or after Clear.
  if (!Data) return std::nullopt;
  Header = TRegionDataHeader{};
  Header.Count = Count;
  Header.Bound = Bounds;
  return Region::FromRects(std::span<const Rect>(Data.get(), static_cast<std::size_t>(Count)));
}

}  // namespace lmv
