/*
 * Tells whether the processor runs AVX2, asking it only on the first call.
 */
#include "Cpu.h"

namespace lmv {

bool HasAvx2() {
#if defined(LMV_HAVE_AVX2)
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
#else
  return false;
#endif
}

}  // namespace lmv
