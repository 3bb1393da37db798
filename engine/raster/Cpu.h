// What the processor can run beyond the build's baseline. The kernels that
// use wider instructions are compiled for them one function at a time and
// chosen at run time, so one program serves every processor.
#pragma once

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
// The compiler can build AVX2 functions (with [[gnu::target("avx2")]]).
#define LMV_HAVE_AVX2 1
#endif

namespace lmv {

// True when the processor runs AVX2; asked once. False where the build has no
// AVX2 functions.
bool HasAvx2();

}  // namespace lmv
