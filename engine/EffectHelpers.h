// The helper functions the transition effects share: shading a band of
// columns or rows, blending a rectangle, turning a bitmap or a list of points,
// and building the recurring masks (bars, uneven shreds, speckles, circle
// sectors, polygons). Plain functions without state; the masks that scatter
// at random draw from the process-wide Random in a fixed order.
//
// Pixel helpers change blue, green and red only. Bands and rectangles that
// reach outside a bitmap are cut to it (nothing outside is read or written).
#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include "engine/RegionBuilder.h"
#include "engine/raster/Bitmap.h"
#include "engine/raster/Region.h"

namespace lmv {

// Darkens columns Left .. Left + Count - 1 like a cylinder lit from the front:
// most (by Depth) at the band's two edges, least in its middle.
void ShadeColumnBand(Bitmap& bitmap, int Depth, int Left, int Count);
// The same for rows Top .. Top + Count - 1, stepped from the band's bottom row up.
void ShadeRowBand(Bitmap& bitmap, int Depth, int Top, int Count);
// Moves each channel of Screen in the rectangle towards Picture by Percent:
// d += floor((s - d) * MulDiv(256, Percent, 100) / 256), stored as a byte.
void BlendRect(Bitmap& Screen, const Bitmap& Picture, int Percent, int Left, int Top, int Width, int Height);
// Dest receives Source turned by Angle about (CX, CY); CY and the rows count
// from the bottom. Pixels whose source falls outside Source keep their value.
void RotateBitmap(Bitmap& Dest, const Bitmap& Source, int CX, int CY, long double Angle);
// Turns Points[0..High] in place by Angle about (CX, CY), rounding halves to even.
void RotatePoints(std::span<Point> Points, int High, int CX, int CY, long double Angle);

// The masks. Each returns the empty region when it collects no rectangle.
Region CreateBarsRegion(int XSize, int YSize, int W, int H, int XStyle, int YStyle);
Region CreateShredRegion(int XSize, int YSize, int W, int H, int XStyle, int YStyle);
Region CreateSpeckleRegion(int XSize, int YSize, int W, int H, int XStyle, int YStyle);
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
