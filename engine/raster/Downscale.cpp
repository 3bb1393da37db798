#include "engine/raster/Downscale.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
// destination column, each at most 255 * sw. `out` has room for one more
// value after the last sum.
void ReduceRow(const Pixel* row, const std::vector<Span>& spans, std::uint32_t whole, std::uint32_t* out) {
#ifdef __SSE2__
  // Two source pixels at a time: their channels interleaved as 16-bit values
  // (b0 b1 g0 g1 r0 r1 x0 x1) times their weights (w0 w1 ...) give the four
  // weighted channel sums in one multiply-add. Weights must stay below 2^15.
  if (whole <= 0x7FFF) {
    const __m128i zero = _mm_setzero_si128();
    for (const Span& sp : spans) {
      __m128i sum = zero;
      for (int j = sp.first; j <= sp.last; j += 2) {
        const std::uint32_t w0 = j == sp.first ? sp.head : j == sp.last ? sp.tail : whole;
        const bool pair = j + 1 <= sp.last;
        const std::uint32_t w1 = !pair ? 0 : j + 1 == sp.last ? sp.tail : whole;
        const __m128i p0 = _mm_cvtsi32_si128(static_cast<int>(row[j]));
        const __m128i p1 = pair ? _mm_cvtsi32_si128(static_cast<int>(row[j + 1])) : zero;
        const __m128i channels = _mm_unpacklo_epi8(_mm_unpacklo_epi8(p0, p1), zero);
        sum = _mm_add_epi32(sum, _mm_madd_epi16(channels, _mm_set1_epi32(static_cast<int>(w1 << 16 | w0))));
      }
      // Four lanes stored where three belong: the fourth is overwritten by
      // the next column's blue, or lands in the spare place after the last.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), sum);
      out += 3;
    }
    return;
  }
#endif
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

template <class Sum>
void Accumulate(Sum* acc, const std::uint32_t* sums, std::size_t n, std::uint32_t weight) {
  for (std::size_t k = 0; k < n; ++k) acc[k] += Sum{sums[k]} * weight;
}

// round(acc / (sw * sh)) per channel, halves up: floor((2 acc + D) / (2 D))
// with D = sw * sh < 2^30. The quotient is estimated in double precision,
// whose error near 256 stays below 2^-44; a quotient that is not whole lies
// at least 1 / (2 D) > 2^-31 below the next whole number, so adding 2^-40
// before cutting off the fraction gives the exact result either way.
template <class Sum>
void EmitRow(const Sum* acc, int dw, std::uint64_t d, double inverseOf2D, Pixel* line) {
  const double dd = static_cast<double>(d);
  for (int x = 0; x < dw; ++x, acc += 3) {
    Pixel p = 0;
    for (int c = 0; c < 3; ++c) {
      const double num = 2.0 * static_cast<double>(acc[c]) + dd;
      p |= static_cast<Pixel>(num * inverseOf2D + 0x1p-40) << (8 * c);
    }
    line[x] = p;
  }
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

struct BoxReducer::State {
  int sw, sh, dw, dh;
  Pixel* dst;
  std::ptrdiff_t dstStride;
  std::vector<Span> across;
  std::vector<std::uint32_t> sums;  // the row being added, reduced across
  // The destination row being built: 32-bit sums while 255 * sw * sh fits
  // them, else 64-bit.
  bool wide = false;
  std::vector<std::uint32_t> acc32;
  std::vector<std::uint64_t> acc64;
  int row = 0;         // source rows added so far
  int out = 0;         // destination rows written so far
  std::uint64_t d = 0;  // sw * sh
  double inverseOf2D = 0;

  void Add(std::uint32_t weight) {
    if (wide)
      Accumulate(acc64.data(), sums.data(), acc64.size(), weight);
    else
      Accumulate(acc32.data(), sums.data(), acc32.size(), weight);
  }
  // Destination row `out` is complete.
  void Emit() {
    Pixel* line = dst + dstStride * out;
    if (wide) {
      EmitRow(acc64.data(), dw, d, inverseOf2D, line);
      std::fill(acc64.begin(), acc64.end(), 0);
    } else {
      EmitRow(acc32.data(), dw, d, inverseOf2D, line);
      std::fill(acc32.begin(), acc32.end(), 0);
    }
    ++out;
  }
};

BoxReducer::BoxReducer(int sw, int sh, int dw, int dh, Pixel* dst, std::ptrdiff_t dstStride)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.sw = sw;
  s.sh = sh;
  s.dw = dw;
  s.dh = dh;
  s.dst = dst;
  s.dstStride = dstStride;
  s.across = Spans(sw, dw);
  const std::size_t n = static_cast<std::size_t>(dw) * 3;
  s.sums.resize(n + 1);  // ReduceRow's spare place
  s.d = std::uint64_t{static_cast<std::uint32_t>(sw)} * static_cast<std::uint32_t>(sh);
  s.wide = 255 * s.d > 0xFFFFFFFFu;
  (s.wide ? s.acc64.resize(n) : s.acc32.resize(n));
  s.inverseOf2D = 1.0 / (2.0 * static_cast<double>(s.d));
}

BoxReducer::~BoxReducer() = default;

bool BoxReducer::Done() const { return state_->row >= state_->sh; }

void BoxReducer::AddRow(const Pixel* row) {
  State& s = *state_;
  if (s.row >= s.sh) return;
  ReduceRow(row, s.across, static_cast<std::uint32_t>(s.dw), s.sums.data());
  // Source row k covers [k dh, (k + 1) dh) and destination row y covers
  // [y sh, (y + 1) sh): the row goes into every destination row it meets,
  // weighed by the overlap, and completes those it reaches the end of.
  const std::int64_t from = std::int64_t{s.row} * s.dh, to = from + s.dh;
  std::int64_t at = from;
  while (at < to) {
    const std::int64_t end = std::min(to, std::int64_t{s.out + 1} * s.sh);
    s.Add(static_cast<std::uint32_t>(end - at));
    at = end;
    if (end == std::int64_t{s.out + 1} * s.sh) s.Emit();
  }
  ++s.row;
}

void BoxDownscale(const Pixel* src, int sw, int sh, std::ptrdiff_t srcStride, Pixel* dst, int dw, int dh,
                  std::ptrdiff_t dstStride) {
  BoxReducer reducer(sw, sh, dw, dh, dst, dstStride);
  for (int y = 0; y < sh; ++y) reducer.AddRow(src + srcStride * y);
}

Bitmap BoxDownscale(const Bitmap& picture, int dw, int dh) {
  const int sw = picture.Width(), sh = picture.Height();
  if (dw < 1 || dh < 1 || dw > sw || dh > sh) throw std::invalid_argument("BoxDownscale only makes pictures smaller");
  Bitmap out(dw, dh);
  // Rows counted from the top: a Bitmap stores them bottom-up.
  BoxDownscale(picture.ScanLine(0), sw, sh, -static_cast<std::ptrdiff_t>(sw), out.ScanLine(0), dw, dh,
               -static_cast<std::ptrdiff_t>(dw));
  return out;
}

Bitmap FitForShow(Bitmap picture, int cw, int ch) {
  const PictureSize shown = ShownSize(picture.Width(), picture.Height(), cw, ch);
  if (shown.width == picture.Width() && shown.height == picture.Height()) return picture;
  return BoxDownscale(picture, shown.width, shown.height);
}

}  // namespace lmv
