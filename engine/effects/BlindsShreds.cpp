#include "engine/effects/Families.h"

namespace lmv {

void RegisterBlindsShreds(TEffect* rows) {}

}  // namespace lmv
