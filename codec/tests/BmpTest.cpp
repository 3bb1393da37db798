// BMP decoding from files built byte by byte: every depth, the header
// variants, bit fields, run-length coding and both row orders.

#include <gtest/gtest.h>

#include "codec/Picture.h"
#include "codec/tests/TestPictures.h"

namespace lmv {
namespace {

using test::Bytes;

// The parts of a BMP file a case chooses; Build() lays them out.
struct BmpFile {
  std::uint32_t headerSize = 40;
  std::int32_t width = 0;
  std::int32_t height = 0;
  unsigned bitsPerPixel = 24;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  std::vector<std::uint32_t> masks;  // written after a 40-byte header, inside longer ones
  std::vector<Pixel> palette;        // written as 3-byte entries after a 12-byte header
  Bytes pixels;                      // the rows as stored, padding included

  Bytes Build() const {
    test::ByteWriter w;
    w.text("BM").u32(0).u32(0).u32(0);  // size and offset patched below
    w.u32(headerSize);
    if (headerSize == 12) {
      w.u16(static_cast<unsigned>(width)).u16(static_cast<unsigned>(height)).u16(1).u16(bitsPerPixel);
    } else {
      w.u32(static_cast<std::uint32_t>(width)).u32(static_cast<std::uint32_t>(height)).u16(1).u16(bitsPerPixel);
      w.u32(compression).u32(static_cast<std::uint32_t>(pixels.size())).u32(2835).u32(2835).u32(colorsUsed).u32(0);
      const bool masksInside = headerSize > 40;
      if (masksInside) {
        // Three masks in a 52-byte header, four in the longer ones.
        for (std::size_t i = 0; i < (headerSize == 52 ? 3u : 4u); ++i) w.u32(i < masks.size() ? masks[i] : 0);
      }
      while (w.size() < 14 + headerSize) w.u8(0);  // colour space fields, left empty
      if (!masksInside) {
        for (std::uint32_t m : masks) w.u32(m);
      }
    }
    for (Pixel p : palette) {
      w.u8(BlueOf(p)).u8(GreenOf(p)).u8(RedOf(p));
      if (headerSize != 12) w.u8(0);
    }
    w.patchU32(10, static_cast<std::uint32_t>(w.size()));
    w.bytes(pixels);
    w.patchU32(2, static_cast<std::uint32_t>(w.size()));
    return w.take();
  }
};

constexpr Pixel kBlack = Rgb(0, 0, 0);
constexpr Pixel P0 = Rgb(10, 20, 30), P1 = Rgb(200, 100, 50), P2 = Rgb(0, 255, 0), P3 = Rgb(255, 255, 255);
constexpr Pixel R = Rgb(255, 0, 0), G = Rgb(0, 255, 0), B = Rgb(0, 0, 255), W = Rgb(255, 255, 255);

struct BmpCase {
  const char* name;
  BmpFile file;
  std::vector<Pixel> expected;  // top row first
};

std::vector<BmpCase> Cases() {
  std::vector<BmpCase> cases;
  // 1 bit, 10 wide: two bytes of indices (highest bit first) and two of padding per row.
  cases.push_back({"OneBit", {.width = 10, .height = 2, .bitsPerPixel = 1, .palette = {P0, P1},
                              .pixels = {0b10110000, 0b01000000, 0, 0,    // bottom row
                                         0b01001111, 0b11000000, 0, 0}},  // top row
                   {P0, P1, P0, P0, P1, P1, P1, P1, P1, P1,
                    P1, P0, P1, P1, P0, P0, P0, P0, P0, P1}});
  cases.push_back({"TwoBit", {.width = 5, .height = 1, .bitsPerPixel = 2, .palette = {P0, P1, P2, P3},
                              .pixels = {0b00011011, 0b10000000, 0, 0}},
                   {P0, P1, P2, P3, P2}});
  cases.push_back({"FourBit", {.width = 3, .height = 2, .bitsPerPixel = 4, .palette = {P0, P1, P2, P3},
                               .pixels = {0x32, 0x10, 0, 0, 0x01, 0x20, 0, 0}},
                   {P0, P1, P2, P3, P2, P1}});
  // Two palette entries only: index 5 lies past the end and is black.
  cases.push_back({"EightBitShortPalette", {.width = 3, .height = 1, .bitsPerPixel = 8, .colorsUsed = 2,
                                            .palette = {P0, P1}, .pixels = {1, 5, 0, 0}},
                   {P1, kBlack, P0}});
  // The palette claims 256 entries, but the pixel data begins after three.
  cases.push_back({"PaletteCutShortByThePixelOffset",
                   {.width = 4, .height = 1, .bitsPerPixel = 8, .palette = {P0, P1, P2}, .pixels = {2, 1, 0, 3}},
                   {P2, P1, P0, kBlack}});
  // 16 bits without bit fields: 5-5-5. 0x7C00 red, 0x03E0 green, 0x001F blue; 0x4210 is 16/31 of each.
  cases.push_back({"SixteenBit555", {.width = 2, .height = 2, .bitsPerPixel = 16,
                                     .pixels = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42}},
                   {B, Rgb(132, 132, 132), R, G}});
  cases.push_back({"SixteenBit565", {.width = 3, .height = 1, .bitsPerPixel = 16, .compression = 3,
                                     .masks = {0xF800, 0x07E0, 0x001F},
                                     .pixels = {0x00, 0xF8, 0xE0, 0x07, 0x20, 0x04, 0, 0}},
                   // 0x0420: green 33 of 63 -> 134
                   {R, G, Rgb(0, 134, 0)}});
  cases.push_back({"TwentyFourBit", {.width = 3, .height = 2, .bitsPerPixel = 24,
                                     .pixels = {30, 20, 10, 50, 100, 200, 255, 255, 255, 0, 0, 0,
                                                255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}},
                   {B, G, R, P0, P1, W}});
  // The fourth byte of each stored pixel is ignored.
  cases.push_back({"ThirtyTwoBit", {.width = 2, .height = 1, .bitsPerPixel = 32,
                                    .pixels = {30, 20, 10, 0xFF, 50, 100, 200, 0x80}},
                   {P0, P1}});
  // Bit fields in another order: red in the low byte.
  cases.push_back({"ThirtyTwoBitFieldsSwapped", {.width = 2, .height = 1, .bitsPerPixel = 32, .compression = 3,
                                                 .masks = {0x000000FF, 0x0000FF00, 0x00FF0000},
                                                 .pixels = {10, 20, 30, 0, 200, 100, 50, 0}},
                   {P0, P1}});
  // Ten bits per channel (2-10-10-10): 1023 -> 255, 512 -> 128.
  cases.push_back({"ThirtyTwoBitFieldsTenBits", {.width = 2, .height = 1, .bitsPerPixel = 32, .compression = 3,
                                                 .masks = {0x3FF00000, 0x000FFC00, 0x000003FF},
                                                 .pixels = {0x00, 0x00, 0xF0, 0x3F, 0xFF, 0x03, 0x00, 0x20}},
                   {R, Rgb(128, 0, 255)}});
  // Alpha bit fields: the fourth mask after a 40-byte header.
  cases.push_back({"AlphaBitFields", {.width = 1, .height = 1, .bitsPerPixel = 32, .compression = 6,
                                      .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                                      .pixels = {50, 100, 200, 0}},
                   {P1}});
  cases.push_back({"TopDown", {.width = 2, .height = -2, .bitsPerPixel = 24,
                               .pixels = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}},
                   {R, G, B, W}});
  cases.push_back({"CoreHeaderEightBit", {.headerSize = 12, .width = 3, .height = 2, .bitsPerPixel = 8,
                                          .palette = {P0, P1, P2, P3}, .pixels = {0, 1, 2, 0, 3, 3, 0, 0}},
                   {P3, P3, P0, P0, P1, P2}});
  cases.push_back({"CoreHeaderTwentyFourBit", {.headerSize = 12, .width = 1, .height = 2, .bitsPerPixel = 24,
                                               .pixels = {255, 0, 0, 0, 0, 0, 255, 0}},
                   {R, B}});
  cases.push_back({"V4HeaderBitFields", {.headerSize = 108, .width = 2, .height = 1, .bitsPerPixel = 32,
                                         .compression = 3, .masks = {0x0000FF00, 0x00FF0000, 0xFF000000},
                                         .pixels = {0, 10, 20, 30, 0, 200, 100, 50}},
                   {P0, P1}});
  cases.push_back({"V5HeaderSixteenBit565", {.headerSize = 124, .width = 2, .height = 1, .bitsPerPixel = 16,
                                             .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
                                             .pixels = {0x1F, 0x00, 0xFF, 0xFF}},
                   {B, W}});
  // A 56-byte header with masks that the file's compression does not use.
  cases.push_back({"V3HeaderPlain", {.headerSize = 56, .width = 1, .height = 1, .bitsPerPixel = 24,
                                     .masks = {0xFF, 0xFF00, 0xFF0000}, .pixels = {30, 20, 10, 0}},
                   {P0}});

  // RLE8, 5 x 4, bottom row first:
  //   row 0: a run of 3 x index 1, a literal of 3 (1 pad byte) cut at the edge, end of line
  //   row 1: a delta of 2 right and 1 up -> row 2, x 2; a run of 2 x index 2; end of line
  //   row 3: a literal of 4, then end of bitmap
  // Row 1 and the skipped pixels stay black.
  cases.push_back({"Rle8", {.width = 5, .height = 4, .bitsPerPixel = 8, .compression = 1,
                            .palette = {P0, P1, P2, P3},
                            .pixels = {3, 1, 0, 3, 3, 0, 2, 0, 0, 0,  //
                                       0, 2, 2, 1, 2, 2, 0, 0,        //
                                       0, 4, 0, 1, 2, 3, 0, 1}},
                   {P0, P1, P2, P3, kBlack,          //
                    kBlack, kBlack, P2, P2, kBlack,  //
                    kBlack, kBlack, kBlack, kBlack, kBlack,  //
                    P1, P1, P1, P3, P0}});
  // RLE4, 6 x 2:
  //   row 0: a run of 5 alternating the nibbles 1 and 2; a literal of 3 (two
  //          bytes, even already) cut at the edge; end of line
  //   row 1: a literal of 5 (three bytes and a pad byte); end of bitmap
  cases.push_back({"Rle4", {.width = 6, .height = 2, .bitsPerPixel = 4, .compression = 2,
                            .palette = {P0, P1, P2, P3},
                            .pixels = {5, 0x12, 0, 3, 0x30, 0x10, 0, 0,  //
                                       0, 5, 0x01, 0x23, 0x10, 0, 0, 1}},
                   {P0, P1, P2, P3, P1, kBlack,  //
                    P1, P2, P1, P2, P1, P3}});
  // The last row without its padding.
  cases.push_back({"LastRowUnpadded", {.width = 1, .height = 2, .bitsPerPixel = 24,
                                       .pixels = {255, 0, 0, 0, 0, 0, 255}},
                   {R, B}});
  // The stream ends after the last row's end of line without an end-of-bitmap.
  cases.push_back({"Rle8EndsWithTheLastRow", {.width = 2, .height = 2, .bitsPerPixel = 8, .compression = 1,
                                              .palette = {P0, P1}, .pixels = {2, 1, 0, 0, 1, 0, 0, 0}},
                   {P0, kBlack, P1, P1}});
  return cases;
}

TEST(BmpDecode, GivesTheStoredPixels) {
  for (const BmpCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const int w = c.file.width, h = c.file.height < 0 ? -c.file.height : c.file.height;
    Bitmap decoded;
    ASSERT_NO_THROW(decoded = DecodeBmp(c.file.Build()));
    EXPECT_EQ(test::Difference(decoded, test::MakeBitmap(w, h, c.expected)), "");
  }
}

// The palette and the masks of a bit-field file are read from where the
// header says, not from fixed places: the same pixels through every header.
TEST(BmpDecode, EveryHeaderSizeReadsTheSamePicture) {
  for (std::uint32_t headerSize : {40u, 52u, 56u, 108u, 124u}) {
    SCOPED_TRACE(headerSize);
    BmpFile f{.headerSize = headerSize, .width = 2, .height = 1, .bitsPerPixel = 16, .compression = 3,
              .masks = {0xF800, 0x07E0, 0x001F}, .pixels = {0x00, 0xF8, 0x1F, 0x00}};
    EXPECT_EQ(test::Difference(DecodeBmp(f.Build()), test::MakeBitmap(2, 1, {R, B})), "");
    BmpFile p{.headerSize = headerSize, .width = 2, .height = 1, .bitsPerPixel = 8, .palette = {P0, P1},
              .pixels = {1, 0, 0, 0}};
    EXPECT_EQ(test::Difference(DecodeBmp(p.Build()), test::MakeBitmap(2, 1, {P1, P0})), "");
  }
}

}  // namespace
}  // namespace lmv
