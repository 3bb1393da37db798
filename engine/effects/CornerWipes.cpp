#include "engine/effects/Families.h"

namespace lmv {

void RegisterCornerWipes(TEffect* rows) {}

}  // namespace lmv
