#include "engine/effects/Families.h"

namespace lmv {

void RegisterPushPivot(TEffect* rows) {}

}  // namespace lmv
