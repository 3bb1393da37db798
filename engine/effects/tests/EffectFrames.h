// Frames of one effect drawn over pattern pictures, and a check of what every
// pixel of a frame shows. Pattern pixels tell where they came from (tag, row
// and column, see TestPictures.h), so a frame can be compared with the copies
// an effect is made of: block copies must show exactly the right pixel, a
// stretched pixel any source pixel under its footprint or next to it (the
// nearest-pixel rule is the blit layer's, not the effects').
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <span>
#include <sstream>
#include <vector>

#include "engine/EffectTable.h"
#include "engine/tests/TestPictures.h"

namespace lmv::testing {

constexpr Pixel kOld = 0x10000000;
constexpr Pixel kNew = 0x20000000;

// The frame of `style` at `progress` over an old frame and a new picture of W x H.
inline Bitmap Frame(int style, int W, int H, int progress) {
  Bitmap screen = Pattern(W, H, kOld);
  DrawTransitionStep(screen, Pattern(W, H, kNew), style, progress);
  return screen;
}

// One copy onto the frame: the rectangle `to` of the frame receives the
// rectangle `from` of the new picture (tag kNew) or of the old frame (kOld),
// unscaled when both have the same size, else stretched.
struct Copy {
  Rect to;
  Rect from;
  Pixel tag = kNew;
};
// (left, top, width, height) <- (left, top, width, height)
inline Copy Stretch(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, Pixel tag = kNew) {
  return {Rect::FromSize(dx, dy, dw, dh), Rect::FromSize(sx, sy, sw, sh), tag};
}
// (left, top, width, height) <- (left, top)
inline Copy Block(int dx, int dy, int w, int h, int sx, int sy, Pixel tag = kNew) {
  return Stretch(dx, dy, w, h, sx, sy, w, h, tag);
}

namespace detail {
// Whether source line `shown` may stand for destination line i of a stretch
// of s lines over d: the source lines under the footprint of i, or a neighbour.
inline bool MayShow(int shown, int i, int d, int from, int s) {
  const double lo = static_cast<double>(i) * s / d, hi = static_cast<double>(i + 1) * s / d;
  const int first = std::max(from, from + static_cast<int>(std::floor(lo)) - 1);
  const int last = std::min(from + s - 1, from + static_cast<int>(std::ceil(hi)));
  return shown >= first && shown <= last;
}
}  // namespace detail

// Checks every pixel of `frame` against the copies, applied in order (a later
// copy covers an earlier one); pixels no copy reaches keep the old frame.
// Copies read only inside their source bitmap, the size of the frame.
inline ::testing::AssertionResult FrameShows(const Bitmap& frame, const std::vector<Copy>& copies) {
  const int W = frame.Width(), H = frame.Height();
  int wrong = 0;
  std::ostringstream first;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const Pixel p = frame.PixelAt(x, y);
      bool ok = p == (kOld | static_cast<Pixel>(y) << 12 | static_cast<Pixel>(x));
      std::string want = "the old pixel";
      for (auto c = copies.rbegin(); c != copies.rend(); ++c) {
        if (!c->to.Contains(x, y) || c->from.IsEmpty()) continue;  // an empty source copies nothing
        const int i = x - c->to.left, j = y - c->to.top;
        if (c->to.Width() == c->from.Width() && c->to.Height() == c->from.Height()) {
          const int sx = c->from.left + i, sy = c->from.top + j;
          if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;  // nothing to copy from
          ok = p == (c->tag | static_cast<Pixel>(sy) << 12 | static_cast<Pixel>(sx));
          want = Describe(c->tag | static_cast<Pixel>(sy) << 12 | static_cast<Pixel>(sx));
        } else {
          ok = TagOf(p) == c->tag &&
               detail::MayShow(XOf(p), i, c->to.Width(), c->from.left, c->from.Width()) &&
               detail::MayShow(YOf(p), j, c->to.Height(), c->from.top, c->from.Height());
          want = "a stretched pixel of tag " + std::to_string(c->tag >> 24) + " near x " +
                 std::to_string(c->from.left + (i + 0.5) * c->from.Width() / c->to.Width()) + " y " +
                 std::to_string(c->from.top + (j + 0.5) * c->from.Height() / c->to.Height());
        }
        break;
      }
      if (!ok && ++wrong <= 3) first << "\n  (" << x << ", " << y << ") shows " << Describe(p) << ", wanted " << want;
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ" << first.str();
}

// An effect and the copies its frame is made of, given W, H and the extents X, Y.
struct Member {
  int style;
  std::function<std::vector<Copy>(int W, int H, int X, int Y)> copies;
};

struct FrameSize {
  int W, H;
};

// Checks every member on every size at progress values from the first step to the last.
inline void ExpectMembersShowTheirCopies(std::span<const Member> members, std::initializer_list<FrameSize> sizes) {
  for (const Member& m : members) {
    for (const FrameSize& size : sizes) {
      for (int progress : {1, 13, 50, 87, 99}) {
        const TEffectExtents e = EffectExtents(size.W, size.H, progress);
        EXPECT_TRUE(FrameShows(Frame(m.style, size.W, size.H, progress), m.copies(size.W, size.H, e.X, e.Y)))
            << "effect " << m.style << " on " << size.W << " x " << size.H << " at " << progress;
      }
    }
  }
}

}  // namespace lmv::testing
