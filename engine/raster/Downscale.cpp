#include "engine/raster/Downscale.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/raster/MulDiv.h"

namespace lmv {
namespace {

// How one destination column (or row) takes its source: the source pixels
// first .. last, the first weighing `head`, the last `tail` (when last >
// first) and those between `whole` each. Weights are overlaps measured in
// 1 / d of a source pixel, so that they add up to s for every destination
// pixel.
struct Span {
  int first = 0;
  int last = 0;
  std::uint32_t head = 0;
  std::uint32_t tail = 0;
};

std::vector<Span> Spans(int s, int d) {
  std::vector<Span> spans(static_cast<std::size_t>(d));
  for (int i = 0; i < d; ++i) {
    // Destination pixel i covers [i * s, (i + 1) * s); source pixel j covers [j * d, (j + 1) * d).
    const std::int64_t from = std::int64_t{i} * s, to = from + s;
    Span& sp = spans[static_cast<std::size_t>(i)];
    sp.first = static_cast<int>(from / d);
    sp.last = static_cast<int>((to - 1) / d);
    const std::int64_t firstEnd = std::int64_t{sp.first + 1} * d;
    sp.head = static_cast<std::uint32_t>(std::min(firstEnd, to) - from);
    sp.tail = sp.last > sp.first ? static_cast<std::uint32_t>(to - std::int64_t{sp.last} * d) : 0;
  }
  return spans;
}

// One source row reduced across: three sums (blue, green, red) per
// destination column, each at most 255 * sw.
void ReduceRow(const Pixel* row, const std::vector<Span>& spans, std::uint32_t whole, std::uint32_t* out) {
  for (const Span& sp : spans) {
    Pixel p = row[sp.first];
    std::uint32_t b = (p & 0xFF) * sp.head, g = (p >> 8 & 0xFF) * sp.head, r = (p >> 16 & 0xFF) * sp.head;
    if (sp.last > sp.first) {
      std::uint32_t mb = 0, mg = 0, mr = 0;
      for (int j = sp.first + 1; j < sp.last; ++j) {
        const Pixel q = row[j];
        mb += q & 0xFF;
        mg += q >> 8 & 0xFF;
        mr += q >> 16 & 0xFF;
      }
      p = row[sp.last];
      b += mb * whole + (p & 0xFF) * sp.tail;
      g += mg * whole + (p >> 8 & 0xFF) * sp.tail;
      r += mr * whole + (p >> 16 & 0xFF) * sp.tail;
    }
    out[0] = b;
    out[1] = g;
    out[2] = r;
    out += 3;
  }
}

void Accumulate(std::uint64_t* acc, const std::uint32_t* sums, std::size_t n, std::uint32_t weight) {
  for (std::size_t k = 0; k < n; ++k) acc[k] += std::uint64_t{sums[k]} * weight;
}

}  // namespace

PictureSize ProportionalSize(int w, int h, int cw, int ch) {
  if (static_cast<double>(ch) / h > static_cast<double>(cw) / w) return {cw, MulDiv(h, cw, w)};
  return {MulDiv(w, ch, h), ch};
}

PictureSize ShownSize(int w, int h, int cw, int ch) {
  if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0 || (cw >= w && ch >= h)) return {w, h};
  PictureSize s = ProportionalSize(w, h, cw, ch);
  s.width = std::clamp(s.width, 1, w);
  s.height = std::clamp(s.height, 1, h);
  return s;
}

void BoxDownscale(const Pixel* src, int sw, int sh, std::ptrdiff_t srcStride, Pixel* dst, int dw, int dh,
                  std::ptrdiff_t dstStride) {
  const std::vector<Span> across = Spans(sw, dw), down = Spans(sh, dh);
  const std::size_t n = static_cast<std::size_t>(dw) * 3;
  // Two reduced rows: the one a destination row starts with is often the one
  // the row before ended with, and is then not reduced again.
  std::vector<std::uint32_t> rowA(n), rowB(n);
  std::uint32_t* last = rowA.data();
  std::uint32_t* spare = rowB.data();
  int lastRow = -1;
  std::vector<std::uint64_t> acc(n);
  const auto reduced = [&](int y) -> const std::uint32_t* {
    if (y != lastRow) {
      std::swap(last, spare);
      ReduceRow(src + srcStride * y, across, static_cast<std::uint32_t>(dw), last);
      lastRow = y;
    }
    return last;
  };

  const std::uint64_t den = 2 * std::uint64_t{static_cast<std::uint32_t>(sw)} * static_cast<std::uint32_t>(sh);
  const double inverse = 1.0 / static_cast<double>(den);
  for (int y = 0; y < dh; ++y) {
    const Span& sp = down[static_cast<std::size_t>(y)];
    std::fill(acc.begin(), acc.end(), 0);
    Accumulate(acc.data(), reduced(sp.first), n, sp.head);
    for (int k = sp.first + 1; k < sp.last; ++k) Accumulate(acc.data(), reduced(k), n, static_cast<std::uint32_t>(dh));
    if (sp.last > sp.first) Accumulate(acc.data(), reduced(sp.last), n, sp.tail);

    // round(acc / (sw * sh)) with halves up = floor((2 acc + sw sh) / (2 sw sh)),
    // by a floating-point estimate that is corrected to the exact quotient.
    Pixel* out = dst + dstStride * y;
    for (int x = 0; x < dw; ++x) {
      Pixel p = 0;
      for (int c = 0; c < 3; ++c) {
        const std::uint64_t num = 2 * acc[static_cast<std::size_t>(x) * 3 + c] + den / 2;
        auto q = static_cast<std::uint64_t>(static_cast<double>(num) * inverse);
        while (q * den > num) --q;
        while ((q + 1) * den <= num) ++q;
        p |= static_cast<Pixel>(q) << (8 * c);
      }
      out[x] = p;
    }
  }
}

Bitmap BoxDownscale(const Bitmap& picture, int dw, int dh) {
  const int sw = picture.width(), sh = picture.height();
  if (dw < 1 || dh < 1 || dw > sw || dh > sh) throw std::invalid_argument("BoxDownscale only makes pictures smaller");
  Bitmap out(dw, dh);
  // Rows counted from the top: a Bitmap stores them bottom-up.
  BoxDownscale(picture.scanLine(0), sw, sh, -static_cast<std::ptrdiff_t>(sw), out.scanLine(0), dw, dh,
               -static_cast<std::ptrdiff_t>(dw));
  return out;
}

Bitmap FitForShow(Bitmap picture, int cw, int ch) {
  const PictureSize shown = ShownSize(picture.width(), picture.height(), cw, ch);
  if (shown.width == picture.width() && shown.height == picture.height()) return picture;
  return BoxDownscale(picture, shown.width, shown.height);
}

}  // namespace lmv
