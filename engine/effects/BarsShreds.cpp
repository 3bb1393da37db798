#include "engine/effects/Families.h"

namespace lmv {

void RegisterBarsShreds(TEffect* rows) {}

}  // namespace lmv
