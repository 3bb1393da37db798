// One frame of every effect, as the control composes it (ComposeTransitionFrame:
// the old frame on the screen bitmap with the effect over it, drawn in one go
// where the effect can). Next to it a plain copy of one frame, the floor no
// effect can beat.
//
//   Effect/N/P        effect N at 1920 x 1080 and progress P (25, 50, 75)
//   Floor/H           memcpy of one frame of height H (1080 or 2160)
//   Frame/H/N         effect N at 1920 x 1080 or 3840 x 2160, every progress
//                     1..99 in turn; counters give the median, 90th percentile
//                     and slowest of those frames in milliseconds, by the wall
//                     clock and by the thread's processor time
//   Transition/N/F    a whole transition of F frames at 1920 x 1080 (progress
//                     spread evenly over 1..99), as a pipeline of F frames would
//                     run it; the time is per frame
//
// scripts/bench.sh runs these and writes docs/BENCHMARKS.md.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/EffectTable.h"
#include "engine/raster/Blit.h"

namespace lmv {
namespace {

constexpr int kW = 1920, kH = 1080;

Bitmap Noise(int w, int h, Pixel seed) {
  Bitmap b(w, h);
  Pixel v = seed;
  for (std::size_t i = 0; i < b.PixelCount(); ++i) b.PixelRun()[i] = v = v * 1664525u + 1013904223u;
  return b;
}

// The old frame and the new picture of one size, made once.
const Bitmap& Picture(int h, int which) {
  static std::map<std::pair<int, int>, Bitmap> made;
  auto it = made.find({h, which});
  if (it == made.end()) it = made.emplace(std::pair{h, which}, Noise(h * 16 / 9, h, static_cast<Pixel>(which))).first;
  return it->second;
}
const Bitmap& Old(int h = kH) { return Picture(h, 1); }
const Bitmap& New(int h = kH) { return Picture(h, 2); }

using Clock = std::chrono::steady_clock;

// The processor time this thread has used, in seconds. On a machine shared
// with other work the wall clock of a frame includes the time the thread
// waited for a core; the thread's own time does not.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times one frame both ways.
struct FrameClock {
  Clock::time_point wall = Clock::now();
  double cpu = ThreadSeconds();
};

// Records each frame's wall and thread time, reports the wall time to the
// harness and, at the end, the median, 90th percentile, slowest frame and mean
// of each clock as counters in milliseconds.
class FrameTimes {
 public:
  explicit FrameTimes(benchmark::State& state) : state_(state) {
    wall_.reserve(state.max_iterations);
    cpu_.reserve(state.max_iterations);
  }
  void Add(const FrameClock& start) {
    const double cpu = ThreadSeconds() - start.cpu;
    const double wall = std::chrono::duration<double>(Clock::now() - start.wall).count();
    state_.SetIterationTime(wall);
    wall_.push_back(wall * 1e3);
    cpu_.push_back(cpu * 1e3);
  }
  ~FrameTimes() {
    Report("wall", wall_);
    Report("cpu", cpu_);
  }

 private:
  void Report(const std::string& clock, std::vector<double>& times) {
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    auto at = [&](double q) { return times[static_cast<std::size_t>(q * static_cast<double>(times.size() - 1) + 0.5)]; };
    state_.counters[clock + "_median_ms"] = at(0.5);
    state_.counters[clock + "_p90_ms"] = at(0.9);
    state_.counters[clock + "_max_ms"] = times.back();
    double sum = 0;
    for (double t : times) sum += t;
    state_.counters[clock + "_mean_ms"] = sum / static_cast<double>(times.size());
  }

  benchmark::State& state_;
  std::vector<double> wall_, cpu_;
};

void CopyOneFrame(benchmark::State& state) {
  Bitmap to(kW, kH);
  for (auto _ : state) {
    std::memcpy(to.PixelRun(), Old().PixelRun(), Old().PixelCount() * sizeof(Pixel));
    benchmark::ClobberMemory();
  }
}

void ComposeEffect(benchmark::State& state, int style, int progress) {
  Bitmap screen(kW, kH);
  for (auto _ : state) {
    ComposeTransitionFrame(screen, Old(), New(), style, progress);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(EffectName(style)));
}

void Floor(benchmark::State& state, int h) {
  const Bitmap& from = Old(h);
  Bitmap to(from.Width(), from.Height());
  std::memcpy(to.PixelRun(), from.PixelRun(), from.PixelCount() * sizeof(Pixel));  // pages touched before timing
  FrameTimes times(state);
  for (auto _ : state) {
    const FrameClock start;
    std::memcpy(to.PixelRun(), from.PixelRun(), from.PixelCount() * sizeof(Pixel));
    benchmark::ClobberMemory();
    times.Add(start);
  }
}

void Compose(Bitmap& screen, int h, int style, int progress) {
  ComposeTransitionFrame(screen, Old(h), New(h), style, progress);
  benchmark::ClobberMemory();
}

// Iteration i draws progress 1 + i % 99, so a run of 99 * k iterations gives
// every frame of a transition k times.
void Frame(benchmark::State& state, int h, int style) {
  Bitmap screen(h * 16 / 9, h);
  Compose(screen, h, style, 50);  // warm: pages touched, tables built
  FrameTimes times(state);
  int i = 0;
  for (auto _ : state) {
    const int progress = 1 + i++ % 99;
    const FrameClock start;
    Compose(screen, h, style, progress);
    times.Add(start);
  }
  state.SetLabel(std::string(EffectName(style)));
}

// Iteration i is frame i % frames of a transition of `frames` frames whose
// progress runs evenly from 1 to 99.
void Transition(benchmark::State& state, int style, int frames) {
  Bitmap screen(kW, kH);
  Compose(screen, kH, style, 50);
  FrameTimes times(state);
  int i = 0;
  for (auto _ : state) {
    const int k = i++ % frames;
    const int progress = frames > 1 ? 1 + (98 * k + (frames - 1) / 2) / (frames - 1) : 50;
    const FrameClock start;
    Compose(screen, kH, style, progress);
    times.Add(start);
  }
  state.SetLabel(std::string(EffectName(style)));
}

// The effects that have a counterpart among the transitions of FFmpeg's xfade.
constexpr int kXfadePeers[] = {119, 5, 6, 22, 23, 168, 169, 84, 85};
constexpr int kTransitionFrames = 100;

const bool registered = [] {
  benchmark::RegisterBenchmark("CopyOneFrame", CopyOneFrame)->Unit(benchmark::kMillisecond);
  for (int style = 1; style <= kEffectCount; ++style) {
    for (int progress : {25, 50, 75}) {
      const std::string name = "Effect/" + std::to_string(style) + "/" + std::to_string(progress);
      benchmark::RegisterBenchmark(name.c_str(), ComposeEffect, style, progress)->Unit(benchmark::kMillisecond);
    }
  }
  for (int h : {1080, 2160}) {
    // Two rounds of 99 frames at 1080p, one at 2160p: enough frames for a
    // steady median, and the whole table in about a minute.
    const int rounds = h == 1080 ? 2 : 1;
    benchmark::RegisterBenchmark(("Floor/" + std::to_string(h)).c_str(), Floor, h)
        ->Iterations(200 * rounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (int style = 1; style <= kEffectCount; ++style) {
      const std::string name = "Frame/" + std::to_string(h) + "/" + std::to_string(style);
      benchmark::RegisterBenchmark(name.c_str(), Frame, h, style)
          ->Iterations(99 * rounds)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  for (int style : kXfadePeers) {
    const std::string name = "Transition/" + std::to_string(style) + "/" + std::to_string(kTransitionFrames);
    benchmark::RegisterBenchmark(name.c_str(), Transition, style, kTransitionFrames)
        ->Iterations(3 * kTransitionFrames)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace lmv
BENCHMARK_MAIN();
