// A set of pixels with the rules of GDI regions, as a value type.
//
// Layout: the region is a list of horizontal bands, sorted from the top down,
// each holding a list of x-spans sorted from the left:
//
//        x: 0    4    8    12
//   y 0  +----+         +--+      band [0, 2): spans [0,4) [9,12)
//        |    |         |  |
//   y 2  +----+----+    +--+      band [2, 5): span  [0,8)
//        |         |
//   y 5  +---------+              (no band for rows without pixels)
//
// Band rules, kept by every operation:
//   - bands do not overlap and are sorted by top; a band has top < bottom;
//   - every band holds at least one span; spans are sorted, have left < right,
//     and two spans of one band neither overlap nor touch (a.right < b.left);
//   - two bands that touch (a.bottom == b.top) never hold the same spans: they
//     are merged into one.
// With these rules a set of pixels has exactly one representation, so two
// regions are equal exactly when their bands and spans are equal.
//
// Edges: a band covers top <= y < bottom and a span left <= x < right; right and
// bottom are exclusive, as for Rect. Operations cost in proportion to the
// number of bands and spans, never to the number of pixels.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "Geometry.h"

namespace lmv {

enum class RegionOp { Or, And, Xor, Diff };

class Region {
 public:
  struct Span {
    int left = 0;
    int right = 0;
    friend bool operator==(const Span&, const Span&) = default;
  };

  // The empty region.
  Region() = default;
  // CreateRectRgn: an empty or inverted rectangle gives the empty region.
  explicit Region(const Rect& r);

  // The union of the rectangles (ExtCreateRegion from a rectangle list); empty
  // or inverted rectangles add nothing. Sorts and sweeps once: n log n in the
  // number of rectangles plus the size of the result.
  static Region FromRects(std::span<const Rect> rects);
  // CreatePolygonRgn with the WINDING fill. A pixel (x, y) is inside when the
  // point (x, y) of its top-left corner, nudged right and down by an
  // infinitesimal amount, has a non-zero winding number: edges are sampled at
  // whole y, a pixel belongs to the span that starts at or left of it and ends
  // right of it. Fewer than three points give the empty region.
  static Region Polygon(std::span<const Point> points);
  static Region Polygon(std::initializer_list<Point> points) { return Polygon(std::span<const Point>(points)); }
  // CreateEllipticRgn: the ellipse inscribed in the box (edges in any order).
  // Like GDI it covers at most (width - 1) x (height - 1) pixels.
  static Region Ellipse(const Rect& box);
  // CreateRoundRectRgn: the box (edges in any order) less its right column and
  // bottom row, with its corners rounded by quarters of an ellipse
  // ellipseWidth x ellipseHeight, each limited to the box's own size.
  static Region RoundRect(const Rect& box, int ellipseWidth, int ellipseHeight);

  static Region Combine(const Region& a, const Region& b, RegionOp op);

  Region& operator|=(const Region& r) { return *this = Combine(*this, r, RegionOp::Or); }
  Region& operator&=(const Region& r) { return *this = Combine(*this, r, RegionOp::And); }
  Region& operator^=(const Region& r) { return *this = Combine(*this, r, RegionOp::Xor); }
  Region& operator-=(const Region& r) { return *this = Combine(*this, r, RegionOp::Diff); }
  friend Region operator|(const Region& a, const Region& b) { return Combine(a, b, RegionOp::Or); }
  friend Region operator&(const Region& a, const Region& b) { return Combine(a, b, RegionOp::And); }
  friend Region operator^(const Region& a, const Region& b) { return Combine(a, b, RegionOp::Xor); }
  friend Region operator-(const Region& a, const Region& b) { return Combine(a, b, RegionOp::Diff); }

  bool IsEmpty() const { return bands_.empty(); }
  // One rectangle (a non-empty region with one band of one span).
  bool IsRect() const { return bands_.size() == 1 && spans_.size() == 1; }
  // The smallest rectangle holding every pixel; (0, 0, 0, 0) when empty.
  Rect Bounds() const { return bounds_; }
  bool Contains(int x, int y) const;
  // Moved by (dx, dy): Translate changes this region, Translated returns a new one.
  void Translate(int dx, int dy);
  [[nodiscard]] Region Translated(int dx, int dy) const {
    Region r = *this;
    r.Translate(dx, dy);
    return r;
  }
  // The part of the region inside r (a cheap intersection with one
  // rectangle): Intersect keeps it in this region, Intersected returns it.
  void Intersect(const Rect& r) { *this = Intersected(r); }
  [[nodiscard]] Region Intersected(const Rect& r) const;

  // Number of rectangles ForEachRect visits (one per span of every band).
  std::size_t RectCount() const { return spans_.size(); }
  std::size_t BandCount() const { return bands_.size(); }

  // Calls f(top, bottom, std::span<const Span>) for every band, top down.
  template <class F>
  void ForEachBand(F&& f) const {
    for (const Band& b : bands_) f(b.top, b.bottom, std::span<const Span>(spans_.data() + b.first, b.count));
  }
  // Calls f(const Rect&) for every span of every band: top down, left to right.
  template <class F>
  void ForEachRect(F&& f) const {
    for (const Band& b : bands_)
      for (std::uint32_t i = b.first; i < b.first + b.count; ++i) f(Rect{spans_[i].left, b.top, spans_[i].right, b.bottom});
  }
  std::vector<Rect> Rects() const;

  // Direct access to band i (0 <= i < BandCount()), for loops that need to walk
  // the bands in another order than ForEachBand.
  struct BandView {
    int top;
    int bottom;
    std::span<const Span> spans;
  };
  BandView BandAt(std::size_t i) const {
    const Band& b = bands_[i];
    return {b.top, b.bottom, std::span<const Span>(spans_.data() + b.first, b.count)};
  }

  friend bool operator==(const Region& a, const Region& b);

 private:
  struct Band {
    int top;
    int bottom;
    std::uint32_t first;  // index of the band's first span in spans_
    std::uint32_t count;  // its number of spans (at least 1)
  };
  friend class RegionWriter;

  std::vector<Band> bands_;
  std::vector<Span> spans_;
  Rect bounds_;
};

}  // namespace lmv
