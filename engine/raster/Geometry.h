// Points and rectangles in pixel coordinates: (0, 0) is the top-left corner,
// x grows to the right and y downwards. A rectangle covers the pixels
// left <= x < right and top <= y < bottom: right and bottom are exclusive.
#pragma once

namespace lmv {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  static constexpr Rect FromSize(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  // An empty or inverted rectangle covers no pixel.
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  constexpr bool Contains(const Rect& r) const {
    return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
  }

  // The common part of two rectangles; empty (not necessarily 0,0,0,0) when
  // they do not meet. Intersect changes this one, Intersected returns a new one.
  constexpr void Intersect(const Rect& r) {
    left = left > r.left ? left : r.left;
    top = top > r.top ? top : r.top;
    right = right < r.right ? right : r.right;
    bottom = bottom < r.bottom ? bottom : r.bottom;
  }
  [[nodiscard]] constexpr Rect Intersected(const Rect& r) const {
    Rect c = *this;
    c.Intersect(r);
    return c;
  }
  // Moved by (dx, dy).
  constexpr void Translate(int dx, int dy) {
    left += dx, right += dx;
    top += dy, bottom += dy;
  }
  [[nodiscard]] constexpr Rect Translated(int dx, int dy) const {
    Rect c = *this;
    c.Translate(dx, dy);
    return c;
  }
  // Grown by d on every side (shrunk for a negative d).
  constexpr void Inflate(int d) {
    left -= d, top -= d;
    right += d, bottom += d;
  }
  [[nodiscard]] constexpr Rect Inflated(int d) const {
    Rect c = *this;
    c.Inflate(d);
    return c;
  }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace lmv
