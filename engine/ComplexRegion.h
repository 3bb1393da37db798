// TComplexRegion collects any number of rectangles and turns them into one
// region with a single call, the way the effects build their masks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/raster/Region.h"

namespace lmv {

// The region-data header CreateRegion fills in front of the rectangles, as the
// system's region data: header size 32, type 1 ("rectangles"), the rectangle
// count, 16 in the buffer-size field, and the bounding rectangle.
struct TRegionDataHeader {
  std::int32_t Size = 32;
  std::int32_t Type = 1;
  std::int32_t Count = 0;
  std::int32_t RgnSize = 16;
  Rect Bound;
};
static_assert(sizeof(TRegionDataHeader) == 32);
static_assert(sizeof(Rect) == 16);

class TComplexRegion {
 public:
  static constexpr int kGrowBy = 500;  // rectangles added to the block each time it is full
  static constexpr int kEmptyLow = 2147483647;
  static constexpr int kEmptyHigh = -2147483647;

  TComplexRegion();  // an empty builder, as after Clear
  ~TComplexRegion();
  TComplexRegion(const TComplexRegion&) = delete;
  TComplexRegion& operator=(const TComplexRegion&) = delete;

  // Releases the block: no rectangles, no capacity, Bounds back to the empty state.
  void Clear();
  // Appends one rectangle exactly as passed (empty and inverted ones too) and
  // widens Bounds edge by edge. Grows the block by kGrowBy when it is full.
  void AddRect(int Left, int Top, int Right, int Bottom);
  // The union of the rectangles (empty or inverted ones add nothing); none when
  // no rectangle was added since creation or the last Clear. Fills Header.
  // The builder keeps its rectangles.
  std::optional<Region> CreateRegion();

  // Fields, in the order of the data model.
  TRegionDataHeader Header;    // filled only by CreateRegion
  std::unique_ptr<Rect[]> Data;  // room for Capacity rectangles; none before the first AddRect
  int Capacity = 0;
  int Count = 0;
  Rect Bounds{kEmptyLow, kEmptyLow, kEmptyHigh, kEmptyHigh};
  Rect* Next = nullptr;  // where the next rectangle goes inside Data
};

}  // namespace lmv
