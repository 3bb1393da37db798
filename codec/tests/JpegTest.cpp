// JPEG decoding: the colour spaces and codings libjpeg writes, compared with
// the written pixels within the loss of the coding, and the EXIF orientation.
// JPEG writing: what CompressJpeg writes decodes to the picture it was given.

#include <gtest/gtest.h>

#include "codec/DecodeSupport.h"
#include "codec/JpegEncode.h"
#include "codec/Picture.h"
#include "codec/tests/TestPictures.h"

namespace lmv {
namespace {

using test::Bytes;
using test::RgbSource;

// A picture of flat 8x8 (or 16x16) blocks in distinct colours: the coding
// keeps flat blocks almost exactly, so the decoded colours can be compared
// with a small tolerance.
Pixel BlockColor(int bx, int by) {
  static const Pixel kColors[] = {Rgb(200, 30, 30),  Rgb(30, 180, 40),  Rgb(40, 60, 210),  Rgb(240, 240, 240),
                                  Rgb(20, 20, 20),   Rgb(230, 200, 40), Rgb(40, 200, 200), Rgb(150, 60, 170),
                                  Rgb(128, 128, 128)};
  return kColors[(bx + 3 * by) % 9];
}

Bitmap BlockPicture(int width, int height, int block) {
  Bitmap b(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) b.SetPixel(x, y, BlockColor(x / block, y / block));
  }
  return b;
}

// Chroma at half resolution blurs across the edges of the blocks; the
// comparison then looks only at the inner pixels of each block.
Bitmap InnerPixels(const Bitmap& b, int block, int margin) {
  Bitmap out = b;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      const int ix = x % block, iy = y % block;
      if (ix < margin || iy < margin || ix >= block - margin || iy >= block - margin) out.SetPixel(x, y, 0);
    }
  }
  return out;
}

constexpr int kTolerance = 6;

struct CodingCase {
  const char* name;
  bool progressive;
  bool subsampled;
  int width, height;
};

void PrintTo(const CodingCase& c, std::ostream* os) { *os << c.name; }

class JpegCoding : public ::testing::TestWithParam<CodingCase> {};

TEST_P(JpegCoding, GivesTheWrittenColours) {
  const CodingCase& c = GetParam();
  const int block = c.subsampled ? 16 : 8;
  const Bitmap picture = BlockPicture(c.width, c.height, block);
  test::JpegSource s = RgbSource(picture);
  s.progressive = c.progressive;
  s.subsampled = c.subsampled;
  const Bitmap decoded = DecodeJpeg(test::EncodeJpeg(s));
  if (c.subsampled) {
    EXPECT_EQ(test::Difference(InnerPixels(decoded, block, 3), InnerPixels(picture, block, 3), kTolerance), "");
  } else {
    EXPECT_EQ(test::Difference(decoded, picture, kTolerance), "");
  }
}

// Written by the programs' encoder (4:2:0) and read back by their decoder:
// the same size and, inside the blocks, the same colours; the quality
// decides how much is kept. Odd sizes end in partial blocks.
TEST(JpegCompress, WritesAPictureTheDecoderReadsBack) {
  for (const auto& [w, h] : {std::pair{48, 32}, {64, 128}, {13, 7}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const Bitmap picture = BlockPicture(w, h, 16);
    const std::string file = CompressJpeg(picture, 90);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    const Bitmap decoded = DecodeJpeg(bytes);
    EXPECT_EQ(test::Difference(InnerPixels(decoded, 16, 3), InnerPixels(picture, 16, 3), kTolerance), "");
    EXPECT_EQ(JpegPictureSize(bytes), (PictureSize{w, h}));
  }
  const Bitmap busy = BlockPicture(96, 96, 1);
  EXPECT_LT(CompressJpeg(busy, 40).size(), CompressJpeg(busy, 95).size());
  for (const int wrong : {0, 101}) EXPECT_THROW(CompressJpeg(busy, wrong), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Codings, JpegCoding,
                         ::testing::Values(CodingCase{"Baseline", false, false, 40, 24},
                                           CodingCase{"BaselineSubsampled", false, true, 48, 32},
                                           CodingCase{"Progressive", true, false, 40, 24},
                                           CodingCase{"ProgressiveSubsampled", true, true, 48, 32},
                                           // Partial blocks at the right and bottom edges.
                                           CodingCase{"OddSize", false, false, 13, 7},
                                           CodingCase{"OddSizeProgressive", true, false, 13, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegColourSpaces, GreyscaleGivesGreyPixels) {
  test::JpegSource s;
  s.width = 16;
  s.height = 8;
  s.components = 1;
  s.input = s.stored = JCS_GRAYSCALE;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) s.samples.push_back(x < 8 ? 40 : 220);
  }
  Bitmap expected(16, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) expected.SetPixel(x, y, x < 8 ? Rgb(40, 40, 40) : Rgb(220, 220, 220));
  }
  EXPECT_EQ(test::Difference(DecodeJpeg(test::EncodeJpeg(s)), expected, 2), "");
}

TEST(JpegColourSpaces, RgbStoredWithoutConversion) {
  const Bitmap picture = BlockPicture(24, 16, 8);
  test::JpegSource s = RgbSource(picture);
  s.stored = JCS_RGB;
  EXPECT_EQ(test::Difference(DecodeJpeg(test::EncodeJpeg(s)), picture, kTolerance), "");
}

// libjpeg writes CMYK with an Adobe marker and the values as given; Adobe's
// convention, which the decoder follows for such files, stores them inverted
// (255 = no ink). So red (no cyan, full magenta and yellow, no black) is
// stored as 255, 0, 0, 255.
TEST(JpegColourSpaces, AdobeCmykAndYcck) {
  struct Ink {
    std::uint8_t c, m, y, k;
    Pixel expected;
  };
  const Ink inks[] = {
      {255, 0, 0, 255, Rgb(255, 0, 0)},      // red
      {0, 255, 255, 255, Rgb(0, 255, 255)},  // cyan
      {255, 255, 255, 128, Rgb(128, 128, 128)},  // half black
      {255, 255, 255, 255, Rgb(255, 255, 255)},  // paper
  };
  for (J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK}) {
    SCOPED_TRACE(stored == JCS_CMYK ? "CMYK" : "YCCK");
    test::JpegSource s;
    s.width = 32;
    s.height = 8;
    s.components = 4;
    s.input = JCS_CMYK;
    s.stored = stored;
    Bitmap expected(32, 8);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 32; ++x) {
        const Ink& ink = inks[x / 8];
        s.samples.insert(s.samples.end(), {ink.c, ink.m, ink.y, ink.k});
        expected.SetPixel(x, y, ink.expected);
      }
    }
    EXPECT_EQ(test::Difference(DecodeJpeg(test::EncodeJpeg(s)), expected, kTolerance), "");
  }
}

// --- EXIF orientation -------------------------------------------------------


// The stored picture is 32 x 16 in flat 8x8 blocks, grey but for a red block
// at its top-left and a green one at its top-right corner.
constexpr Pixel kRed = Rgb(220, 20, 20), kGreen = Rgb(20, 200, 20), kGrey = Rgb(128, 128, 128);

Bitmap MarkedPicture() {
  Bitmap b(32, 16, kGrey);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      b.SetPixel(x, y, kRed);
      b.SetPixel(24 + x, y, kGreen);
    }
  }
  return b;
}

enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

struct OrientationCase {
  int orientation;
  int width, height;  // as shown
  Corner red, green;  // where the stored top-left and top-right corners are shown
};

// Orientation n says where the stored rows and columns belong: 1 as stored,
// 2 mirrored, 3 upside down, 4 mirrored top to bottom, 5 row 0 on the left and
// column 0 at the top, 6 row 0 on the right (turned clockwise), 7 row 0 on the
// right and column 0 at the bottom, 8 row 0 on the left and column 0 at the
// bottom (turned anticlockwise).
const OrientationCase kOrientations[] = {
    {1, 32, 16, TopLeft, TopRight},     {2, 32, 16, TopRight, TopLeft},    {3, 32, 16, BottomRight, BottomLeft},
    {4, 32, 16, BottomLeft, BottomRight}, {5, 16, 32, TopLeft, BottomLeft}, {6, 16, 32, TopRight, BottomRight},
    {7, 16, 32, BottomRight, TopRight}, {8, 16, 32, BottomLeft, TopLeft},
};

Pixel CornerBlockCentre(const Bitmap& b, Corner c) {
  const int x = (c == TopLeft || c == BottomLeft) ? 4 : b.Width() - 4;
  const int y = (c == TopLeft || c == TopRight) ? 4 : b.Height() - 4;
  return b.PixelAt(x, y);
}

bool Near(Pixel a, Pixel b) {
  return std::abs(RedOf(a) - RedOf(b)) <= kTolerance && std::abs(GreenOf(a) - GreenOf(b)) <= kTolerance &&
         std::abs(BlueOf(a) - BlueOf(b)) <= kTolerance;
}

TEST(JpegOrientation, EachExifOrientationShowsThePictureUpright) {
  for (const bool bigEndian : {false, true}) {
    for (const OrientationCase& c : kOrientations) {
      SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (bigEndian ? ", Motorola order" : ", Intel order"));
      test::JpegSource s = RgbSource(MarkedPicture());
      s.app1.push_back(test::ExifBlock(bigEndian, c.orientation));
      const Bitmap shown = DecodeJpeg(test::EncodeJpeg(s));
      ASSERT_EQ(shown.Width(), c.width);
      ASSERT_EQ(shown.Height(), c.height);
      for (Corner corner : {TopLeft, TopRight, BottomLeft, BottomRight}) {
        const Pixel want = corner == c.red ? kRed : corner == c.green ? kGreen : kGrey;
        EXPECT_TRUE(Near(CornerBlockCentre(shown, corner), want))
            << "corner " << corner << " is " << test::Hex(CornerBlockCentre(shown, corner));
      }
    }
  }
}

// The exact pixel mapping of every orientation on a 3 x 2 picture:
//   a b c
//   d e f
TEST(JpegOrientation, OrientedMovesEveryPixel) {
  const Pixel a = 1, b = 2, c = 3, d = 4, e = 5, f = 6;
  const Bitmap stored = test::MakeBitmap(3, 2, {a, b, c, d, e, f});
  struct Want {
    int orientation, width, height;
    std::vector<Pixel> pixels;
  };
  const Want wants[] = {
      {1, 3, 2, {a, b, c, d, e, f}}, {2, 3, 2, {c, b, a, f, e, d}}, {3, 3, 2, {f, e, d, c, b, a}},
      {4, 3, 2, {d, e, f, a, b, c}}, {5, 2, 3, {a, d, b, e, c, f}}, {6, 2, 3, {d, a, e, b, f, c}},
      {7, 2, 3, {f, c, e, b, d, a}}, {8, 2, 3, {c, f, b, e, a, d}},
      {0, 3, 2, {a, b, c, d, e, f}}, {9, 3, 2, {a, b, c, d, e, f}},  // not orientations: unchanged
  };
  for (const Want& w : wants) {
    SCOPED_TRACE("orientation " + std::to_string(w.orientation));
    EXPECT_EQ(test::Difference(Oriented(stored, w.orientation), test::MakeBitmap(w.width, w.height, w.pixels)), "");
  }
}

TEST(JpegOrientation, DamagedExifBlocksAreIgnored) {
  const Bytes good = test::ExifBlock(false, 6);
  const std::span<const std::uint8_t> tiff(good.data() + 6, good.size() - 6);
  ASSERT_EQ(ExifOrientation(tiff), 6);
  const auto patched = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    Bytes t(tiff.begin(), tiff.end());
    std::copy(bytes.begin(), bytes.end(), t.begin() + static_cast<std::ptrdiff_t>(at));
    return t;
  };
  // Offsets in the TIFF block: 0 byte order, 2 magic, 4 IFD0 offset, 8 entry
  // count, 10 Make entry, 22 orientation entry (24 type, 26 count, 30 value).
  struct Damaged {
    const char* name;
    Bytes tiff;
  };
  const Damaged cases[] = {
      {"empty", {}},
      {"only the byte order", {'I', 'I'}},
      {"unknown byte order", patched(0, {'I', 'M'})},
      {"wrong magic number", patched(2, {43, 0})},
      {"IFD0 past the end", patched(4, {0xF0, 0xFF, 0xFF, 0xFF})},
      {"IFD0 at the very end", patched(4, {static_cast<std::uint8_t>(tiff.size()), 0, 0, 0})},
      {"entries cut off before the orientation", Bytes(tiff.begin(), tiff.begin() + 28)},
      {"entry count running past the end", [&] { Bytes t = patched(8, {0xFF, 0xFF}); t[22] = 0; return t; }()},
      {"orientation stored as a LONG", patched(24, {4, 0})},
      {"orientation with two values", patched(26, {2, 0, 0, 0})},
      {"orientation 0", patched(30, {0, 0})},
      {"orientation 9", patched(30, {9, 0})},
      {"orientation 0x0600", patched(30, {0, 6})},
  };
  for (const Damaged& d : cases) EXPECT_EQ(ExifOrientation(d.tiff), 1) << d.name;

  // And in a file: the picture decodes as stored.
  for (const Damaged& d : cases) {
    SCOPED_TRACE(d.name);
    test::JpegSource s = RgbSource(MarkedPicture());
    Bytes block = {'E', 'x', 'i', 'f', 0, 0};
    block.insert(block.end(), d.tiff.begin(), d.tiff.end());
    s.app1.push_back(block);
    EXPECT_EQ(test::Difference(DecodeJpeg(test::EncodeJpeg(s)), MarkedPicture(), kTolerance), "");
  }
}

TEST(JpegOrientation, AnApp1BlockThatIsNotExifIsIgnored) {
  test::JpegSource s = RgbSource(MarkedPicture());
  Bytes xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0};
  s.app1.push_back(xmp);
  s.app1.push_back(test::ExifBlock(true, 3));
  const Bitmap shown = DecodeJpeg(test::EncodeJpeg(s));
  EXPECT_TRUE(Near(CornerBlockCentre(shown, BottomRight), kRed));
}

}  // namespace
}  // namespace lmv
