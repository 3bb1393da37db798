/*
 * Tests lmv-render's picture files, argument checks, frame output and contact sheet. Bmp builds
 * BMP files byte by byte, so DecodeImageBytes can be given exact layouts and damaged variants.
 * Other tests write PNGs to a ScratchDir and read them back, sample the patterns at chosen pixels,
 * and compare written frames with frames composed directly through DrawTransitionStep. The sheet
 * test checks the first cell's label and frames at the offsets RenderSheet uses, and that the grid
 * holds every effect with less than one spare row.
 */
#include "tools/lmv-render/RenderTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/EffectTable.h"
#include "tools/lmv-render/ImageFiles.h"

namespace lmv::render {
namespace {

namespace fs = std::filesystem;

class ScratchDir {
 public:
  ScratchDir() {
    std::random_device rd;
    // A random number in the folder name keeps separate test runs from sharing a folder.
    path_ = fs::temp_directory_path() / ("lmv-render-test-" + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Writes v as four little-endian bytes, the byte order of BMP headers.
void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
void Put16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v));
  s.push_back(static_cast<char>(v >> 8));
}

// A BMP file with a 40-byte header; `rows` is the pixel data as stored.
std::string Bmp(int width, int height, int bits, const std::string& palette, const std::string& rows,
                std::uint32_t compression = 0) {
  // A 14-byte file header, then a 40-byte information header, then the palette and the pixel rows.
  std::string s = "BM";
  // The file size and the data offset both count the 54 header bytes plus the palette.
  Put32(s, static_cast<std::uint32_t>(14 + 40 + palette.size() + rows.size()));
  Put32(s, 0);
  Put32(s, static_cast<std::uint32_t>(14 + 40 + palette.size()));
  Put32(s, 40);
  Put32(s, static_cast<std::uint32_t>(width));
  Put32(s, static_cast<std::uint32_t>(height));
  Put16(s, 1);
  Put16(s, static_cast<std::uint16_t>(bits));
  Put32(s, compression);
  Put32(s, static_cast<std::uint32_t>(rows.size()));
  Put32(s, 2835);
  Put32(s, 2835);
  // The palette has four bytes per colour, so its size divided by 4 is the number of colours.
  Put32(s, static_cast<std::uint32_t>(palette.size() / 4));
  Put32(s, 0);
  return s + palette + rows;
}

TEST(RenderToolBmp, ReadsTheUsualLayouts) {
  // 24 bits, bottom-up, rows padded to 4 bytes: 3 x 2.
  std::string rows24("\x01\x02\x03" "\x04\x05\x06" "\x07\x08\x09" "\0\0\0", 12);
  rows24.append("\x0a\x0b\x0c" "\x0d\x0e\x0f" "\x10\x11\x12" "\0\0\0", 12);
  Bitmap b = DecodeImageBytes(Bmp(3, 2, 24, "", rows24));
  ASSERT_EQ(b.Width(), 3);
  ASSERT_EQ(b.Height(), 2);
  // Pixels are stored blue, green, red, so the bytes 01 02 03 read back as Rgb(3, 2, 1).
  EXPECT_EQ(b.PixelAt(0, 1), Rgb(3, 2, 1));  // the first stored row is the bottom one
  // The last pixel of the second stored row is the top row's last pixel, because the rows are
  // stored bottom-up.
  EXPECT_EQ(b.PixelAt(2, 0), Rgb(0x12, 0x11, 0x10));

  // 32 bits, top-down (negative height).
  const std::string rows32("\x01\x02\x03\xff" "\x04\x05\x06\xff", 8);
  // A negative height marks the rows as stored top-down, so the first stored pixel is (0, 0).
  b = DecodeImageBytes(Bmp(1, -2, 32, "", rows32));
  EXPECT_EQ(b.PixelAt(0, 0), Rgb(3, 2, 1));
  EXPECT_EQ(b.PixelAt(0, 1), Rgb(6, 5, 4));

  // 8 bits with a palette of two colours.
  const std::string palette("\x00\x00\xff\x00" "\x00\xff\x00\x00", 8);
  // The row bytes are indices 1 and 0 plus two bytes of padding, so the first pixel comes out
  // green and the second red.
  b = DecodeImageBytes(Bmp(2, 1, 8, palette, std::string("\x01\x00\0\0", 4)));
  EXPECT_EQ(b.PixelAt(0, 0), Rgb(0, 255, 0));
  EXPECT_EQ(b.PixelAt(1, 0), Rgb(255, 0, 0));
}

TEST(RenderToolBmp, RejectsDamagedFiles) {
  const std::string rows24(12, '\0');
  const std::string palette("\x00\x00\xff\x00", 4);
  const std::pair<const char*, std::string> cases[] = {
      {"truncated pixels", Bmp(3, 2, 24, "", rows24).substr(0, 14 + 40 + 20)},
      {"zero width", Bmp(0, 1, 24, "", rows24)},
      {"huge height", Bmp(1, 1 << 30, 24, "", rows24)},
      {"not a BMP", std::string(100, 'x')},
  };
  for (const auto& [name, bytes] : cases) EXPECT_THROW(DecodeImageBytes(bytes), ImageError) << name;
}

TEST(RenderToolFiles, PngRoundTripAndPatterns) {
  ScratchDir dir;
  const Bitmap grid = MakePattern("pattern:grid", 70, 50);
  WritePng(dir.path() / "grid.png", grid);
  const Bitmap back = ReadImage(dir.path() / "grid.png");
  // PNG is lossless, so the bitmap must come back exactly equal.
  EXPECT_TRUE(back == grid);
  EXPECT_EQ(MakePattern("pattern:solid:0a0B0c", 2, 2).PixelAt(1, 1), Rgb(10, 11, 12));
  EXPECT_EQ(MakePattern("pattern:gradient", 256, 2).PixelAt(255, 0), Rgb(255, 0, 128));
  // The two scenes: a sun over a dark sea; a blue sky over green grass.
  const Bitmap sunset = MakePattern("pattern:sunset", 160, 120);
  // At 160 by 120, pixel (109, 66) has u of about 0.684 and v of about 0.554, close to the sun's
  // centre, so it is bright yellow.
  EXPECT_GT(RedOf(sunset.PixelAt(109, 66)), 240);
  EXPECT_GT(GreenOf(sunset.PixelAt(109, 66)), 180);
  // Near the bottom edge (v of about 0.96) the sea is at its darkest.
  EXPECT_LT(RedOf(sunset.PixelAt(10, 115)), 60);
  const Bitmap meadow = MakePattern("pattern:meadow", 160, 120);
  EXPECT_GT(BlueOf(meadow.PixelAt(80, 2)), RedOf(meadow.PixelAt(80, 2)));
  EXPECT_GT(GreenOf(meadow.PixelAt(3, 117)), RedOf(meadow.PixelAt(3, 117)));
  // Drawing the scene again must give the same bitmap; the flower hash has no random input.
  EXPECT_TRUE(MakePattern("pattern:meadow", 160, 120) == meadow);
  // A 1 by 1 scene must be drawn without error.
  EXPECT_EQ(MakePattern("pattern:sunset", 1, 1).Width(), 1);
  EXPECT_THROW(MakePattern("pattern:nothing", 2, 2), ImageError);
  EXPECT_THROW(MakePattern("pattern:solid:12345", 2, 2), ImageError);
  std::ofstream(dir.path() / "text.png") << "hello";
  EXPECT_THROW(ReadImage(dir.path() / "text.png"), ImageError);
  EXPECT_THROW(ReadImage(dir.path() / "missing.png"), ImageError);
}

TEST(RenderToolArguments, AreCheckedBeforeAnythingIsDrawn) {
  using Args = std::vector<std::string>;
  const Args good = {"--effect", "5", "--from", "pattern:grid", "--to", "pattern:checker", "--progress", "0,50,100",
                     "--out", "x"};
  RenderOptions o = ParseArguments(good);
  EXPECT_EQ(o.progress, (std::vector<int>{0, 50, 100}));
  EXPECT_EQ(o.seed, 0u);
  // The seed is given in hexadecimal and the size with a lower-case x.
  Args withSeed = good;
  withSeed.insert(withSeed.end(), {"--seed", "0xDEADBEEF", "--size", "64x48"});
  o = ParseArguments(withSeed);
  EXPECT_EQ(o.seed, 0xDEADBEEFu);
  EXPECT_EQ(o.size->width, 64);
  EXPECT_EQ(o.size->height, 48);

  const Args bad[] = {
      {},
      {"--effect", "5", "--from", "a", "--to", "b", "--progress", "101", "--out", "x"},
      {"--effect", "5", "--from", "a", "--to", "b", "--progress", "5,,6", "--out", "x"},
      {"--effect", "5", "--from", "a", "--to", "b", "--progress", "5", "--out", "x", "--size", "64"},
      {"--effect", "5", "--from", "a", "--to", "b", "--progress", "5", "--out", "x", "--seed", "-1"},
      {"--sheet", "--from", "a", "--to", "b", "--progress", "5", "--out", "x.png"},  // no --size
      {"--effect", "5", "--from", "a", "--to", "b", "--progress", "5", "--out"},
      {"--effect", "5", "--from", "a", "--to", "b", "--progress", "5", "--out", "x", "--frobnicate"},
  };
  for (const Args& args : bad) EXPECT_THROW(ParseArguments(args), UsageError) << ::testing::PrintToString(args);

  EXPECT_EQ(ResolveEffect("5"), 5);
  // Names are matched whatever their case.
  EXPECT_EQ(ResolveEffect("reveal from LEFT"), 5);
  EXPECT_EQ(ResolveEffect("Expand from bottom"), 18);
  // One past the highest effect number.
  EXPECT_THROW(ResolveEffect("173"), UsageError);
  EXPECT_THROW(ResolveEffect("Nothing"), UsageError);
}

TEST(RenderToolFrames, AreTheOldFrameTheEffectAndThePicture) {
  ScratchDir dir;
  // Patterns are drawn directly at 40 by 30, so no file is read.
  RenderOptions o = ParseArguments({"--effect", "Reveal from left", "--from", "pattern:grid", "--to",
                                    "pattern:gradient", "--progress", "0,50,100", "--out",
                                    (dir.path() / "frames").string(), "--size", "40x30"});
  const auto written = RenderFrames(o);
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[1].filename(), "e005-p050.png");
  const Bitmap old = MakePattern("pattern:grid", 40, 30), picture = MakePattern("pattern:gradient", 40, 30);
  // Progress 0 must equal the old picture, and 100 the new one.
  EXPECT_TRUE(ReadImage(written[0]) == old);
  Bitmap half = old;
  // The middle frame must equal what DrawTransitionStep draws over a copy of the old picture.
  DrawTransitionStep(half, picture, 5, 50);
  EXPECT_TRUE(ReadImage(written[1]) == half);
  EXPECT_TRUE(ReadImage(written[2]) == picture);
}

TEST(RenderToolFrames, PicturesOfDifferentSizesNeedSize) {
  ScratchDir dir;
  WritePng(dir.path() / "small.png", MakePattern("pattern:grid", 20, 10));
  WritePng(dir.path() / "large.png", MakePattern("pattern:gradient", 40, 20));
  RenderOptions o = ParseArguments({"--effect", "1", "--from", (dir.path() / "small.png").string(), "--to",
                                    (dir.path() / "large.png").string(), "--progress", "100", "--out",
                                    dir.path().string()});
  // Without --size, a 20 by 10 and a 40 by 20 picture cannot be paired.
  EXPECT_THROW(LoadPictures(o), UsageError);
  o.size = PictureSize{20, 10};
  o.seed = 77;
  const Pictures p = LoadPictures(o);
  EXPECT_EQ(p.picture.Width(), 20);
  // Scaled by nearest pixel: the last pixel comes from the last two of each line.
  const Bitmap large = MakePattern("pattern:gradient", 40, 20);
  // Halving the size maps the last pixel to one of the last two columns and rows of the large
  // picture; the test accepts any of the four.
  const Pixel last = p.picture.PixelAt(19, 9);
  EXPECT_TRUE(last == large.PixelAt(38, 18) || last == large.PixelAt(39, 19) || last == large.PixelAt(38, 19) ||
              last == large.PixelAt(39, 18));
  EXPECT_EQ(p.picture.Identity(), 77u);
  // The grid is drawn at the default 320 by 240 and the file is 40 by 20, so Main reports the
  // mismatch as a usage error, code 2.
  EXPECT_EQ(Main({"--effect", "1", "--from", "pattern:grid", "--to", (dir.path() / "large.png").string(),
                  "--progress", "50", "--out", dir.path().string()}),
            2);
}

TEST(RenderToolSheet, HasALabelledCellPerEffect) {
  Pictures p{Bitmap(16, 12, Rgb(0, 0, 255)), Bitmap(16, 12, Rgb(255, 0, 0))};
  // Two 16 by 12 frames per cell give cells of 34 by 23, as in RenderSheet's own arithmetic.
  const Bitmap sheet = RenderSheet(p, {0, 100});
  // The first cell: its label at the top left, then the old and the new frame.
  bool labelled = false;
  // The label starts at the 8-pixel margin and is 7 pixels high, so some label pixel must lie in
  // this box.
  for (int y = 8; y < 15; ++y)
    for (int x = 8; x < 30; ++x) labelled |= sheet.PixelAt(x, y) == Rgb(240, 240, 240);
  EXPECT_TRUE(labelled);
  // The frames start kLabel = 11 pixels below the cell's top; the first frame is progress 0, which
  // is the blue old picture.
  EXPECT_EQ(sheet.PixelAt(8, 8 + 11), Rgb(0, 0, 255));
  // The second frame starts 16 + 2 pixels to the right and shows the red new picture.
  EXPECT_EQ(sheet.PixelAt(8 + 16 + 2, 8 + 11), Rgb(255, 0, 0));
  // 172 cells of 34 x 23 (with margins of 8) in a grid about 4:3.
  const int cells = (sheet.Width() - 8) / (34 + 8) * ((sheet.Height() - 8) / (23 + 8));
  EXPECT_GE(cells, 172);
  // Fewer than one spare row of cells means the row count was rounded up only as far as needed.
  EXPECT_LT(cells, 172 + (sheet.Width() - 8) / (34 + 8));
}

}  // namespace
}  // namespace lmv::render
