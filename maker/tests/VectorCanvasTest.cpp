// The glyph painter: exact coverage of shapes on the pixel grid, the winding
// rule for holes and unions, gradients, and every glyph at every size.
#include "maker/VectorCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "maker/Glyphs.h"

namespace lmv {
namespace {

double Sum(const std::vector<float>& c) {
  double s = 0;
  for (float v : c) s += v;
  return s;
}

TEST(VectorCanvas, RectangleOnThePixelGridIsSharp) {
  VectorCanvas c(8, 8);
  auto cov = c.Coverage(Shape().Rect(2, 1, 3, 4));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool inside = x >= 2 && x < 5 && y >= 1 && y < 5;
      EXPECT_FLOAT_EQ(cov[y * 8 + x], inside ? 1.0f : 0.0f) << x << "," << y;
    }
}

TEST(VectorCanvas, HalfPixelEdgesCoverHalfAPixel) {
  VectorCanvas c(4, 4);
  auto cov = c.Coverage(Shape().Rect(0.5, 0.5, 2, 2));
  EXPECT_FLOAT_EQ(cov[0], 0.25f);           // corner
  EXPECT_FLOAT_EQ(cov[1], 0.5f);            // top edge
  EXPECT_FLOAT_EQ(cov[1 * 4 + 1], 1.0f);    // inside
  EXPECT_FLOAT_EQ(cov[1 * 4 + 2], 0.5f);    // right edge
  EXPECT_FLOAT_EQ(cov[3 * 4 + 3], 0.0f);    // outside
  EXPECT_NEAR(Sum(cov), 4.0, 1e-6);
}

TEST(VectorCanvas, ScaleMapsDesignUnitsToPixels) {
  // 32 design units on 64 pixels: a unit square covers 2 x 2 pixels.
  VectorCanvas c(64, 32);
  EXPECT_NEAR(Sum(c.Coverage(Shape().Rect(3, 3, 1, 1))), 4.0, 1e-6);
}

TEST(VectorCanvas, CircleAreaAndHoles) {
  VectorCanvas c(64, 64);
  EXPECT_NEAR(Sum(c.Coverage(Shape().Circle(32, 32, 20))), std::numbers::pi * 400, 4.0);
  // A hole cuts the disc; its order among the contours does not matter.
  double ring = std::numbers::pi * (400 - 100);
  EXPECT_NEAR(Sum(c.Coverage(Shape().Circle(32, 32, 20).Circle(32, 32, 10, true))), ring, 4.0);
  EXPECT_NEAR(Sum(c.Coverage(Shape().Circle(32, 32, 10, true).Circle(32, 32, 20))), ring, 4.0);
  // Overlapping solids unite, whichever way their points run.
  Shape p;
  p.Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}).Polygon({{15, 5}, {5, 5}, {5, 15}, {15, 15}});
  EXPECT_NEAR(Sum(c.Coverage(p)), 100 + 100 - 25, 1e-6);
}

TEST(VectorCanvas, ShapesOutsideTheCanvasAreClipped) {
  VectorCanvas c(10, 10);
  EXPECT_NEAR(Sum(c.Coverage(Shape().Rect(-5, -5, 10, 10))), 25.0, 1e-6);
  EXPECT_NEAR(Sum(c.Coverage(Shape().Rect(8, 8, 10, 10))), 4.0, 1e-6);
  EXPECT_EQ(Sum(c.Coverage(Shape().Rect(20, 20, 5, 5))), 0.0);
}

TEST(VectorCanvas, FillComposesPremultipliedColour) {
  VectorCanvas c(4, 4);
  c.Fill(Shape().Rect(0, 0, 4, 4), 0xFF0000FF);      // opaque blue
  c.Fill(Shape().Rect(0, 0, 2, 4), 0x80FF0000);      // half-transparent red over the left half
  EXPECT_EQ(c.Image().At(3, 0), 0xFF0000FFu);
  std::uint32_t mixed = c.Image().At(0, 0);
  EXPECT_EQ(GlyphImage::Alpha(mixed), 255);
  EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 127, 1);
  // On an empty canvas a half-covered pixel is half transparent and premultiplied.
  VectorCanvas e(2, 2);
  e.Fill(Shape().Rect(0, 0, 0.5, 2), 0xFFFFFFFF);
  EXPECT_EQ(e.Image().At(0, 0), 0x80808080u);
  EXPECT_EQ(e.Image().At(1, 0), 0u);
}

TEST(VectorCanvas, GradientRunsFromTopToBottomOfTheShape) {
  VectorCanvas tall(10, 10);
  tall.FillGradient(Shape().Rect(0, 0, 10, 10), 0xFF000000, 0xFFFFFFFF);
  int top = tall.Image().At(5, 0) & 0xFF, bottom = tall.Image().At(5, 9) & 0xFF;
  EXPECT_LT(top, 20);
  EXPECT_GT(bottom, 235);
  EXPECT_LT(tall.Image().At(5, 4) & 0xFF, tall.Image().At(5, 5) & 0xFF);
}

TEST(Glyphs, EveryGlyphDrawsInsideItsSquareAtEverySize) {
  for (GlyphKind kind : kAllGlyphs)
    for (int size : {16, 20, 24, 32, 40, 60, 80, 256}) {
      GlyphImage g = DrawGlyph(kind, size);
      ASSERT_EQ(g.size, size);
      ASSERT_EQ(g.pixels.size(), static_cast<std::size_t>(size * size));
      int opaque = 0;
      double ink = 0;
      bool premultiplied = true;
      for (std::uint32_t p : g.pixels) {
        int a = GlyphImage::Alpha(p);
        if (a == 255) ++opaque;
        ink += a / 255.0;
        for (int shift : {16, 8, 0}) premultiplied &= static_cast<int>((p >> shift) & 0xFF) <= a;
      }
      EXPECT_TRUE(premultiplied) << static_cast<int>(kind) << " at " << size;
      // Something to see, and room left around it.
      EXPECT_GT(ink, size * size / 10.0) << static_cast<int>(kind) << " at " << size;
      EXPECT_LT(opaque, size * size) << static_cast<int>(kind) << " at " << size;
    }
}

TEST(Glyphs, GreyedIsGreyAndLighter) {
  GlyphImage g = Greyed(DrawGlyph(GlyphKind::Play, 40));
  for (std::uint32_t p : g.pixels) {
    int r = (p >> 16) & 0xFF, gr = (p >> 8) & 0xFF, b = p & 0xFF;
    EXPECT_EQ(r, gr);
    EXPECT_EQ(gr, b);
    EXPECT_LE(GlyphImage::Alpha(p), 128);
  }
}

}  // namespace
}  // namespace lmv
