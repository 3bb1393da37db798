// The pixel blends and random reveals, effects 119, 128 and 168-172: effects
// that work on the pixels of the two bitmaps directly, or decide at random
// which parts of the new picture show.
//   119 "Fade"                    every channel moves towards the new picture;
//   172 "Channel Mix"             the three channels change over one after
//                                 another, in an order drawn per transition;
//   168 "Pixelate"                zoom into the old frame until its pixels are
//                                 blocks, cross-blend the blocks, zoom back
//                                 out of the new picture;
//   169 "Dissolve", 170 / 171 "Random Bars Horizontal / Vertical",
//   128 "Random squares appear"   each pixel, row, column or cell of a grid
//                                 switches to the new picture at a random
//                                 moment.
//
// The random effects seed the process-wide generator with the identity of
// the Picture bitmap, which stays the same for all frames of one transition
// and differs between transitions, and put the caller's seed back afterwards
// (also when drawing fails). Within a transition every frame therefore draws
// the same numbers in the same order, and since each test has the form
// Random(100) < Progress, a part shown at one progress stays shown at every
// higher one.
//
// The blends, Dissolve and the vertical bars walk the pixel runs of both
// bitmaps (bottom row first, rows back to back) with everything that depends
// on the frame worked out once, before the loops. Each also draws the whole
// frame in one pass from the old frame (a pixel, row or column from the old
// frame or the new picture, with the same draws in the same order), which
// reads each pixel of the two once and writes it once. Their inner loops
// work on several pixels at once through the compiler's vector types: each is
// written once and built twice, for the baseline instruction set and, on x86
// processors that have it, for AVX2.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/ComplexRegion.h"
#include "engine/EffectHelpers.h"
#include "engine/effects/Families.h"
#include "engine/raster/Blit.h"
#include "engine/raster/Cpu.h"
#include "engine/raster/MulDiv.h"
#include "engine/raster/PixelCopy.h"
#include "engine/raster/Random.h"

namespace lmv {
namespace {

// Calls f(screen, picture, count) over the pixel runs of both bitmaps, in run
// order: the bottom row first, each row left to right. Both bitmaps are W x H;
// should either be smaller, only the part they share is walked. When the rows
// lie back to back in both, the whole run is one call.
template <class F>
void ForEachRunPiece(Bitmap& S, const Bitmap& P, int W, int H, F&& f) {
  const int w = std::min({W, S.Width(), P.Width()}), h = std::min({H, S.Height(), P.Height()});
  if (w <= 0 || h <= 0) return;
  // Rows h - 1 (the lowest) up to 0 follow each other in memory.
  if (S.Width() == w && P.Width() == w) {
    f(S.ScanLine(h - 1), P.ScanLine(h - 1), static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    return;
  }
  for (int y = h - 1; y >= 0; --y) f(S.ScanLine(y), P.ScanLine(y), static_cast<std::size_t>(w));
}

// ---------------------------------------------------------------------------
// Vectors of pixels.

// B bytes of pixels (B / 4 of them) seen as 32-bit or as 16-bit lanes.
template <int B>
struct Vec {
  typedef std::uint32_t U32 __attribute__((vector_size(B)));
  typedef std::uint16_t U16 __attribute__((vector_size(B)));
  static constexpr std::size_t kPixels = B / 4;
  // Through references: a 32-byte vector passed by value would need AVX in
  // the calling convention of the baseline build.
  [[gnu::always_inline]] static void Load(U32& v, const Pixel* p) { std::memcpy(&v, p, B); }
  [[gnu::always_inline]] static void Store(Pixel* p, const U32& v) { std::memcpy(p, &v, B); }
};

// Each kernel below handles a multiple of its vector's pixels and returns
// how many; the caller does the rest one pixel at a time. The kernels are
// kept small enough for their vectors to stay in registers: GCC for 64-bit
// Windows cannot give 32-byte vectors spilled to the stack their alignment.

// ---------------------------------------------------------------------------
// Channel blends.

// How far each byte of a pixel (blue, green, red, fourth) moves towards the
// new picture, in 256ths: 0 keeps it, 256 copies it.
using ChannelWeights = std::array<int, 4>;

// d := d + floor((s - d) * f / 256) for each channel with its own f. As
// d * 256 is a multiple of 256, that is floor((d * (256 - f) + s * f) / 256),
// and both products are at least 0: a plain shift, no sign to care about, and
// the sum (at most 255 * 256) fits in 16 bits.
inline Pixel BlendPixel(Pixel d, Pixel s, const ChannelWeights& f) {
  Pixel out = 0;
  for (int c = 0; c < 4; ++c) {
    const unsigned dc = (d >> (8 * c)) & 0xFF, sc = (s >> (8 * c)) & 0xFF;
    out |= ((dc * static_cast<unsigned>(256 - f[c]) + sc * static_cast<unsigned>(f[c])) >> 8) << (8 * c);
  }
  return out;
}

// The same on whole vectors: the 16-bit lanes of (pixel & 0x00FF00FF) hold
// blue and red, those of (pixel >> 8 in each 16-bit lane) green and the
// fourth byte; the result of a lane is the high byte of its sum.
// `to` may be `d` itself, or a third run the result goes to.
template <int B>
[[gnu::always_inline]] inline std::size_t BlendKernel(Pixel* to, const Pixel* d, const Pixel* s, std::size_t n,
                                                      const ChannelWeights& f) {
  using V = Vec<B>;
  using U16 = typename V::U16;
  using U32 = typename V::U32;
  U16 toRB, toGA;
  for (std::size_t k = 0; k < 2 * V::kPixels; k += 2) {
    toRB[k] = static_cast<std::uint16_t>(f[0]), toRB[k + 1] = static_cast<std::uint16_t>(f[2]);
    toGA[k] = static_cast<std::uint16_t>(f[1]), toGA[k + 1] = static_cast<std::uint16_t>(f[3]);
  }
  const U16 keepRB = 256 - toRB, keepGA = 256 - toGA;
  std::size_t i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    U32 dv, sv;
    V::Load(dv, d + i);
    V::Load(sv, s + i);
    const U16 rb = (U16)(dv & 0x00FF00FFu) * keepRB + (U16)(sv & 0x00FF00FFu) * toRB;
    const U16 ga = ((U16)dv >> 8) * keepGA + ((U16)sv >> 8) * toGA;
    const U32 out = (U32)(rb >> 8) | ((U32)ga & 0xFF00FF00u);
    V::Store(to + i, out);
  }
  return i;
}

std::size_t BlendBase(Pixel* to, const Pixel* d, const Pixel* s, std::size_t n, const ChannelWeights& f) {
  return BlendKernel<16>(to, d, s, n, f);
}
#if defined(LMV_HAVE_AVX2)
[[gnu::target("avx2")]] std::size_t BlendAvx2(Pixel* to, const Pixel* d, const Pixel* s, std::size_t n,
                                              const ChannelWeights& f) {
  return BlendKernel<32>(to, d, s, n, f);
}
#endif

// to[i] := the blend of d[i] towards s[i]; `to` is d or a run of its own.
void BlendRun(Pixel* to, const Pixel* d, const Pixel* s, std::size_t n, const ChannelWeights& f) {
#if defined(LMV_HAVE_AVX2)
  std::size_t i = HasAvx2() ? BlendAvx2(to, d, s, n, f) : BlendBase(to, d, s, n, f);
#else
  std::size_t i = BlendBase(to, d, s, n, f);
#endif
  for (; i < n; ++i) to[i] = BlendPixel(d[i], s[i], f);
}

void BlendChannels(Bitmap& S, const Bitmap& P, int W, int H, const ChannelWeights& f) {
  ForEachRunPiece(S, P, W, H, [&](Pixel* d, const Pixel* s, std::size_t n) { BlendRun(d, d, s, n, f); });
}

// The same over the old frame in one pass: S := the blend of O towards P.
// The three bitmaps are W x H, so their runs are whole.
void BlendChannelsOver(Bitmap& S, const Bitmap& O, const Bitmap& P, int W, int H, const ChannelWeights& f) {
  BlendRun(S.PixelRun(), O.PixelRun(), P.PixelRun(), static_cast<std::size_t>(W) * static_cast<std::size_t>(H), f);
}

// 119 "Fade": every channel (red, green and blue; the fourth byte stays)
// moves by the progress share.
ChannelWeights FadeWeights(int Progress) {
  const int f = MulDiv(256, Progress, 100);
  return {f, f, f, 0};
}
void Fade(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  BlendChannels(S, P, W, H, FadeWeights(Progress));
}
void FadeOver(Bitmap& S, const Bitmap& O, const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  BlendChannelsOver(S, O, P, W, H, FadeWeights(Progress));
}

// 172 "Channel Mix": a third of the transition per channel, in the order
// (c1, c2, c3) drawn from the picture's seed; a channel is complete (weight
// 256 at 33 and 66) before the next begins.
ChannelWeights ChannelMixWeights(const Bitmap& P, int Progress) {
  int c1, c2;
  {
    ScopedRandSeed seed(P.Identity());
    c1 = Random(3);
    do {
      c2 = Random(3);
    } while (c2 == c1);
  }
  const int c3 = 3 - c1 - c2;
  ChannelWeights f{0, 0, 0, 0};
  if (Progress <= 33) {
    f[c1] = MulDiv(256, Progress, 33);
  } else if (Progress <= 66) {
    f[c1] = 256;
    f[c2] = MulDiv(256, Progress - 33, 33);
  } else {
    f[c1] = f[c2] = 256;
    f[c3] = MulDiv(256, Progress - 66, 33);
  }
  return f;
}
void ChannelMix(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  BlendChannels(S, P, W, H, ChannelMixWeights(P, Progress));
}
void ChannelMixOver(Bitmap& S, const Bitmap& O, const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  BlendChannelsOver(S, O, P, W, H, ChannelMixWeights(P, Progress));
}

// ---------------------------------------------------------------------------
// The generator, seen from outside: seed := seed * 134775813 + 1 per draw.

// The map seed -> seed * mul + add (mod 2^32) that a number of draws applies.
struct Draws {
  std::uint32_t mul = 1, add = 0;
  std::uint32_t operator()(std::uint32_t seed) const { return seed * mul + add; }
};
constexpr Draws kOneDraw{134775813u, 1u};

// `a` followed by `b`.
constexpr Draws Then(Draws a, Draws b) { return {a.mul * b.mul, a.add * b.mul + b.add}; }

// n draws in a row, by squaring.
constexpr Draws Repeat(Draws step, std::uint64_t n) {
  Draws total;
  for (; n != 0; n >>= 1, step = Then(step, step))
    if (n & 1) total = Then(total, step);
  return total;
}

// Random(100) < p holds exactly when the seed after the draw, times 100, is
// below p * 2^32, that is when the seed is below ceil(p * 2^32 / 100). This
// is the limit for p = Progress (1..99, so it fits in 32 bits).
std::uint32_t SeedLimit(int progress) {
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(progress) << 32) / 100 +
                                    ((static_cast<std::uint64_t>(progress) << 32) % 100 != 0 ? 1 : 0));
}

// Dissolve over the pixels of a piece of the run, NV vectors at a time: lane
// j of vector v holds the seed after the draw of pixel i + v * P + j (P
// pixels a vector), and each step advances every lane by NV * P draws, so the
// NV multiplications do not wait for one another. Pixel i takes the new
// picture s[i] when its seed is below `limit`, else keeps d[i]; the result
// goes to `to`, which is d itself or a run of its own. `seed` is the seed
// before the piece's first draw and comes back as the seed after the last
// pixel handled.
template <int B, int NV>
[[gnu::always_inline]] inline std::size_t DissolveKernel(Pixel* to, const Pixel* d, const Pixel* s, std::size_t n,
                                                         std::uint32_t& seed, std::uint32_t limit) {
  using V = Vec<B>;
  using U32 = typename V::U32;
  constexpr std::size_t kStep = NV * V::kPixels;
  if (n < kStep) return 0;
  U32 lane[NV];
  std::uint32_t t = seed;
  for (int v = 0; v < NV; ++v)
    for (std::size_t j = 0; j < V::kPixels; ++j) lane[v][j] = t = kOneDraw(t);
  constexpr Draws jump = Repeat(kOneDraw, kStep);
  std::size_t i = 0;
  for (; i + kStep <= n; i += kStep) {
    for (int v = 0; v < NV; ++v) {
      const std::size_t at = i + v * V::kPixels;
      U32 dv, sv;
      V::Load(dv, d + at);
      V::Load(sv, s + at);
      const U32 take = (U32)(lane[v] < limit);
      const U32 out = (sv & take) | (dv & ~take);
      V::Store(to + at, out);
      lane[v] = lane[v] * jump.mul + jump.add;
    }
  }
  seed = Repeat(kOneDraw, i)(seed);
  return i;
}

std::size_t DissolveBase(Pixel* to, const Pixel* d, const Pixel* s, std::size_t n, std::uint32_t& seed,
                         std::uint32_t limit) {
  return DissolveKernel<16, 4>(to, d, s, n, seed, limit);
}
#if defined(LMV_HAVE_AVX2)
[[gnu::target("avx2")]] std::size_t DissolveAvx2(Pixel* to, const Pixel* d, const Pixel* s, std::size_t n,
                                                 std::uint32_t& seed, std::uint32_t limit) {
  return DissolveKernel<32, 2>(to, d, s, n, seed, limit);
}
#endif

// to[i] := s[i] for the pixels drawn, d[i] for the others; `to` is d or a run of its own.
void DissolveRun(Pixel* to, const Pixel* d, const Pixel* s, std::size_t n, std::uint32_t& seed,
                 std::uint32_t limit) {
#if defined(LMV_HAVE_AVX2)
  std::size_t i = HasAvx2() ? DissolveAvx2(to, d, s, n, seed, limit) : DissolveBase(to, d, s, n, seed, limit);
#else
  std::size_t i = DissolveBase(to, d, s, n, seed, limit);
#endif
  for (; i < n; ++i) {
    seed = kOneDraw(seed);
    to[i] = seed < limit ? s[i] : d[i];
  }
}

// 169 "Dissolve": one draw per pixel in run order, whether or not it is copied.
void Dissolve(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  // The generator's own seed is not advanced here: the draws are followed on
  // a copy, and the caller's seed is what the generator holds afterwards.
  std::uint32_t seed = P.Identity();
  const std::uint32_t limit = SeedLimit(Progress);
  ForEachRunPiece(S, P, W, H,
                  [&](Pixel* d, const Pixel* s, std::size_t n) { DissolveRun(d, d, s, n, seed, limit); });
}
// The same over the old frame in one pass: S := P where drawn, O elsewhere.
// The three bitmaps are W x H, so their runs are whole.
void DissolveOver(Bitmap& S, const Bitmap& O, const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  std::uint32_t seed = P.Identity();
  DissolveRun(S.PixelRun(), O.PixelRun(), P.PixelRun(), static_cast<std::size_t>(W) * static_cast<std::size_t>(H),
              seed, SeedLimit(Progress));
}

// The part of the two bitmaps a W x H effect may touch.
int CommonWidth(const Bitmap& S, const Bitmap& P, int W) { return std::min({W, S.Width(), P.Width()}); }
int CommonHeight(const Bitmap& S, const Bitmap& P, int H) { return std::min({H, S.Height(), P.Height()}); }

// 170 "Random Bars Horizontal": one draw per row, the bottom row first.
void RandomBarsHorizontal(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  const int w = CommonWidth(S, P, W), h = CommonHeight(S, P, H);
  if (w <= 0 || h <= 0) return;
  ScopedRandSeed seed(P.Identity());
  for (int y = h - 1; y >= 0; --y)
    if (Random(100) < Progress) CopyPixels(S.ScanLine(y), P.ScanLine(y), static_cast<std::size_t>(w));
}
// The same over the old frame in one pass: each row from P or from O, the
// same draws in the same order. The three bitmaps are W x H.
void RandomBarsHorizontalOver(Bitmap& S, const Bitmap& O, const Bitmap& P, int W, int H, int X, int Y,
                              int Progress) {
  ScopedRandSeed seed(P.Identity());
  for (int y = H - 1; y >= 0; --y) {
    const Bitmap& from = Random(100) < Progress ? P : O;
    CopyPixels(S.ScanLine(y), from.ScanLine(y), static_cast<std::size_t>(W));
  }
}

// to := s where `take` is all ones, d where it is 0; `to` is d or a run of its own.
template <int B>
[[gnu::always_inline]] inline std::size_t SelectKernel(Pixel* to, const Pixel* d, const Pixel* s, const Pixel* take,
                                                       std::size_t n) {
  using V = Vec<B>;
  std::size_t i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    typename V::U32 dv, sv, t;
    V::Load(dv, d + i);
    V::Load(sv, s + i);
    V::Load(t, take + i);
    const typename V::U32 out = (sv & t) | (dv & ~t);
    V::Store(to + i, out);
  }
  return i;
}

std::size_t SelectBase(Pixel* to, const Pixel* d, const Pixel* s, const Pixel* take, std::size_t n) {
  return SelectKernel<16>(to, d, s, take, n);
}
#if defined(LMV_HAVE_AVX2)
[[gnu::target("avx2")]] std::size_t SelectAvx2(Pixel* to, const Pixel* d, const Pixel* s, const Pixel* take,
                                               std::size_t n) {
  return SelectKernel<32>(to, d, s, take, n);
}
#endif

void SelectRun(Pixel* to, const Pixel* d, const Pixel* s, const Pixel* take, std::size_t n) {
#if defined(LMV_HAVE_AVX2)
  std::size_t x = HasAvx2() ? SelectAvx2(to, d, s, take, n) : SelectBase(to, d, s, take, n);
#else
  std::size_t x = SelectBase(to, d, s, take, n);
#endif
  for (; x < n; ++x) to[x] = (s[x] & take[x]) | (d[x] & ~take[x]);
}

// The columns 171 copies: one draw per column, left to right, all ones for a
// chosen column and 0 for the others.
std::vector<Pixel> ChosenColumns(const Bitmap& P, int w, int Progress) {
  std::vector<Pixel> take(static_cast<std::size_t>(w));
  ScopedRandSeed seed(P.Identity());
  for (Pixel& t : take) t = Random(100) < Progress ? ~Pixel{0} : 0;
  return take;
}

// 171 "Random Bars Vertical": one draw per column, left to right; a chosen
// column is copied in every row.
void RandomBarsVertical(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  const int w = CommonWidth(S, P, W), h = CommonHeight(S, P, H);
  if (w <= 0 || h <= 0) return;
  const std::vector<Pixel> take = ChosenColumns(P, w, Progress);
  for (int y = h - 1; y >= 0; --y) {
    Pixel* d = S.ScanLine(y);
    SelectRun(d, d, P.ScanLine(y), take.data(), static_cast<std::size_t>(w));
  }
}
// The same over the old frame in one pass: each row the chosen columns of P
// and the others of O. The three bitmaps are W x H.
void RandomBarsVerticalOver(Bitmap& S, const Bitmap& O, const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  const std::vector<Pixel> take = ChosenColumns(P, W, Progress);
  for (int y = H - 1; y >= 0; --y)
    SelectRun(S.ScanLine(y), O.ScanLine(y), P.ScanLine(y), take.data(), static_cast<std::size_t>(W));
}

// 128 "Random squares appear": a grid of 2s x 2s cells, s = Min(W, H) div 50
// + 1, one draw per cell, column by column from the left, each column top
// down. The cells of the last column and row may overhang the picture; the
// copy cuts them.
void RandomSquaresAppear(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  if (W <= 0 || H <= 0) return;
  std::optional<Region> cells;
  {
    ScopedRandSeed seed(P.Identity());
    const int s = std::min(W, H) / 50 + 1;
    TComplexRegion builder;
    for (int x = s; x - s < W; x += 2 * s)
      for (int y = s; y - s < H; y += 2 * s)
        if (Random(100) < Progress) builder.AddRect(x - s, y - s, x + s, y + s);
    cells = builder.CreateRegion();
  }
  // No cell chosen: no region, nothing drawn.
  if (cells) BlockCopy(S, 0, 0, W, H, P, 0, 0, &*cells);
}

// 168 "Pixelate": a zoom about the centre in the nearest-pixel stretch, so
// that magnified pixels show as blocks. The first half zooms into the old
// frame (k falls from 178 to 98), the second zooms out of the new picture (k
// rises from 100 to 178); progress p and 100 - p share the geometry. Around
// the middle (41..59) the central source box of the frame is first blended
// towards the picture, 5 % at 41 up to 95 % at 59, and the frame is the source.
void Pixelate(Bitmap& S, const Bitmap& P, int W, int H, int X, int Y, int Progress) {
  const bool zoomIn = Progress <= 50;
  const int k = zoomIn ? 180 - MulDiv(Progress, 82, 50) : 180 + MulDiv(Progress - 100, 82, 50);
  const int u = zoomIn ? X : W - X, v = zoomIn ? Y : H - Y;
  const int a = MulDiv(u, k, 100), b = MulDiv(v, k, 100);
  const int sw = std::max(W - 2 * a, 2), sh = std::max(H - 2 * b, 2);
  const Bitmap* source = zoomIn ? &S : &P;
  if (Progress >= 41 && Progress <= 59) {
    BlendRect(S, P, 5 * Progress - 200, a, b, sw, sh);
    source = &S;
  }
  // When the source is the frame itself, the stretch reads it as it was before.
  StretchCopy(S, -2 * a, -2 * b, W + 4 * a, H + 4 * b, *source, a, b, sw, sh);
}

constexpr TEffectRow kPixelBlends[] = {
    {119, Fade, FadeOver},
    {128, RandomSquaresAppear},
    {168, Pixelate},
    {169, Dissolve, DissolveOver},
    {170, RandomBarsHorizontal, RandomBarsHorizontalOver},
    {171, RandomBarsVertical, RandomBarsVerticalOver},
    {172, ChannelMix, ChannelMixOver},
};

}  // namespace

TEffectFamily PixelBlends() { return kPixelBlends; }

}  // namespace lmv
