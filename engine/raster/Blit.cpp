#include "Blit.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Cpu.h"
#include "PixelCopy.h"

namespace lmv {
namespace {

// The common part of two rectangles in 64 bits, so that sizes near the int
// limits cannot overflow; empty when they do not meet.
struct Box {
  long long left, top, right, bottom;
  bool empty() const { return right <= left || bottom <= top; }
  Box cut(const Box& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  }
  Rect rect() const {
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
  }
};
Box BoxOf(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Calls f(top, bottom, runs, count) for every band of `clip` (or the single
// band of `area` when clip is null) cut to `area`: the rows top <= y < bottom
// all hold the same runs of pixels [left, right), sorted left to right. Bands
// come top down, or bottom up when asked.
template <class F>
void ForEachBandIn(const Region* clip, const Rect& area, bool bottomUp, F&& f) {
  if (area.IsEmpty()) return;
  if (!clip) {
    const Region::Span run{area.left, area.right};
    f(area.top, area.bottom, &run, std::size_t{1});
    return;
  }
  std::vector<Region::Span> runs;
  const std::size_t n = clip->BandCount();
  for (std::size_t bi = 0; bi < n; ++bi) {
    const Region::BandView band = clip->BandAt(bottomUp ? n - 1 - bi : bi);
    const int top = std::max(band.top, area.top), bottom = std::min(band.bottom, area.bottom);
    if (top >= bottom) {
      if (!bottomUp && band.top >= area.bottom) break;
      if (bottomUp && band.bottom <= area.top) break;
      continue;
    }
    runs.clear();
    for (const Region::Span& s : band.spans) {
      const int l = std::max(s.left, area.left), r = std::min(s.right, area.right);
      if (l < r) runs.push_back({l, r});
    }
    if (!runs.empty()) f(top, bottom, runs.data(), runs.size());
  }
}

// Calls f(y, x0, x1) for every run of pixels [x0, x1) of row y inside `area`
// and inside `clip` (when not null). Rows come top down or bottom up, and the
// runs of one row left to right or right to left, as asked: a copy within one
// bitmap picks the order in which no pixel is written before it is read.
template <class F>
void ForEachRun(const Region* clip, const Rect& area, bool bottomUp, bool rightToLeft, F&& f) {
  ForEachBandIn(clip, area, bottomUp, [&](int top, int bottom, const Region::Span* runs, std::size_t count) {
    for (int i = 0; i < bottom - top; ++i) {
      const int y = bottomUp ? bottom - 1 - i : top + i;
      for (std::size_t k = 0; k < count; ++k) {
        const Region::Span& s = runs[rightToLeft ? count - 1 - k : k];
        f(y, s.left, s.right);
      }
    }
  });
}

// One axis of a stretch: the visible destination pixels [first, first + n)
// and the source pixel of each one.
struct AxisMap {
  int first = 0;  // first destination pixel drawn, in bitmap coordinates
  std::vector<int> source;
};

// Source pixel j (0 <= j < s) for destination pixel i (0 <= i < d); see Blit.h.
long long SourceIndex(long long i, long long d, long long s, bool vertical) {
  if (d == s) return i;
  if (d > s) return ((2 * i + 1) * s - 1) / (2 * d);
  if (vertical) return (2 * i * s + d) / (2 * d);
  return ((2 * i + 2) * s - d) / (2 * d);
}

// One axis: destination pixel k of the block (k = 0 at `dorg`, counting in the
// direction of the sign of dsize) takes source pixel SourceIndex(k) counted
// from `sorg` in the direction of the sign of ssize. Only destination pixels
// in [0, dlimit) whose source lies in [0, slimit) are kept; they form one run
// because the mapping is monotonic.
AxisMap MapAxis(long long dorg, long long dsize, long long sorg, long long ssize, bool vertical, int dlimit,
                int slimit) {
  AxisMap m;
  const long long d = dsize < 0 ? -dsize : dsize, s = ssize < 0 ? -ssize : ssize;
  const long long dstep = dsize < 0 ? -1 : 1, sstep = ssize < 0 ? -1 : 1;
  // The block's pixels inside [0, dlimit), as a range of k.
  long long lo, hi;
  if (dstep > 0) {
    lo = std::max<long long>(0, -dorg);
    hi = std::min<long long>(d, dlimit - dorg);
  } else {
    lo = std::max<long long>(0, dorg - (dlimit - 1));
    hi = std::min<long long>(d, dorg + 1);
  }
  if (lo >= hi) return m;
  std::vector<int> run;
  for (long long k = lo; k < hi; ++k) {
    const long long src = sorg + sstep * SourceIndex(k, d, s, vertical);
    if (src >= 0 && src < slimit) {
      if (run.empty()) m.first = static_cast<int>(k);
      run.push_back(static_cast<int>(src));
    } else if (!run.empty()) {
      break;
    }
  }
  if (run.empty()) return m;
  // Store the run in destination order, left to right (top down).
  const long long k0 = m.first, k1 = m.first + static_cast<long long>(run.size()) - 1;
  if (dstep > 0) {
    m.first = static_cast<int>(dorg + k0);
    m.source = std::move(run);
  } else {
    m.first = static_cast<int>(dorg - k1);
    m.source.assign(run.rbegin(), run.rend());
  }
  return m;
}


// to[i] := s[xtab[i]] for 0 <= i < n, in either order, reading each source
// pixel before any pixel of the same group of eight is written. `s` has
// `width` pixels.
//
// A row stretched, or squeezed by at most four, keeps the columns that eight
// neighbouring pixels take within thirty-two source columns. Such a group
// loads those columns (sixteen when they fit, as with a squeeze by at most
// two) and picks its eight with lane permutations, where the plain loop costs
// a load and a dependent load per pixel. Groups that spread wider, and the
// rest, go one pixel at a time.
//
// Within one bitmap the caller walks a row so that no column is written
// before it is read for the last time; a group reads only columns its own
// scalar walk would read first, so taking them all before writing is the same.
#if defined(LMV_HAVE_AVX2)

// Lane i of the result: lane (at[i] & 7) of `first` when bit 3 of at[i] is clear, else of `second`.
[[gnu::target("avx2")]] inline __m256i PickOfSixteen(const __m256i& first, const __m256i& second,
                                                     const __m256i& at) {
  const __m256i bit3 = _mm256_set1_epi32(8);
  const __m256i fromSecond = _mm256_cmpeq_epi32(_mm256_and_si256(at, bit3), bit3);
  return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(first, at), _mm256_permutevar8x32_epi32(second, at),
                            fromSecond);
}

// The group of eight at `to`, or false (nothing written) when its columns
// lie more than thirty-two apart, out of order, or too near the row's end.
[[gnu::target("avx2")]] inline bool PickEight(Pixel* to, const Pixel* s, int width, const int* xtab) {
  const int lo = std::min(xtab[0], xtab[7]), hi = std::max(xtab[0], xtab[7]);
  const int span = hi - lo < 16 ? 16 : 32;
  if (hi - lo >= span || lo + span > width) return false;
  const __m256i at =
      _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(xtab)), _mm256_set1_epi32(lo));
  // A lane outside [0, hi - lo]: the columns do not run between the ends.
  const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(at, _mm256_set1_epi32(hi - lo)),
                                          _mm256_cmpgt_epi32(_mm256_setzero_si256(), at));
  if (!_mm256_testz_si256(outside, outside)) return false;
  const __m256i* from = reinterpret_cast<const __m256i*>(s + lo);
  __m256i picked = PickOfSixteen(_mm256_loadu_si256(from), _mm256_loadu_si256(from + 1), at);
  if (span == 32) {
    // Columns 16..31 of the window: the same pick on the next sixteen, taken
    // where bit 4 of the column is set.
    const __m256i high = PickOfSixteen(_mm256_loadu_si256(from + 2), _mm256_loadu_si256(from + 3), at);
    const __m256i fromHigh = _mm256_cmpgt_epi32(at, _mm256_set1_epi32(15));
    picked = _mm256_blendv_epi8(picked, high, fromHigh);
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), picked);
  return true;
}

// Left to right; returns how many pixels from the start it has done.
[[gnu::target("avx2")]] int PickForwardAvx2(Pixel* to, const Pixel* s, int width, const int* xtab, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8)
    if (!PickEight(to + i, s, width, xtab + i))
      for (int k = i; k < i + 8; ++k) to[k] = s[xtab[k]];
  return i;
}

// Right to left; returns how many pixels at the start it has left to do.
[[gnu::target("avx2")]] int PickBackwardAvx2(Pixel* to, const Pixel* s, int width, const int* xtab, int n) {
  int i = n;
  for (; i >= 8; i -= 8)
    if (!PickEight(to + i - 8, s, width, xtab + i - 8))
      for (int k = i - 1; k >= i - 8; --k) to[k] = s[xtab[k]];
  return i;
}
#endif

void PickForward(Pixel* to, const Pixel* s, int width, const int* xtab, int n) {
  int i = 0;
#if defined(LMV_HAVE_AVX2)
  if (HasAvx2()) i = PickForwardAvx2(to, s, width, xtab, n);
#endif
  for (; i < n; ++i) to[i] = s[xtab[i]];
}

void PickBackward(Pixel* to, const Pixel* s, int width, const int* xtab, int n) {
  int i = n;
#if defined(LMV_HAVE_AVX2)
  if (HasAvx2()) i = PickBackwardAvx2(to, s, width, xtab, n);
#endif
  for (--i; i >= 0; --i) to[i] = s[xtab[i]];
}

// The web build picks four columns (one vector) at a time, with the bytes of
// each group of four worked out once for all rows: the group's columns lie
// within a window of one or two vectors (eight source columns) from
// groupStart_[g], and groupBytes_ holds, for each byte of the group's vector,
// the byte of the window it comes from. Picking a group is then a load and a
// byte shuffle (swizzle) per window, where the plain loop costs a load of the
// column and a dependent load per pixel. That pays for stretches and for
// squeezes by up to about two; squeezed further, three or four windows a
// group were slower in Chromium than the plain loop, so every group of a
// stretch that spreads four columns over eight or more goes one pixel at a
// time, as does a group whose window would reach past the row's end.
#if defined(LMV_HAVE_WASM_SIMD)
constexpr int kGroup = 4;
constexpr int kMostWindows = 2;

// Groups first .. last - 1 (of four columns each, counted from Source()'s
// start), left to right or right to left; `to` is the row at column 0.
template <int Windows>
void PickGroups(Pixel* to, const Pixel* s, const int* start, const std::uint8_t* bytes, const int* source,
                std::size_t first, std::size_t last, bool rightToLeft) {
  auto group = [&](std::size_t g) {
    Pixel* d = to + g * kGroup;
    if (start[g] < 0) {
      const int* x = source + g * kGroup;
      const Pixel p0 = s[x[0]], p1 = s[x[1]], p2 = s[x[2]], p3 = s[x[3]];
      d[0] = p0, d[1] = p1, d[2] = p2, d[3] = p3;
      return;
    }
    const Pixel* window = s + start[g];
    v128_t at = wasm_v128_load(bytes + g * 16);
    v128_t picked = wasm_i8x16_swizzle(wasm_v128_load(window), at);
    // Each further window: the bytes counted from its start. Those of
    // earlier windows wrap to 240 and more, those of later ones stay 16 and
    // more, and the shuffle gives 0 for both.
    for (int w = 1; w < Windows; ++w) {
      at = wasm_i8x16_sub(at, wasm_i8x16_splat(16));
      picked = wasm_v128_or(picked, wasm_i8x16_swizzle(wasm_v128_load(window + w * kGroup), at));
    }
    wasm_v128_store(d, picked);
  };
  if (rightToLeft) {
    for (std::size_t g = last; g > first; --g) group(g - 1);
  } else {
    for (std::size_t g = first; g < last; ++g) group(g);
  }
}
#endif

// One source column of each cache line (counting lines of sixteen pixels
// from the row's start) that the columns `xs` of a stretch read, in the order
// they are read.
std::vector<int> LinesRead(const std::vector<int>& xs) {
  std::vector<int> lines;
  for (const int x : xs)
    if (lines.empty() || x / 16 != lines.back() / 16) lines.push_back(x);
  return lines;
}

// to[0 .. n) := from[0 .. n), the runs apart. Pieces of a row are often a few
// dozen pixels, where a library call costs as much as the copy: those go four
// pixels a move, the last four ending with the piece (they may copy some
// pixels again); longer ones go to CopyPixels.
inline void CopyPiece(Pixel* to, const Pixel* from, std::size_t n) {
  if (n >= 256) {
    CopyPixels(to, from, n);
  } else if (n >= 4) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) std::memcpy(to + i, from + i, 4 * sizeof(Pixel));
    if (i < n) std::memcpy(to + n - 4, from + n - 4, 4 * sizeof(Pixel));
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace

ColumnPicks::ColumnPicks(std::vector<int> source, int srcWidth) : source_(std::move(source)), srcWidth_(srcWidth) {
#if defined(LMV_HAVE_WASM_SIMD)
  const std::size_t groups = source_.size() / kGroup;
  int span = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    const auto [lo, hi] = std::minmax_element(source_.begin() + g * kGroup, source_.begin() + (g + 1) * kGroup);
    span = std::max(span, *hi - *lo);
  }
  if (groups == 0 || span >= kMostWindows * kGroup) return;
  windows_ = span / kGroup + 1;
  groupStart_.resize(groups);
  groupBytes_.resize(groups * 16);
  for (std::size_t g = 0; g < groups; ++g) {
    const int* x = source_.data() + g * kGroup;
    const int lo = *std::min_element(x, x + kGroup);
    if (lo + windows_ * kGroup > srcWidth_) {
      groupStart_[g] = -1;
      continue;
    }
    groupStart_[g] = lo;
    for (int k = 0; k < kGroup; ++k)
      for (int b = 0; b < 4; ++b) groupBytes_[g * 16 + k * 4 + b] = static_cast<std::uint8_t>((x[k] - lo) * 4 + b);
  }
#endif
}

void ColumnPicks::Pick(Pixel* to, const Pixel* s, std::size_t first, std::size_t n, bool rightToLeft) const {
  const int* x = source_.data() + first;
#if defined(LMV_HAVE_WASM_SIMD)
  // Pixel by pixel up to the first whole group and from the last one on.
  const std::size_t g0 = (first + kGroup - 1) / kGroup, g1 = (first + n) / kGroup;
  if (windows_ > 0 && g0 < g1) {
    const std::size_t head = g0 * kGroup - first, tail = first + n - g1 * kGroup;
    Pixel* row = to - first;  // column 0 of Source()
    auto groups = [&] {
      const int* start = groupStart_.data();
      const std::uint8_t* bytes = groupBytes_.data();
      if (windows_ == 1)
        PickGroups<1>(row, s, start, bytes, source_.data(), g0, g1, rightToLeft);
      else
        PickGroups<kMostWindows>(row, s, start, bytes, source_.data(), g0, g1, rightToLeft);
    };
    Pixel* after = row + g1 * kGroup;
    const int* afterSource = source_.data() + g1 * kGroup;
    if (rightToLeft) {
      for (std::size_t i = tail; i > 0; --i) after[i - 1] = s[afterSource[i - 1]];
      groups();
      for (std::size_t i = head; i > 0; --i) to[i - 1] = s[x[i - 1]];
    } else {
      for (std::size_t i = 0; i < head; ++i) to[i] = s[x[i]];
      groups();
      for (std::size_t i = 0; i < tail; ++i) after[i] = s[afterSource[i]];
    }
    return;
  }
#endif
  if (rightToLeft)
    PickBackward(to, s, srcWidth_, x, static_cast<int>(n));
  else
    PickForward(to, s, srcWidth_, x, static_cast<int>(n));
}

void BlockCopy(Bitmap& dst, int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy, const Region* clip) {
  if (w == 0 || h == 0 || dst.IsEmpty() || src.IsEmpty()) return;
  // A negative size on both sides covers x + size + 1 .. x there and here.
  if (w < 0) {
    if (w == INT_MIN) return;
    dx += w + 1, sx += w + 1, w = -w;
  }
  if (h < 0) {
    if (h == INT_MIN) return;
    dy += h + 1, sy += h + 1, h = -h;
  }
  const long long ox = static_cast<long long>(dx) - sx, oy = static_cast<long long>(dy) - sy;
  Box area = Box{dx, dy, static_cast<long long>(dx) + w, static_cast<long long>(dy) + h}.cut(BoxOf(dst.Bounds()));
  area = area.cut({ox, oy, ox + src.Width(), oy + src.Height()});
  if (area.empty()) return;
  const int shiftX = static_cast<int>(ox), shiftY = static_cast<int>(oy);
  const bool same = &dst == &src;
  // Within one bitmap, write the rows (and the runs of a row) that are read
  // later last: a move down goes bottom up, a move right goes right to left.
  // Between two bitmaps go bottom up too: that is the order of the rows in memory.
  const bool bottomUp = !same || shiftY > 0;
  const bool rightToLeft = same && shiftY == 0 && shiftX > 0;
  // Rows that are whole in both bitmaps lie back to back in memory: a band of
  // them is one block.
  const bool wholeRows = shiftX == 0 && src.Width() == dst.Width();
  const std::size_t rowPixels = static_cast<std::size_t>(dst.Width());
  ForEachBandIn(clip, area.rect(), bottomUp, [&](int top, int bottom, const Region::Span* runs, std::size_t count) {
    if (wholeRows && count == 1 && runs[0].left == 0 && runs[0].right == dst.Width()) {
      // The band's bottom row comes first in memory.
      Pixel* d = dst.ScanLine(bottom - 1);
      const Pixel* s = src.ScanLine(bottom - 1 - shiftY);
      if (same)
        MovePixels(d, s, rowPixels * static_cast<std::size_t>(bottom - top));
      else
        CopyPixels(d, s, rowPixels * static_cast<std::size_t>(bottom - top));
      return;
    }
    for (int i = 0; i < bottom - top; ++i) {
      const int y = bottomUp ? bottom - 1 - i : top + i;
      Pixel* drow = dst.ScanLine(y);
      const Pixel* srow = src.ScanLine(y - shiftY);
      // Each run of a row is a stream of its own that the processor does not
      // see coming: ask for the next row's runs while this one is copied.
      const Pixel* snext = i + 1 < bottom - top ? src.ScanLine((bottomUp ? y - 1 : y + 1) - shiftY) : nullptr;
      for (std::size_t k = 0; k < count; ++k) {
        const Region::Span& r = runs[rightToLeft ? count - 1 - k : k];
        const std::size_t n = static_cast<std::size_t>(r.right - r.left);
        if (snext) FetchPixels(snext + (r.left - shiftX), n);
        if (same)
          MovePixels(drow + r.left, srow + (r.left - shiftX), n);
        else
          CopyPixels(drow + r.left, srow + (r.left - shiftX), n);
      }
    }
  });
}

void StretchCopy(Bitmap& dst, int dx, int dy, int dw, int dh, const Bitmap& src, int sx, int sy, int sw, int sh,
                 const Region* clip) {
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0 || dst.IsEmpty() || src.IsEmpty()) return;
  if (dw == sw && dh == sh && dw > 0 && dh > 0) {
    BlockCopy(dst, dx, dy, dw, dh, src, sx, sy, clip);
    return;
  }
  AxisMap xm = MapAxis(dx, dw, sx, sw, false, dst.Width(), src.Width());
  AxisMap ym = MapAxis(dy, dh, sy, sh, true, dst.Height(), src.Height());
  if (xm.source.empty() || ym.source.empty()) return;
  std::vector<int>& xs = xm.source;  // source column of each drawn destination column
  std::vector<int>& ys = ym.source;  // source row of each drawn destination row
  const int left = xm.first, top = ym.first;

  // Rows are walked bottom up and each row left to right, the order of the
  // pixels in memory, unless the copy reads within one bitmap. Then it can
  // read its source in place when, on each axis, every destination line takes
  // a source line at or before itself (walk that axis backwards) or every one
  // at or after itself (walk it forwards): no line is written before the last
  // time it is read. Otherwise the source block is read from a copy of it.
  const Bitmap* from = &src;
  Bitmap copy;
  bool bottomUp = true, rightToLeft = false;
  if (&src == &dst) {
    struct Order {
      bool atOrBefore = true, atOrAfter = true;
    };
    auto order = [](const std::vector<int>& m, int first) {
      Order o;
      for (std::size_t k = 0; k < m.size(); ++k) {
        const int line = first + static_cast<int>(k);
        o.atOrBefore &= m[k] <= line;
        o.atOrAfter &= m[k] >= line;
      }
      return o;
    };
    const Order across = order(xs, left), down = order(ys, top);
    if ((across.atOrBefore || across.atOrAfter) && (down.atOrBefore || down.atOrAfter)) {
      rightToLeft = !across.atOrAfter;
      bottomUp = down.atOrBefore;
    } else {
      const auto [xmin, xmax] = std::minmax_element(xs.begin(), xs.end());
      const auto [ymin, ymax] = std::minmax_element(ys.begin(), ys.end());
      const int cx = *xmin, cy = *ymin, cw = *xmax - cx + 1, ch = *ymax - cy + 1;
      copy = Bitmap(cw, ch);
      BlockCopy(copy, 0, 0, cw, ch, src, cx, cy);
      for (int& v : xs) v -= cx;
      for (int& v : ys) v -= cy;
      from = &copy;
    }
  }
  // Away from the in-place case a row may be walked either way: walk it so
  // that its source is read forwards (a mirrored copy reads right to left).
  if (from != &dst && xs.front() > xs.back()) rightToLeft = true;
  // Columns taken one to one (only the rows are scaled) copy as blocks.
  bool wholeRuns = true;
  for (std::size_t k = 1; k < xs.size() && wholeRuns; ++k) wholeRuns = xs[k] == xs[k - 1] + 1;
  const Rect area{left, top, left + static_cast<int>(xs.size()), top + static_cast<int>(ys.size())};
  ColumnPicks picks;
  if (!wholeRuns) picks = ColumnPicks(std::move(xs), from->Width());
  ForEachBandIn(clip, area, bottomUp, [&](int bandTop, int bandBottom, const Region::Span* runs, std::size_t count) {
    // The rows of a band share their runs, so a row that takes the same
    // source row as the one written just before it is a copy of that row.
    int previous = -1;
    for (int i = 0; i < bandBottom - bandTop; ++i) {
      const int y = bottomUp ? bandBottom - 1 - i : bandTop + i;
      const int sourceRow = ys[static_cast<std::size_t>(y - top)];
      Pixel* d = dst.ScanLine(y);
      if (previous >= 0 && ys[static_cast<std::size_t>(previous - top)] == sourceRow) {
        const Pixel* done = dst.ScanLine(previous);
        for (std::size_t k = 0; k < count; ++k)
          CopyPixels(d + runs[k].left, done + runs[k].left, static_cast<std::size_t>(runs[k].right - runs[k].left));
      } else {
        const Pixel* s = from->ScanLine(sourceRow);
        for (std::size_t k = 0; k < count; ++k) {
          const Region::Span& r = runs[rightToLeft ? count - 1 - k : k];
          const std::size_t n = static_cast<std::size_t>(r.right - r.left);
          Pixel* to = d + r.left;
          if (wholeRuns)
            MovePixels(to, s + xs[static_cast<std::size_t>(r.left - left)], n);
          else
            picks.Pick(to, s, static_cast<std::size_t>(r.left - left), n, rightToLeft);
        }
      }
      previous = y;
    }
  });
}

void CopyEither(Bitmap& dst, const Bitmap& inside, const Bitmap& outside, const Region& mask) {
  const int w = std::min({dst.Width(), inside.Width(), outside.Width()});
  const int h = std::min({dst.Height(), inside.Height(), outside.Height()});
  if (w <= 0 || h <= 0) return;
  const bool wholeRows = dst.Width() == w && outside.Width() == w;
  // Rows top .. bottom - 1 entirely from `outside`; whole rows are one block,
  // the bottom row first in memory.
  auto outsideRows = [&](int top, int bottom) {
    if (top >= bottom) return;
    if (wholeRows) {
      CopyPixels(dst.ScanLine(bottom - 1), outside.ScanLine(bottom - 1),
                 static_cast<std::size_t>(w) * static_cast<std::size_t>(bottom - top));
      return;
    }
    for (int y = bottom - 1; y >= top; --y)
      CopyPixels(dst.ScanLine(y), outside.ScanLine(y), static_cast<std::size_t>(w));
  };
  // The runs of a band's rows, left to right: [from, to) from `inside` or `outside`.
  struct Run {
    int from, to;
    bool in;
  };
  std::vector<Run> runs;
  // Bands and rows bottom up, the order of the rows in memory: a row's runs
  // read both bitmaps in pieces, which the processor fetches ahead well only
  // while the rows come in memory order, and even then not well, as each
  // piece starts a stream of its own. The rows of a band read the same
  // pieces, and the next band mostly nearly the same (a slanting edge moves
  // by a pixel or so a row), so each piece of a row also asks for the same
  // piece of the row after it in memory, to arrive while this row is copied.
  int done = h;  // rows from this one down are drawn
  for (std::size_t bi = mask.BandCount(); bi-- > 0 && done > 0;) {
    const Region::BandView band = mask.BandAt(bi);
    const int top = std::max(band.top, 0), bottom = std::min(band.bottom, done);
    if (top >= bottom) continue;
    outsideRows(bottom, done);
    runs.clear();
    runs.reserve(2 * band.spans.size() + 1);
    int x = 0;
    for (const Region::Span& span : band.spans) {
      const int l = std::clamp(span.left, x, w), r = std::clamp(span.right, x, w);
      if (l >= r) continue;
      if (x < l) runs.push_back({x, l, false});
      runs.push_back({l, r, true});
      x = r;
    }
    if (x < w) runs.push_back({x, w, false});
    for (int y = bottom - 1; y >= top; --y) {
      Pixel* d = dst.ScanLine(y);
      const Pixel* in = inside.ScanLine(y);
      const Pixel* out = outside.ScanLine(y);
      const std::ptrdiff_t inNext = y > 0 ? inside.ScanLine(y - 1) - in : 0;
      const std::ptrdiff_t outNext = y > 0 ? outside.ScanLine(y - 1) - out : 0;
      for (const Run& run : runs) {
        const Pixel* s = run.in ? in : out;
        const std::ptrdiff_t next = run.in ? inNext : outNext;
        if (next != 0) FetchPixels(s + run.from + next, static_cast<std::size_t>(run.to - run.from));
        CopyPiece(d + run.from, s + run.from, static_cast<std::size_t>(run.to - run.from));
      }
    }
    done = top;
  }
  outsideRows(0, done);
}

RowStretch::RowStretch(int dx, int dw, int sx, int sw, int dstWidth, int srcWidth) {
  if (dw == 0 || sw == 0 || dstWidth <= 0 || srcWidth <= 0) return;
  AxisMap m = MapAxis(dx, dw, sx, sw, false, dstWidth, srcWidth);
  first_ = m.first;
  whole_ = true;
  for (std::size_t k = 1; k < m.source.size() && whole_; ++k) whole_ = m.source[k] == m.source[k - 1] + 1;
  lines_ = LinesRead(m.source);
  columns_ = ColumnPicks(std::move(m.source), srcWidth);
}

ColumnStretch::ColumnStretch(int dy, int dh, int sy, int sh, int dstHeight, int srcHeight) {
  if (dh == 0 || sh == 0 || dstHeight <= 0 || srcHeight <= 0) return;
  AxisMap m = MapAxis(dy, dh, sy, sh, true, dstHeight, srcHeight);
  first_ = m.first;
  source_ = std::move(m.source);
}

void RowStretch::Fetch(const Pixel* srcRow) const {
  for (const int x : lines_) __builtin_prefetch(srcRow + x);
}

void RowStretch::Copy(Pixel* dstRow, const Pixel* srcRow) const {
  const std::vector<int>& source = columns_.Source();
  if (source.empty()) return;
  Pixel* to = dstRow + first_;
  if (whole_)
    CopyPixels(to, srcRow + source.front(), source.size());
  else
    columns_.Pick(to, srcRow, 0, source.size(), source.front() > source.back());
}

void FillRect(Bitmap& dst, const Rect& r, Pixel p, const Region* clip) {
  const Rect area = r.Intersected(dst.Bounds());
  ForEachRun(clip, area, false, false,
             [&](int y, int x0, int x1) { std::fill(dst.ScanLine(y) + x0, dst.ScanLine(y) + x1, p); });
}

Region ClipExcluding(const Bitmap& bm, const Rect& r) { return Region(bm.Bounds()) - Region(r); }

}  // namespace lmv
