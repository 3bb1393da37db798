// Helpers for the tests of the effects that copy the new picture through a
// mask: frames made from two tagged patterns, the set of new pixels of a frame
// as a region, and a comparison with ideal polygons that ignores the pixels
// close to an edge (whose rasterisation is the region layer's business).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/EffectTable.h"
#include "engine/raster/Region.h"
#include "engine/tests/TestPictures.h"

namespace lmv::testing {

constexpr Pixel kOld = 0x10000000;
constexpr Pixel kNew = 0x20000000;

// The frame of `style` at `progress` from the old pattern to the new one; the
// new picture carries `identity`.
inline Bitmap Frame(int style, int W, int H, int progress, std::uint32_t identity = 0) {
  Bitmap screen = Pattern(W, H, kOld);
  Bitmap picture = Pattern(W, H, kNew);
  picture.SetIdentity(identity);
  DrawTransitionStep(screen, picture, style, progress);
  return screen;
}

// The pixels that show the new picture. Fails the test when a pixel shows
// anything but the old or the new picture's pixel of its own position: a mask
// effect moves nothing.
inline Region NewPixels(const Bitmap& f) {
  std::vector<Rect> runs;
  int misplaced = 0;
  for (int y = 0; y < f.Height(); ++y) {
    int start = -1;
    for (int x = 0; x <= f.Width(); ++x) {
      const bool isNew = x < f.Width() && TagOf(f.PixelAt(x, y)) == kNew;
      if (x < f.Width()) {
        const Pixel p = f.PixelAt(x, y);
        const bool inPlace = (TagOf(p) == kOld || TagOf(p) == kNew) && XOf(p) == x && YOf(p) == y;
        if (!inPlace && ++misplaced <= 3) ADD_FAILURE() << "(" << x << ", " << y << ") shows " << Describe(p);
      }
      if (isNew && start < 0) start = x;
      if (!isNew && start >= 0) {
        runs.push_back({start, y, x, y + 1});
        start = -1;
      }
    }
  }
  EXPECT_EQ(misplaced, 0);
  return Region::FromRects(runs);
}

inline std::int64_t Area(const Region& r) {
  std::int64_t a = 0;
  r.ForEachRect([&](const Rect& q) { a += std::int64_t{q.Width()} * q.Height(); });
  return a;
}

struct PointF {
  double x, y;
};
using PolygonF = std::vector<PointF>;

// Non-zero winding of (x, y) in the polygon.
inline bool InsideWinding(const PolygonF& poly, double x, double y) {
  int winding = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const PointF a = poly[i], b = poly[(i + 1) % poly.size()];
    const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
    if (a.y <= y && b.y > y && cross > 0) ++winding;
    if (a.y > y && b.y <= y && cross < 0) --winding;
  }
  return winding != 0;
}

inline double DistanceToEdges(const PolygonF& poly, double x, double y) {
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const PointF a = poly[i], b = poly[(i + 1) % poly.size()];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
  }
  return best;
}

// The ideal shape: the union of the polygons (or, with `exclusive`, the
// points inside an odd number of them), or the picture outside that.
struct IdealShape {
  std::vector<PolygonF> polygons;
  bool outside = false;
  bool exclusive = false;

  bool Contains(double x, double y) const {
    int count = 0;
    for (const PolygonF& p : polygons) count += InsideWinding(p, x, y);
    const bool in = exclusive ? count % 2 == 1 : count > 0;
    return in != outside;
  }
  double DistanceToEdge(double x, double y) const {
    double d = std::numeric_limits<double>::infinity();
    for (const PolygonF& p : polygons) d = std::min(d, DistanceToEdges(p, x, y));
    return d;
  }
};

// Compares the new pixels of a frame with an ideal shape. `classify(x, y)`
// tells for the centre of a pixel whether the shape holds it, or nothing when
// the centre lies too close to an edge to say (the rasteriser decides those).
// Counts the pixels that differ, reporting the first few, and how many were
// compared, so that a test can see the comparison covered the frame.
struct ShapeComparison {
  int wrong = 0;
  int compared = 0;
};
template <class Classify>
ShapeComparison CompareWithClassifier(const Region& isNew, int W, int H, Classify&& classify, int stride = 1) {
  ShapeComparison c;
  for (int y = 0; y < H; y += stride)
    for (int x = 0; x < W; x += stride) {
      const std::optional<bool> expected = classify(x + 0.5, y + 0.5);
      if (!expected) continue;
      ++c.compared;
      if (*expected != isNew.Contains(x, y) && ++c.wrong <= 3)
        ADD_FAILURE() << "(" << x << ", " << y << ") should be " << (*expected ? "new" : "old");
    }
  return c;
}
// The same for an ideal shape, ignoring the pixels within `margin` of an
// edge; with a stride of n only every n-th pixel of every n-th row is compared.
inline ShapeComparison CompareWithShape(const Region& isNew, int W, int H, const IdealShape& shape,
                                        double margin = 1.5, int stride = 1) {
  return CompareWithClassifier(
      isNew, W, H,
      [&](double x, double y) -> std::optional<bool> {
        if (shape.DistanceToEdge(x, y) <= margin) return std::nullopt;
        return shape.Contains(x, y);
      },
      stride);
}

}  // namespace lmv::testing
