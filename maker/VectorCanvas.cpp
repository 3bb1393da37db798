/*
 * Builds shapes as lists of closed contours and paints them onto a square canvas of premultiplied
 * ARGB pixels. The Shape methods add contours to a chain, and flatten curves into polygons with a
 * fixed number of segments. FillGradient scales the points into pixels through Coverage. Coverage
 * collects the sloped edges, walks eight sub-rows per pixel row and adds up the exact span lengths
 * where the winding number is not zero. That coverage weights the colour of each row, and the
 * result is blended over the pixels already there. Greyed makes a dimmed copy of a finished
 * picture.
 */
#include "maker/VectorCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lmv {

namespace {

constexpr int kSubRows = 8;          // samples per pixel row
constexpr int kCircleSegments = 96;  // segments of a full circle

// Shoelace sum over the closed polygon. For the square (0,0),(1,0),(1,1),(0,1) the terms are 0, 1,
// 1 and 0, so the area is 1. It is positive because y points down.
double SignedArea(const std::vector<PointF>& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const PointF& u = p[i];
    const PointF& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

}  // namespace

// ---------------------------------------------------------------- Shape

Shape& Shape::Polygon(std::vector<PointF> points, bool hole) {
  // Fewer than three points enclose nothing, so the contour is dropped and the chain goes on.
  if (points.size() < 3) return *this;
  // Solid contours wind clockwise on the screen (positive area with y down), holes the other way.
  double area = SignedArea(points);
  // A solid contour with negative area is reversed, and so is a hole whose area is not negative.
  if ((area < 0) != hole) std::reverse(points.begin(), points.end());
  contours_.push_back({std::move(points), hole});
  return *this;
}

Shape& Shape::Rect(double x, double y, double w, double h, bool hole) {
  return Polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, hole);
}

Shape& Shape::RoundRect(double x, double y, double w, double h, double radius, bool hole) {
  // Half the shorter side is the cap, so opposite corners never overlap. A radius of zero or less
  // gives a plain rectangle.
  radius = std::min({radius, w / 2, h / 2});
  if (radius <= 0) return Rect(x, y, w, h, hole);
  std::vector<PointF> pts;
  const int per = kCircleSegments / 4;
  const PointF centres[] = {{x + w - radius, y + radius}, {x + w - radius, y + h - radius},
                            {x + radius, y + h - radius}, {x + radius, y + radius}};
  // Corner c sweeps from -90+90c degrees through a quarter turn, in 25 points. The top-right
  // corner runs from up to right, then bottom-right, bottom-left and top-left follow. The straight
  // sides are the gaps between one corner's last point and the next corner's first point.
  for (int c = 0; c < 4; ++c) {
    double start = -90 + 90 * c;
    for (int i = 0; i <= per; ++i) {
      double a = Radians(start + 90.0 * i / per);
      pts.push_back({centres[c].x + radius * std::cos(a), centres[c].y + radius * std::sin(a)});
    }
  }
  return Polygon(std::move(pts), hole);
}

Shape& Shape::Ellipse(double cx, double cy, double rx, double ry, bool hole, double degrees) {
  std::vector<PointF> pts;
  pts.reserve(kCircleSegments);
  // 96 evenly spaced points. With y down, a growing angle runs clockwise on the screen.
  for (int i = 0; i < kCircleSegments; ++i) {
    double a = 2 * std::numbers::pi * i / kCircleSegments;
    pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  if (degrees != 0) pts = Rotated(std::move(pts), {cx, cy}, degrees);
  return Polygon(std::move(pts), hole);
}

Shape& Shape::Line(PointF a, PointF b, double width, bool roundCaps) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len = std::hypot(dx, dy);
  // A line of zero length becomes a disc only with round caps; otherwise nothing is added.
  if (len <= 0) return roundCaps ? Circle(a.x, a.y, width / 2) : *this;
  // The normal is scaled to half the width. For a=(0,0), b=(10,0) and width 2, the corners are
  // (0,1), (10,1), (10,-1) and (0,-1).
  double nx = -dy / len * width / 2, ny = dx / len * width / 2;
  Polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
  if (roundCaps) {
    // The caps overlap the band, but both are solid, so the winding reaches 2 and the union stays
    // filled.
    Circle(a.x, a.y, width / 2);
    Circle(b.x, b.y, width / 2);
  }
  return *this;
}

Shape& Shape::Arc(double cx, double cy, double r, double width, double fromDeg, double toDeg, bool roundCaps) {
  // The segment count grows with the swept angle and is at least 2. A 90 degree arc gives
  // ceil(0.25*96) = 24 segments.
  int n = std::max(2, static_cast<int>(std::ceil(std::abs(toDeg - fromDeg) / 360 * kCircleSegments)));
  double outer = r + width / 2, inner = r - width / 2;
  std::vector<PointF> pts;
  for (int i = 0; i <= n; ++i) {
    double a = Radians(fromDeg + (toDeg - fromDeg) * i / n);
    pts.push_back({cx + outer * std::cos(a), cy + outer * std::sin(a)});
  }
  // The inner edge runs backwards, so the outer and inner edges close into one band whichever way
  // the sweep goes.
  for (int i = n; i >= 0; --i) {
    double a = Radians(fromDeg + (toDeg - fromDeg) * i / n);
    pts.push_back({cx + inner * std::cos(a), cy + inner * std::sin(a)});
  }
  Polygon(std::move(pts));
  if (roundCaps) {
    Circle(cx + r * std::cos(Radians(fromDeg)), cy + r * std::sin(Radians(fromDeg)), width / 2);
    Circle(cx + r * std::cos(Radians(toDeg)), cy + r * std::sin(Radians(toDeg)), width / 2);
  }
  return *this;
}

std::vector<PointF> Rotated(std::vector<PointF> points, PointF centre, double degrees) {
  double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
  for (PointF& p : points) {
    double x = p.x - centre.x, y = p.y - centre.y;
    p = {centre.x + x * c - y * s, centre.y + x * s + y * c};
  }
  return points;
}

std::vector<PointF> RotatedRect(double cx, double cy, double w, double h, double degrees) {
  return Rotated({{cx - w / 2, cy - h / 2}, {cx + w / 2, cy - h / 2}, {cx + w / 2, cy + h / 2}, {cx - w / 2, cy + h / 2}},
                 {cx, cy}, degrees);
}

// ---------------------------------------------------------------- VectorCanvas

VectorCanvas::VectorCanvas(int size, double units) : scale_(size / units) {
  image_.size = size;
  image_.pixels.assign(static_cast<std::size_t>(size) * size, 0);
}

std::vector<float> VectorCanvas::Coverage(const Shape& path) const {
  const int size = image_.size;
  std::vector<float> coverage(static_cast<std::size_t>(size) * size, 0.0f);
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  for (const Shape::Contour& c : path.Contours()) {
    const auto& p = c.points;
    for (std::size_t i = 0; i < p.size(); ++i) {
      PointF a{p[i].x * scale_, p[i].y * scale_};
      PointF b{p[(i + 1) % p.size()].x * scale_, p[(i + 1) % p.size()].y * scale_};
      // A horizontal edge would divide by zero below and never crosses a sub-row, so it is
      // skipped. dir is +1 for edges going down and -1 for edges going up.
      if (a.y == b.y) continue;
      edges.push_back({a.x, a.y, b.x, b.y, b.y > a.y ? 1 : -1});
    }
  }
  struct Crossing {
    double x;
    int dir;
  };
  std::vector<Crossing> crossings;
  std::vector<double> row(static_cast<std::size_t>(size) + 1);
  for (int py = 0; py < size; ++py) {
    std::fill(row.begin(), row.end(), 0.0);
    for (int s = 0; s < kSubRows; ++s) {
      // The sub-rows sit at the centres py+1/16, py+3/16 and so on up to py+15/16.
      double sy = py + (s + 0.5) / kSubRows;
      crossings.clear();
      for (const Edge& e : edges) {
        double lo = std::min(e.y0, e.y1), hi = std::max(e.y0, e.y1);
        // The range is half open, so a vertex shared by two edges is counted once.
        if (sy < lo || sy >= hi) continue;
        crossings.push_back({e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
      }
      std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
      int winding = 0;
      double start = 0;
      for (const Crossing& c : crossings) {
        int before = winding;
        winding += c.dir;
        // A span opens when the winding leaves zero and closes when it returns to zero: the
        // non-zero rule.
        if (before == 0 && winding != 0) {
          start = c.x;
        } else if (before != 0 && winding == 0) {
          // The span [start, c.x) of this sub-row, clipped to the canvas.
          double a = std::max(0.0, start), b = std::min<double>(size, c.x);
          if (b <= a) continue;
          // The span from 2.25 to 4.5 adds 0.75 to pixel 2, 1 to pixel 3 and 0.5 to pixel 4. b can
          // equal size after clipping, and the guard at ib < size skips that pixel.
          int ia = static_cast<int>(a), ib = static_cast<int>(b);
          if (ia == ib) {
            row[ia] += b - a;
          } else {
            row[ia] += ia + 1 - a;
            for (int k = ia + 1; k < ib; ++k) row[k] += 1;
            if (ib < size) row[ib] += b - ib;
          }
        }
      }
    }
    // Each sub-row adds at most 1 per pixel, so dividing by kSubRows gives 0..1. The min guards
    // against rounding.
    for (int x = 0; x < size; ++x)
      coverage[static_cast<std::size_t>(py) * size + x] = static_cast<float>(std::min(1.0, row[x] / kSubRows));
  }
  return coverage;
}

void VectorCanvas::FillGradient(const Shape& path, std::uint32_t top, std::uint32_t bottom) {
  if (path.Contours().empty()) return;
  // The bounds are in pixels. Each row's centre y+0.5 maps to t within them. A flat shape uses the
  // top colour throughout.
  double minY = 1e300, maxY = -1e300;
  for (const auto& c : path.Contours())
    for (const PointF& p : c.points) {
      minY = std::min(minY, p.y * scale_);
      maxY = std::max(maxY, p.y * scale_);
    }
  const std::vector<float> coverage = Coverage(path);
  const int size = image_.size;
  for (int y = 0; y < size; ++y) {
    double t = maxY > minY ? std::clamp((y + 0.5 - minY) / (maxY - minY), 0.0, 1.0) : 0.0;
    double colour[4];
    for (int ch = 0; ch < 4; ++ch) {
      int shift = 24 - 8 * ch;  // a, r, g, b
      // The channels are interpolated straight, not premultiplied.
      colour[ch] = Channel(top, shift) + (Channel(bottom, shift) - Channel(top, shift)) * t;
    }
    for (int x = 0; x < size; ++x) {
      float cov = coverage[static_cast<std::size_t>(y) * size + x];
      if (cov <= 0) continue;
      // a is the colour's alpha times the coverage. The blend is source-over in premultiplied
      // form. Opaque red at half coverage over a transparent pixel gives alpha 128 and red 128.
      double a = colour[0] / 255 * cov;
      std::uint32_t& d = image_.pixels[static_cast<std::size_t>(y) * size + x];
      double out[4];
      out[0] = a * 255 + Channel(d, 24) * (1 - a);
      for (int ch = 1; ch < 4; ++ch) out[ch] = colour[ch] * a + Channel(d, 24 - 8 * ch) * (1 - a);
      std::uint32_t p = 0;
      for (int ch = 0; ch < 4; ++ch)
        p |= static_cast<std::uint32_t>(std::clamp(static_cast<int>(std::lround(out[ch])), 0, 255)) << (24 - 8 * ch);
      // Keep the colour channels within the alpha, as premultiplied pixels must be.
      int alpha = Channel(p, 24);
      std::uint32_t fixed = p & 0xFF000000u;
      for (int shift : {16, 8, 0}) fixed |= static_cast<std::uint32_t>(std::min(Channel(p, shift), alpha)) << shift;
      d = fixed;
    }
  }
}

GlyphImage Greyed(const GlyphImage& image) {
  GlyphImage out = image;
  for (std::uint32_t& p : out.pixels) {
    int a = Channel(p, 24);
    // The weights 30, 59 and 11 percent give the luminance in integers.
    int grey = (Channel(p, 16) * 30 + Channel(p, 8) * 59 + Channel(p, 0) * 11) / 100;
    // Lighter and half transparent, the usual look of a disabled tool.
    int na = a / 2;
    // Opaque black comes out as alpha 127 with grey 63, and opaque white as alpha 127 with grey
    // 127. The cap at na keeps the pixel premultiplied.
    int ng = std::min(na, (grey + a) / 2 / 2);
    p = static_cast<std::uint32_t>(na) << 24 | static_cast<std::uint32_t>(ng) << 16 | static_cast<std::uint32_t>(ng) << 8 |
        static_cast<std::uint32_t>(ng);
  }
  return out;
}

}  // namespace lmv
