// Regions and copies at full-HD frame size: the work one transition frame does.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/ComplexRegion.h"
#include "engine/EffectHelpers.h"
#include "engine/raster/Blit.h"
#include "engine/raster/Random.h"

namespace lmv {
namespace {

constexpr int W = 1920, H = 1080;

Bitmap Frame(Pixel seed) {
  Bitmap b(W, H);
  Pixel* p = b.PixelRun();
  for (std::size_t i = 0; i < b.PixelCount(); ++i) p[i] = seed + static_cast<Pixel>(i * 2654435761u);
  return b;
}

// 5,000 squares of 10 to 40 pixels scattered over the frame: many bands,
// many spans per band, heavy overlap.
std::vector<Rect> ScatteredSquares() {
  std::mt19937 rng(7);
  std::vector<Rect> rects(5000);
  for (Rect& r : rects) {
    const int s = 10 + static_cast<int>(rng() % 31), x = static_cast<int>(rng() % W), y = static_cast<int>(rng() % H);
    r = {x, y, x + s, y + s};
  }
  return rects;
}

void BM_Build5000Rects(benchmark::State& state) {
  const std::vector<Rect> rects = ScatteredSquares();
  for (auto _ : state) {
    TComplexRegion b;
    for (const Rect& r : rects) b.AddRect(r.left, r.top, r.right, r.bottom);
    std::optional<Region> clip = b.CreateRegion();
    benchmark::DoNotOptimize(clip);
  }
}
BENCHMARK(BM_Build5000Rects)->Unit(benchmark::kMillisecond);

void BM_Build5000RectsAndCopy(benchmark::State& state) {
  const Bitmap pic = Frame(1);
  Bitmap screen = Frame(2);
  const std::vector<Rect> rects = ScatteredSquares();
  for (auto _ : state) {
    TComplexRegion b;
    for (const Rect& r : rects) b.AddRect(r.left, r.top, r.right, r.bottom);
    const std::optional<Region> clip = b.CreateRegion();
    BlockCopy(screen, 0, 0, W, H, pic, 0, 0, &*clip);
    benchmark::DoNotOptimize(screen.PixelRun());
  }
}
BENCHMARK(BM_Build5000RectsAndCopy)->Unit(benchmark::kMillisecond);

// An uneven shred from the bottom and the right half-way: 2 x 320 strips with random lengths.
void BM_ShredRegionAndCopy(benchmark::State& state) {
  const Bitmap pic = Frame(1);
  Bitmap screen = Frame(2);
  ScopedRandSeed seed(1);
  for (auto _ : state) {
    const Region clip = CreateShredRegion(W / 2, H / 2, W, H, ShredStyle::FromFar, ShredStyle::FromFar);
    BlockCopy(screen, 0, 0, W, H, pic, 0, 0, &clip);
    benchmark::DoNotOptimize(screen.PixelRun());
  }
}
BENCHMARK(BM_ShredRegionAndCopy)->Unit(benchmark::kMillisecond);

// The zigzag band half-way: a 24-point polygon, then the clipped copy.
void BM_Polygon24ClipCopy(benchmark::State& state) {
  const Bitmap pic = Frame(1);
  Bitmap screen = Frame(2);
  const int a = H / 10, step = W / 10, hh = H / 2, half = a / 2 + H / 4;
  std::vector<Point> pts(24);
  for (int i = 0; i < 12; ++i) {
    pts[i] = {i * step, i % 2 == 0 ? hh + a - half : hh - a - half};
    pts[23 - i] = {i * step, i % 2 == 0 ? hh + a + half : hh - a + half};
  }
  for (auto _ : state) {
    const Region clip = Region::Polygon(pts);
    BlockCopy(screen, 0, 0, W, H, pic, 0, 0, &clip);
    benchmark::DoNotOptimize(screen.PixelRun());
  }
}
BENCHMARK(BM_Polygon24ClipCopy)->Unit(benchmark::kMillisecond);

void BM_EllipseClipCopy(benchmark::State& state) {
  const Bitmap pic = Frame(1);
  Bitmap screen = Frame(2);
  for (auto _ : state) {
    const Region clip = Region::RoundRect(Rect{0, 0, W, H}, 9 * W / 10, 9 * H / 10);
    BlockCopy(screen, 0, 0, W, H, pic, 0, 0, &clip);
    benchmark::DoNotOptimize(screen.PixelRun());
  }
}
BENCHMARK(BM_EllipseClipCopy)->Unit(benchmark::kMillisecond);

// A full-frame copy through a one-rectangle clip, and a plain memcpy of the
// same bytes for comparison.
void BM_FullFrameCopyOneRectClip(benchmark::State& state) {
  const Bitmap pic = Frame(1);
  Bitmap screen = Frame(2);
  const Region clip(Rect{0, 0, W, H});
  for (auto _ : state) {
    BlockCopy(screen, 0, 0, W, H, pic, 0, 0, &clip);
    benchmark::DoNotOptimize(screen.PixelRun());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_FullFrameCopyOneRectClip)->Unit(benchmark::kMillisecond);

void BM_FullFrameMemcpy(benchmark::State& state) {
  const Bitmap pic = Frame(1);
  Bitmap screen = Frame(2);
  for (auto _ : state) {
    std::memcpy(screen.PixelRun(), pic.PixelRun(), pic.PixelCount() * sizeof(Pixel));
    benchmark::DoNotOptimize(screen.PixelRun());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * W * H * 4);
}
BENCHMARK(BM_FullFrameMemcpy)->Unit(benchmark::kMillisecond);

// The expand-in zoom: a small middle part blown up over more than the frame.
void BM_StretchExpandIn(benchmark::State& state) {
  const Bitmap pic = Frame(1);
  Bitmap screen = Frame(2);
  const int X = W / 4;
  for (auto _ : state) {
    StretchCopy(screen, X - W, 0, 3 * W - 2 * X, H, pic, (W - X) / 2, 0, X, H);
    benchmark::DoNotOptimize(screen.PixelRun());
  }
}
BENCHMARK(BM_StretchExpandIn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lmv

BENCHMARK_MAIN();
