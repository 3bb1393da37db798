#include "PixelCopy.h"

namespace lmv {

#if defined(LMV_HAVE_WASM_SIMD)
namespace {

// Four vectors (sixteen pixels) a step, loads before stores, so that a step
// reads its source before it writes: walked forwards, a move towards lower
// addresses never overwrites a pixel it has still to read.
std::size_t CopyForward(Pixel* to, const Pixel* from, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const v128_t a = wasm_v128_load(from + i), b = wasm_v128_load(from + i + 4), c = wasm_v128_load(from + i + 8),
                 d = wasm_v128_load(from + i + 12);
    wasm_v128_store(to + i, a);
    wasm_v128_store(to + i + 4, b);
    wasm_v128_store(to + i + 8, c);
    wasm_v128_store(to + i + 12, d);
  }
  for (; i + 4 <= n; i += 4) wasm_v128_store(to + i, wasm_v128_load(from + i));
  return i;
}

}  // namespace

void CopyPixels(Pixel* to, const Pixel* from, std::size_t n) {
  if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    return;
  }
  // The last pixels as one vector that ends with the run: it may cover some
  // already copied again, which the runs not overlapping allows.
  if (CopyForward(to, from, n) < n) wasm_v128_store(to + n - 4, wasm_v128_load(from + n - 4));
}

void MovePixels(Pixel* to, const Pixel* from, std::size_t n) {
  if (to == from || n == 0) return;
  if (to < from || to >= from + n) {
    for (std::size_t i = CopyForward(to, from, n); i < n; ++i) to[i] = from[i];
    return;
  }
  // Moving to higher addresses over its own source: walked backwards, the
  // same way round.
  std::size_t i = n;
  for (; i >= 16; i -= 16) {
    const v128_t a = wasm_v128_load(from + i - 16), b = wasm_v128_load(from + i - 12),
                 c = wasm_v128_load(from + i - 8), d = wasm_v128_load(from + i - 4);
    wasm_v128_store(to + i - 4, d);
    wasm_v128_store(to + i - 8, c);
    wasm_v128_store(to + i - 12, b);
    wasm_v128_store(to + i - 16, a);
  }
  for (; i >= 4; i -= 4) wasm_v128_store(to + i - 4, wasm_v128_load(from + i - 4));
  while (i > 0) {
    --i;
    to[i] = from[i];
  }
}
#endif

}  // namespace lmv
