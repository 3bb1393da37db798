// The maker's glyphs on Win32 device contexts: drawn at the pixel size of the
// area they fill (so they stay sharp at every scaling) and blended over what
// is below through their alpha.
#pragma once

#include <windows.h>

#include "maker/Glyphs.h"
#include "win/Controls.h"

namespace lmv {

// Draws `kind` as the largest square that fits in `area`, centred; greyed
// when not enabled. Rendered pictures are kept for the life of the process.
void PaintGlyph(HDC dc, const RECT& area, GlyphKind kind, bool enabled = true);

// The painter of a speed button that shows `kind`.
win::GlyphPainter GlyphPainterFor(GlyphKind kind);

}  // namespace lmv
