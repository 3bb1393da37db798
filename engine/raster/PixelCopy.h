// Copies of pixel runs, which every effect that moves blocks spends most of
// its time in. Natively these are the C library's memcpy and memmove. In the
// WebAssembly build they are loops of 16-byte vector loads and stores: the
// browser runs the module's bulk-memory copy (what memcpy becomes there) at a
// fraction of the speed of such a loop for runs of a kilobyte and more, the
// length of a row's part that the wipes and masks copy.
#pragma once

#include <cstddef>
#include <cstring>

#include "Bitmap.h"
#include "Cpu.h"

namespace lmv {

#if defined(LMV_HAVE_WASM_SIMD)
// to[0 .. n) := from[0 .. n); the two runs do not overlap.
void CopyPixels(Pixel* to, const Pixel* from, std::size_t n);
// The same for runs that may overlap: to[i] receives from[i] as it was before.
void MovePixels(Pixel* to, const Pixel* from, std::size_t n);
#else
inline void CopyPixels(Pixel* to, const Pixel* from, std::size_t n) { std::memcpy(to, from, n * sizeof(Pixel)); }
inline void MovePixels(Pixel* to, const Pixel* from, std::size_t n) { std::memmove(to, from, n * sizeof(Pixel)); }
#endif

// Asks for the cache lines of the n pixels at p, to be read soon: for runs
// read in pieces with gaps between them (a part of each row, a row of every
// few), each piece a stream of its own that the processor does not see
// coming. A hint only; it reads nothing, and p may lie outside any bitmap.
inline void FetchPixels(const Pixel* p, std::size_t n) {
  for (std::size_t i = 0; i < n; i += 64 / sizeof(Pixel)) __builtin_prefetch(p + i);
}

}  // namespace lmv
