// One frame of every effect at 1920 x 1080, as the control composes it: the
// old frame copied onto the screen bitmap, then the effect. Each effect is
// measured at progress 25, 50 and 75 (one benchmark each), next to a plain
// copy of one frame, the floor no effect can beat.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "engine/SVEffect.h"
#include "engine/raster/Blit.h"

namespace lmv {
namespace {

constexpr int kW = 1920, kH = 1080;

Bitmap Noise(Pixel seed) {
  Bitmap b(kW, kH);
  Pixel v = seed;
  for (std::size_t i = 0; i < b.pixelCount(); ++i) b.run()[i] = v = v * 1664525u + 1013904223u;
  return b;
}

const Bitmap& Old() {
  static const Bitmap b = Noise(1);
  return b;
}
const Bitmap& New() {
  static const Bitmap b = Noise(2);
  return b;
}

void CopyOneFrame(benchmark::State& state) {
  Bitmap to(kW, kH);
  for (auto _ : state) {
    std::memcpy(to.run(), Old().run(), Old().pixelCount() * sizeof(Pixel));
    benchmark::ClobberMemory();
  }
}

void ComposeEffect(benchmark::State& state, int style, int progress) {
  Bitmap screen(kW, kH);
  for (auto _ : state) {
    BlockCopy(screen, 0, 0, kW, kH, Old(), 0, 0);
    DrawTransitionStep(screen, New(), style, progress);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(EffectName(style)) + (Effects[style].Proc ? "" : " (not built)"));
}

const bool registered = [] {
  benchmark::RegisterBenchmark("CopyOneFrame", CopyOneFrame)->Unit(benchmark::kMillisecond);
  for (int style = 1; style <= kEffectCount; ++style) {
    for (int progress : {25, 50, 75}) {
      const std::string name = "Effect/" + std::to_string(style) + "/" + std::to_string(progress);
      benchmark::RegisterBenchmark(name.c_str(), ComposeEffect, style, progress)->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
}  // namespace lmv
BENCHMARK_MAIN();
