#include "engine/effects/Families.h"

namespace lmv {

void RegisterSplitWipes(TEffect* rows) {}

}  // namespace lmv
