// Pictures decoded at the size a proportional slide view shows them at:
// the size, the colours after the reduction, JPEG's scaled decoding with the
// EXIF orientation, and damaged files.

#include <gtest/gtest.h>

#include <cstdlib>

#include "codec/Picture.h"
#include "codec/tests/TestPictures.h"

namespace lmv {
namespace {

using test::Bytes;
using test::RgbSource;

// Flat blocks of `block` pixels in colours that differ from their neighbours.
Bitmap Blocks(int width, int height, int block) {
  static const Pixel kColors[] = {Rgb(200, 30, 30), Rgb(30, 180, 40), Rgb(40, 60, 210),
                                  Rgb(240, 240, 240), Rgb(20, 20, 20), Rgb(230, 200, 40)};
  Bitmap b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.SetPixel(x, y, kColors[(x / block + 2 * (y / block)) % 6]);
  return b;
}

Bytes Jpeg(const Bitmap& picture) { return test::EncodeJpeg(RgbSource(picture)); }

Bytes Png(const Bitmap& picture) {
  test::PngSource s;
  s.width = picture.Width();
  s.height = picture.Height();
  for (int y = 0; y < s.height; ++y) {
    Bytes row;
    for (int x = 0; x < s.width; ++x) {
      const Pixel p = picture.PixelAt(x, y);
      row.insert(row.end(), {static_cast<std::uint8_t>(RedOf(p)), static_cast<std::uint8_t>(GreenOf(p)),
                             static_cast<std::uint8_t>(BlueOf(p))});
    }
    s.rows.push_back(row);
  }
  return test::EncodePng(s);
}

// The colour at the centre of each block of the source, looked up at the
// matching place in the reduced picture.
void ExpectBlockCentres(const Bitmap& shown, const Bitmap& source, int block, int tolerance) {
  const double fx = static_cast<double>(shown.Width()) / source.Width();
  const double fy = static_cast<double>(shown.Height()) / source.Height();
  for (int by = 0; by * block < source.Height(); ++by)
    for (int bx = 0; bx * block < source.Width(); ++bx) {
      const int sx = bx * block + block / 2, sy = by * block + block / 2;
      if (sx >= source.Width() || sy >= source.Height()) continue;
      const Pixel want = source.PixelAt(sx, sy);
      const Pixel got = shown.PixelAt(static_cast<int>(sx * fx), static_cast<int>(sy * fy));
      EXPECT_LE(std::abs(RedOf(got) - RedOf(want)) + std::abs(GreenOf(got) - GreenOf(want)) +
                    std::abs(BlueOf(got) - BlueOf(want)),
                tolerance)
          << "block " << bx << ", " << by << ": " << test::Hex(got) << " instead of " << test::Hex(want);
    }
}

TEST(DecodePictureForShow, LargerPicturesComeAtTheShownSize) {
  struct Case {
    const char* what;
    PictureKind kind;
    int width, height, areaWidth, areaHeight;
    PictureSize expected;
  };
  const Case cases[] = {
      {"JPEG at a quarter, exactly the shown size", PictureKind::Jpeg, 512, 384, 128, 128, {128, 96}},
      {"JPEG at a half, then averaged", PictureKind::Jpeg, 333, 201, 100, 100, {100, 60}},
      {"JPEG at an eighth, then averaged", PictureKind::Jpeg, 1000, 600, 120, 120, {120, 72}},
      {"JPEG too tall", PictureKind::Jpeg, 200, 640, 300, 300, {94, 300}},
      {"JPEG only a little larger: whole, then averaged", PictureKind::Jpeg, 330, 250, 320, 240, {317, 240}},
      {"PNG averaged", PictureKind::Png, 300, 200, 150, 150, {150, 100}},
      {"JPEG that fits", PictureKind::Jpeg, 96, 64, 96, 64, {96, 64}},
      {"PNG that fits", PictureKind::Png, 40, 30, 640, 480, {40, 30}},
  };
  for (const Case& c : cases) {
    const Bitmap source = Blocks(c.width, c.height, 32);
    const Bytes file = c.kind == PictureKind::Jpeg ? Jpeg(source) : Png(source);
    const Bitmap shown = DecodePictureForShow(file, c.kind, c.areaWidth, c.areaHeight);
    EXPECT_EQ((PictureSize{shown.Width(), shown.Height()}), c.expected) << c.what;
    if (shown.Width() != c.expected.width || shown.Height() != c.expected.height) continue;
    SCOPED_TRACE(c.what);
    ExpectBlockCentres(shown, source, 32, c.kind == PictureKind::Png ? 0 : 18);
  }
}

TEST(DecodePictureForShow, APictureThatFitsIsDecodedAsItIs) {
  const Bitmap source = Blocks(96, 64, 8);
  for (PictureKind kind : {PictureKind::Jpeg, PictureKind::Png}) {
    const Bytes file = kind == PictureKind::Jpeg ? Jpeg(source) : Png(source);
    EXPECT_EQ(test::Difference(DecodePictureForShow(file, kind, 96, 64), DecodePicture(file, kind)), "");
    EXPECT_EQ(test::Difference(DecodePictureForShow(file, kind, 0, 0), DecodePicture(file, kind)), "")
        << "an area without pixels reduces nothing";
  }
}

TEST(DecodePictureForShow, PngIsAveragedExactly) {
  // 4 x 2 into 2 x 2: each shown pixel is the mean of two neighbours.
  const Bitmap source = test::MakeBitmap(4, 2, {Rgb(0, 0, 0), Rgb(100, 50, 3), Rgb(255, 255, 255), Rgb(1, 1, 1),
                                                Rgb(10, 20, 30), Rgb(30, 20, 10), Rgb(7, 7, 7), Rgb(8, 8, 8)});
  const Bitmap shown = DecodePictureForShow(Png(source), PictureKind::Png, 2, 2);
  EXPECT_EQ(test::Difference(shown, test::MakeBitmap(2, 1, {Rgb(35, 23, 11), Rgb(68, 68, 68)})), "");
}

TEST(DecodePictureForShow, ScaledJpegDecodingAgreesWithAFullDecodeAveraged) {
  // Scaled decoding must put the picture exactly where a full decode would:
  // a shift by a row or a column shows at the edges of the blocks.
  const Bitmap source = Blocks(640, 480, 40);
  const Bytes file = Jpeg(source);
  for (auto [areaWidth, areaHeight] : {std::pair{320, 240}, {160, 120}, {80, 60}, {200, 150}, {70, 70}}) {
    const Bitmap shown = DecodePictureForShow(file, PictureKind::Jpeg, areaWidth, areaHeight);
    const Bitmap full = DecodeJpeg(file);
    const Bitmap averaged = BoxDownscale(full, shown.Width(), shown.Height());
    EXPECT_EQ(test::Difference(shown, averaged, 40), "") << areaWidth << " x " << areaHeight;
  }
}

TEST(DecodePictureForShow, TurnedJpegPicturesAreScaledAsShown) {
  // Stored 64 x 32, shown turned clockwise (EXIF orientation 6) as 32 x 64:
  // the area 16 x 16 shows it at 8 x 16, with the stored top-left corner
  // (red) at the top right.
  Bitmap stored(64, 32, Rgb(128, 128, 128));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) stored.SetPixel(x, y, Rgb(220, 20, 20));
  test::JpegSource s = RgbSource(stored);
  // Intel-order TIFF with one entry: orientation 6.
  s.app1.push_back({'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0,
                    0, 0, 0, 0, 0, 0});
  const Bytes file = test::EncodeJpeg(s);
  EXPECT_EQ(JpegPictureSize(file), (PictureSize{32, 64}));
  // 16 x 16: exactly a quarter; 10 x 10: a quarter, then averaged row by row
  // in the stored orientation and turned afterwards.
  for (int side : {16, 10}) {
    const Bitmap shown = DecodePictureForShow(file, PictureKind::Jpeg, side, side);
    ASSERT_EQ(shown.Width(), side / 2);
    ASSERT_EQ(shown.Height(), side);
    EXPECT_GT(RedOf(shown.PixelAt(side / 2 - 1, 0)), 180) << test::Hex(shown.PixelAt(side / 2 - 1, 0));
    EXPECT_LT(RedOf(shown.PixelAt(0, side - 1)), 150) << test::Hex(shown.PixelAt(0, side - 1));
    EXPECT_LT(RedOf(shown.PixelAt(side / 2 - 1, side - 1)), 150) << test::Hex(shown.PixelAt(side / 2 - 1, side - 1));
  }
}

TEST(DecodePictureForShow, DamagedFilesFailAsDecodeErrors) {
  const Bytes whole = Jpeg(Blocks(256, 256, 32));
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"not a JPEG at all", {'B', 'M', 1, 2, 3, 4}},
      {"header only", Bytes(whole.begin(), whole.begin() + 300)},
      {"cut in the middle of the picture data", Bytes(whole.begin(), whole.begin() + whole.size() / 2)},
  };
  for (const Case& c : cases) {
    for (auto [w, h] : {std::pair{64, 64}, {1000, 1000}}) {
      EXPECT_THROW(DecodePictureForShow(c.bytes, PictureKind::Jpeg, w, h), DecodeError) << c.what << " " << w;
    }
  }
  EXPECT_THROW(DecodePictureForShow(whole, PictureKind::None, 64, 64), DecodeError);
  EXPECT_THROW(DecodeJpeg(whole, 3), DecodeError) << "libjpeg's fast scales only";
}

}  // namespace
}  // namespace lmv
