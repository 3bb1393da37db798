// What the WebAssembly module offers the page's script: one slide view, the
// players' random generator and the effect names. Numbers in, numbers and
// pointers into the module's memory out.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string_view>

#include "engine/EffectTable.h"
#include "engine/raster/Random.h"
#include "web/PageSlideView.h"

namespace {

lmv::web::PageSlideView& View() {
  static lmv::web::PageSlideView view;
  return view;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void lmv_set_client(int width, int height) { View().SetClient(width, height); }

// The size a w x h picture is decoded at, as width * 65536 + height.
EMSCRIPTEN_KEEPALIVE std::uint32_t lmv_shown_size(int w, int h) {
  const lmv::PictureSize s = View().ShownSize(w, h);
  return static_cast<std::uint32_t>(s.width) << 16 | static_cast<std::uint32_t>(s.height);
}

EMSCRIPTEN_KEEPALIVE std::uint8_t* lmv_picture_input(int w, int h) { return View().PictureInput(w, h); }
EMSCRIPTEN_KEEPALIVE void lmv_take_picture() { View().TakePicture(); }

EMSCRIPTEN_KEEPALIVE void lmv_set_style(int style) { View().SetStyle(style); }
EMSCRIPTEN_KEEPALIVE void lmv_set_step(int step) { View().SetStep(step); }
EMSCRIPTEN_KEEPALIVE int lmv_execute() { return View().Execute(); }
EMSCRIPTEN_KEEPALIVE int lmv_step_progress() { return View().StepProgress(); }
EMSCRIPTEN_KEEPALIVE int lmv_busy() { return View().Busy(); }
EMSCRIPTEN_KEEPALIVE void lmv_stop() { View().Stop(); }
EMSCRIPTEN_KEEPALIVE void lmv_show_picture() { View().ShowPicture(); }
EMSCRIPTEN_KEEPALIVE void lmv_show_still(int style, int progress, std::uint32_t seed) {
  View().ShowStill(style, progress, seed);
}

// The display rectangle's left, top, width and height, one at a time.
EMSCRIPTEN_KEEPALIVE int lmv_display(int which) {
  const lmv::Rect r = View().DisplayRect();
  const int values[4] = {r.left, r.top, r.Width(), r.Height()};
  return which >= 0 && which < 4 ? values[which] : 0;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* lmv_frame() { return View().Frame(); }

EMSCRIPTEN_KEEPALIVE std::int32_t lmv_random(std::int32_t n) { return lmv::Random(n); }
EMSCRIPTEN_KEEPALIVE std::uint32_t lmv_rand_seed() { return lmv::RandSeed(); }
EMSCRIPTEN_KEEPALIVE void lmv_set_rand_seed(std::uint32_t seed) { lmv::SetRandSeed(seed); }

EMSCRIPTEN_KEEPALIVE int lmv_effect_count() { return lmv::kEffectCount; }
// The effect's name as a C string in the module's memory; empty outside 0..172.
EMSCRIPTEN_KEEPALIVE const char* lmv_effect_name(int style) {
  const std::string_view name = lmv::EffectName(style);
  return name.empty() ? "" : name.data();
}

}  // extern "C"
