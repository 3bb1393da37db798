/*
 * Draws each glyph kind as filled vector shapes on a 32-unit design grid. DrawGlyph gives a
 * VectorCanvas the pixel size and kUnits, DrawOn picks the kind's shapes, and Take returns the
 * picture. Fills are solid or two-colour gradients in 0xAARRGGBB, and they paint over one another
 * in call order, so each case lists its shapes back to front. The folder, landscape, disc, play
 * triangle and notes helpers are shared by several kinds.
 */
#include "maker/Glyphs.h"

#include <cmath>

namespace lmv {

namespace {

// Every glyph is designed on a 32 x 32 grid.
constexpr double kUnits = 32;

constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// The folder's back with its tab comes first, then, for OpenProject, a sheet with two lines; the
// front flap comes last so it covers the sheet's lower part.
void Folder(VectorCanvas& c, bool withPaper) {
  c.FillGradient(Shape().Polygon({{3, 6}, {12, 6}, {14.5, 9}, {28, 9}, {28, 26}, {3, 26}}), 0xFFE7B13A, 0xFFC4880F);
  if (withPaper) {
    c.Fill(Shape().Rect(7, 11, 18, 10), 0xFFFDFDFD);
    c.Fill(Shape().Rect(9, 13.5, 14, 1.2).Rect(9, 16.5, 11, 1.2), 0xFFB8C4D2);
  }
  c.FillGradient(Shape().Polygon({{3, 26}, {7.5, 14}, {31, 14}, {27, 26}}), 0xFFFFDC73, 0xFFF0B02B);
}

// frame and inner arrive already turned by degrees about centre. The hills and sun are placed by
// fractions of inner's unturned bounding box and then turned back: for a box 26 wide and 20 high,
// the sun lies 0.3 x 26 = 7.8 right of its left edge and 0.28 x 20 = 5.6 below its top, with
// radius 0.13 x 20 = 2.6.
void Landscape(VectorCanvas& c, const std::vector<PointF>& frame, const std::vector<PointF>& inner, PointF centre,
               double degrees) {
  c.Fill(Shape().Polygon(frame), 0xFF50657E);
  c.FillGradient(Shape().Polygon(inner), 0xFF7DBEF5, 0xFFD6ECFF);
  // Hills and a sun, laid out in the picture's own (unturned) frame.
  double left = 1e9, right = -1e9, bottom = -1e9, top = 1e9;
  for (PointF p : Rotated(inner, centre, -degrees)) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  double w = right - left, h = bottom - top;
  auto at = [&](double fx, double fy) { return PointF{left + fx * w, top + fy * h}; };
  // Fractions of y grow downwards: the ridge runs between the box's two bottom corners, its
  // highest point 0.38 of the height from the top.
  c.Fill(Shape().Polygon(Rotated({at(0, 1), at(0, 0.62), at(0.3, 0.38), at(0.55, 0.68), at(0.75, 0.45), at(1, 0.7), at(1, 1)},
                                centre, degrees)),
         0xFF3E9B4A);
  PointF sun = Rotated({at(0.3, 0.28)}, centre, degrees)[0];
  c.Fill(Shape().Circle(sun.x, sun.y, h * 0.13), 0xFFFFC629);
}

void Disc(VectorCanvas& c, std::uint32_t top, std::uint32_t bottom) {
  c.FillGradient(Shape().Circle(16, 16, 14), top, bottom);
}

void PlayTriangle(VectorCanvas& c, double cx, double cy, double r) {
  c.Fill(Shape().Polygon({{cx - r * 0.55, cy - r}, {cx + r * 0.95, cy}, {cx - r * 0.55, cy + r}}), kWhite);
}

void Notes(VectorCanvas& c, std::uint32_t top, std::uint32_t bottom) {
  Shape p;
  p.Ellipse(9, 24.5, 4.4, 3.1, false, -20).Ellipse(23, 21.5, 4.4, 3.1, false, -20);
  p.Rect(11.6, 7.5, 2.2, 16.5).Rect(25.6, 4.5, 2.2, 16.5);
  // The beam joins the stems' tops: 27.8 is the right edge of the second stem, 25.6 + 2.2.
  p.Polygon({{11.6, 7.5}, {27.8, 4.5}, {27.8, 9.2}, {11.6, 12.2}});
  c.FillGradient(p, top, bottom);
}

void DrawOn(VectorCanvas& c, GlyphKind kind) {
  switch (kind) {
    case GlyphKind::OpenProject:
      Folder(c, true);
      break;
    case GlyphKind::ChooseFile:
      Folder(c, false);
      break;
    case GlyphKind::SaveProject:
      c.FillGradient(Shape().RoundRect(3, 3, 26, 26, 3.5), 0xFF4A86E0, 0xFF1D4C9C);
      c.Fill(Shape().RoundRect(8.5, 3, 15, 9.5, 1), 0xFFDCE2EA);
      c.Fill(Shape().Rect(18.5, 4.5, 3, 6.5), 0xFF2A5AA8);
      c.Fill(Shape().RoundRect(7, 16, 18, 11, 1.5), 0xFFFDFDFD);
      c.Fill(Shape().Rect(9.5, 19, 13, 1.3).Rect(9.5, 22.5, 13, 1.3), 0xFFA9B9D0);
      break;
    case GlyphKind::Play:
      Disc(c, 0xFF63CF5E, 0xFF2A8A2E);
      PlayTriangle(c, 16.5, 16, 7.5);
      break;
    case GlyphKind::Stop:
      Disc(c, 0xFFF2705F, 0xFFBE3125);
      c.Fill(Shape().RoundRect(10.5, 10.5, 11, 11, 1.5), kWhite);
      break;
    case GlyphKind::BuildShow: {
      // A back photo turned -12 degrees and its lighter face, then an unturned landscape over them
      // and a play badge on the lower right.
      auto back = RotatedRect(13.5, 13, 21, 15.5, -12);
      c.Fill(Shape().Polygon(back), 0xFF8496AC);
      c.Fill(Shape().Polygon(RotatedRect(13.5, 13, 18.6, 13.1, -12)), 0xFFEAF1F8);
      Landscape(c, RotatedRect(17, 17, 23, 17, 0), RotatedRect(17, 17, 20.4, 14.4, 0), {17, 17}, 0);
      c.FillGradient(Shape().Circle(25, 25, 6.3), 0xFF63CF5E, 0xFF2A8A2E);
      PlayTriangle(c, 25.5, 25, 3.4);
      break;
    }
    case GlyphKind::Options: {
      std::vector<PointF> gear;
      const int teeth = 8;
      // Four points per tooth: two at radius 11, 15 degrees either side of the tooth's centre, and
      // two at 14.5, 9 degrees either side, so each tooth narrows outwards; 8 teeth 45 degrees
      // apart give 32 points.
      for (int i = 0; i < teeth; ++i) {
        double a = 360.0 * i / teeth;
        for (auto [r, d] : {std::pair{11.0, -15.0}, {14.5, -9.0}, {14.5, 9.0}, {11.0, 15.0}}) {
          double rad = (a + d) * 3.14159265358979 / 180;
          gear.push_back({16 + r * std::cos(rad), 16 + r * std::sin(rad)});
        }
      }
      c.FillGradient(Shape().Polygon(gear).Circle(16, 16, 4.6, true), 0xFF98A7BC, 0xFF526178);
      c.FillGradient(Shape().Circle(16, 16, 7.6).Circle(16, 16, 4.6, true), 0xFFC9D3E0, 0xFF8593A8);
      break;
    }
    case GlyphKind::Music:
    case GlyphKind::TabMusic:
      Notes(c, 0xFF9A66E0, 0xFF5A2D9C);
      break;
    case GlyphKind::Web: {
      c.FillGradient(Shape().Circle(16, 16, 14), 0xFF58AEFF, 0xFF1B5DB5);
      constexpr std::uint32_t kLine = 0xD8FFFFFF;
      Shape lines;
      lines.Ellipse(16, 16, 6, 14).Ellipse(16, 16, 4.6, 12.6, true);
      lines.Rect(15.3, 2, 1.4, 28).Rect(2, 15.3, 28, 1.4);
      for (double y : {9.0, 23.0}) {
        // Half the circle's chord at that height, inset by 0.6: at y = 9 it is sqrt(196 - 49) -
        // 0.6, about 11.5, so the line spans x from about 4.5 to 27.5.
        double half = std::sqrt(14.0 * 14.0 - (y - 16) * (y - 16)) - 0.6;
        lines.Rect(16 - half, y - 0.7, 2 * half, 1.4);
      }
      c.Fill(lines, kLine);
      c.Fill(Shape().Circle(16, 16, 14).Circle(16, 16, 12.8, true), 0x60103A80);
      break;
    }
    case GlyphKind::Help:
      Disc(c, 0xFF5AA0EE, 0xFF1F5BAE);
      c.Fill(Shape()
                 .Arc(16, 12.2, 4.6, 3.0, 180, 395, true)
                 .Line({20.3, 14.2}, {16, 17.4}, 3.0, true)
                 .Line({16, 17.4}, {16, 19.6}, 3.0, true)
                 .Circle(16, 24.2, 1.9),
             kWhite);
      break;
    case GlyphKind::About:
      Disc(c, 0xFF47B4DE, 0xFF1A6EA6);
      c.Fill(Shape().Circle(16, 9.4, 2.3).RoundRect(14.1, 13, 3.8, 11.5, 1.2), kWhite);
      break;
    case GlyphKind::TabSlide:
      Landscape(c, RotatedRect(16, 16, 30, 24, 0), RotatedRect(16, 16, 26, 20, 0), {16, 16}, 0);
      break;
    case GlyphKind::TabMore:
      c.Fill(Shape().Arc(16, 13, 6.5, 3.4, 180, 360).Rect(7.8, 12.8, 3.4, 4).Rect(20.8, 12.8, 3.4, 4), 0xFF7B8797);
      c.FillGradient(Shape().RoundRect(5, 15, 22, 15, 2.5), 0xFFF7CB4D, 0xFFCF9415);
      c.Fill(Shape().Circle(16, 21, 2.2).Rect(15.1, 21, 1.8, 5), 0xFF6B4A10);
      break;
    case GlyphKind::AppIcon: {
      c.FillGradient(Shape().RoundRect(1, 1, 30, 30, 6.5), 0xFF3469C0, 0xFF6B3FB8);
      const double turn = -8;
      auto frame = RotatedRect(15.5, 17.5, 22, 17, turn);
      // A translucent black copy of the frame, shifted by 0.7 and 0.9 units and turned by the same
      // angle about its own centre, painted first as its shadow.
      c.Fill(Shape().Polygon(Rotated(RotatedRect(16.2, 18.4, 22, 17, 0), {16.2, 18.4}, turn)), 0x50000000);
      c.Fill(Shape().Polygon(frame), 0xFFFDFDFD);
      Landscape(c, RotatedRect(15.5, 17.5, 19, 14, turn), RotatedRect(15.5, 17.5, 17.4, 12.4, turn), {15.5, 17.5},
                turn);
      // A spark of light in the corner.
      std::vector<PointF> star;
      for (int i = 0; i < 8; ++i) {
        double r = i % 2 ? 1.3 : 4.6;
        // Points alternate between radius 4.6 and 1.3 every 45 degrees, starting straight up: i =
        // 0 gives (25, 7 - 4.6) = (25, 2.4).
        double a = (i * 45.0 - 90) * 3.14159265358979 / 180;
        star.push_back({25 + r * std::cos(a), 7 + r * std::sin(a)});
      }
      c.Fill(Shape().Polygon(star), 0xFFFFE27A);
      break;
    }
  }
}

}  // namespace

GlyphImage DrawGlyph(GlyphKind kind, int size) {
  VectorCanvas canvas(size, kUnits);
  DrawOn(canvas, kind);
  return canvas.Take();
}

}  // namespace lmv
