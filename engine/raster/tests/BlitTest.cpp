#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/raster/Blit.h"

namespace lmv {
namespace {

// Every pixel different: value = its position, so a copy shows where each pixel came from.
Bitmap Numbered(int w, int h, Pixel base) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, base + static_cast<Pixel>(y * 1000 + x));
  return b;
}

// The slow obvious stretch: every destination pixel on its own, the mapping of Blit.h.
long long Map(long long i, long long d, long long s, bool vertical) {
  if (d == s) return i;
  if (d > s) return ((2 * i + 1) * s - 1) / (2 * d);
  if (vertical) return (2 * i * s + d) / (2 * d);
  return ((2 * i + 2) * s - d) / (2 * d);
}
void NaiveStretch(Bitmap& dst, int dx, int dy, int dw, int dh, const Bitmap& srcIn, int sx, int sy, int sw, int sh,
                  const Region* clip) {
  if (!dw || !dh || !sw || !sh) return;
  const Bitmap src = srcIn;  // read as before the copy
  const int adw = std::abs(dw), adh = std::abs(dh), asw = std::abs(sw), ash = std::abs(sh);
  const int xd = dw < 0 ? -1 : 1, yd = dh < 0 ? -1 : 1, xs = sw < 0 ? -1 : 1, ys = sh < 0 ? -1 : 1;
  for (int i = 0; i < adh; ++i)
    for (int k = 0; k < adw; ++k) {
      const int x = dx + xd * k, y = dy + yd * i;
      if (!dst.Bounds().Contains(x, y) || (clip && !clip->Contains(x, y))) continue;
      const long long u = sx + xs * Map(k, adw, asw, false), v = sy + ys * Map(i, adh, ash, true);
      if (u < 0 || v < 0 || u >= src.Width() || v >= src.Height()) continue;
      dst.SetPixel(x, y, src.PixelAt(static_cast<int>(u), static_cast<int>(v)));
    }
}

TEST(BlockCopy, CopiesOnlyWhatIsInsideBothBitmaps) {
  const Bitmap src = Numbered(8, 6, 0);
  struct Case {
    int dx, dy, w, h, sx, sy;
  } cases[] = {
      {0, 0, 8, 6, 0, 0},   {2, 1, 3, 2, 4, 3},  {-3, -2, 8, 6, 0, 0}, {5, 4, 8, 6, 0, 0},
      {0, 0, 8, 6, -2, -1},  // source left of and above src: those pixels keep their value
      {0, 0, 8, 6, 5, 4},   {0, 0, 0, 6, 0, 0},  {0, 0, 8, -1, 0, 0},  {100, 0, 8, 6, 0, 0},
  };
  for (const Case& c : cases) {
    Bitmap dst(8, 6, 0xABCDEF);
    Bitmap want = dst;
    BlockCopy(dst, c.dx, c.dy, c.w, c.h, src, c.sx, c.sy);
    NaiveStretch(want, c.dx, c.dy, c.w, c.h, src, c.sx, c.sy, c.w, c.h, nullptr);
    EXPECT_EQ(dst, want) << c.dx << "," << c.dy << " " << c.w << "x" << c.h << " <- " << c.sx << "," << c.sy;
  }
}

TEST(BlockCopy, WithinOneBitmapReadsTheSourceAsBefore) {
  // Every direction of overlap, with and without a clip of several spans per row.
  const Region clip = Region::FromRects(std::vector<Rect>{{0, 0, 4, 20}, {6, 0, 9, 20}, {11, 3, 20, 9}});
  for (int ox = -3; ox <= 3; ++ox)
    for (int oy = -3; oy <= 3; ++oy)
      for (const Region* c : {static_cast<const Region*>(nullptr), &clip}) {
        Bitmap bm = Numbered(20, 14, 7);
        Bitmap want = bm;
        NaiveStretch(want, 4 + ox, 3 + oy, 12, 9, bm, 4, 3, 12, 9, c);
        BlockCopy(bm, 4 + ox, 3 + oy, 12, 9, bm, 4, 3, c);
        ASSERT_EQ(bm, want) << ox << "," << oy << (c ? " clipped" : "");
      }
}

TEST(BlockCopy, ClipLimitsTheWrittenPixels) {
  const Bitmap src = Numbered(30, 20, 0);
  const Region clip = Region::Ellipse(Rect{-5, 2, 25, 30});
  Bitmap dst(30, 20, 1);
  BlockCopy(dst, 0, 0, 30, 20, src, 0, 0, &clip);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(dst.PixelAt(x, y), clip.Contains(x, y) ? src.PixelAt(x, y) : 1u) << x << "," << y;
}

TEST(StretchCopy, PixelChoicesPinnedFromGdi) {
  // One row, source pixel values 0, 1, 2...; what GDI's COLORONCOLOR gives.
  struct Case {
    int dx, dw, sx, sw;
    std::vector<int> want;  // source column per destination column 0.., -1 = untouched
  } cases[] = {
      {0, 10, 0, 3, {0, 0, 0, 1, 1, 1, 1, 2, 2, 2}},
      {0, 3, 0, 10, {2, 6, 9}},
      {0, 7, 0, 5, {0, 1, 1, 2, 3, 3, 4}},
      {0, 5, 0, 7, {0, 2, 3, 5, 6}},
      {-10, 30, 0, 7, {2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, -1}},
      {-5, 20, 2, 9, {4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 8, 9, 9, 10, 10, -1}},
      {10, -5, 0, 5, {-1, -1, -1, -1, -1, -1, 4, 3, 2, 1, 0, -1}},
      {0, 5, 10, -5, {10, 9, 8, 7, 6, -1}},
      {0, 10, 0, 6, {0, 0, 1, 2, 2, 3, 3, 4, 5, 5}},
      {0, 5, 0, 64, {12, 25, 37, 50, 63}},
  };
  Bitmap src(64, 1);
  for (int x = 0; x < 64; ++x) src.SetPixel(x, 0, static_cast<Pixel>(x));
  for (const Case& c : cases) {
    Bitmap dst(64, 1, 0xFFFFFF);
    StretchCopy(dst, c.dx, 0, c.dw, 1, src, c.sx, 0, c.sw, 1);
    for (std::size_t i = 0; i < c.want.size(); ++i)
      EXPECT_EQ(dst.PixelAt(static_cast<int>(i), 0), c.want[i] < 0 ? 0xFFFFFFu : static_cast<Pixel>(c.want[i]))
          << c.dx << " " << c.dw << " <- " << c.sx << " " << c.sw << " at " << i;
  }
  // An enlarging centre that falls exactly on a source pixel edge takes the pixel before it.
  Bitmap dst(300, 1);
  StretchCopy(dst, 0, 0, 222, 1, src, 0, 0, 200, 1);
  Bitmap wide(256, 1);
  for (int x = 0; x < 256; ++x) wide.SetPixel(x, 0, static_cast<Pixel>(x));
  StretchCopy(dst, 0, 0, 222, 1, wide, 0, 0, 200, 1);
  EXPECT_EQ(dst.PixelAt(55, 0), 49u);
  EXPECT_EQ(dst.PixelAt(166, 0), 149u);
  // Shrinking down the rows rounds from the start of each share, not from its end.
  Bitmap column(1, 150);
  for (int y = 0; y < 150; ++y) column.SetPixel(0, y, static_cast<Pixel>(y));
  Bitmap rows(1, 43);
  StretchCopy(rows, 0, 0, 1, 43, column, 0, 0, 1, 150);
  const Pixel firstRows[] = {0, 3, 7, 10, 14};
  for (int y = 0; y < 5; ++y) EXPECT_EQ(rows.PixelAt(0, y), firstRows[y]) << y;
}

TEST(StretchCopy, AgreesWithThePerPixelRule) {
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> pos(-30, 40), size(-45, 60);
  const Region clip = Region::Ellipse(Rect{-3, -6, 30, 22}) ^ Region(Rect{5, 5, 12, 9});
  for (int iter = 0; iter < 400; ++iter) {
    const Bitmap src = Numbered(23, 17, 3);
    const int dx = pos(rng), dy = pos(rng), dw = size(rng), dh = size(rng);
    const int sx = pos(rng) / 2, sy = pos(rng) / 2, sw = size(rng) / 2, sh = size(rng) / 2;
    const Region* c = iter % 3 == 0 ? &clip : nullptr;
    Bitmap dst(26, 19, 0xC0FFEE), want = dst;
    StretchCopy(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, c);
    NaiveStretch(want, dx, dy, dw, dh, src, sx, sy, sw, sh, c);
    ASSERT_EQ(dst, want) << "StretchCopy(dst, " << dx << ", " << dy << ", " << dw << ", " << dh << ", src, " << sx
                         << ", " << sy << ", " << sw << ", " << sh << ")" << (c ? " clipped" : "");
  }
}

TEST(StretchCopy, WithinOneBitmapReadsTheSourceAsBefore) {
  Bitmap bm = Numbered(40, 30, 0);
  Bitmap want = bm;
  NaiveStretch(want, -10, -8, 60, 50, bm, 5, 4, 20, 15, nullptr);  // a zoom about the centre, as Pixelate does
  StretchCopy(bm, -10, -8, 60, 50, bm, 5, 4, 20, 15);
  EXPECT_EQ(bm, want);
  Bitmap squeeze = Numbered(40, 30, 0);
  want = squeeze;
  NaiveStretch(want, 12, 0, 28, 30, squeeze, 0, 0, 40, 30, nullptr);  // push and squeeze
  StretchCopy(squeeze, 12, 0, 28, 30, squeeze, 0, 0, 40, 30);
  EXPECT_EQ(squeeze, want);
}

TEST(StretchCopy, WithinOneBitmapAgreesWithThePerPixelRule) {
  // Squeezes and stretches that can be done in place (every line taken from
  // at or before itself, or at or after) and ones that need the source kept
  // aside, mirrored or not, with and without a clip.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> pos(-12, 30), size(-40, 45);
  const Region clip = Region::Ellipse(Rect{-3, -6, 30, 22}) ^ Region(Rect{5, 5, 12, 9});
  for (int iter = 0; iter < 600; ++iter) {
    int dx = pos(rng), dy = pos(rng), dw = size(rng), dh = size(rng);
    int sx = pos(rng), sy = pos(rng), sw = size(rng), sh = size(rng);
    if (iter % 4 == 0) dh = sh, dy = sy;  // rows one to one, as the sideways squeezes
    if (iter % 4 == 1) dw = sw, dx = sx;  // columns one to one
    const Region* c = iter % 3 == 0 ? &clip : nullptr;
    Bitmap bm = Numbered(26, 19, 5), want = bm;
    NaiveStretch(want, dx, dy, dw, dh, bm, sx, sy, sw, sh, c);
    StretchCopy(bm, dx, dy, dw, dh, bm, sx, sy, sw, sh, c);
    ASSERT_EQ(bm, want) << "StretchCopy(bm, " << dx << ", " << dy << ", " << dw << ", " << dh << ", bm, " << sx << ", "
                        << sy << ", " << sw << ", " << sh << ")" << (c ? " clipped" : "");
  }
}

TEST(StretchCopy, WideRowsAgreeWithThePerPixelRule) {
  // Rows long enough for the copy to take its pixels in groups: stretched and
  // squeezed by less than two, by two to four (groups from a wider window),
  // by four to six (four neighbours sixteen columns apart or more) and by
  // more, mirrored, ending at the last columns of the source,
  // partly outside it, clipped, and in place (the sideways push-and-squeeze
  // and zooms of the effects).
  struct Case {
    int dx, dw, sx, sw;
  } cases[] = {
      {0, 150, 0, 100},   {0, 100, 0, 150},   {0, 190, 0, 100},  {0, 100, 0, 190},  {0, 300, 0, 100},
      {0, 60, 0, 200},    {-40, 240, 0, 130}, {0, 131, 69, 131}, {0, 150, 50, 50},  {5, 117, 83, 117},
      {0, 150, 160, -80}, {149, -150, 0, 80}, {0, 200, -20, 140}, {30, 170, 0, 200}, {0, 170, 30, 200},
      {0, 67, 0, 200},    {0, 51, 0, 199},    {0, 50, 0, 200},   {0, 41, 0, 200},   {3, 77, 0, 181},
      {179, -67, 0, 200}, {0, 67, 199, -200}, {-30, 90, 0, 200}, {120, 60, 0, 200}, {0, 59, 140, 60},
      {0, 35, 0, 200},    {0, 33, 0, 199},    {0, 25, 0, 200},   {34, -35, 0, 200}, {7, 36, 3, 197},
  };
  const Region clip = Region::Ellipse(Rect{-10, -3, 190, 9}) ^ Region(Rect{40, 0, 47, 6});
  for (const Case& c : cases) {
    for (const bool clipped : {false, true}) {
      const Region* k = clipped ? &clip : nullptr;
      const Bitmap src = Numbered(200, 6, 7);
      Bitmap dst(180, 6, 0xC0FFEE), want = dst;
      StretchCopy(dst, c.dx, 0, c.dw, 6, src, c.sx, 0, c.sw, 6, k);
      NaiveStretch(want, c.dx, 0, c.dw, 6, src, c.sx, 0, c.sw, 6, k);
      EXPECT_EQ(dst, want) << c.dx << " " << c.dw << " <- " << c.sx << " " << c.sw << (clipped ? " clipped" : "");

      Bitmap same = Numbered(200, 6, 7), wantSame = same;
      NaiveStretch(wantSame, c.dx, 0, c.dw, 6, same, c.sx, 0, c.sw, 6, k);
      StretchCopy(same, c.dx, 0, c.dw, 6, same, c.sx, 0, c.sw, 6, k);
      EXPECT_EQ(same, wantSame) << "in place: " << c.dx << " " << c.dw << " <- " << c.sx << " " << c.sw
                                << (clipped ? " clipped" : "");
    }
  }
}

TEST(RowStretch, DrawsOnARowWhatTheStretchOfThatRowDraws) {
  // Squeezed and stretched by various factors, mirrored on either side, one to
  // one, partly outside either row, and empty.
  struct Case {
    int dx, dw, sx, sw;
  } cases[] = {
      {0, 67, 0, 200},  {3, 77, 0, 181},   {0, 150, 0, 100},  {179, -67, 0, 200}, {0, 67, 199, -200},
      {-30, 90, 0, 200}, {120, 90, 0, 200}, {0, 60, 150, 100}, {5, 117, 83, 117},  {0, 0, 0, 10},
      {0, 10, 0, 0},     {200, 10, 0, 10},
  };
  const Bitmap src = Numbered(200, 1, 7);
  for (const Case& c : cases) {
    Bitmap dst(180, 1, 0xC0FFEE), want = dst;
    NaiveStretch(want, c.dx, 0, c.dw, 1, src, c.sx, 0, c.sw, 1, nullptr);
    RowStretch(c.dx, c.dw, c.sx, c.sw, dst.Width(), src.Width()).Copy(dst.ScanLine(0), src.ScanLine(0));
    EXPECT_EQ(dst, want) << c.dx << " " << c.dw << " <- " << c.sx << " " << c.sw;
  }
}

TEST(CopyEither, IsTheOutsideBitmapWithTheInsideOneCopiedThroughTheMask) {
  // Masks with several bands and gaps between them, spans that touch the
  // bitmap's edges or reach past them, an empty mask and one covering all;
  // on a wide bitmap also pieces of every length the copy treats apart (up
  // to three pixels, a few dozen, not a multiple of four, hundreds) from
  // either bitmap, in bands of one row and of many.
  const struct {
    int w, h;
    Region mask;
  } cases[] = {
      {53, 33, Region()},
      {53, 33, Region(Rect{-5, -5, 300, 300})},
      {53, 33, Region(Rect{3, 2, 40, 9})},
      {53, 33, Region::Ellipse(Rect{-10, -3, 60, 40}) ^ Region(Rect{20, 5, 27, 30})},
      {53, 33, Region::FromRects(std::vector<Rect>{{0, 0, 1, 1}, {52, 0, 53, 33}, {10, 30, 53, 33}, {5, 12, 9, 19}})},
      {611, 9,
       Region::FromRects(std::vector<Rect>{
           {0, 0, 1, 9}, {3, 0, 5, 9}, {8, 0, 11, 9}, {15, 0, 22, 9}, {30, 1, 285, 8}, {541, 0, 600, 9}})},
      {611, 9, Region::Polygon({{-3, 0}, {700, 4}, {-3, 9}}) ^ Region(Rect{100, 2, 357, 7})},
  };
  for (const auto& c : cases) {
    const Bitmap inside = Numbered(c.w, c.h, 1 << 20), outside = Numbered(c.w, c.h, 2 << 20);
    Bitmap want = outside;
    BlockCopy(want, 0, 0, c.w, c.h, inside, 0, 0, &c.mask);
    Bitmap dst(c.w, c.h, 0xC0FFEE);
    CopyEither(dst, inside, outside, c.mask);
    EXPECT_EQ(dst, want) << c.w << " x " << c.h << ", mask with " << c.mask.RectCount() << " rectangles";
  }
}

TEST(FillRect, FillsTheRectangleInsideBitmapAndClip) {
  Bitmap bm(10, 8, 0);
  FillRect(bm, Rect{-2, 3, 5, 20}, 9);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(bm.PixelAt(x, y), (x < 5 && y >= 3) ? 9u : 0u);
  const Region clip = ClipExcluding(bm, Rect{2, 2, 8, 6});
  FillRect(bm, bm.Bounds(), 4, &clip);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool hole = x >= 2 && x < 8 && y >= 2 && y < 6;
      ASSERT_EQ(bm.PixelAt(x, y), hole ? ((x < 5 && y >= 3) ? 9u : 0u) : 4u) << x << "," << y;
    }
}

TEST(ClipExcluding, IsTheBitmapLessTheRectangle) {
  const Bitmap bm(400, 300);
  const Region r = ClipExcluding(bm, Rect{50, 37, 350, 263});
  EXPECT_EQ(r.Bounds(), (Rect{0, 0, 400, 300}));
  EXPECT_FALSE(r.Contains(50, 37));
  EXPECT_FALSE(r.Contains(349, 262));
  EXPECT_TRUE(r.Contains(350, 262));
  EXPECT_TRUE(r.Contains(49, 100));
  EXPECT_EQ(ClipExcluding(bm, Rect{200, 150, 200, 150}), Region(bm.Bounds()));  // an empty box excludes nothing
}

}  // namespace
}  // namespace lmv
