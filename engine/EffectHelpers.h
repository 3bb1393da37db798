// The helper functions the transition effects share: shading a band of
// columns or rows, blending a rectangle, turning a bitmap or a list of points,
// and building the recurring masks (bars, uneven shreds, speckles, circle
// sectors, polygons). Plain functions without state; the masks that scatter
// at random draw from the process-wide Random in a fixed order.
//
// Pixel helpers change blue, green and red only. Bands and rectangles that
// reach outside a bitmap are cut to it (nothing outside is read or written).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "engine/ComplexRegion.h"
#include "engine/raster/Bitmap.h"
#include "engine/raster/Region.h"

namespace lmv {

// Darkens columns Left .. Left + Count - 1 like a cylinder lit from the front:
// most (by Depth) at the band's two edges, least in its middle.
void ShadeColumnBand(Bitmap& bitmap, int Depth, int Left, int Count);
// The same shading worked out once for rows Width pixels wide, for effects
// that draw the band row by row: Apply shades one row.
class ColumnBandShade {
 public:
  ColumnBandShade(int Depth, int Left, int Count, int Width);
  void Apply(Pixel* row) const;

 private:
  int first_ = 0;                   // the first column shaded
  std::vector<std::int16_t> add_;   // the offset of each byte from there on
};
// The same for rows Top .. Top + Count - 1, stepped from the band's bottom row up.
void ShadeRowBand(Bitmap& bitmap, int Depth, int Top, int Count);
// Moves blue, green and red of Screen in the rectangle towards Picture by
// Percent: d += floor((s - d) * MulDiv(256, Percent, 100) / 256), stored as a
// byte. The fourth byte keeps Screen's value.
void BlendRect(Bitmap& Screen, const Bitmap& Picture, int Percent, int Left, int Top, int Width, int Height);
// Dest receives Source turned by Angle about (CX, CY); CY and the rows count
// from the bottom. Pixels whose source falls outside Source keep their value.
void RotateBitmap(Bitmap& Dest, const Bitmap& Source, int CX, int CY, long double Angle);
// The same over Under: Dest receives Under (copied to its top left corner)
// with Source turned over it, in one pass where Under is as large as Dest.
void RotateBitmapOver(Bitmap& Dest, const Bitmap& Under, const Bitmap& Source, int CX, int CY, long double Angle);
// A block of Picture stretched onto Screen: StretchCopy(Screen, dx, dy, dw,
// dh, Picture, sx, sy, sw, sh).
struct StretchBlock {
  int dx, dy, dw, dh, sx, sy, sw, sh;
};
// Screen := OldFrame with the blocks stretched over it in their order, in one
// pass over the rows: what copying OldFrame whole and then stretching each
// block gives. The three bitmaps are as large as Screen.
void StretchBlocksOver(Bitmap& Screen, const Bitmap& OldFrame, const Bitmap& Picture,
                       std::span<const StretchBlock> blocks);
// Turns Points[0..High] in place by Angle about (CX, CY), rounding halves to even.
void RotatePoints(std::span<Point> Points, int High, int CX, int CY, long double Angle);

// The masks. Each returns the empty region when it collects no rectangle.
// Along x a mask advances by XSize from the right (the far edge) or the left
// (the near edge), along y by YSize from the bottom (far) or the top (near);
// an axis whose style is None adds nothing.

// Bars: bands e = Min(W, H) div 50 + 1 lines thick, rows for x and columns
// for y, numbered from the top (the left) from 0. A size up to the picture's
// length moves the first set of bands; beyond it the second set follows.
enum class BarStyle {
  None,           // no bands along this axis
  FromFar,        // the even bands from the far edge, then the odd ones from there too
  FromNear,       // the even bands from the near edge, then the odd ones from there too
  BothSides,      // the even bands from the far edge and the odd ones from the near edge, together
  NearThenFar,    // the even bands from the near edge, then the odd ones from the far edge
  FarThenNear,    // the even bands from the far edge, then the odd ones from the near edge
};
Region CreateBarsRegion(int XSize, int YSize, int W, int H, BarStyle XStyle, BarStyle YStyle);

// Uneven shreds: strips e = Min(W, H) div 200 + 1 lines thick, rows for x and
// columns for y, each as long as the size give or take a random amount of up
// to a tenth of the picture's length (none once the size reaches the length).
enum class ShredStyle {
  None,             // no strips along this axis
  FromFar,          // each strip from the far edge
  FromNear,         // each strip from the near edge
  OutFromMiddle,    // each strip half to either side of the middle line
  InFromEdges,      // each strip half from the far edge and half from the near one
};
Region CreateShredRegion(int XSize, int YSize, int W, int H, ShredStyle XStyle, ShredStyle YStyle);

// Speckles: a solid part as long as the size, in rows (x) or columns (y) of
// squares, with random specks ahead of it over a tenth of the picture's
// length, fewer the further ahead.
enum class SpeckleStyle {
  None,      // no speckles along this axis
  FromFar,   // the solid part and its specks from the far edge
  FromNear,  // the solid part and its specks from the near edge
};
Region CreateSpeckleRegion(int XSize, int YSize, int W, int H, SpeckleStyle XStyle, SpeckleStyle YStyle);

// The polygon (CX, CY) and Count points on the circle of Radius from StartAngle
// on, (EndAngle - StartAngle) / Count apart; winding fill.
Region CreateSectorRegion(int CX, int CY, int Radius, long double StartAngle, long double EndAngle, int Count);
// The polygon (Coords[0], Coords[1]), (Coords[2], Coords[3]), ...; winding fill.
Region CreatePolygonRegion(std::span<const int> Coords);
inline Region CreatePolygonRegion(std::initializer_list<int> Coords) {
  return CreatePolygonRegion(std::span<const int>(Coords));
}

// The points of CreateSectorRegion (exposed for tests and effects that draw them).
std::vector<Point> SectorPoints(int CX, int CY, int Radius, long double StartAngle, long double EndAngle, int Count);

}  // namespace lmv
