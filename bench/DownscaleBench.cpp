// Pictures reduced to the size they are shown at: the area-averaging filter
// alone, and a camera-size JPEG decoded whole and reduced against decoded at
// a smaller scale first (what the player and the preview do).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "codec/Picture.h"
#include "codec/tests/TestPictures.h"
#include "engine/raster/Downscale.h"

namespace lmv {
namespace {

Bitmap Photo(int w, int h) {
  // Smooth shading with a little noise: compresses about as a photo does.
  Bitmap b(w, h);
  std::mt19937 rng(5);
  for (int y = 0; y < h; ++y) {
    Pixel* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const int n = static_cast<int>(rng() % 24);
      row[x] = Rgb((x * 255 / w + n) & 0xFF, (y * 255 / h + n) & 0xFF, ((x + y) * 127 / (w + h) + n) & 0xFF);
    }
  }
  return b;
}

// Source width and height, shown size from a 1920 x 1080 screen.
void BM_BoxDownscale(benchmark::State& state) {
  const int sw = static_cast<int>(state.range(0)), sh = static_cast<int>(state.range(1));
  const Bitmap src = Photo(sw, sh);
  const PictureSize shown = ShownSize(sw, sh, 1920, 1080);
  for (auto _ : state) benchmark::DoNotOptimize(BoxDownscale(src, shown.width, shown.height));
  state.counters["source_MP/s"] =
      benchmark::Counter(static_cast<double>(sw) * sh * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoxDownscale)->Args({6000, 4000})->Args({3000, 2000})->Args({4032, 3024})->Unit(benchmark::kMillisecond);

const test::Bytes& CameraJpeg() {
  static const test::Bytes bytes = [] {
    const Bitmap photo = Photo(6000, 4000);
    test::JpegSource s;
    s.width = photo.Width();
    s.height = photo.Height();
    s.subsampled = true;
    s.quality = 90;
    s.samples.reserve(static_cast<std::size_t>(s.width) * s.height * 3);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        const Pixel p = photo.PixelAt(x, y);
        s.samples.insert(s.samples.end(), {static_cast<std::uint8_t>(RedOf(p)),
                                           static_cast<std::uint8_t>(GreenOf(p)),
                                           static_cast<std::uint8_t>(BlueOf(p))});
      }
    return test::EncodeJpeg(s);
  }();
  return bytes;
}

void BM_Jpeg24MpDecodedWholeThenReduced(benchmark::State& state) {
  const test::Bytes& file = CameraJpeg();
  for (auto _ : state) {
    const Bitmap whole = DecodeJpeg(file);
    const PictureSize shown = ShownSize(whole.Width(), whole.Height(), 1920, 1080);
    benchmark::DoNotOptimize(BoxDownscale(whole, shown.width, shown.height));
  }
}
BENCHMARK(BM_Jpeg24MpDecodedWholeThenReduced)->Unit(benchmark::kMillisecond);

void BM_Jpeg24MpDecodedForShow(benchmark::State& state) {
  const test::Bytes& file = CameraJpeg();
  for (auto _ : state) benchmark::DoNotOptimize(DecodePictureForShow(file, PictureKind::Jpeg, 1920, 1080));
}
BENCHMARK(BM_Jpeg24MpDecodedForShow)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lmv

BENCHMARK_MAIN();
