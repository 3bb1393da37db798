#include "engine/effects/Families.h"

namespace lmv {

void RegisterPolygonReveals(TEffect* rows) {}

}  // namespace lmv
