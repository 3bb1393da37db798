// What the processor can run beyond the build's baseline. The kernels that
// use wider instructions are compiled for them one function at a time and
// chosen at run time, so one program serves every processor. The WebAssembly
// build has its vector instructions or not as a whole (-msimd128): its
// kernels are chosen when it is compiled.
#pragma once

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
// The compiler can build AVX2 functions (with [[gnu::target("avx2")]]).
#define LMV_HAVE_AVX2 1
#endif

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
// The build runs WebAssembly's 128-bit vector instructions everywhere.
#define LMV_HAVE_WASM_SIMD 1
#endif

namespace lmv {

// True when the processor runs AVX2; asked once. False where the build has no
// AVX2 functions.
bool HasAvx2();

}  // namespace lmv
