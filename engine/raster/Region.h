// A set of pixels as a value type: the union of rectangles, polygons (winding
// rule), ellipses and rounded rectangles, combined with union, intersection,
// exclusive-or and difference. Right and bottom edges are exclusive.
//
// Simple implementation: a list of horizontal bands sorted from the top, each
// holding sorted, disjoint, non-touching x-spans; equal neighbouring bands are
// merged, so two regions covering the same pixels compare equal.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "Geometry.h"

namespace lmv {

enum class RegionOp { Or, And, Xor, Diff };

class Region {
 public:
  Region() = default;
  explicit Region(const Rect& r);

  static Region FromRects(std::span<const Rect> rects);
  // Filled with the non-zero winding rule; pixel (x, y) is inside when its
  // centre (x + 0.5, y + 0.5) is.
  static Region Polygon(std::span<const Point> points);
  static Region Ellipse(const Rect& r);
  // Corners rounded by quarter ellipses of the given width and height, each
  // limited to the rectangle's own width and height.
  static Region RoundRect(const Rect& r, int ellipseWidth, int ellipseHeight);
  static Region Combine(const Region& a, const Region& b, RegionOp op);

  Region& operator|=(const Region& r) { return *this = Combine(*this, r, RegionOp::Or); }
  Region& operator&=(const Region& r) { return *this = Combine(*this, r, RegionOp::And); }
  Region& operator^=(const Region& r) { return *this = Combine(*this, r, RegionOp::Xor); }
  Region& operator-=(const Region& r) { return *this = Combine(*this, r, RegionOp::Diff); }

  bool IsEmpty() const { return bands_.empty(); }
  Rect Bounds() const;
  bool Contains(int x, int y) const;
  void Offset(int dx, int dy);

  friend bool operator==(const Region& a, const Region& b) { return a.bands_ == b.bands_; }

  // Calls f(const Rect&) for each rectangle of the band decomposition, top to
  // bottom and left to right; the rectangles do not overlap.
  template <class F>
  void ForEachRect(F&& f) const {
    for (const Band& b : bands_)
      for (const Span& s : b.spans) f(Rect{s.first, b.top, s.second, b.bottom});
  }

 private:
  using Span = std::pair<int, int>;  // [first, second)
  struct Band {
    int top = 0;
    int bottom = 0;
    std::vector<Span> spans;
    friend bool operator==(const Band&, const Band&) = default;
  };
  // Appends a band below the last one, merging it with an equal neighbour.
  void AppendBand(int top, int bottom, std::vector<Span>&& spans);
  const Band* BandAt(int y) const;

  std::vector<Band> bands_;
};

}  // namespace lmv
