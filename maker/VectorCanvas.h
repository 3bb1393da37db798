// A tiny anti-aliased vector painter for the maker's glyphs and icon.
//
// Shapes are closed contours in design units; the canvas scales them to its
// pixel size, so one drawing gives crisp pictures at every size (16 pixels
// for a tab image, 40, 60 or 80 pixels for a tool button at 100, 150 or 200 %).
//
// Coverage is exact across each pixel row and sampled on eight sub-rows per
// pixel; the contours of one fill combine with the non-zero winding rule.
// Solid contours are turned to one orientation and holes to the other, so a
// fill is the union of its solid contours less its holes, whatever the order
// in which their points were given.
//
// Pixels are premultiplied 0xAARRGGBB, rows top to bottom.
#pragma once

#include <cstdint>
#include <vector>

namespace lmv {

struct PointF {
  double x = 0, y = 0;
};

// A square picture with premultiplied alpha.
struct GlyphImage {
  int size = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, premultiplied, row by row from the top

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * size + x]; }
  static int Alpha(std::uint32_t p) { return static_cast<int>(p >> 24); }
};

class Shape {
 public:
  Shape& Polygon(std::vector<PointF> points, bool hole = false);
  Shape& Rect(double x, double y, double w, double h, bool hole = false);
  Shape& RoundRect(double x, double y, double w, double h, double radius, bool hole = false);
  // An ellipse around (cx, cy), turned by `degrees` (clockwise on the screen).
  Shape& Ellipse(double cx, double cy, double rx, double ry, bool hole = false, double degrees = 0);
  Shape& Circle(double cx, double cy, double r, bool hole = false) { return Ellipse(cx, cy, r, r, hole); }
  // A straight stroke of the given width; round caps add a disc at each end.
  Shape& Line(PointF a, PointF b, double width, bool roundCaps = false);
  // A stroke along a circular arc from `fromDeg` to `toDeg` (0 points right,
  // 90 down), with round caps when asked.
  Shape& Arc(double cx, double cy, double r, double width, double fromDeg, double toDeg, bool roundCaps = false);

  struct Contour {
    std::vector<PointF> points;
    bool hole = false;
  };
  const std::vector<Contour>& Contours() const { return contours_; }

 private:
  std::vector<Contour> contours_;
};

// Rotates points about a centre by `degrees` (clockwise on the screen).
std::vector<PointF> Rotated(std::vector<PointF> points, PointF centre, double degrees);
// The corners of a w x h rectangle centred on (cx, cy), turned by `degrees`.
std::vector<PointF> RotatedRect(double cx, double cy, double w, double h, double degrees);

class VectorCanvas {
 public:
  // A canvas of size x size pixels on which `units` design units span the width.
  VectorCanvas(int size, double units);

  // Paints the path in a straight (not premultiplied) 0xAARRGGBB colour.
  void Fill(const Shape& path, std::uint32_t argb) { FillGradient(path, argb, argb); }
  // Paints the path with a vertical gradient from `top` at the top of its
  // bounds to `bottom` at the bottom.
  void FillGradient(const Shape& path, std::uint32_t top, std::uint32_t bottom);

  const GlyphImage& Image() const { return image_; }
  GlyphImage Take() { return std::move(image_); }

  // The coverage (0..1) of each pixel by a path, as Fill uses it.
  std::vector<float> Coverage(const Shape& path) const;

 private:
  GlyphImage image_;
  double scale_;
};

// The picture as a disabled control shows it: grey, half transparent.
GlyphImage Greyed(const GlyphImage& image);

}  // namespace lmv
