#include "Blit.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace lmv {
namespace {

// Calls f(rect) for every part of `area` (already inside dst) that the clip lets through.
template <class F>
void ForEachClipped(const Rect& area, const Region* clip, F&& f) {
  if (area.isEmpty()) return;
  if (!clip) {
    f(area);
    return;
  }
  clip->ForEachRect([&](const Rect& r) {
    Rect part = r.intersected(area);
    if (!part.isEmpty()) f(part);
  });
}

// Nearest source pixel of destination pixel i of a run of dn pixels mapped onto sn source pixels.
int NearestSource(std::int64_t i, std::int64_t dn, std::int64_t sn) { return static_cast<int>((2 * i + 1) * sn / (2 * dn)); }

}  // namespace

void BlockCopy(Bitmap& dst, int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy, const Region* clip) {
  if (w <= 0 || h <= 0) return;
  std::optional<Bitmap> copy;
  const Bitmap* from = &src;
  if (&src == &dst) {
    copy.emplace(src);
    from = &*copy;
  }
  // The destination pixels whose source lies inside src.
  Rect area = Rect::fromSize(dx, dy, w, h).intersected(dst.bounds());
  area = area.intersected(from->bounds().offsetBy(dx - sx, dy - sy));
  ForEachClipped(area, clip, [&](const Rect& r) {
    for (int y = r.top; y < r.bottom; ++y) {
      const Pixel* s = from->scanLine(y - dy + sy) + (r.left - dx + sx);
      std::copy(s, s + r.width(), dst.scanLine(y) + r.left);
    }
  });
}

void StretchCopy(Bitmap& dst, int dx, int dy, int dw, int dh, const Bitmap& src, int sx, int sy, int sw, int sh,
                 const Region* clip) {
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  std::optional<Bitmap> copy;
  const Bitmap* from = &src;
  if (&src == &dst) {
    copy.emplace(src);
    from = &*copy;
  }
  const Rect area = Rect{dx, dy, static_cast<int>(std::min<std::int64_t>(std::int64_t{dx} + dw, INT32_MAX)),
                         static_cast<int>(std::min<std::int64_t>(std::int64_t{dy} + dh, INT32_MAX))}
                        .intersected(dst.bounds());
  if (area.isEmpty()) return;
  std::vector<int> xs(area.width());
  for (int x = area.left; x < area.right; ++x) xs[x - area.left] = sx + NearestSource(x - dx, dw, sw);
  // The source columns grow with x, so the columns whose source lies inside
  // src are one run [validLeft, validRight).
  int validLeft = area.right, validRight = area.left;
  for (int x = area.left; x < area.right; ++x) {
    const int s = xs[x - area.left];
    if (s >= 0 && s < from->width()) {
      validLeft = std::min(validLeft, x);
      validRight = x + 1;
    }
  }
  const bool oneToOne = sw == dw;
  ForEachClipped(area, clip, [&](const Rect& r) {
    const int left = std::max(r.left, validLeft), right = std::min(r.right, validRight);
    if (left >= right) return;
    int previousSource = -1;
    for (int y = r.top; y < r.bottom; ++y) {
      const int syy = sy + NearestSource(y - dy, dh, sh);
      if (syy < 0 || syy >= from->height()) {
        previousSource = -1;
        continue;
      }
      Pixel* d = dst.scanLine(y);
      if (syy == previousSource) {
        // The same source row as the row above: repeat it.
        const Pixel* above = dst.scanLine(y - 1);
        std::copy(above + left, above + right, d + left);
        continue;
      }
      previousSource = syy;
      const Pixel* s = from->scanLine(syy);
      if (oneToOne) {
        std::copy(s + xs[left - area.left], s + xs[left - area.left] + (right - left), d + left);
      } else {
        const int* map = xs.data() - area.left;
        for (int x = left; x < right; ++x) d[x] = s[map[x]];
      }
    }
  });
}

void FillRect(Bitmap& dst, const Rect& r, Pixel color, const Region* clip) {
  ForEachClipped(r.intersected(dst.bounds()), clip, [&](const Rect& part) {
    for (int y = part.top; y < part.bottom; ++y) std::fill_n(dst.scanLine(y) + part.left, part.width(), color);
  });
}

}  // namespace lmv
