/*
 * Builds the shared table of transition effects and the calls that draw one frame of a transition.
 * The constructor gives every row its name from kNames, then copies each family's procedures into
 * the row its Number names. DrawTransitionStep adds the new picture over a Screen that already
 * holds the old frame. ComposeTransitionFrame first puts the old frame there, using the effect's
 * Compose procedure, or its Covers region plus its procedure, or a full copy. ComposeStillFrame
 * resets the random generator before drawing, so a still depends only on its arguments.
 */
#include "engine/EffectTable.h"

#include <stdexcept>

#include "common/LatinCase.h"
#include "engine/effects/Families.h"
#include "engine/effects/OverOldFrame.h"
#include "engine/raster/Blit.h"
#include "engine/raster/MulDiv.h"
#include "engine/raster/Random.h"

namespace lmv {
namespace {

// Indexed by effect number, with entry 0 for style 0, which has no table row. FindEffect returns
// the first match, so a name listed twice, such as "Expand from bottom" at 18 and 33, always
// resolves to the lower number (18).
constexpr const char* kNames[kEffectCount + 1] = {
    /*   0 */ "Custom",
    /*   1 */ "Expand from right",
    /*   2 */ "Expand from left",
    /*   3 */ "Slide in from right",
    /*   4 */ "Slide in from left",
    /*   5 */ "Reveal from left",
    /*   6 */ "Reveal from right",
    /*   7 */ "Expand in from right",
    /*   8 */ "Expand in from left",
    /*   9 */ "Expand in to middle",
    /*  10 */ "Expand out from middle",
    /*  11 */ "Reveal out from middle",
    /*  12 */ "Reveal in from sides",
    /*  13 */ "Expand in from sides",
    /*  14 */ "Unroll from left",
    /*  15 */ "Unroll from right",
    /*  16 */ "Build up from right",
    /*  17 */ "Build up from left",
    /*  18 */ "Expand from bottom",
    /*  19 */ "Expand from top",
    /*  20 */ "Slide in from bottom",
    /*  21 */ "Slide in from top",
    /*  22 */ "Reveal from top",
    /*  23 */ "Reveal from bottom",
    /*  24 */ "Expand in from bottom",
    /*  25 */ "Expand in from top",
    /*  26 */ "Expand in to middle (horiz)",
    /*  27 */ "Expand out from middle (horiz)",
    /*  28 */ "Reveal from middle (horiz)",
    /*  29 */ "Slide in from top / bottom",
    /*  30 */ "Expand in from top / bottom",
    /*  31 */ "Unroll from top",
    /*  32 */ "Unroll from bottom",
    /*  33 */ "Expand from bottom",
    /*  34 */ "Expand in from top",
    /*  35 */ "Expand from bottom right",
    /*  36 */ "Expand from top right",
    /*  37 */ "Expand from top left",
    /*  38 */ "Expand from bottom left",
    /*  39 */ "Slide in from bottom right",
    /*  40 */ "Slide in from top right",
    /*  41 */ "Slide in from top left",
    /*  42 */ "Slide in from bottom left",
    /*  43 */ "Reveal from top left",
    /*  44 */ "Reveal from bottom left",
    /*  45 */ "Reveal from bottom right",
    /*  46 */ "Reveal from top right",
    /*  47 */ "Appear and Contract to top left",
    /*  48 */ "Appear and Contract to bottom left",
    /*  49 */ "Appear and Contract to bottom right",
    /*  50 */ "Appear and Contract to top right",
    /*  51 */ "Appear and Contract to middle",
    /*  52 */ "Expand out from centre",
    /*  53 */ "Reveal out from centre",
    /*  54 */ "Reveal in to centre",
    /*  55 */ "Quarters Reveal in to middle",
    /*  56 */ "Quarters Expand to middle",
    /*  57 */ "Quarters Slide in to middle",
    /*  58 */ "Curved Reveal from left",
    /*  59 */ "Curved Reveal from right",
    /*  60 */ "Bars in from right",
    /*  61 */ "Bars in from left",
    /*  62 */ "Bars left then right",
    /*  63 */ "Bars right then left",
    /*  64 */ "Bars from both sides",
    /*  65 */ "Uneven shred from right",
    /*  66 */ "Uneven shred from left",
    /*  67 */ "Uneven shred out from middle (horiz)",
    /*  68 */ "Uneven shred in to middle (horiz)",
    /*  69 */ "Curved Reveal from top",
    /*  70 */ "Curved Reveal from bottom",
    /*  71 */ "Bars from bottom",
    /*  72 */ "Bars from top",
    /*  73 */ "Bars top then bottom",
    /*  74 */ "Bars bottom then top",
    /*  75 */ "Bars from top and bottom",
    /*  76 */ "Unven shred from bottom",
    /*  77 */ "Uneven shred from top",
    /*  78 */ "Uneven shred from horizon",
    /*  79 */ "Uneven shred in to horizon",
    /*  80 */ "Curved reveal from top left",
    /*  81 */ "Curved reveal from top right",
    /*  82 */ "Curved reveal from bottom left",
    /*  83 */ "Curved reveal from bottom right",
    /*  84 */ "Elliptic reveal out from centre",
    /*  85 */ "Elliptic reveal in to centre",
    /*  86 */ "Criss Cross reveal from bottom right",
    /*  87 */ "Criss Cross reveal from top right",
    /*  88 */ "Criss Cross reveal from bottom left",
    /*  89 */ "Criss Cross reveal from top left",
    /*  90 */ "Criss Cross reveal bounce from top left",
    /*  91 */ "Criss Cross reveal bounce from bottom left",
    /*  92 */ "Criss Cross reveal bounce from top right",
    /*  93 */ "Criss Cross reveal bounce from bottom right",
    /*  94 */ "Criss Cross reveal from right top and bottom",
    /*  95 */ "Criss Cross reveal from left top and bottom",
    /*  96 */ "Criss Cross reveal from left right and bottom",
    /*  97 */ "Criss Cross reveal from left right and top",
    /*  98 */ "Criss Cross reveal from top left right and bottom",
    /*  99 */ "Criss Cross reveal from bottom left top right",
    /* 100 */ "Uneven shred from bottom and right",
    /* 101 */ "Uneven shred from top and right",
    /* 102 */ "Uneven shred from bottom and left",
    /* 103 */ "Uneven shred from top and left",
    /* 104 */ "Uneven shred from horiz and right",
    /* 105 */ "Uneven shred from horiz and left",
    /* 106 */ "Uneven shred from bottom and vert middle",
    /* 107 */ "Uneven shred from top and vert middle",
    /* 108 */ "Uneven shred from centre",
    /* 109 */ "Uneven shred to centre",
    /* 110 */ "Reveal diagonal from top left",
    /* 111 */ "Reveal diagonal from top right",
    /* 112 */ "Reveal diagonal from bottom left",
    /* 113 */ "Reveal diagonal from bottom right",
    /* 114 */ "Diagonal sweep from top left bottom right anticlockwise",
    /* 115 */ "Diagonal sweep from top left bottom right clockwise",
    /* 116 */ "Starburst clockwise from center",
    /* 117 */ "Starburst anticlockwise from center",
    /* 118 */ "Triangular shred",
    /* 119 */ "Fade",
    /* 120 */ "Pivot from top left",
    /* 121 */ "Pivot from bottom left",
    /* 122 */ "Pivot from top right",
    /* 123 */ "Pivot from bottom right",
    /* 124 */ "Speckle appear from right",
    /* 125 */ "Speckle appear from left",
    /* 126 */ "Speckle appear from bottom",
    /* 127 */ "Speckle appear from top",
    /* 128 */ "Random squares appear",
    /* 129 */ "Push right",
    /* 130 */ "Push left",
    /* 131 */ "Push and squeeze right",
    /* 132 */ "Push and squeeze left",
    /* 133 */ "Push down",
    /* 134 */ "Push up",
    /* 135 */ "Push and sqeeze down",
    /* 136 */ "Push and sqeeze up",
    /* 137 */ "Blind vertically",
    /* 138 */ "Blind horizontally",
    /* 139 */ "Uneven blind from left",
    /* 140 */ "Uneven blind from right",
    /* 141 */ "Uneven blind from top",
    /* 142 */ "Uneven blind from bottom",
    /* 143 */ "Rectangular shred",
    /* 144 */ "Sweep clockwise",
    /* 145 */ "Sweep anticlockwise",
    /* 146 */ "Rectangles apear from left and disapear to right",
    /* 147 */ "Rectangles apear from right and disapear to left",
    /* 148 */ "Rectangles apear from up and disapear to bottom",
    /* 149 */ "Rectangles apear from bottom and disapear to up",
    /* 150 */ "Rotational rectangle in center",
    /* 151 */ "Rotational star in center",
    /* 152 */ "Spiral rectangle",
    /* 153 */ "Circular shred",
    /* 154 */ "Reveal V from left",
    /* 155 */ "Reveal V from right",
    /* 156 */ "Reveal V from top",
    /* 157 */ "Reveal V from bottom",
    /* 158 */ "Bow Tie Horizontal",
    /* 159 */ "Bow Tie Vertical",
    /* 160 */ "Diagonal Cross In",
    /* 161 */ "Diagonal Cross Out",
    /* 162 */ "Zigzag Horizontal",
    /* 163 */ "Zigzag Vertical",
    /* 164 */ "Diamond shred",
    /* 165 */ "Reveal diamond out from centre",
    /* 166 */ "Reveal diamond in to centre",
    /* 167 */ "Diagonal Box Out",
    /* 168 */ "Pixelate",
    /* 169 */ "Dissolve",
    /* 170 */ "Random Bars Horizontal",
    /* 171 */ "Random Bars Vertical",
    /* 172 */ "Channel Mix",
};

}  // namespace

// The single table that every lookup in this file goes through; it is filled once, when it is
// constructed.
const TEffectTable Effects;

TEffectTable::TEffectTable() {
  // rows_[0] is never assigned, so it keeps the default empty name and null procedures; operator[]
  // never returns it.
  for (int n = Low; n <= High; ++n) rows_[n].Name = kNames[n];
  for (const auto family : kEffectFamilies)
    for (const TEffectRow& row : family()) {
      // row.Number is used directly as the index, so every family row must carry a number in
      // 0..kEffectCount; when two rows share a number, the one later in kEffectFamilies order
      // wins.
      TEffect& effect = rows_[row.Number];
      effect.Proc = row.Proc;
      effect.Covers = row.Covers;
      effect.Compose = row.Compose;
    }
}

const TEffect& TEffectTable::operator[](int n) const {
  // Style 0 is rejected here, so callers must handle "Custom" before indexing, as both drawing
  // functions below do.
  if (n < Low || n > High) throw std::out_of_range("no effect with this number");
  return rows_[n];
}

// Example for a wide frame, 640x480 at Progress 50: X = 640*50/100 = 320, then Y = 320*480/640 =
// 240. Example for a tall frame, 300x600 at 25: Y = 150, then X = 150*300/600 = 75.
TEffectExtents EffectExtents(int W, int H, int Progress) {
  TEffectExtents e;
  // The comparison is strict, so a square takes the else branch and its X gets the exact share.
  if (H > W) {
    e.Y = MulDiv(H, Progress, 100);
    // H > W here, so H is at least 1 whenever W is not negative, and the division is by a positive
    // height.
    e.X = MulDiv(e.Y, W, H);
  } else {
    e.X = MulDiv(W, Progress, 100);
    // W can be 0 here only when H is not larger, for example with an empty 0x0 picture; Y is then
    // 0 and no division by zero happens.
    e.Y = W > 0 ? MulDiv(e.X, H, W) : 0;
  }
  return e;
}

std::string_view EffectName(int style) {
  // Any style outside 0..kEffectCount gives an empty view rather than an out-of-range read.
  if (style < 0 || style > kEffectCount) return {};
  return kNames[style];
}

// Linear scan from 0, so "Custom" and lower-numbered duplicates win; only Latin letters are
// compared without regard to case.
int FindEffect(std::string_view name) {
  for (int n = 0; n <= kEffectCount; ++n)
    if (EqualsIgnoringLatinCase(name, kNames[n])) return n;
  return -1;
}

void DrawTransitionStep(Bitmap& Screen, const Bitmap& Picture, int Style, int Progress,
                        const std::function<void()>& customDraw) {
  // Any Progress of 100 or more copies the whole Picture without calling an effect, so the last
  // frame is exact for every style, including Custom.
  if (Progress >= 100) {
    BlockCopy(Screen, 0, 0, Picture.Width(), Picture.Height(), Picture, 0, 0);
  } else if (Progress >= 1) {
    if (Style != 0) {
      // Throws std::out_of_range for a Style above kEffectCount; Style 0 never reaches this line.
      const TEffect& effect = Effects[Style];
      const int W = Picture.Width(), H = Picture.Height();
      const TEffectExtents e = EffectExtents(W, H, Progress);
      effect.Proc(Screen, Picture, W, H, e.X, e.Y, Progress);
    } else if (customDraw) {
      customDraw();
    }
  }
}

void ComposeTransitionFrame(Bitmap& Screen, const Bitmap& OldFrame, const Bitmap& Picture, int Style, int Progress,
                            const std::function<void()>& customDraw) {
  const int W = Picture.Width(), H = Picture.Height();
  // The faster paths assume that Screen, OldFrame and Picture are all W x H, because Compose and
  // Covers are given only W and H. With any mismatch, the general path at the end is used.
  const bool oneSize = Screen.Width() == W && Screen.Height() == H && OldFrame.Width() == W && OldFrame.Height() == H;
  // With equal sizes, the final frame is just Picture, so the old frame is never copied.
  if (oneSize && Progress >= 100) {
    BlockCopy(Screen, 0, 0, W, H, Picture, 0, 0);
    return;
  }
  // Style 0 is kept out so that customDraw always runs on a Screen already holding the whole old
  // frame, via the general path.
  if (oneSize && Progress >= 1 && Style != 0) {
    const TEffect& effect = Effects[Style];
    // An effect with neither Compose nor Covers falls through to the full copy below.
    if (effect.Compose || effect.Covers) {
      const TEffectExtents e = EffectExtents(W, H, Progress);
      if (effect.Compose) {
        effect.Compose(Screen, OldFrame, Picture, W, H, e.X, e.Y, Progress);
      } else {
        // The old frame is copied only outside the covered region; inside it, Proc sets every
        // pixel without reading what was there, so the result equals a full copy followed by Proc.
        KeepOldFrameOutside(Screen, OldFrame, effect.Covers(W, H, e.X, e.Y));
        effect.Proc(Screen, Picture, W, H, e.X, e.Y, Progress);
      }
      return;
    }
  }
  // General path: OldFrame is copied at its own size, then the step is drawn. Example: at Progress
  // 0, only this copy happens.
  BlockCopy(Screen, 0, 0, OldFrame.Width(), OldFrame.Height(), OldFrame, 0, 0);
  DrawTransitionStep(Screen, Picture, Style, Progress, customDraw);
}

Bitmap ComposeStillFrame(const Bitmap& old, const Bitmap& picture, int style, int progress) {
  // Works on a copy, so the caller's old bitmap is left as it was.
  Bitmap frame = old;
  // Resetting before drawing makes effects that use the random generator give the same pixels for
  // the same arguments, however many frames were drawn before.
  SetRandSeed(0);
  // No customDraw is passed, so Style 0 below 100 returns the old frame unchanged.
  DrawTransitionStep(frame, picture, style, progress);
  return frame;
}

}  // namespace lmv
