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

  static constexpr Rect fromSize(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
  // An empty or inverted rectangle covers no pixel.
  constexpr bool isEmpty() const { return right <= left || bottom <= top; }
  constexpr bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  constexpr bool contains(const Rect& r) const {
    return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
  }

  // The common part of two rectangles; empty (not necessarily 0,0,0,0) when they do not meet.
  constexpr Rect intersected(const Rect& r) const {
    return {left > r.left ? left : r.left, top > r.top ? top : r.top, right < r.right ? right : r.right,
            bottom < r.bottom ? bottom : r.bottom};
  }
  constexpr Rect offsetBy(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  constexpr Rect inflatedBy(int d) const { return {left - d, top - d, right + d, bottom + d}; }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace lmv
