#include "EffectHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/raster/MulDiv.h"
#include "engine/raster/Random.h"

namespace lmv {
namespace {

// Adds `offset` to blue, green and red of p, each clamped to 0..255.
inline Pixel Shade(Pixel p, int offset) {
  auto ch = [&](int shift) {
    const int v = static_cast<int>((p >> shift) & 0xFF) + offset;
    return static_cast<Pixel>(std::clamp(v, 0, 255)) << shift;
  };
  return (p & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

// Rounds halves to the even neighbour, whatever rounding mode is set.
long Round(long double v) {
  const long double f = std::floor(v);
  const long double diff = v - f;
  long r = static_cast<long>(f);
  if (diff > 0.5L || (diff == 0.5L && (r & 1) != 0)) ++r;
  return r;
}

Region Finish(TComplexRegion& builder) {
  std::optional<Region> r = builder.CreateRegion();
  return r ? std::move(*r) : Region();
}

}  // namespace

void ShadeColumnBand(Bitmap& bitmap, int Depth, int Left, int Count) {
  if (Count < 2 || Depth == 0) return;
  const int n = Count / 2;
  std::vector<int> o(static_cast<std::size_t>(Count));
  int b = -Depth;
  if (Depth > n) {
    int c = Depth / n;
    for (int i = 1; i <= Count; ++i) {
      o[i - 1] = b;
      b += c;
      if (i == n) c = -c;
    }
  } else {
    const int c = n / Depth;
    int next = c;
    for (int i = 1; i <= Count; ++i) {
      o[i - 1] = b;
      if (i == next) {
        next += c;
        b += i < n ? 1 : -1;
      }
    }
  }
  const int k0 = std::max(0, -Left), k1 = std::min(Count, bitmap.width() - Left);
  for (int y = 0; y < bitmap.height(); ++y) {
    Pixel* row = bitmap.scanLine(y);
    for (int k = k0; k < k1; ++k) row[Left + k] = Shade(row[Left + k], o[k]);
  }
}

void ShadeRowBand(Bitmap& bitmap, int Depth, int Top, int Count) {
  if (Count < 2 || Depth == 0) return;
  const int c = Count / 2;
  int e, d;
  if (Depth > c) {
    e = 1;
    d = Depth / c;
  } else {
    e = c / Depth;
    d = 1;
  }
  int f = -Depth;
  int next = e;
  for (int i = 1; i <= Count; ++i) {
    const int y = Top + Count - i;
    if (y >= 0 && y < bitmap.height()) {
      Pixel* row = bitmap.scanLine(y);
      for (int x = 0; x < bitmap.width(); ++x) row[x] = Shade(row[x], f);
    }
    if (i == next) {
      f += i < c ? d : -d;
      next += e;
    }
  }
}

void BlendRect(Bitmap& Screen, const Bitmap& Picture, int Percent, int Left, int Top, int Width, int Height) {
  const int a = MulDiv(256, Percent, 100);
  const Rect area = Rect::fromSize(Left, Top, Width, Height).intersected(Screen.bounds()).intersected(Picture.bounds());
  if (area.isEmpty()) return;
  // Bottom row first, as the pixel run is laid out; the result does not depend on it.
  for (int y = area.bottom - 1; y >= area.top; --y) {
    Pixel* d = Screen.scanLine(y);
    const Pixel* s = Picture.scanLine(y);
    for (int x = area.left; x < area.right; ++x) {
      Pixel out = d[x] & 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const int dv = static_cast<int>((d[x] >> shift) & 0xFF), sv = static_cast<int>((s[x] >> shift) & 0xFF);
        // floor((s - d) * a / 256): an arithmetic shift floors negative products too.
        const int v = dv + static_cast<int>((static_cast<long long>(sv - dv) * a) >> 8);
        out |= static_cast<Pixel>(v & 0xFF) << shift;
      }
      d[x] = out;
    }
  }
}

void RotateBitmap(Bitmap& Dest, const Bitmap& Source, int CX, int CY, long double Angle) {
  const long long s = static_cast<long long>(std::trunc(std::sin(-Angle) * 65536.0L));
  const long long c = static_cast<long long>(std::trunc(std::cos(-Angle) * 65536.0L));
  const int wd = Source.width(), hd = Source.height();
  const int h = Dest.height(), w = Dest.width();
  if (w <= 0 || h <= 0 || wd <= 0 || hd <= 0) return;
  // Source row v counted from the bottom starts at bottom + v * wd.
  const Pixel* bottom = Source.scanLine(hd - 1);
  // Rows count from the bottom here; visited from the top row down, each row
  // from right to left (which matters only when Dest is Source).
  for (int y = h - 1; y >= 0; --y) {
    Pixel* row = Dest.scanLine(h - 1 - y);
    const long long dy = static_cast<long long>(y) + 1 - CY;
    // With dx = x + 1 - CX: u = CX + floor(U / 65536), v = CY + floor(V / 65536)
    // for U = dx * c - dy * s and V = dx * s + dy * c, which step by c and s
    // from one column to the next (exact: no rounding builds up).
    const long long dx = static_cast<long long>(w) - CX;  // at x = w - 1
    long long U = dx * c - dy * s, V = dx * s + dy * c;
    for (int x = w - 1; x >= 0; --x, U -= c, V -= s) {
      // >> 16 on a signed 64-bit value is the floor of the division by 65536.
      const long long u = CX + (U >> 16), v = CY + (V >> 16);
      if (static_cast<unsigned long long>(u) < static_cast<unsigned long long>(wd) &&
          static_cast<unsigned long long>(v) < static_cast<unsigned long long>(hd))
        row[x] = bottom[v * wd + u];
    }
  }
}

void RotatePoints(std::span<Point> Points, int High, int CX, int CY, long double Angle) {
  const long double sn = std::sin(Angle), cs = std::cos(Angle);
  const int last = std::min<long long>(High, static_cast<long long>(Points.size()) - 1);
  for (int i = 0; i <= last; ++i) {
    const long double dx = static_cast<long double>(Points[i].x) - CX;
    const long double dy = static_cast<long double>(Points[i].y) - CY;
    Points[i].x = static_cast<int>(CX + Round(dx * cs - dy * sn));
    Points[i].y = static_cast<int>(CY + Round(dx * sn + dy * cs));
  }
}

Region CreateBarsRegion(int XSize, int YSize, int W, int H, int XStyle, int YStyle) {
  const int e = std::min(W, H) / 50 + 1;
  TComplexRegion b;
  // Bands of rows.
  for (int i = XSize > W ? e : 0; i < H + e; i += 2 * e) {
    if (XSize > W) {
      if (XStyle == 1 || XStyle == 4) b.AddRect(2 * W - XSize, i, W, i + e);
      if (XStyle == 2 || XStyle == 5) b.AddRect(0, i, XSize - W, i + e);
      b.AddRect(0, i - e, W, i);
    } else {
      if (XStyle == 1 || XStyle == 5) b.AddRect(W - XSize, i, W, i + e);
      if (XStyle == 2 || XStyle == 4) b.AddRect(0, i, XSize, i + e);
      if (XStyle == 3) {
        b.AddRect(0, i + e, XSize, i + 2 * e);
        b.AddRect(W - XSize, i, W, i + e);
      }
    }
  }
  // Bands of columns.
  for (int i = YSize > H ? e : 0; i < W + e; i += 2 * e) {
    if (YSize > H) {
      if (YStyle == 1 || YStyle == 4) b.AddRect(i, 2 * H - YSize, i + e, H);
      if (YStyle == 2 || YStyle == 5) b.AddRect(i, 0, i + e, YSize - H);
      b.AddRect(i - e, 0, i, H);
    } else {
      if (YStyle == 1 || YStyle == 5) b.AddRect(i, H - YSize, i + e, H);
      if (YStyle == 2 || YStyle == 4) b.AddRect(i, 0, i + e, YSize);
      if (YStyle == 3) {
        b.AddRect(i, H - YSize, i + e, H);
        b.AddRect(i + e, 0, i + 2 * e, YSize);
      }
    }
  }
  return Finish(b);
}

Region CreateShredRegion(int XSize, int YSize, int W, int H, int XStyle, int YStyle) {
  const int e = std::min(W, H) / 200 + 1;
  const int remH = H % e, remW = W % e, halfW = W / 2, halfH = H / 2;
  TComplexRegion b;
  if (XStyle != 0) {
    const int j = XSize < W ? W / 10 : 0;
    for (int i = 0; i < H; i += e) {
      const int r = Random(2 * j) + XSize - j;
      const int bottom = i + e + remH;
      switch (XStyle) {
        case 1: b.AddRect(W - r, i, W, bottom); break;
        case 2: b.AddRect(0, i, r, bottom); break;
        case 3: {
          const int h = r / 2;
          b.AddRect(halfW - h, i, halfW, bottom);
          b.AddRect(halfW, i, halfW + h, bottom);
          break;
        }
        default: {
          const int h = r / 2;
          b.AddRect(W - h, i, W, bottom);
          b.AddRect(0, i, h, bottom);
        }
      }
    }
  }
  if (YStyle != 0) {
    const int j = YSize < H ? H / 10 : 0;
    for (int i = 0; i < W; i += e) {
      const int r = Random(2 * j) + YSize - j;
      const int right = i + e + remW;
      switch (YStyle) {
        case 1: b.AddRect(i, H - r, right, H); break;
        case 2: b.AddRect(i, 0, right, r); break;
        case 3: {
          const int h = r / 2;
          b.AddRect(i, halfH - h, right, halfH);
          b.AddRect(i, halfH, right, halfH + h);
          break;
        }
        default: {
          const int h = r / 2;
          b.AddRect(i, H - h, right, H);
          b.AddRect(i, 0, right, h);
        }
      }
    }
  }
  return Finish(b);
}

Region CreateSpeckleRegion(int XSize, int YSize, int W, int H, int XStyle, int YStyle) {
  TComplexRegion b;
  // A speck at distance k (in specks) ahead of the solid edge is added with
  // chance 2/k up to `lim`, 1/k beyond; Random(k) is drawn for every k.
  auto speckle = [](int k, int lim) { return Random(k) <= (k <= lim ? 1 : 0); };
  if (XStyle != 0) {
    const int zone = XSize < W ? W / 10 : 0;
    const int s = std::max(zone / 20, 2), step = s / 2, cnt = zone / s, lim = (zone * 3) / (s * 4);
    for (int row = 0; row < H; row += step) {
      if (XStyle == 1) {
        b.AddRect(W - XSize, row, W, row + s);
        for (int k = cnt; k >= 1; --k)
          if (speckle(k, lim)) {
            const int L = W - XSize - k * s;
            b.AddRect(L, row, L + s, row + s);
          }
      } else {
        b.AddRect(0, row, XSize, row + s);
        for (int k = cnt; k >= 1; --k)
          if (speckle(k, lim)) b.AddRect(XSize + (k - 1) * s, row, XSize + k * s, row + s);
      }
    }
  }
  if (YStyle != 0) {
    const int zone = YSize < H ? H / 10 : 0;
    const int s = std::max(zone / 20, 2), step = s / 2, cnt = zone / s, lim = (zone * 3) / (s * 4);
    for (int col = 0; col < W; col += step) {
      if (YStyle == 1) {
        b.AddRect(col, H - YSize, col + s, H);
        for (int k = cnt; k >= 1; --k)
          if (speckle(k, lim)) {
            const int T = H - YSize - k * s;
            b.AddRect(col, T, col + s, T + s);
          }
      } else {
        b.AddRect(col, 0, col + s, YSize);
        for (int k = cnt; k >= 1; --k)
          if (speckle(k, lim)) b.AddRect(col, YSize + (k - 1) * s, col + s, YSize + k * s);
      }
    }
  }
  return Finish(b);
}

std::vector<Point> SectorPoints(int CX, int CY, int Radius, long double StartAngle, long double EndAngle, int Count) {
  std::vector<Point> pts;
  pts.push_back({CX, CY});
  if (Count <= 0) return pts;
  const long double step = (EndAngle - StartAngle) / Count;
  long double a = StartAngle;
  for (int k = 1; k <= Count; ++k) {
    pts.push_back({static_cast<int>(CX + Round(Radius * std::cos(a))), static_cast<int>(CY + Round(Radius * std::sin(a)))});
    a += step;
  }
  return pts;
}

Region CreateSectorRegion(int CX, int CY, int Radius, long double StartAngle, long double EndAngle, int Count) {
  const std::vector<Point> pts = SectorPoints(CX, CY, Radius, StartAngle, EndAngle, Count);
  return Region::Polygon(pts);
}

Region CreatePolygonRegion(std::span<const int> Coords) {
  std::vector<Point> pts(Coords.size() / 2);
  for (std::size_t i = 0; i < pts.size(); ++i) pts[i] = {Coords[2 * i], Coords[2 * i + 1]};
  return Region::Polygon(pts);
}

}  // namespace lmv
