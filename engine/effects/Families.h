// Each effect family sets the procedures of its rows in the effect table
// (rows indexed by effect number, 1..172).
#pragma once

#include "engine/SVEffect.h"

namespace lmv {

void RegisterAxisWipes(TEffect* rows);
void RegisterSplitWipes(TEffect* rows);
void RegisterCornerWipes(TEffect* rows);
void RegisterPixelBlends(TEffect* rows);
void RegisterPushPivot(TEffect* rows);
void RegisterBlindsShreds(TEffect* rows);
void RegisterBarsShreds(TEffect* rows);
void RegisterCurvedReveals(TEffect* rows);
void RegisterPolygonReveals(TEffect* rows);

}  // namespace lmv
