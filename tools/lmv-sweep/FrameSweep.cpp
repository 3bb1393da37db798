#include "tools/lmv-sweep/FrameSweep.h"

#include <cstdio>

#include "engine/EffectTable.h"
#include "engine/raster/Cpu.h"
#include "engine/raster/Downscale.h"
#include "engine/tests/TestPictures.h"

namespace lmv::sweep {
namespace {

// Odd sizes, a tall one, and one wide enough for the vector paths.
struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{37, 23}, {117, 203}, {320, 240}};
// Both ends, the middle, and the quarters give or take one: the shapes that
// turn or sweep are at awkward angles there.
constexpr int kProgress[] = {1, 24, 50, 76, 99};
// Reductions by whole and by awkward factors, from a picture that is not a
// multiple of any of them.
constexpr Size kReduceFrom = {1001, 751};
constexpr Size kReduceTo[] = {{500, 375}, {320, 240}, {97, 61}, {1, 1}};

std::string Hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

}  // namespace

std::uint64_t Digest(const Bitmap& b) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  auto add = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 0x100000001B3ull;
    }
  };
  add(static_cast<std::uint32_t>(b.Width()));
  add(static_cast<std::uint32_t>(b.Height()));
  for (std::size_t i = 0; i < b.PixelCount(); ++i) add(b.PixelRun()[i]);
  return h;
}

std::vector<std::string> SweepLines() {
  std::vector<std::string> lines;
  for (const Size s : kSizes) {
    // The noise pictures of the engine's tests: every byte of every pixel
    // differs, so no effect can take a short cut on flat colour.
    const Bitmap old = testing::Noise(s.w, s.h, 1);
    Bitmap picture = testing::Noise(s.w, s.h, 2);
    for (const std::uint32_t seed : kSeeds) {
      picture.SetIdentity(seed);
      for (int effect = TEffectTable::Low; effect <= TEffectTable::High; ++effect)
        for (const int progress : kProgress) {
          char frame[48];
          std::snprintf(frame, sizeof frame, "e%03d %dx%d p%03d s%08x ", effect, s.w, s.h, progress,
                        static_cast<unsigned>(seed));
          lines.emplace_back(frame).append(Hex(Digest(ComposeStillFrame(old, picture, effect, progress))));
        }
    }
  }
  const Bitmap large = testing::Noise(kReduceFrom.w, kReduceFrom.h, 3);
  for (const Size to : kReduceTo) {
    char reduction[48];
    std::snprintf(reduction, sizeof reduction, "reduce %dx%d to %dx%d ", kReduceFrom.w, kReduceFrom.h, to.w, to.h);
    lines.emplace_back(reduction).append(Hex(Digest(BoxDownscale(large, to.w, to.h))));
  }
  return lines;
}

std::string ProcessorPath() { return HasAvx2() ? "avx2" : "no avx2"; }

int Main() {
  std::string out = "# " + ProcessorPath() + "\n";
  for (const std::string& line : SweepLines()) out += line + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace lmv::sweep
