#include "engine/effects/Families.h"

namespace lmv {

void RegisterPixelBlends(TEffect* rows) {}

}  // namespace lmv
