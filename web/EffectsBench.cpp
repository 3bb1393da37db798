// The effects benchmark of the web build: one frame of an effect composed in
// the browser's WebAssembly as the page's slide view composes it
// (ComposeTransitionFrame on noise pictures, as bench/EffectsBench.cpp does
// natively), and the frame turned into canvas pixels. The page that drives
// it (web/tests/effects-bench.mjs) keeps the time of each.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <vector>

#include "engine/EffectTable.h"
#include "engine/tests/TestPictures.h"
#include "web/PageSlideView.h"

namespace {

struct Bench {
  lmv::Bitmap old, picture, screen;
  std::vector<std::uint8_t> canvas;
  double convertMs = 0;
};
Bench bench;

}  // namespace

extern "C" {

// Noise pictures of w x h, the same as the native benchmark's.
EMSCRIPTEN_KEEPALIVE void bench_prepare(int w, int h) {
  bench.old = lmv::testing::Noise(w, h, 1);
  bench.picture = lmv::testing::Noise(w, h, 2);
  bench.screen = lmv::Bitmap(w, h);
  bench.canvas.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
}

// Composes the frame; returns the milliseconds it took.
EMSCRIPTEN_KEEPALIVE double bench_compose(int style, int progress) {
  const double start = emscripten_get_now();
  lmv::ComposeTransitionFrame(bench.screen, bench.old, bench.picture, style, progress);
  return emscripten_get_now() - start;
}

// The frame as canvas pixels; bench_convert_ms tells how long that took.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* bench_canvas_pixels() {
  const double start = emscripten_get_now();
  lmv::web::BitmapToCanvas(bench.screen, bench.canvas.data());
  bench.convertMs = emscripten_get_now() - start;
  return bench.canvas.data();
}
EMSCRIPTEN_KEEPALIVE double bench_convert_ms() { return bench.convertMs; }

EMSCRIPTEN_KEEPALIVE const char* bench_effect_name(int style) { return lmv::EffectName(style).data(); }

}  // extern "C"
