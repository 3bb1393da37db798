/*
 * Paints glyphs on a device context. RenderedGlyph draws each kind, pixel size and enabled state
 * once, greys it when disabled, copies it into a top-down DIB and keeps it in a static map for the
 * life of the process. PaintGlyph takes the largest square of the area, centres it and
 * alpha-blends that DIB over what is below.
 */
#include "maker/GlyphPaint.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "win/Dib.h"
#include "win/Handles.h"

namespace lmv {

namespace {

// A rendered glyph as a top-down 32-bit DIB with premultiplied alpha.
struct Rendered {
  win::DibSection bitmap;
  int size = 0;
};

const Rendered& RenderedGlyph(GlyphKind kind, int size, bool enabled) {
  static std::map<std::tuple<GlyphKind, int, bool>, Rendered> cache;
  auto key = std::make_tuple(kind, size, enabled);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  GlyphImage image = DrawGlyph(kind, size);
  if (!enabled) image = Greyed(image);
  Rendered r{win::DibSection(size, size, win::RowOrder::TopDown), size};
  // BGRA in memory is 0xAARRGGBB as a little-endian word: the layout of GlyphImage.
  if (r.bitmap) std::memcpy(r.bitmap.Pixels(), image.pixels.data(), image.pixels.size() * sizeof(std::uint32_t));
  return cache.emplace(key, std::move(r)).first->second;
}

}  // namespace

void PaintGlyph(HDC dc, const RECT& area, GlyphKind kind, bool enabled) {
  int w = area.right - area.left, h = area.bottom - area.top;
  int size = std::min(w, h);
  // An empty or inverted area returns before anything is rendered or cached.
  if (size <= 0) return;
  const Rendered& r = RenderedGlyph(kind, size, enabled);
  if (!r.bitmap) return;
  win::MemoryDc mem(dc);
  win::SelectObjectScope select(mem, r.bitmap.get());
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // A 60 x 40 area gives size 40, placed (60 - 40) / 2 = 10 pixels right of its left edge and at
  // its top.
  AlphaBlend(dc, area.left + (w - size) / 2, area.top + (h - size) / 2, size, size, mem, 0, 0, size, size, blend);
}

win::GlyphPainter GlyphPainterFor(GlyphKind kind) {
  return [kind](HDC dc, const RECT& area, bool enabled, int) { PaintGlyph(dc, area, kind, enabled); };
}

}  // namespace lmv
