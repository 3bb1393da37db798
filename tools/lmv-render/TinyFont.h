// A 5 x 7 pixel font for labels: digits, Latin capitals (small letters are
// drawn as capitals) and a little punctuation. Glyphs advance 6 pixels.
#pragma once

#include <string_view>

#include "engine/raster/Bitmap.h"

namespace lmv::render {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;

// Draws text with its top-left corner at (x, y); pixels outside the bitmap are skipped.
void DrawText(Bitmap& target, int x, int y, std::string_view text, Pixel color);

}  // namespace lmv::render
