#include "engine/effects/Families.h"

namespace lmv {

void RegisterCurvedReveals(TEffect* rows) {}

}  // namespace lmv
