// lmv-sweep: draws every effect at a few sizes, progress values and seeds,
// and the picture reduction at a few sizes, and prints a digest of each
// result. Two builds of the engine (x86_64 and i686, a processor with AVX2 and
// one without) draw the same pixels exactly when they print the same lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/raster/Bitmap.h"

namespace lmv::sweep {

// FNV-1a (64 bits) over the width, the height and every pixel, each as four
// little-endian bytes: a change of any bit of any pixel, or of the shape,
// changes it.
std::uint64_t Digest(const Bitmap& b);

// The two seeds every effect is drawn with: the new picture's identity, from
// which the seeded effects draw their patterns (one even, one odd, for the
// effects that turn one way or the other by its lowest bit).
inline constexpr std::uint32_t kSeeds[] = {0x2F6B1C04u, 0x9E3779B9u};

// One line per result, in a fixed order:
//   "e005 203x117 p030 s2f6b1c04 0123456789abcdef"  effect 5 at progress 30, seed 0x2F6B1C04
//   "reduce 1001x751 to 320x240 0123456789abcdef"   the picture reduction
std::vector<std::string> SweepLines();

// "avx2" or "no avx2": which kernels this run chose.
std::string ProcessorPath();

// The whole program: "# " and the processor path, then the sweep's lines.
int Main();

}  // namespace lmv::sweep
