// The table of the 172 transition effects and the call of one effect.
//
// An effect procedure draws one frame of a transition onto Screen, which holds
// the old frame on entry, from Picture (the new picture at natural size on a
// field of the control's colour), both W x H, with the horizontal and vertical
// extents X and Y of this progress and Progress itself (1..99). It draws only
// the part of the new picture visible at this progress, keeps no state between
// calls, and touches nothing but the two bitmaps and the random generator.
// Effect 0, "Custom", has no procedure: the control's OnCustomDraw draws it.
#pragma once

#include <functional>
#include <string_view>

#include "engine/raster/Bitmap.h"
#include "engine/raster/Region.h"

namespace lmv {

using TEffectProc = void (*)(Bitmap& Screen, const Bitmap& Picture, int W, int H, int X, int Y, int Progress);

// The whole frame at once: draws onto Screen exactly what copying OldFrame
// onto it and then calling the effect's procedure would give, without reading
// what Screen held before. All three bitmaps are W x H. Effects that cover
// much of the frame, or blend the two pictures, spare a pass over the memory
// this way: the part of the old frame the effect overwrites is never copied.
using TComposeProc = void (*)(Bitmap& Screen, const Bitmap& OldFrame, const Bitmap& Picture, int W, int H, int X,
                              int Y, int Progress);

// The pixels an effect procedure sets at extents X, Y on a W x H frame, each
// to a value that does not depend on what Screen held before (an empty or
// inverted rectangle adds nothing). With it the whole frame is drawn by
// copying the old frame only outside that area, then calling the procedure.
using TCoverProc = Region (*)(int W, int H, int X, int Y);

// How the whole frame of an effect is drawn (ComposeTransitionFrame): by its
// Compose procedure when it has one; else the old frame outside Covers and
// the procedure over it when it has Covers; else the whole old frame copied
// and the procedure over it.
struct TEffect {
  const char* Name = "";
  TEffectProc Proc = nullptr;
  TCoverProc Covers = nullptr;
  TComposeProc Compose = nullptr;
};

constexpr int kEffectCount = 172;

// Rows 1..172; row n is effect number n, and every row has a procedure.
// There is no row 0.
class TEffectTable {
 public:
  static constexpr int Low = 1;
  static constexpr int High = kEffectCount;

  TEffectTable();
  const TEffect& operator[](int n) const;  // n in Low..High

 private:
  TEffect rows_[kEffectCount + 1];
};

extern const TEffectTable Effects;

// The extents of a frame: X/W and Y/H equal as nearly as whole pixels allow,
// the longer side taking the exact share (a square counts as wide).
struct TEffectExtents {
  int X = 0;
  int Y = 0;
};
TEffectExtents EffectExtents(int W, int H, int Progress);

// "Custom" for 0, the row's name for 1..172, empty otherwise.
std::string_view EffectName(int style);

// The number of the first of "Custom", row 1, ... row 172 whose name equals
// `name` without regard to the case of Latin letters; -1 when none does.
int FindEffect(std::string_view name);

// Adds to Screen, which holds the old frame, what the frame of Progress shows
// over it: nothing at 0, the whole Picture at 100 (no effect is called), and at
// 1..99 the effect of Style, or for Style 0 whatever customDraw draws (nothing
// when it is empty). Screen and Picture have the same size.
void DrawTransitionStep(Bitmap& Screen, const Bitmap& Picture, int Style, int Progress,
                        const std::function<void()>& customDraw = {});

// The whole frame of Progress: OldFrame copied onto Screen, then
// DrawTransitionStep. Where the three bitmaps have one size and the effect
// has a Compose procedure, that draws the frame instead, in fewer passes; the
// pixels are the same either way. customDraw sees Screen holding the old frame.
void ComposeTransitionFrame(Bitmap& Screen, const Bitmap& OldFrame, const Bitmap& Picture, int Style, int Progress,
                            const std::function<void()>& customDraw = {});

// One frame on its own, as the programs compose it (old and picture of one
// size): it does not depend on what was drawn before, because the run-time
// generator is set back to its program-start state first. lmv-render's frames
// and the web page's stills are this frame.
Bitmap ComposeStillFrame(const Bitmap& old, const Bitmap& picture, int style, int progress);

}  // namespace lmv
