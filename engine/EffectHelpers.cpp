#include "EffectHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/raster/Blit.h"
#include "engine/raster/Cpu.h"
#include "engine/raster/MulDiv.h"
#include "engine/raster/PixelCopy.h"
#include "engine/raster/Random.h"

namespace lmv {
namespace {

// Adding an offset to bytes, each result clamped to 0..255, sixteen bytes
// (four pixels) at a time in 16-bit lanes.
typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));
typedef std::int16_t Lanes16 __attribute__((vector_size(32)));

// In place, through references: a vector passed by value would need SSE in
// the calling convention, which 32-bit x86 builds do not assume.
inline void AddClamped(Bytes16& v, const Lanes16& add) {
  Lanes16 sum = __builtin_convertvector(v, Lanes16) + add;
  sum = sum < 0 ? 0 : sum;
  sum = sum > 255 ? 255 : sum;
  v = __builtin_convertvector(sum, Bytes16);
}
inline std::uint8_t AddClamped(std::uint8_t v, int add) { return static_cast<std::uint8_t>(std::clamp(v + add, 0, 255)); }

// Adds add[i] to byte i of p, i = 0 .. n - 1.
void AddClampedBytes(std::uint8_t* p, const std::int16_t* add, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Bytes16 v;
    Lanes16 a;
    std::memcpy(&v, p + i, 16);
    std::memcpy(&a, add + i, sizeof a);
    AddClamped(v, a);
    std::memcpy(p + i, &v, 16);
  }
  for (; i < n; ++i) p[i] = AddClamped(p[i], add[i]);
}

// Adds `offset` to blue, green and red of the n pixels from p on.
void ShadePixels(Pixel* p, std::size_t n, int offset) {
  const std::int16_t o = static_cast<std::int16_t>(offset);
  // Blue, green, red, and 0 for the fourth byte, four times.
  const Lanes16 add = {o, o, o, 0, o, o, o, 0, o, o, o, 0, o, o, o, 0};
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Bytes16 v;
    std::memcpy(&v, p + i, 16);
    AddClamped(v, add);
    std::memcpy(p + i, &v, 16);
  }
  for (; i < n; ++i) {
    std::uint8_t b[4];
    std::memcpy(b, p + i, 4);
    for (int c = 0; c < 3; ++c) b[c] = AddClamped(b[c], offset);
    std::memcpy(p + i, b, 4);
  }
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

ColumnBandShade::ColumnBandShade(int Depth, int Left, int Count, int Width) {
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
  const int k0 = std::max(0, -Left), k1 = std::min(Count, Width - Left);
  if (k0 >= k1) return;
  first_ = Left + k0;
  // The offsets of the band's bytes: blue, green and red of each column, 0 for the fourth byte.
  add_.resize(static_cast<std::size_t>(k1 - k0) * 4);
  for (int k = k0; k < k1; ++k)
    for (int c = 0; c < 4; ++c) add_[static_cast<std::size_t>(k - k0) * 4 + c] = static_cast<std::int16_t>(c < 3 ? o[k] : 0);
}

void ColumnBandShade::Apply(Pixel* row) const {
  if (!add_.empty()) AddClampedBytes(reinterpret_cast<std::uint8_t*>(row + first_), add_.data(), add_.size());
}

void ShadeColumnBand(Bitmap& bitmap, int Depth, int Left, int Count) {
  const ColumnBandShade shade(Depth, Left, Count, bitmap.Width());
  // Bottom up, the order of the rows in memory.
  for (int y = bitmap.Height() - 1; y >= 0; --y) shade.Apply(bitmap.ScanLine(y));
}

void StretchBlocksOver(Bitmap& Screen, const Bitmap& OldFrame, const Bitmap& Picture,
                       std::span<const StretchBlock> blocks) {
  const int W = Screen.Width(), H = Screen.Height();
  if (W <= 0 || H <= 0) return;
  struct Drawn {
    RowStretch across;
    ColumnStretch down;
  };
  std::vector<Drawn> drawn;
  for (const StretchBlock& b : blocks) {
    if (b.dw == 0 || b.dh == 0 || b.sw == 0 || b.sh == 0 || Picture.IsEmpty()) continue;
    Drawn d{RowStretch(b.dx, b.dw, b.sx, b.sw, W, Picture.Width()),
            ColumnStretch(b.dy, b.dh, b.sy, b.sh, H, Picture.Height())};
    if (d.across.Count() > 0 && !d.down.Source().empty()) drawn.push_back(std::move(d));
  }
  // The blocks on row y, and the source row each takes there.
  auto rowOf = [](const Drawn& d, int y) {
    const int k = y - d.down.First();
    return k >= 0 && k < static_cast<int>(d.down.Source().size()) ? d.down.Source()[static_cast<std::size_t>(k)] : -1;
  };
  std::vector<std::pair<int, int>> covered;  // the columns the row's blocks draw, [from, to)
  // Rows y .. below - 1 have no block: one copy from the old frame, the
  // bottom row first in memory.
  int below = H;
  auto oldRows = [&](int y) {
    if (y < below)
      CopyPixels(Screen.ScanLine(below - 1), OldFrame.ScanLine(below - 1),
                 static_cast<std::size_t>(W) * static_cast<std::size_t>(below - y));
  };
  // Bottom up, the order of the rows in memory; the pieces of each row ask
  // for those of the next (see FetchPixels).
  for (int y = H - 1; y >= 0; --y) {
    covered.clear();
    for (const Drawn& d : drawn)
      if (rowOf(d, y) >= 0) covered.push_back({d.across.First(), d.across.First() + d.across.Count()});
    if (covered.empty()) continue;
    oldRows(y + 1);
    below = y;
    Pixel* row = Screen.ScanLine(y);
    const Pixel* old = OldFrame.ScanLine(y);
    std::sort(covered.begin(), covered.end());
    int x = 0;
    for (const auto& [from, to] : covered) {
      if (x < from) {
        if (y > 0) FetchPixels(OldFrame.ScanLine(y - 1) + x, static_cast<std::size_t>(from - x));
        CopyPixels(row + x, old + x, static_cast<std::size_t>(from - x));
      }
      x = std::max(x, to);
    }
    if (x < W) {
      if (y > 0) FetchPixels(OldFrame.ScanLine(y - 1) + x, static_cast<std::size_t>(W - x));
      CopyPixels(row + x, old + x, static_cast<std::size_t>(W - x));
    }
    for (const Drawn& d : drawn) {
      const int source = rowOf(d, y);
      if (source < 0) continue;
      const int next = y > 0 ? rowOf(d, y - 1) : -1;
      if (next >= 0 && next != source) d.across.Fetch(Picture.ScanLine(next));
      d.across.Copy(row, Picture.ScanLine(source));
    }
  }
  oldRows(0);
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
    if (y >= 0 && y < bitmap.Height()) {
      ShadePixels(bitmap.ScanLine(y), static_cast<std::size_t>(bitmap.Width()), f);
    }
    if (i == next) {
      f += i < c ? d : -d;
      next += e;
    }
  }
}

void BlendRect(Bitmap& Screen, const Bitmap& Picture, int Percent, int Left, int Top, int Width, int Height) {
  const int a = MulDiv(256, Percent, 100);
  const Rect area = Rect::FromSize(Left, Top, Width, Height).Intersected(Screen.Bounds()).Intersected(Picture.Bounds());
  if (area.IsEmpty()) return;
  // Bottom row first, as the pixel run is laid out; the result does not depend on it.
  for (int y = area.bottom - 1; y >= area.top; --y) {
    Pixel* d = Screen.ScanLine(y);
    const Pixel* s = Picture.ScanLine(y);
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

namespace {
// Floor and ceiling of a / b for b > 0.
long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }

// The columns x (of all) for which lo <= a + x * slope < hi, as [first, last].
void ClampLinear(long long a, long long slope, long long lo, long long hi, long long& first, long long& last) {
  if (slope == 0) {
    if (a < lo || a >= hi) first = 1, last = 0;
  } else if (slope > 0) {
    first = std::max(first, CeilDiv(lo - a, slope));
    last = std::min(last, FloorDiv(hi - 1 - a, slope));
  } else {
    first = std::max(first, CeilDiv(a - hi + 1, -slope));
    last = std::min(last, FloorDiv(a - lo, -slope));
  }
}
}  // namespace

namespace {
// The turn of RotateBitmap in 16.16 fixed point, and for each row of Dest the
// run of columns whose source lies inside Source and where it starts.
class Turn {
 public:
  Turn(const Bitmap& Source, int CX, int CY, long double Angle)
      : s_(static_cast<long long>(std::trunc(std::sin(-Angle) * 65536.0L))),
        c_(static_cast<long long>(std::trunc(std::cos(-Angle) * 65536.0L))),
        cx_(CX),
        cy_(CY),
        wd_(Source.Width()),
        // Source row v counted from the bottom starts at bottom_ + v * wd_.
        bottom_(Source.Height() > 0 ? Source.ScanLine(Source.Height() - 1) : nullptr),
        // u = CX + floor(U / 65536) lies in 0 .. wd - 1 exactly when U lies in
        // [-CX * 65536, (wd - CX) * 65536); likewise v and V.
        uLow_(-static_cast<long long>(CX) * 65536),
        uHigh_((static_cast<long long>(Source.Width()) - CX) * 65536),
        vLow_(-static_cast<long long>(CY) * 65536),
        vHigh_((static_cast<long long>(Source.Height()) - CY) * 65536),
        // Inside a run U and V lie within those bounds and the index of the
        // source pixel below wd * height: when all of it fits 32 bits, eight
        // pixels can be worked out at once in 32-bit lanes.
        narrow_(uLow_ >= INT32_MIN && uHigh_ <= INT32_MAX && vLow_ >= INT32_MIN && vHigh_ <= INT32_MAX &&
                static_cast<long long>(Source.Width()) * Source.Height() <= INT32_MAX),
        pixels_(static_cast<std::uint32_t>(narrow_ ? Source.PixelCount() : 0)),
        fetchEvery_(FetchEvery(s_)) {
    // The row twice the fetch period further on in the order TurnBetween
    // takes the rows in (see RowsBottomUp).
    const long long ahead = (RowsBottomUp() ? 2 : -2) * static_cast<long long>(fetchEvery_);
    aheadU_ = -ahead * s_;
    aheadV_ = ahead * c_;
    // The rows a group of eight columns reads from: v moves by 7 |s| across
    // it. Where they are few, DrawLevelEights draws the turn.
    const long long spread = (7 * (s_ < 0 ? -s_ : s_) + 65535) / 65536 + 1;
    levelRows_ = narrow_ && spread <= kMaxLevelRows && (c_ < 0 ? -c_ : c_) <= 65536 ? static_cast<int>(spread) : 0;
    // DrawLevelEights fetches, for each group, the source of its first column
    // as it lies kLevelAhead rows of Dest further on, in the order TurnBetween
    // takes the rows in.
    const long long level = (RowsBottomUp() ? 1 : -1) * kLevelAhead;
    levelAhead_ = (level * c_ >> 16) * wd_ + (-level * s_ >> 16);
  }

  // Row y of a Dest w pixels wide, y counted from the bottom. With dx = x + 1 - CX
  // and dy = y + 1 - CY: u = CX + floor(U / 65536), v = CY + floor(V / 65536)
  // for U = dx * c - dy * s and V = dx * s + dy * c. Both are linear in x, so
  // the columns whose source lies inside Source form one run [first, last],
  // found exactly beforehand (empty when first > last).
  struct Row {
    long long first, last;
    long long U0, V0;  // at x = 0
    int fetchPhase;    // y modulo the fetch period
  };
  Row RowAt(int y, int w) const {
    const long long dy = static_cast<long long>(y) + 1 - cy_;
    Row r{0, w - 1LL, (1LL - cx_) * c_ - dy * s_, (1LL - cx_) * s_ + dy * c_, y % fetchEvery_};
    ClampLinear(r.U0, c_, uLow_, uHigh_, r.first, r.last);
    ClampLinear(r.V0, s_, vLow_, vHigh_, r.first, r.last);
    return r;
  }
  // Columns first .. last of a row's run, right to left; along it U and V step
  // by c and s (no rounding builds up).
  void Draw(Pixel* row, const Row& r, long long first, long long last) const {
    long long U = r.U0 + last * c_, V = r.V0 + last * s_;
    for (long long x = last; x >= first; --x, U -= c_, V -= s_) {
      // >> 16 on a signed 64-bit value is the floor of the division by 65536.
      row[x] = bottom_[(cy_ + (V >> 16)) * wd_ + cx_ + (U >> 16)];
    }
  }
  // The same into another bitmap, in any order: eight pixels at a time where
  // the processor runs AVX2, picked from a few source rows read whole where
  // the turn is small, else gathered.
  void DrawInto(Pixel* row, const Row& r, long long first, long long last) const {
#if defined(LMV_HAVE_AVX2)
    if (narrow_ && HasAvx2()) {
      switch (levelRows_) {
        case 1: first = DrawLevelEights<1>(row, r, first, last); break;
        case 2: first = DrawLevelEights<2>(row, r, first, last); break;
        case 3: first = DrawLevelEights<3>(row, r, first, last); break;
        default: break;
      }
      first = DrawEights(row, r, first, last);
    }
#endif
#if defined(LMV_HAVE_WASM_SIMD)
    if (narrow_) first = DrawFours(row, r, first, last);
#endif
    Draw(row, r, first, last);
  }
  // Between two bitmaps the order of the rows is free. Source rows counted
  // from the bottom lie in rising memory; along a row of Dest v moves by s a
  // pixel to the right, and from one row to the one above by c. Taking the
  // rows in the order in which v moves the way it moves along a right-to-left
  // walk reads Source in one direction through memory, which keeps the
  // processor fetching ahead.
  bool RowsBottomUp() const { return (s_ < 0) == (c_ >= 0); }
  bool Level() const { return levelRows_ > 0; }

 private:
  // DrawLevelEights serves turns whose groups of eight read at most this many
  // source rows (turns within about 16 degrees of level): with four rows one
  // of the pivots ran a fifth slower than DrawEights at 20 to 25 degrees, and
  // with more, others were slower too. Its fetches go this many rows of Dest
  // ahead: 2 to 8 rows left some angles up to three times slower, as slow as
  // fetching nothing, while 9 to 12 rows were as fast as each other at every
  // angle measured.
  static constexpr int kMaxLevelRows = 3;
  static constexpr long long kLevelAhead = 10;
  // While a row is drawn, the source pixels of a row further on are fetched
  // into the cache at the same columns: at a slant the source of a row lies
  // across many source rows, which the processor cannot foresee. Each group
  // of eight columns does so on one row in every `fetchEvery_`, on the row
  // twice that many ahead. On any source row, the pixels read by one column
  // of Dest lie 1 / |s| apart from one row of Dest to the next; with
  // `fetchEvery_` at most 16 |s| two fetched ones lie at most 16 pixels
  // apart, the length of a cache line, so each pixel read between them lies
  // in the line of one of them. Near no turn at all each row reads new source
  // rows and is fetched itself. At most every 4 rows: fetching further ahead
  // lets the first lines go from the cache before they are read. (Every 8 |s|
  // rows was slower at small turns, and at most every 5 or 8 rows slower at
  // steep ones.)
  static constexpr long long kFetchPerSlant = 16;
  static constexpr int kMaxFetchEvery = 4;
  static int FetchEvery(long long s) {
    return static_cast<int>(std::clamp<long long>(kFetchPerSlant * (s < 0 ? -s : s) / 65536, 1, kMaxFetchEvery));
  }

#if defined(LMV_HAVE_AVX2)
  // U and V of columns x .. x + 7 of a row in 32-bit lanes (within a run the
  // bounds of narrow_ hold), and what they move by from one group of eight
  // columns to the next.
  struct EightLanes {
    __m256i U, V, stepU, stepV;
  };
  [[gnu::target("avx2")]] EightLanes LanesAt(const Row& r, long long x) const {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return {_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(r.U0 + x * c_)),
                             _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(c_)))),
            _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(r.V0 + x * s_)),
                             _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(s_)))),
            _mm256_set1_epi32(static_cast<int>(8 * c_)), _mm256_set1_epi32(static_cast<int>(8 * s_))};
  }
  // Where the turn is small, the eight pixels of a group come from a few
  // source rows, each from eight neighbouring columns: each of those rows is
  // read as one vector and the group's pixels picked from them, which costs
  // less than reading the eight one by one. Draws columns first, first + 1,
  // ... as DrawEights does and returns the first column not drawn; it stops
  // early where a vector would read past the end of Source.
  template <int Rows>
  [[gnu::target("avx2")]] long long DrawLevelEights(Pixel* row, const Row& r, long long first, long long last) const {
    if (last - first + 1 < 8) return first;
    // Lane 0's U and V also in 64 bits, for the rows and columns the group spans.
    long long U0 = r.U0 + first * c_, V0 = r.V0 + first * s_;
    EightLanes l = LanesAt(r, first);
    const long long last8 = static_cast<long long>(pixels_) - 8 - (Rows - 1) * static_cast<long long>(wd_);
    long long x = first;
    for (; x + 7 <= last; x += 8) {
      // The lowest row and the leftmost column the group's lanes read (u and
      // v move one way along the group: its ends bound them); the lanes lie
      // on that row and the Rows - 1 above it.
      const long long v0 = V0 >> 16, v7 = (V0 + 7 * s_) >> 16, u0 = U0 >> 16, u7 = (U0 + 7 * c_) >> 16;
      const long long low = std::min(v0, v7), left = std::min(u0, u7);
      const long long at = (cy_ + low) * wd_ + cx_ + left;
      if (at > last8) break;
      const Pixel* p = bottom_ + at;
      // A hint only: the address may lie outside Source, so it is formed
      // without pointer arithmetic on Source.
      __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) +
                                                       static_cast<std::uintptr_t>(levelAhead_ * 4)));
      // Each lane's column counted from `left`: 0 .. 7, as |c| <= 1.
      const __m256i pick = _mm256_sub_epi32(_mm256_srai_epi32(l.U, 16), _mm256_set1_epi32(static_cast<int>(left)));
      __m256i out = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), pick);
      const __m256i v = _mm256_sub_epi32(_mm256_srai_epi32(l.V, 16), _mm256_set1_epi32(static_cast<int>(low)));
      for (int k = 1; k < Rows; ++k) {
        const __m256i from =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k * wd_)), pick);
        out = _mm256_blendv_epi8(out, from, _mm256_cmpeq_epi32(v, _mm256_set1_epi32(k)));
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), out);
      l.U = _mm256_add_epi32(l.U, l.stepU);
      l.V = _mm256_add_epi32(l.V, l.stepV);
      U0 += 8 * c_;
      V0 += 8 * s_;
    }
    return x;
  }
  // Draws columns first, first + 1, ... in groups of eight for as long as a
  // whole group fits before last, and returns the first column not drawn.
  // Every lane holds a pixel of the run, so U, V and the index stay within
  // the 32-bit bounds the constructor checked.
  [[gnu::target("avx2")]] long long DrawEights(Pixel* row, const Row& r, long long first, long long last) const {
    if (last - first + 1 < 8) return first;
    const __m256i cx = _mm256_set1_epi32(cx_), cy = _mm256_set1_epi32(cy_), wd = _mm256_set1_epi32(wd_);
    EightLanes l = LanesAt(r, first);
    const __m256i aheadU = _mm256_set1_epi32(static_cast<int>(aheadU_));
    const __m256i aheadV = _mm256_set1_epi32(static_cast<int>(aheadV_));
    // Where each lane's pixel lies within its cache line, counted from the
    // start of Source's pixels.
    const __m256i lineStart = _mm256_set1_epi32(static_cast<int>((reinterpret_cast<std::uintptr_t>(bottom_) / 4) % 16));
    // The lane before each lane (the first stands for itself).
    const __m256i before = _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6);
    const int* base = reinterpret_cast<const int*>(bottom_);
    long long x = first;
    // Groups of eight columns are counted from column 0, so each one fetches
    // on the same rows whichever tile or run it is drawn in.
    int group = static_cast<int>((first / 8 + r.fetchPhase) % fetchEvery_);
    for (; x + 7 <= last; x += 8) {
      // An arithmetic shift floors negative values, as in Draw.
      const __m256i v = _mm256_add_epi32(_mm256_srai_epi32(l.V, 16), cy);
      const __m256i u = _mm256_add_epi32(_mm256_srai_epi32(l.U, 16), cx);
      const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(v, wd), u);
      if (group == 0) {
        // The same columns of the row ahead, a few pixels from the run at
        // most, once for each cache line. Indices past Source's pixels
        // (negative ones too, as unsigned numbers) are skipped; one that wraps
        // into a neighbouring row fetches a pixel that is not needed, which
        // does no harm.
        const __m256i va = _mm256_add_epi32(_mm256_srai_epi32(_mm256_add_epi32(l.V, aheadV), 16), cy);
        const __m256i ua = _mm256_add_epi32(_mm256_srai_epi32(_mm256_add_epi32(l.U, aheadU), 16), cx);
        const __m256i ahead = _mm256_add_epi32(_mm256_mullo_epi32(va, wd), ua);
        const __m256i line = _mm256_srli_epi32(_mm256_add_epi32(ahead, lineStart), 4);
        const __m256i same = _mm256_cmpeq_epi32(line, _mm256_permutevar8x32_epi32(line, before));
        unsigned lanes = (~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(same))) & 0xFF) | 1;
        alignas(32) std::uint32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), ahead);
        for (; lanes != 0; lanes &= lanes - 1) {
          const std::uint32_t i = at[__builtin_ctz(lanes)];
          if (i < pixels_) __builtin_prefetch(bottom_ + i);
        }
      }
      if (++group == fetchEvery_) group = 0;
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), _mm256_i32gather_epi32(base, index, 4));
      l.U = _mm256_add_epi32(l.U, l.stepU);
      l.V = _mm256_add_epi32(l.V, l.stepV);
    }
    return x;
  }
#endif
#if defined(LMV_HAVE_WASM_SIMD)
  // The web build's counterpart: the source index of four pixels at a time
  // in 32-bit lanes, the pixels then read one by one (WebAssembly has no
  // gather) into one vector. Same bounds as DrawEights.
  long long DrawFours(Pixel* row, const Row& r, long long first, long long last) const {
    if (last - first + 1 < 4) return first;
    const v128_t lane = wasm_i32x4_make(0, 1, 2, 3);
    const v128_t c4 = wasm_i32x4_splat(static_cast<int>(4 * c_)), s4 = wasm_i32x4_splat(static_cast<int>(4 * s_));
    const v128_t cx = wasm_i32x4_splat(cx_), cy = wasm_i32x4_splat(cy_), wd = wasm_i32x4_splat(wd_);
    v128_t U = wasm_i32x4_add(wasm_i32x4_splat(static_cast<int>(r.U0 + first * c_)),
                              wasm_i32x4_mul(lane, wasm_i32x4_splat(static_cast<int>(c_))));
    v128_t V = wasm_i32x4_add(wasm_i32x4_splat(static_cast<int>(r.V0 + first * s_)),
                              wasm_i32x4_mul(lane, wasm_i32x4_splat(static_cast<int>(s_))));
    long long x = first;
    for (; x + 3 <= last; x += 4) {
      // An arithmetic shift floors negative values, as in Draw.
      const v128_t v = wasm_i32x4_add(wasm_i32x4_shr(V, 16), cy);
      const v128_t u = wasm_i32x4_add(wasm_i32x4_shr(U, 16), cx);
      const v128_t index = wasm_i32x4_add(wasm_i32x4_mul(v, wd), u);
      const Pixel p0 = bottom_[wasm_u32x4_extract_lane(index, 0)], p1 = bottom_[wasm_u32x4_extract_lane(index, 1)],
                  p2 = bottom_[wasm_u32x4_extract_lane(index, 2)], p3 = bottom_[wasm_u32x4_extract_lane(index, 3)];
      wasm_v128_store(row + x, wasm_u32x4_make(p0, p1, p2, p3));
      U = wasm_i32x4_add(U, c4);
      V = wasm_i32x4_add(V, s4);
    }
    return x;
  }
#endif

  long long s_, c_;
  int cx_, cy_, wd_;
  const Pixel* bottom_;
  long long uLow_, uHigh_, vLow_, vHigh_;
  bool narrow_;
  int levelRows_ = 0;         // DrawLevelEights<levelRows_> draws this turn (0: DrawEights)
  long long levelAhead_ = 0;  // from the source of a group to what it fetches, in pixels
  std::uint32_t pixels_;  // of Source, when narrow_
  int fetchEvery_;
  long long aheadU_, aheadV_;  // from a row to the one whose source it fetches
};

// Draws the turn from one bitmap into another; with Under (as large as Dest)
// every pixel outside the turned picture takes Under's pixel, in the same
// pass, so that each pixel of Dest is written once. The rows go in bands of
// kBandRows, each band in tiles 512 columns wide: a tile reads a compact
// patch of Source, which stays in the cache while the tile's rows use it,
// where whole rows at a slant read each source row once per row of Dest and
// find little of it cached. Narrower tiles were slower: they break up the
// writing of Dest's rows. Bands of 16 rows were slower than 128: the first
// rows of a band take their source from cache lines fetched while the band
// before was drawn, long before, which the cache has often let go by then.
// Under's pixels beside each row's run are copied for the whole band first,
// in long runs. Small turns (DrawLevelEights) go in whole rows: a row of
// Dest then reads each source row for long stretches, and whole rows were
// faster than tiles there.
void TurnBetween(Bitmap& Dest, const Turn& turn, const Bitmap* Under) {
  constexpr int kBandRows = 128;
  const int tileColumns = turn.Level() ? Dest.Width() : 512;
  const int h = Dest.Height(), w = Dest.Width();
  std::vector<Turn::Row> rows(h);
  for (int y = 0; y < h; ++y) rows[y] = turn.RowAt(y, w);
  const bool bottomUp = turn.RowsBottomUp();
  const int bands = (h + kBandRows - 1) / kBandRows;
  for (int b = 0; b < bands; ++b) {
    const int y0 = (bottomUp ? b : bands - 1 - b) * kBandRows, y1 = std::min(h, y0 + kBandRows);
    if (Under) {
      for (int y = y0; y < y1; ++y) {
        const Turn::Row& r = rows[y];
        // Columns [0, left) and [right, w) lie outside the run.
        const long long left = r.first <= r.last ? r.first : w, right = r.first <= r.last ? r.last + 1 : w;
        Pixel* row = Dest.ScanLine(h - 1 - y);
        const Pixel* under = Under->ScanLine(h - 1 - y);
        CopyPixels(row, under, static_cast<std::size_t>(left));
        CopyPixels(row + right, under + right, static_cast<std::size_t>(w - right));
      }
    }
    for (int x0 = 0; x0 < w; x0 += tileColumns) {
      const long long x1 = std::min(w, x0 + tileColumns) - 1;
      for (int k = y0; k < y1; ++k) {
        const int y = bottomUp ? k : y0 + y1 - 1 - k;
        const Turn::Row& r = rows[y];
        const long long first = std::max<long long>(r.first, x0), last = std::min(r.last, x1);
        if (first <= last) turn.DrawInto(Dest.ScanLine(h - 1 - y), r, first, last);
      }
    }
  }
}

}  // namespace

void RotateBitmap(Bitmap& Dest, const Bitmap& Source, int CX, int CY, long double Angle) {
  const int h = Dest.Height(), w = Dest.Width();
  if (w <= 0 || h <= 0 || Source.IsEmpty()) return;
  const Turn turn(Source, CX, CY, Angle);
  // Within one bitmap the rows (counted from the bottom) are visited from the
  // top row down and each row from right to left, so that no pixel is
  // overwritten before it is read.
  if (&Dest == &Source) {
    for (int y = h - 1; y >= 0; --y) {
      const Turn::Row r = turn.RowAt(y, w);
      turn.Draw(Dest.ScanLine(h - 1 - y), r, r.first, r.last);
    }
  } else {
    TurnBetween(Dest, turn, nullptr);
  }
}

void RotateBitmapOver(Bitmap& Dest, const Bitmap& Under, const Bitmap& Source, int CX, int CY, long double Angle) {
  const int h = Dest.Height(), w = Dest.Width();
  if (w <= 0 || h <= 0) return;
  if (&Dest == &Source) {
    const Bitmap source = Source;
    RotateBitmapOver(Dest, Under, source, CX, CY, Angle);
    return;
  }
  // In one pass where Under fits Dest and is another bitmap; otherwise as its
  // two steps.
  if (Source.IsEmpty() || &Dest == &Under || Under.Width() != w || Under.Height() != h) {
    if (&Dest != &Under) BlockCopy(Dest, 0, 0, w, h, Under, 0, 0);
    RotateBitmap(Dest, Source, CX, CY, Angle);
    return;
  }
  TurnBetween(Dest, Turn(Source, CX, CY, Angle), &Under);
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

namespace {

// The rectangles of a mask along one axis: [from, to) along it and
// [lineFrom, lineTo) across it. Along x that is columns from .. to - 1 of
// rows lineFrom .. lineTo - 1; along y the same turned about the diagonal.
class AxisRects {
 public:
  AxisRects(TComplexRegion& b, bool alongY) : b_(b), alongY_(alongY) {}
  void Add(int from, int lineFrom, int to, int lineTo) {
    if (alongY_)
      b_.AddRect(lineFrom, from, lineTo, to);
    else
      b_.AddRect(from, lineFrom, to, lineTo);
  }

 private:
  TComplexRegion& b_;
  bool alongY_;
};

// The bands of one axis `length` long, over `across` lines.
void AddBars(AxisRects r, BarStyle style, int size, int length, int across) {
  using enum BarStyle;
  const int e = std::min(length, across) / 50 + 1;
  for (int i = size > length ? e : 0; i < across + e; i += 2 * e) {
    if (size > length) {
      // The even bands are full; the odd ones come in.
      if (style == FromFar || style == NearThenFar) r.Add(2 * length - size, i, length, i + e);
      if (style == FromNear || style == FarThenNear) r.Add(0, i, size - length, i + e);
      r.Add(0, i - e, length, i);
    } else {
      if (style == FromFar || style == FarThenNear) r.Add(length - size, i, length, i + e);
      if (style == FromNear || style == NearThenFar) r.Add(0, i, size, i + e);
      if (style == BothSides) {
        r.Add(length - size, i, length, i + e);
        r.Add(0, i + e, size, i + 2 * e);
      }
    }
  }
}

// The strips of one axis `length` long, over `across` lines (the last one
// taking the lines left over).
void AddShreds(AxisRects r, ShredStyle style, int size, int length, int across) {
  using enum ShredStyle;
  if (style == None) return;
  const int e = std::min(length, across) / 200 + 1;
  const int j = size < length ? length / 10 : 0;
  const int rest = across % e, half = length / 2;
  for (int i = 0; i < across; i += e) {
    const int n = Random(2 * j) + size - j;
    const int end = i + e + rest;
    switch (style) {
      case FromFar: r.Add(length - n, i, length, end); break;
      case FromNear: r.Add(0, i, n, end); break;
      case OutFromMiddle:
        r.Add(half - n / 2, i, half, end);
        r.Add(half, i, half + n / 2, end);
        break;
      case InFromEdges:
        r.Add(length - n / 2, i, length, end);
        r.Add(0, i, n / 2, end);
        break;
      case None: break;
    }
  }
}

// The solid part and the specks of one axis `length` long, over `across`
// lines. A speck at distance k (in specks) ahead of the solid edge is added
// with chance 2/k up to `lim`, 1/k beyond; Random(k) is drawn for every k.
void AddSpeckles(AxisRects r, SpeckleStyle style, int size, int length, int across) {
  if (style == SpeckleStyle::None) return;
  const int zone = size < length ? length / 10 : 0;
  const int s = std::max(zone / 20, 2), step = s / 2, cnt = zone / s, lim = (zone * 3) / (s * 4);
  auto speckle = [lim](int k) { return Random(k) <= (k <= lim ? 1 : 0); };
  for (int line = 0; line < across; line += step) {
    if (style == SpeckleStyle::FromFar) {
      r.Add(length - size, line, length, line + s);
      for (int k = cnt; k >= 1; --k)
        if (speckle(k)) {
          const int from = length - size - k * s;
          r.Add(from, line, from + s, line + s);
        }
    } else {
      r.Add(0, line, size, line + s);
      for (int k = cnt; k >= 1; --k)
        if (speckle(k)) r.Add(size + (k - 1) * s, line, size + k * s, line + s);
    }
  }
}

// The mask of both axes: what `add` puts in along x, then along y.
template <class Style>
Region AlongBothAxes(void (*add)(AxisRects, Style, int, int, int), int XSize, int YSize, int W, int H,
                     Style XStyle, Style YStyle) {
  TComplexRegion b;
  add(AxisRects(b, false), XStyle, XSize, W, H);
  add(AxisRects(b, true), YStyle, YSize, H, W);
  return Finish(b);
}

}  // namespace

Region CreateBarsRegion(int XSize, int YSize, int W, int H, BarStyle XStyle, BarStyle YStyle) {
  return AlongBothAxes(AddBars, XSize, YSize, W, H, XStyle, YStyle);
}

Region CreateShredRegion(int XSize, int YSize, int W, int H, ShredStyle XStyle, ShredStyle YStyle) {
  return AlongBothAxes(AddShreds, XSize, YSize, W, H, XStyle, YStyle);
}

Region CreateSpeckleRegion(int XSize, int YSize, int W, int H, SpeckleStyle XStyle, SpeckleStyle YStyle) {
  return AlongBothAxes(AddSpeckles, XSize, YSize, W, H, XStyle, YStyle);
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
