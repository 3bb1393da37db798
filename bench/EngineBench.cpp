// Speed of the slide-view engine at 1920 x 1080: composing one frame of each
// axis wipe (against a plain copy of one frame, the floor), and how long a
// whole transition with the default Step and Delay takes (about one second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "engine/EffectTable.h"
#include "engine/SlideView.h"
#include "engine/raster/Blit.h"
#include "engine/tests/SimWindow.h"

namespace lmv {
namespace {

constexpr int kW = 1920, kH = 1080;

Bitmap Noise(Pixel seed) {
  Bitmap b(kW, kH);
  Pixel v = seed;
  for (std::size_t i = 0; i < b.PixelCount(); ++i) b.PixelRun()[i] = v = v * 1664525u + 1013904223u;
  return b;
}

void BM_CopyOneFrame(benchmark::State& state) {
  const Bitmap from = Noise(1);
  Bitmap to(kW, kH);
  for (auto _ : state) {
    std::memcpy(to.PixelRun(), from.PixelRun(), from.PixelCount() * sizeof(Pixel));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyOneFrame)->Unit(benchmark::kMillisecond);

// What the control does for one frame: the old frame copied onto the screen
// bitmap, then the effect at the given progress.
void BM_ComposeAxisWipe(benchmark::State& state) {
  const int style = static_cast<int>(state.range(0));
  const Bitmap old = Noise(1), picture = Noise(2);
  Bitmap screen(kW, kH);
  for (auto _ : state) {
    BlockCopy(screen, 0, 0, kW, kH, old, 0, 0);
    DrawTransitionStep(screen, picture, style, 50);
    benchmark::ClobberMemory();
  }
  state.SetLabel(Effects[style].Name);
}
BENCHMARK(BM_ComposeAxisWipe)
    ->DenseRange(1, 11)
    ->DenseRange(18, 28)
    ->DenseRange(58, 59)
    ->Unit(benchmark::kMillisecond);

// A threaded transition with Step 4 and Delay 40 on a simulated window whose
// paints copy each frame into a 1920 x 1080 client area.
void BM_WholeTransition(benchmark::State& state) {
  testing::SimWindow window(kW, kH);
  TSlideView view(window);
  window.Attach(&view);
  view.SetStyle(static_cast<int>(state.range(0)));
  const Bitmap first = Noise(1), second = Noise(2);
  int steps = 0;
  view.OnProgress = [&steps](TCustomSlideView&) { ++steps; };
  for (auto _ : state) {
    view.Picture().SetGraphic(steps % 2 ? first : second);
    steps = 0;
    const auto start = std::chrono::steady_clock::now();
    view.Execute();
    window.PumpUntil([&view] { return !view.Busy(); }, std::chrono::seconds(30));
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    state.counters["steps"] = steps;
  }
}
BENCHMARK(BM_WholeTransition)->Arg(5)->Arg(9)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lmv

BENCHMARK_MAIN();
