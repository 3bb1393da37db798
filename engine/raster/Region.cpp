#include "Region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lmv {
namespace {

using Span = std::pair<int, int>;

// Sorts spans and merges those that overlap or touch.
std::vector<Span> Normalize(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end());
  std::vector<Span> out;
  for (const Span& s : spans) {
    if (s.second <= s.first) continue;
    if (!out.empty() && s.first <= out.back().second)
      out.back().second = std::max(out.back().second, s.second);
    else
      out.push_back(s);
  }
  return out;
}

bool Apply(RegionOp op, bool a, bool b) {
  switch (op) {
    case RegionOp::Or: return a || b;
    case RegionOp::And: return a && b;
    case RegionOp::Xor: return a != b;
    case RegionOp::Diff: return a && !b;
  }
  return false;
}

std::vector<Span> CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, RegionOp op) {
  std::vector<int> xs;
  for (const Span& s : a) xs.insert(xs.end(), {s.first, s.second});
  for (const Span& s : b) xs.insert(xs.end(), {s.first, s.second});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  auto inside = [](const std::vector<Span>& spans, int x) {
    for (const Span& s : spans)
      if (x >= s.first && x < s.second) return true;
    return false;
  };
  std::vector<Span> out;
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    if (!Apply(op, inside(a, xs[i]), inside(b, xs[i]))) continue;
    if (!out.empty() && out.back().second == xs[i])
      out.back().second = xs[i + 1];
    else
      out.emplace_back(xs[i], xs[i + 1]);
  }
  return out;
}

// Pixels x whose centre x + 0.5 lies in [left, right).
Span CentreSpan(double left, double right) {
  return {static_cast<int>(std::ceil(left - 0.5)), static_cast<int>(std::ceil(right - 0.5))};
}

Rect Normalized(const Rect& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

}  // namespace

Region::Region(const Rect& r) {
  if (!r.isEmpty()) bands_.push_back({r.top, r.bottom, {{r.left, r.right}}});
}

void Region::AppendBand(int top, int bottom, std::vector<Span>&& spans) {
  if (spans.empty() || bottom <= top) return;
  if (!bands_.empty() && bands_.back().bottom == top && bands_.back().spans == spans) {
    bands_.back().bottom = bottom;
    return;
  }
  bands_.push_back({top, bottom, std::move(spans)});
}

const Region::Band* Region::BandAt(int y) const {
  for (const Band& b : bands_)
    if (y >= b.top && y < b.bottom) return &b;
  return nullptr;
}

Region Region::FromRects(std::span<const Rect> rects) {
  std::vector<int> ys;
  for (const Rect& r : rects)
    if (!r.isEmpty()) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    std::vector<Span> spans;
    for (const Rect& r : rects)
      if (!r.isEmpty() && r.top <= ys[i] && r.bottom > ys[i]) spans.emplace_back(r.left, r.right);
    out.AppendBand(ys[i], ys[i + 1], Normalize(std::move(spans)));
  }
  return out;
}

Region Region::Polygon(std::span<const Point> points) {
  Region out;
  if (points.size() < 3) return out;
  int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
  for (const Point& p : points) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const std::size_t n = points.size();
  for (int y = top; y < bottom; ++y) {
    const double yc = y + 0.5;
    std::vector<std::pair<double, int>> crossings;  // x, winding direction
    for (std::size_t i = 0; i < n; ++i) {
      const Point& a = points[i];
      const Point& b = points[(i + 1) % n];
      if (a.y == b.y) continue;
      const bool down = b.y > a.y;
      const double y0 = down ? a.y : b.y, y1 = down ? b.y : a.y;
      if (yc < y0 || yc >= y1) continue;
      const double x = a.x + (yc - a.y) * (b.x - a.x) / double(b.y - a.y);
      crossings.emplace_back(x, down ? 1 : -1);
    }
    std::sort(crossings.begin(), crossings.end());
    std::vector<Span> spans;
    int winding = 0;
    for (std::size_t i = 0; i < crossings.size(); ++i) {
      const int before = winding;
      winding += crossings[i].second;
      if (before == 0 && winding != 0) {
        // Find where the winding returns to zero.
        std::size_t j = i + 1;
        int w = winding;
        for (; j < crossings.size(); ++j) {
          w += crossings[j].second;
          if (w == 0) break;
        }
        if (j >= crossings.size()) break;
        spans.push_back(CentreSpan(crossings[i].first, crossings[j].first));
        winding = 0;
        i = j;
      }
    }
    out.AppendBand(y, y + 1, Normalize(std::move(spans)));
  }
  return out;
}

Region Region::Ellipse(const Rect& rect) {
  const Rect r = Normalized(rect);
  return RoundRect(r, r.width(), r.height());
}

Region Region::RoundRect(const Rect& rect, int ellipseWidth, int ellipseHeight) {
  const Rect r = Normalized(rect);
  Region out;
  if (r.isEmpty()) return out;
  const double a = std::min(std::abs(ellipseWidth), r.width()) / 2.0;
  const double b = std::min(std::abs(ellipseHeight), r.height()) / 2.0;
  if (a <= 0 || b <= 0) return Region(r);
  for (int y = r.top; y < r.bottom; ++y) {
    const double yc = y + 0.5;
    double dy = 0;
    if (yc < r.top + b)
      dy = r.top + b - yc;
    else if (yc > r.bottom - b)
      dy = yc - (r.bottom - b);
    if (dy == 0) {
      // The straight middle part: one band down to where the lower corners begin.
      int last = y;
      while (last + 1 < r.bottom && !(last + 1 + 0.5 > r.bottom - b)) ++last;
      out.AppendBand(y, last + 1, {{r.left, r.right}});
      y = last;
      continue;
    }
    const double t = dy / b;
    const double dx = t >= 1 ? 0 : a * std::sqrt(1 - t * t);
    Span s = CentreSpan(r.left + a - dx, r.right - a + dx);
    std::vector<Span> spans;
    if (s.second > s.first) spans.push_back(s);
    out.AppendBand(y, y + 1, std::move(spans));
  }
  return out;
}

Region Region::Combine(const Region& a, const Region& b, RegionOp op) {
  std::vector<int> ys;
  for (const Band& band : a.bands_) ys.insert(ys.end(), {band.top, band.bottom});
  for (const Band& band : b.bands_) ys.insert(ys.end(), {band.top, band.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  static const std::vector<Span> kNone;
  Region out;
  std::size_t ia = 0, ib = 0;
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    const int y = ys[i];
    while (ia < a.bands_.size() && a.bands_[ia].bottom <= y) ++ia;
    while (ib < b.bands_.size() && b.bands_[ib].bottom <= y) ++ib;
    const std::vector<Span>& sa = ia < a.bands_.size() && a.bands_[ia].top <= y ? a.bands_[ia].spans : kNone;
    const std::vector<Span>& sb = ib < b.bands_.size() && b.bands_[ib].top <= y ? b.bands_[ib].spans : kNone;
    out.AppendBand(y, ys[i + 1], CombineSpans(sa, sb, op));
  }
  return out;
}

Rect Region::Bounds() const {
  if (bands_.empty()) return {};
  Rect r{std::numeric_limits<int>::max(), bands_.front().top, std::numeric_limits<int>::min(), bands_.back().bottom};
  for (const Band& b : bands_) {
    r.left = std::min(r.left, b.spans.front().first);
    r.right = std::max(r.right, b.spans.back().second);
  }
  return r;
}

bool Region::Contains(int x, int y) const {
  const Band* b = BandAt(y);
  if (!b) return false;
  for (const Span& s : b->spans)
    if (x >= s.first && x < s.second) return true;
  return false;
}

void Region::Offset(int dx, int dy) {
  for (Band& b : bands_) {
    b.top += dy;
    b.bottom += dy;
    for (Span& s : b.spans) {
      s.first += dx;
      s.second += dx;
    }
  }
}

}  // namespace lmv
