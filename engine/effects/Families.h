// The effect families. Each family file holds one table, a row per effect,
// and lists the numbers of its effects at its top; the effect table (rows
// 1..172) is put together from these tables.
#pragma once

#include <span>

#include "engine/EffectTable.h"

namespace lmv {

// One effect: its number, the procedure that draws it and, for drawing the
// whole frame in one go (see TEffect), either the area it covers or a
// compose procedure of its own:
//   {n, Proc}           the old frame is copied whole, then Proc draws;
//   {n, Proc, Covers}   Proc draws over a part of the old frame it covers;
//   {n, Proc, Compose}  Compose draws the whole frame.
struct TEffectRow {
  constexpr TEffectRow(int number, TEffectProc proc) : Number(number), Proc(proc) {}
  constexpr TEffectRow(int number, TEffectProc proc, TCoverProc covers) : Number(number), Proc(proc), Covers(covers) {}
  constexpr TEffectRow(int number, TEffectProc proc, TComposeProc compose)
      : Number(number), Proc(proc), Compose(compose) {}

  int Number;
  TEffectProc Proc;
  TCoverProc Covers = nullptr;
  TComposeProc Compose = nullptr;
};

using TEffectFamily = std::span<const TEffectRow>;

TEffectFamily AxisWipes();
TEffectFamily SplitWipes();
TEffectFamily CornerWipes();
TEffectFamily PixelBlends();
TEffectFamily PushPivot();
TEffectFamily BlindsShreds();
TEffectFamily BarsShreds();
TEffectFamily CurvedReveals();
TEffectFamily PolygonReveals();

// Every family; together they hold each effect number 1..172 once.
inline constexpr TEffectFamily (*kEffectFamilies[])() = {
    AxisWipes, SplitWipes, CornerWipes, PixelBlends, PushPivot, BlindsShreds, BarsShreds, CurvedReveals, PolygonReveals,
};

}  // namespace lmv
