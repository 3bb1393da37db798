#include "Region.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace lmv {

namespace {

// Scratch objects lent to one user at a time and kept, with their capacity,
// for the next one. The pool is shared by every thread rather than kept per
// thread: the transition worker is a new thread for each transition, and with
// MinGW's runtime the destructors of thread_local objects are not reliably run
// when a thread ends, so per-thread scratch was lost with every transition.
// The pool holds at most as many objects as were ever in use at once.
template <class T>
class ScratchPool {
 public:
  class Lease {
   public:
    explicit Lease(ScratchPool& pool) : pool_(pool), item_(pool.Take()) {}
    ~Lease() { pool_.Give(std::move(item_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    T& operator*() const { return *item_; }
    T* operator->() const { return item_.get(); }

   private:
    ScratchPool& pool_;
    std::unique_ptr<T> item_;
  };

 private:
  std::unique_ptr<T> Take() {
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        std::unique_ptr<T> item = std::move(free_.back());
        free_.pop_back();
        return item;
      }
    }
    return std::make_unique<T>();
  }
  void Give(std::unique_ptr<T> item) {
    std::lock_guard lock(mutex_);
    try {
      free_.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
      // Not kept: the next user makes a fresh one.
    }
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<T>> free_;
};

}  // namespace

// Builds a region band by band, from the top down, keeping the band rules:
// empty bands are dropped and a band that touches the previous one with the
// same spans is merged into it.
//
// The bands and spans grow in scratch vectors that keep their capacity from
// one region to the next, and the result gets one exact-size copy: a frame's
// mask then costs no reallocation and no fresh pages.
class RegionWriter {
 public:
  RegionWriter() : scratch_(Pool()), bands_(&scratch_->bands), spans_(&scratch_->spans) {
    bands_->clear();
    spans_->clear();
  }
  RegionWriter(const RegionWriter&) = delete;
  RegionWriter& operator=(const RegionWriter&) = delete;

  void Reserve(std::size_t bands, std::size_t spans) {
    bands_->reserve(bands);
    spans_->reserve(spans);
  }

  // Spans must already be sorted, non-empty and neither overlapping nor touching;
  // top must not be above the bottom of the band added before.
  void AddBand(int top, int bottom, const Region::Span* s, std::size_t n) {
    if (n == 0 || top >= bottom) return;
    if (!bands_->empty()) {
      Region::Band& last = bands_->back();
      if (last.bottom == top && last.count == n && std::equal(s, s + n, spans_->begin() + last.first)) {
        last.bottom = bottom;
        return;
      }
    }
    bands_->push_back({top, bottom, static_cast<std::uint32_t>(spans_->size()), static_cast<std::uint32_t>(n)});
    spans_->insert(spans_->end(), s, s + n);
  }

  Region Finish() {
    Region r;
    if (bands_->empty()) return r;
    r.bands_.assign(bands_->begin(), bands_->end());
    r.spans_.assign(spans_->begin(), spans_->end());
    int left = INT_MAX, right = INT_MIN;
    for (const Region::Band& b : r.bands_) {
      left = std::min(left, r.spans_[b.first].left);
      right = std::max(right, r.spans_[b.first + b.count - 1].right);
    }
    r.bounds_ = {left, r.bands_.front().top, right, r.bands_.back().bottom};
    return r;
  }

 private:
  struct Buffers {
    std::vector<Region::Band> bands;
    std::vector<Region::Span> spans;
  };
  static ScratchPool<Buffers>& Pool() {
    static ScratchPool<Buffers> pool;
    return pool;
  }
  ScratchPool<Buffers>::Lease scratch_;
  std::vector<Region::Band>* bands_;
  std::vector<Region::Span>* spans_;
};

namespace {

using Span = Region::Span;

bool Keep(RegionOp op, bool inA, bool inB) {
  switch (op) {
    case RegionOp::Or: return inA || inB;
    case RegionOp::And: return inA && inB;
    case RegionOp::Xor: return inA != inB;
    case RegionOp::Diff: return inA && !inB;
  }
  return false;
}

// Combines two span lists of one band. Walks the span edges of both lists in x
// order; an edge toggles "inside" for its list, and a span of the result starts
// or ends wherever the operation's answer changes. Edges of the two lists at the
// same x are taken together, so results that touch come out as one span.
void MergeSpans(std::span<const Span> a, std::span<const Span> b, RegionOp op, std::vector<Span>& out) {
  out.clear();
  const std::size_t na = a.size() * 2, nb = b.size() * 2;
  std::size_t i = 0, j = 0;
  bool inA = false, inB = false, inside = false;
  int start = 0;
  while (i < na || j < nb) {
    const int xa = i < na ? (i & 1 ? a[i / 2].right : a[i / 2].left) : INT_MAX;
    const int xb = j < nb ? (j & 1 ? b[j / 2].right : b[j / 2].left) : INT_MAX;
    const int x = std::min(xa, xb);
    if (xa == x) inA = !(i++ & 1);
    if (xb == x) inB = !(j++ & 1);
    const bool now = Keep(op, inA, inB);
    if (now != inside) {
      if (now)
        start = x;
      else
        out.push_back({start, x});
      inside = now;
    }
  }
}

// a * b for non-negative values below 2^63, as 128 bits; for the exact ellipse tests.
struct U128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
};
U128 Mul(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xFFFFFFFFu)};
}
U128 Add(U128 a, U128 b) {
  U128 r{a.hi + b.hi, a.lo + b.lo};
  if (r.lo < a.lo) ++r.hi;
  return r;
}
bool Less(U128 a, U128 b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }

// The rows of the ellipse GDI inscribes in a box of w x h: it covers the
// (w - 1) x (h - 1) pixels from the box's top-left corner, and row k spans
// [inset[k], w - 1 - inset[k]); an inset of w or more marks an empty row.
//
// The outline follows a midpoint trace of the ellipse through the centres of
// the outermost pixels (radii a = (w - 2) / 2, b = (h - 2) / 2, centre on the
// pixel grid or between pixels). Where the outline is flat (|slope| < 1) a
// pixel at offsets (X, Y) from the centre is inside when the midpoint below it,
// (X, Y - 1/2), is inside the ellipse; where it is steep, when the midpoint
// beside it, (X - 1/2, Y), is strictly inside. All in doubled coordinates, so
// that the half pixels stay whole numbers. This gives GDI's circles and
// ellipses of moderate eccentricity pixel for pixel; on flat ones GDI's outline
// runs a little inside and a few row ends come out one pixel shorter there.
std::vector<int> EllipseInsets(int w, int h) {
  std::vector<int> inset;
  if (w < 2 || h < 2) return inset;
  inset.assign(static_cast<std::size_t>(h - 1), 0);
  if (w == 2 || h == 2) return inset;  // one pixel wide or high: full column or row
  const std::uint64_t A = static_cast<std::uint64_t>(w - 2), B = static_cast<std::uint64_t>(h - 2);
  const std::uint64_t A2 = A * A, B2 = B * B;
  const U128 AB = Mul(A2, B2);
  auto inside = [&](std::uint64_t X, std::uint64_t Y) {
    if (Less(Mul(B2, X), Mul(A2, Y))) {
      // flat: the midpoint below, (X, Y - 1/2), inside or on the ellipse
      const std::uint64_t y1 = Y == 0 ? 1 : Y - 1;
      return !Less(AB, Add(Mul(X * X, B2), Mul(y1 * y1, A2)));
    }
    // steep: the midpoint beside, (X - 1/2, Y), strictly inside
    const std::uint64_t x1 = X == 0 ? 1 : X - 1;
    return Less(Add(Mul(x1 * x1, B2), Mul(Y * Y, A2)), AB);
  };
  // Rows from the top to the middle: the extent only grows, so one walk does.
  std::uint64_t X = A & 1;  // smallest doubled offset on this pixel grid
  const int rows = h - 1;
  for (int k = 0; k < (rows + 1) / 2; ++k) {
    const std::uint64_t Y = static_cast<std::uint64_t>(std::llabs(2LL * k - static_cast<long long>(B)));
    int value = w;  // an empty row (only at the very top of narrow ellipses)
    if (inside(X, Y)) {
      while (X + 2 <= A && inside(X + 2, Y)) X += 2;
      value = static_cast<int>((A - X) / 2);
    } else {
      // Narrower than the row above (where the two rules meet): look inwards.
      for (std::uint64_t x = X; x >= 2;) {
        x -= 2;
        if (inside(x, Y)) {
          X = x;
          value = static_cast<int>((A - X) / 2);
          break;
        }
      }
    }
    inset[static_cast<std::size_t>(k)] = value;
    inset[static_cast<std::size_t>(rows - 1 - k)] = value;
  }
  return inset;
}

long long FloorDiv(long long a, long long b) {  // b > 0
  long long q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}

}  // namespace

Region::Region(const Rect& r) {
  if (r.IsEmpty()) return;
  bands_.push_back({r.top, r.bottom, 0, 1});
  spans_.push_back({r.left, r.right});
  bounds_ = r;
}

std::vector<Rect> Region::Rects() const {
  std::vector<Rect> out;
  out.reserve(spans_.size());
  ForEachRect([&](const Rect& r) { out.push_back(r); });
  return out;
}

bool operator==(const Region& a, const Region& b) {
  if (a.bands_.size() != b.bands_.size() || a.spans_ != b.spans_) return false;
  for (std::size_t i = 0; i < a.bands_.size(); ++i) {
    const Region::Band &x = a.bands_[i], &y = b.bands_[i];
    if (x.top != y.top || x.bottom != y.bottom || x.count != y.count) return false;
  }
  return true;
}

bool Region::Contains(int x, int y) const {
  if (!bounds_.Contains(x, y)) return false;
  auto band = std::upper_bound(bands_.begin(), bands_.end(), y, [](int v, const Band& b) { return v < b.top; });
  if (band == bands_.begin()) return false;
  --band;
  if (y >= band->bottom) return false;
  auto first = spans_.begin() + band->first, last = first + band->count;
  auto s = std::upper_bound(first, last, x, [](int v, const Span& sp) { return v < sp.left; });
  if (s == first) return false;
  --s;
  return x < s->right;
}

void Region::Translate(int dx, int dy) {
  if (IsEmpty()) return;
  for (Band& b : bands_) b.top += dy, b.bottom += dy;
  for (Span& s : spans_) s.left += dx, s.right += dx;
  bounds_ = bounds_.Translated(dx, dy);
}

Region Region::Intersected(const Rect& r) const {
  if (IsEmpty() || r.IsEmpty()) return {};
  if (r.Contains(bounds_)) return *this;
  if (IsRect()) return Region(bounds_.Intersected(r));
  RegionWriter w;
  std::vector<Span> tmp;
  for (const Band& b : bands_) {
    if (b.bottom <= r.top) continue;
    if (b.top >= r.bottom) break;
    tmp.clear();
    for (std::uint32_t i = b.first; i < b.first + b.count; ++i) {
      const int l = std::max(spans_[i].left, r.left), rt = std::min(spans_[i].right, r.right);
      if (l < rt) tmp.push_back({l, rt});
    }
    w.AddBand(std::max(b.top, r.top), std::min(b.bottom, r.bottom), tmp.data(), tmp.size());
  }
  return w.Finish();
}

Region Region::Combine(const Region& a, const Region& b, RegionOp op) {
  switch (op) {
    case RegionOp::And:
      if (a.IsEmpty() || b.IsEmpty() || a.bounds_.Intersected(b.bounds_).IsEmpty()) return {};
      if (a.IsRect()) return b.Intersected(a.bounds_);
      if (b.IsRect()) return a.Intersected(b.bounds_);
      break;
    case RegionOp::Or:
      if (a.IsEmpty()) return b;
      if (b.IsEmpty()) return a;
      if (a.IsRect() && a.bounds_.Contains(b.bounds_)) return a;
      if (b.IsRect() && b.bounds_.Contains(a.bounds_)) return b;
      break;
    case RegionOp::Xor:
      if (a.IsEmpty()) return b;
      if (b.IsEmpty()) return a;
      break;
    case RegionOp::Diff:
      if (a.IsEmpty() || b.IsEmpty() || a.bounds_.Intersected(b.bounds_).IsEmpty()) return a;
      if (b.IsRect() && b.bounds_.Contains(a.bounds_)) return {};
      break;
  }

  // Walk the bands of both regions together, cutting y into pieces where
  // neither side changes, and combine the spans of each piece.
  RegionWriter w;
  w.Reserve(a.bands_.size() + b.bands_.size(), a.spans_.size() + b.spans_.size());
  std::vector<Span> out;
  const std::span<const Span> none;
  std::size_t ia = 0, ib = 0;
  const std::size_t na = a.bands_.size(), nb = b.bands_.size();
  int y = INT_MIN;
  while (ia < na || ib < nb) {
    const Band* A = ia < na ? &a.bands_[ia] : nullptr;
    const Band* B = ib < nb ? &b.bands_[ib] : nullptr;
    if (!A && (op == RegionOp::And || op == RegionOp::Diff)) break;
    if (!B && op == RegionOp::And) break;
    const int ya = A ? std::max(A->top, y) : INT_MAX;
    const int yb = B ? std::max(B->top, y) : INT_MAX;
    const int y0 = std::min(ya, yb);
    const bool inA = A && A->top <= y0;
    const bool inB = B && B->top <= y0;
    int y1 = INT_MAX;
    if (A) y1 = std::min(y1, inA ? A->bottom : A->top);
    if (B) y1 = std::min(y1, inB ? B->bottom : B->top);
    const std::span<const Span> sa = inA ? std::span<const Span>(a.spans_.data() + A->first, A->count) : none;
    const std::span<const Span> sb = inB ? std::span<const Span>(b.spans_.data() + B->first, B->count) : none;
    if (!inA || !inB) {
      // Only one side here: the answer is that side or nothing.
      const std::span<const Span>& one = inA ? sa : sb;
      if (Keep(op, inA, inB)) w.AddBand(y0, y1, one.data(), one.size());
    } else {
      MergeSpans(sa, sb, op, out);
      w.AddBand(y0, y1, out.data(), out.size());
    }
    y = y1;
    if (A && A->bottom <= y) ++ia;
    if (B && B->bottom <= y) ++ib;
  }
  return w.Finish();
}

Region Region::FromRects(std::span<const Rect> rects) {
  // Scratch reused from one call to the next.
  struct Active {
    int left, right, bottom;
  };
  struct Scratch {
    std::vector<Rect> rs, sorted;
    std::vector<std::uint32_t> start;
    std::vector<Active> active, merged;
    std::vector<Span> spans;
  };
  static ScratchPool<Scratch> pool;
  const ScratchPool<Scratch>::Lease scratch(pool);
  auto& [rs, sorted, start, active, merged, spans] = *scratch;
  rs.clear();
  int minTop = INT_MAX, maxTop = INT_MIN;
  for (const Rect& r : rects)
    if (!r.IsEmpty()) {
      rs.push_back(r);
      minTop = std::min(minTop, r.top);
      maxTop = std::max(maxTop, r.top);
    }
  if (rs.empty()) return {};
  if (rs.size() == 1) return Region(rs[0]);
  // By top, then by left. Rectangles of one mask usually start on few rows: a
  // counting pass by row is cheaper than a comparison sort then.
  const auto byLeft = [](const Rect& a, const Rect& b) { return a.left < b.left; };
  const long long rowsSpanned = static_cast<long long>(maxTop) - minTop + 1;
  if (rowsSpanned <= 4 * static_cast<long long>(rs.size()) + 64) {
    start.assign(static_cast<std::size_t>(rowsSpanned) + 1, 0);
    for (const Rect& r : rs) ++start[static_cast<std::size_t>(r.top - minTop) + 1];
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    sorted.resize(rs.size());
    for (const Rect& r : rs) sorted[start[static_cast<std::size_t>(r.top - minTop)]++] = r;
    rs.swap(sorted);
  } else {
    std::sort(rs.begin(), rs.end(), [](const Rect& a, const Rect& b) { return a.top < b.top; });
  }

  // Sweep down: `active` holds the rectangles that cover the current rows,
  // sorted by left edge; each stretch of rows where that set does not change
  // becomes one band, the union of the active x-ranges. Rectangles starting
  // at a row are merged into `active` in the same pass that drops the ended
  // ones and unites the rest.
  active.clear();
  RegionWriter w;
  std::size_t next = 0;
  int y = rs[0].top;
  while (next < rs.size() || !active.empty()) {
    if (active.empty() && y < rs[next].top) y = rs[next].top;
    const std::size_t batch = next;
    while (next < rs.size() && rs[next].top == y) ++next;
    std::sort(rs.begin() + static_cast<std::ptrdiff_t>(batch), rs.begin() + static_cast<std::ptrdiff_t>(next), byLeft);

    int y1 = next < rs.size() ? rs[next].top : INT_MAX;
    int lastBottom = INT_MIN;
    spans.clear();
    merged.clear();
    std::size_t i = 0, j = batch;
    while (i < active.size() || j < next) {
      Active a;
      if (j >= next || (i < active.size() && active[i].left <= rs[j].left)) {
        a = active[i++];
        if (a.bottom <= y) continue;  // ended above this row
      } else {
        a = {rs[j].left, rs[j].right, rs[j].bottom};
        ++j;
      }
      merged.push_back(a);
      y1 = std::min(y1, a.bottom);
      lastBottom = std::max(lastBottom, a.bottom);
      if (!spans.empty() && a.left <= spans.back().right)
        spans.back().right = std::max(spans.back().right, a.right);
      else
        spans.push_back({a.left, a.right});
    }
    active.swap(merged);
    w.AddBand(y, y1, spans.data(), spans.size());
    y = y1;
    if (lastBottom <= y) active.clear();  // every rectangle ended: jump to the next top
  }
  return w.Finish();
}

Region Region::Polygon(std::span<const Point> points) {
  if (points.size() < 3) return {};
  struct Edge {
    int top, bottom;  // rows top <= y < bottom
    long long x0, dx, dy;
    int dir;
  };
  std::vector<Edge> edges;
  edges.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    Point p = points[i], q = points[(i + 1) % points.size()];
    if (p.y == q.y) continue;  // horizontal edges cross no row
    int dir = 1;
    if (p.y > q.y) std::swap(p, q), dir = -1;
    edges.push_back({p.y, q.y, p.x, static_cast<long long>(q.x) - p.x, static_cast<long long>(q.y) - p.y, dir});
  }
  if (edges.empty()) return {};
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });

  struct Crossing {
    long long x;
    int dir;
  };
  std::vector<const Edge*> active;
  std::vector<Crossing> xs;
  std::vector<Span> spans;
  RegionWriter w;
  std::size_t next = 0;
  int y = edges[0].top;
  while (next < edges.size() || !active.empty()) {
    if (active.empty()) y = std::max(y, edges[next].top);
    while (next < edges.size() && edges[next].top <= y) active.push_back(&edges[next++]);
    // Crossing of each active edge with the row y: the first column at or
    // right of the exact intersection.
    xs.clear();
    for (const Edge* e : active) {
      const long long num = e->x0 * e->dy + static_cast<long long>(y - e->top) * e->dx;
      xs.push_back({-FloorDiv(-num, e->dy), e->dir});
    }
    std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    spans.clear();
    int wind = 0;
    long long start = 0;
    for (std::size_t i = 0; i < xs.size();) {
      const long long x = xs[i].x;
      const int before = wind;
      for (; i < xs.size() && xs[i].x == x; ++i) wind += xs[i].dir;
      if (before == 0 && wind != 0) start = x;
      if (before != 0 && wind == 0 && start < x)
        spans.push_back({static_cast<int>(std::max<long long>(start, INT_MIN)),
                         static_cast<int>(std::min<long long>(x, INT_MAX))});
    }
    w.AddBand(y, y + 1, spans.data(), spans.size());
    ++y;
    active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->bottom <= y; }),
                 active.end());
  }
  return w.Finish();
}

Region Region::RoundRect(const Rect& box, int ellipseWidth, int ellipseHeight) {
  const int left = std::min(box.left, box.right), right = std::max(box.left, box.right);
  const int top = std::min(box.top, box.bottom), bottom = std::max(box.top, box.bottom);
  // GDI leaves out the right column and the bottom row.
  const long long wide = static_cast<long long>(right) - left - 1, high = static_cast<long long>(bottom) - top - 1;
  if (wide <= 0 || high <= 0) return {};
  const int ew = static_cast<int>(std::min<long long>(std::llabs(ellipseWidth), wide));
  const int eh = static_cast<int>(std::min<long long>(std::llabs(ellipseHeight), high));
  // The corners are the quarters of the ellipse that fills an ew x eh block of pixels.
  const std::vector<int> inset = EllipseInsets(ew + 1, eh + 1);
  const int cornerRows = static_cast<int>((inset.size() + 1) / 2);
  RegionWriter w;
  Span s;
  auto addRow = [&](int y0, int y1, int in) {
    s = {static_cast<int>(left + std::min<long long>(in, wide)), static_cast<int>(right - 1 - std::min<long long>(in, wide))};
    if (s.left < s.right) w.AddBand(y0, y1, &s, 1);
  };
  const int lastRow = bottom - 2;
  const int topRows = static_cast<int>(std::min<long long>(cornerRows, (high + 1) / 2));
  for (int k = 0; k < topRows; ++k) addRow(top + k, top + k + 1, inset[static_cast<std::size_t>(k)]);
  const int midTop = top + topRows, midBottom = lastRow + 1 - static_cast<int>(std::min<long long>(cornerRows, high / 2));
  if (midTop < midBottom) addRow(midTop, midBottom, 0);
  for (int y = std::max(midBottom, midTop); y <= lastRow; ++y) {
    const int k = lastRow - y;
    addRow(y, y + 1, k < cornerRows ? inset[static_cast<std::size_t>(k)] : 0);
  }
  return w.Finish();
}

Region Region::Ellipse(const Rect& box) {
  const long long w = std::llabs(static_cast<long long>(box.right) - box.left);
  const long long h = std::llabs(static_cast<long long>(box.bottom) - box.top);
  return RoundRect(box, static_cast<int>(std::min<long long>(w, INT_MAX)), static_cast<int>(std::min<long long>(h, INT_MAX)));
}

}  // namespace lmv
