// The header probe: the size of a picture read from its header alone, the
// files it refuses, how few bytes it reads, and its agreement with the
// decoders (whatever decodes also passes the probe, at the same size).

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "codec/Picture.h"
#include "codec/tests/TestPictures.h"

namespace lmv {
namespace {

using test::Bytes;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The first n bytes; n must not exceed b.size(), as the iterator arithmetic is not checked.
Bytes Cut(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

// A picture of diagonal stripes, in colour or grey.
test::JpegSource Stripes(int width, int height, bool grey = false) {
  Bitmap b(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) b.SetPixel(x, y, (x + y) % 8 < 4 ? Rgb(200, 90, 20) : Rgb(20, 90, 200));
  }
  test::JpegSource s = test::RgbSource(b);
  // For grey, only the red sample of each RGB triple is kept, moved down in place. Index i is
  // written from index i*3, which is never below i, so no sample is overwritten before it is read:
  // samples 0, 3, 6 go to 0, 1, 2. The resize then drops the last two thirds.
  if (grey) {
    s.components = 1;
    s.input = s.stored = JCS_GRAYSCALE;
    for (std::size_t i = 0; i < s.samples.size() / 3; ++i) s.samples[i] = s.samples[i * 3];
    s.samples.resize(s.samples.size() / 3);
  }
  return s;
}

// change, when given, edits the source (progressive, arithmetic, EXIF block) before it is encoded.
Bytes Jpeg(int width, int height, void (*change)(test::JpegSource&) = nullptr) {
  test::JpegSource s = Stripes(width, height);
  if (change) change(s);
  return test::EncodeJpeg(s);
}

Bytes Png(int width, int height, int colorType = PNG_COLOR_TYPE_RGB, int depth = 8, bool interlaced = false) {
  test::PngSource s;
  s.width = width;
  s.height = height;
  s.colorType = colorType;
  s.bitDepth = depth;
  s.interlaced = interlaced;
  // Grey and palette count as one channel. rowBytes rounds the bits up to whole bytes: 7 pixels at
  // 2 bits give (14 + 7) / 8 = 2 bytes, and 5 RGBA pixels at 16 bits give 40.
  const int channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * channels * depth + 7) / 8;
  if (colorType == PNG_COLOR_TYPE_PALETTE) s.palette = {{1, 2, 3}, {200, 100, 50}, {9, 9, 9}, {0, 255, 0}};
  for (int y = 0; y < height; ++y) {
    Bytes row(rowBytes);
    for (std::size_t i = 0; i < rowBytes; ++i) {
      // Palette indices 0 to 2 at every depth.
      row[i] = static_cast<std::uint8_t>(colorType == PNG_COLOR_TYPE_PALETTE ? 0x12 : i * 9 + y);
    }
    s.rows.push_back(row);
  }
  return test::EncodePng(s);
}

// A BMP with a 40-byte header (12 for an OS/2 one) whose rows are all there.
Bytes Bmp(int width, int height, unsigned bpp = 24, std::uint32_t headerSize = 40, std::uint32_t compression = 0) {
  // Rows are padded to 4 bytes: 6 pixels at 24 bits are 18 bytes, and (144 + 31) / 32 * 4 gives
  // 20.
  const std::size_t stride = (static_cast<std::size_t>(width) * bpp + 31) / 32 * 4;
  // A palette has 2^bpp entries, 3 bytes each in the 12-byte header and 4 otherwise; 8 bits in an
  // OS/2 file give 768 bytes.
  const std::size_t palette = bpp <= 8 ? (std::size_t{1} << bpp) * (headerSize == 12 ? 3 : 4) : 0;
  const std::size_t masks = compression == 3 ? 12 : 0;
  // The pixels start after the 14-byte file header, the info header, the three 4-byte masks that
  // compression 3 adds, and the palette.
  const std::uint32_t offset = static_cast<std::uint32_t>(14 + headerSize + masks + palette);
  const Bytes rle = {4, 1, 0, 1};  // a run of four, then the end of the bitmap
  // A negative height marks a top-down file, so the size uses its absolute value. A run-length
  // file holds only the four RLE bytes.
  const std::size_t pixels = compression == 1 ? rle.size() : stride * static_cast<std::size_t>(std::abs(height));
  test::ByteWriter w;
  // File header: "BM", the total size, four reserved bytes, and the offset of the pixels. Then
  // comes the size that selects the header layout.
  w.text("BM").u32(static_cast<std::uint32_t>(offset + pixels)).u32(0).u32(offset).u32(headerSize);
  if (headerSize == 12) {
    // The 12-byte header holds 16-bit width, height, planes and bits per pixel.
    w.u16(static_cast<unsigned>(width)).u16(static_cast<unsigned>(height)).u16(1).u16(bpp);
  } else {
    w.u32(static_cast<std::uint32_t>(width)).u32(static_cast<std::uint32_t>(height)).u16(1).u16(bpp);
    w.u32(compression).u32(static_cast<std::uint32_t>(pixels)).u32(2835).u32(2835).u32(0).u32(0);
  }
  if (masks) w.u32(0xFF0000).u32(0xFF00).u32(0xFF);
  while (w.size() < offset) w.u8(0x40);
  if (compression == 1) {
    w.bytes(rle);
  } else {
    // The pixel bytes are i * 13 cut to 8 bits, so the file's content varies.
    for (std::size_t i = 0; i < pixels; ++i) w.u8(static_cast<unsigned>(i * 13));
  }
  return w.take();
}

// DecodeError becomes nullopt, with its message stored in *error when a string is given. Any other
// exception leaves Probed.
std::optional<PictureSize> Probed(const Bytes& bytes, PictureKind kind, std::string* error = nullptr) {
  try {
    return ProbePicture(bytes, kind);
  } catch (const DecodeError& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

// A string form, so a failing EXPECT_EQ prints the size or "refused".
std::string Shown(const std::optional<PictureSize>& size) {
  return size ? std::to_string(size->width) + " x " + std::to_string(size->height) : "refused";
}

// Only a complete signature counts: both bytes "BM", the three bytes FF D8 FF, or all eight PNG
// bytes. Anything shorter, or another format's signature, gives None.
TEST(PictureKindOfBytes, TheSignatureDecidesNotTheName) {
  struct Case {
    Bytes head;
    PictureKind kind;
  } cases[] = {
      {{}, PictureKind::None},
      {Text("BM"), PictureKind::Bmp},
      {Text("B"), PictureKind::None},
      {{0xFF, 0xD8, 0xFF}, PictureKind::Jpeg},
      {{0xFF, 0xD8}, PictureKind::None},
      {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, PictureKind::Png},
      {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, PictureKind::None},
      {Text("GIF89a"), PictureKind::None},
      {Text("hello, world"), PictureKind::None},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureKindOfBytes(c.head), c.kind) << c.head.size() << " bytes";
}

// Every kind, good and bad: what the probe says of each file.
TEST(ProbePicture, TableOfFiles) {
  const Bytes jpeg = Jpeg(40, 24);
  const Bytes png = Png(9, 5);
  const Bytes bmp = Bmp(6, 4);
  // The JPEG frame header (SOF0) and where the PNG header's CRC lies.
  const std::uint8_t sof0[] = {0xFF, 0xC0};
  // SOF0 is marker FF C0, then two length bytes, one precision byte, then the height. Cutting at
  // sofAt + 6 therefore keeps only the height's first byte.
  const auto sof = std::search(jpeg.begin(), jpeg.end(), std::begin(sof0), std::end(sof0));
  ASSERT_NE(sof, jpeg.end());
  const std::size_t sofAt = static_cast<std::size_t>(sof - jpeg.begin());
  Bytes badCrc = png;
  // The IHDR CRC follows the 8-byte signature, the 4-byte length, the 4-byte type and 13 data
  // bytes. It therefore occupies bytes 29 to 32, so byte 30 is inside it.
  badCrc[30] ^= 0x40;
  Bytes noRows = Bmp(6, 4);
  // The 6 x 4 BMP has 4 rows of 20 bytes; dropping 30 bytes leaves its last rows incomplete.
  noRows.resize(noRows.size() - 30);
  // An unknown chunk before the header chunk, which the format forbids.
  Bytes chunkFirst(png.begin(), png.begin() + 8);
  // Chunk length 2, type "xxXx", data 1 and 2, then four CRC bytes; it is placed straight after
  // the signature.
  const std::uint8_t unknown[] = {0, 0, 0, 2, 'x', 'x', 'X', 'x', 1, 2, 0, 0, 0, 0};
  chunkFirst.insert(chunkFirst.end(), std::begin(unknown), std::end(unknown));
  chunkFirst.insert(chunkFirst.end(), png.begin() + 8, png.end());
  Bytes huge = Bmp(6, 4);
  // Bytes 18 to 20 are the low three bytes of the little-endian width, which follows the 14-byte
  // file header and the 4-byte header size. The width becomes 0x0FFFFF.
  huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0x0F;  // about a million pixels wide
  // Cutting the PNG at 33 bytes keeps the signature and the whole 25-byte IHDR chunk, yet the file
  // is still refused. EXIF orientation 6 makes the probe report 24 x 40 for the stored 40 x 24.
  struct Case {
    const char* what;
    PictureKind kind;
    Bytes bytes;
    std::optional<PictureSize> size;  // none: refused
  } cases[] = {
      {"empty JPEG", PictureKind::Jpeg, {}, std::nullopt},
      {"empty PNG", PictureKind::Png, {}, std::nullopt},
      {"empty BMP", PictureKind::Bmp, {}, std::nullopt},
      {"text as JPEG", PictureKind::Jpeg, Text("This is not a picture.\r\n"), std::nullopt},
      {"text as PNG", PictureKind::Png, Text("This is not a picture, it is a longer text.\r\n"), std::nullopt},
      {"text as BMP", PictureKind::Bmp, Text("This is not a picture.\r\n"), std::nullopt},
      {"PNG as JPEG", PictureKind::Jpeg, png, std::nullopt},
      {"JPEG as BMP", PictureKind::Bmp, jpeg, std::nullopt},
      {"BMP as PNG", PictureKind::Png, bmp, std::nullopt},
      {"JPEG cut inside its frame header", PictureKind::Jpeg, Cut(jpeg, sofAt + 6), std::nullopt},
      {"JPEG cut after its signature", PictureKind::Jpeg, Cut(jpeg, 3), std::nullopt},
      {"PNG cut inside its header", PictureKind::Png, Cut(png, 20), std::nullopt},
      {"PNG with nothing after its header", PictureKind::Png, Cut(png, 33), std::nullopt},
      {"PNG header with a wrong CRC", PictureKind::Png, badCrc, std::nullopt},
      {"PNG with a chunk before its header", PictureKind::Png, chunkFirst, std::nullopt},
      {"BMP cut inside its header", PictureKind::Bmp, Cut(bmp, 30), std::nullopt},
      {"BMP whose rows are cut short", PictureKind::Bmp, noRows, std::nullopt},
      {"BMP too large for a bitmap", PictureKind::Bmp, huge, std::nullopt},
      {"BMP of 15 bits per pixel", PictureKind::Bmp, Bmp(6, 4, 15), std::nullopt},
      {"baseline JPEG", PictureKind::Jpeg, jpeg, PictureSize{40, 24}},
      {"greyscale JPEG", PictureKind::Jpeg, test::EncodeJpeg(Stripes(17, 9, true)), PictureSize{17, 9}},
      {"progressive JPEG", PictureKind::Jpeg, Jpeg(33, 20, [](test::JpegSource& s) { s.progressive = true; }),
       PictureSize{33, 20}},
      {"arithmetic-coded JPEG", PictureKind::Jpeg, Jpeg(16, 16, [](test::JpegSource& s) { s.arithmetic = true; }),
       PictureSize{16, 16}},
      {"JPEG turned by its EXIF orientation", PictureKind::Jpeg,
       Jpeg(40, 24, [](test::JpegSource& s) { s.app1.push_back(test::ExifBlock(true, 6)); }), PictureSize{24, 40}},
      {"RGB PNG", PictureKind::Png, png, PictureSize{9, 5}},
      {"2-bit palette PNG", PictureKind::Png, Png(7, 3, PNG_COLOR_TYPE_PALETTE, 2), PictureSize{7, 3}},
      {"16-bit interlaced RGBA PNG", PictureKind::Png, Png(5, 11, PNG_COLOR_TYPE_RGB_ALPHA, 16, true),
       PictureSize{5, 11}},
      {"1-bit grey PNG", PictureKind::Png, Png(12, 2, PNG_COLOR_TYPE_GRAY, 1), PictureSize{12, 2}},
      {"24-bit BMP", PictureKind::Bmp, bmp, PictureSize{6, 4}},
      {"top-down BMP with bit fields", PictureKind::Bmp, Bmp(5, -3, 32, 40, 3), PictureSize{5, 3}},
      {"OS/2 BMP with a palette", PictureKind::Bmp, Bmp(10, 2, 8, 12), PictureSize{10, 2}},
      {"run-length coded BMP", PictureKind::Bmp, Bmp(4, 1, 8, 40, 1), PictureSize{4, 1}},
  };
  // libpng itself would pass over the chunk; the decoder refuses it as the probe does.
  EXPECT_THROW(DecodePng(chunkFirst), DecodeError);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const std::optional<PictureSize> size = Probed(c.bytes, c.kind, &error);
    EXPECT_EQ(Shown(size), Shown(c.size)) << error;
    // Each accepted file must also decode, to the very size the probe gave.
    if (c.size) {
      // The decoder agrees with the good ones.
      const Bitmap decoded = DecodePicture(c.bytes, c.kind);
      EXPECT_EQ((PictureSize{decoded.Width(), decoded.Height()}), *c.size);
    }
  }
}

// A source that counts what it is asked for and can fail.
class CountingSource : public ByteSource {
 public:
  // bytes_ is declared before memory_, so it is already built when memory_ is made from it.
  explicit CountingSource(const Bytes& bytes) : bytes_(bytes), memory_(bytes_) {}
  std::uint64_t Size() override { return bytes_.size(); }
  // A set fails throws before any read. Otherwise read adds up the bytes actually returned, and
  // furthest keeps the highest end reached.
  std::size_t Read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (fails) throw std::runtime_error("the disk went away");
    const std::size_t n = memory_.Read(offset, out);
    read += n;
    furthest = std::max<std::uint64_t>(furthest, offset + n);
    return n;
  }
  bool fails = false;
  std::uint64_t read = 0, furthest = 0;

 private:
  Bytes bytes_;
  MemoryByteSource memory_;
};

// A long marker segment right after the JPEG signature, as cameras write
// colour profiles and previews.
Bytes WithLongSegment(const Bytes& jpeg, std::uint8_t marker) {
  // The segment goes after the 2-byte start marker. Its length 0xFFFF counts its own two bytes, so
  // 65533 payload bytes follow before the rest of the original file.
  Bytes b;
  b.reserve(jpeg.size() + 0x10000);
  b.insert(b.end(), jpeg.begin(), jpeg.begin() + 2);
  b.insert(b.end(), {0xFF, marker, 0xFF, 0xFF});
  b.insert(b.end(), 0xFFFF - 2, 0x5A);
  b.insert(b.end(), jpeg.begin() + 2, jpeg.end());
  return b;
}

// PNG needs only the signature and IHDR (8 + 25 bytes). The BMP bound allows the 14-byte file
// header, an info header of up to 124 bytes, and 16 more. A long JPEG segment must be skipped, not
// read, to stay within two blocks of 4096.
TEST(ProbePicture, ReadsOnlyTheHeader) {
  struct Case {
    const char* what;
    PictureKind kind;
    Bytes bytes;
    std::uint64_t mostRead;
  } cases[] = {
      {"PNG", PictureKind::Png, Png(600, 400), 33},
      {"BMP", PictureKind::Bmp, Bmp(600, 400), 14 + 124 + 16},
      {"JPEG", PictureKind::Jpeg, Jpeg(1200, 900), 4096},
      {"JPEG with a colour profile of 64 KiB", PictureKind::Jpeg, WithLongSegment(Jpeg(1200, 900), 0xE2), 2 * 4096},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingSource source(c.bytes);
    ASSERT_NO_THROW(ProbePicture(source, c.kind));
    EXPECT_LE(source.read, c.mostRead) << "of " << c.bytes.size() << " bytes";
    // Each file is more than four times the bound, so staying under it shows the pixels were not
    // read.
    EXPECT_GT(c.bytes.size(), 4 * c.mostRead);
  }
}

// Every Read throws a std::runtime_error. The probe must let it out unchanged, neither swallowing
// it nor turning it into a DecodeError. The DecodeError handler comes first so that a converted
// failure is reported as such.
TEST(ProbePicture, FailuresOfTheSourcePassThrough) {
  for (PictureKind kind : {PictureKind::Jpeg, PictureKind::Png, PictureKind::Bmp}) {
    CountingSource source(Png(4, 4));
    source.fails = true;
    try {
      ProbePicture(source, kind);
      ADD_FAILURE() << "no exception for kind " << static_cast<int>(kind);
    } catch (const DecodeError& e) {
      ADD_FAILURE() << "the source's failure became a DecodeError: " << e.what();
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "the disk went away");
    }
  }
}

// Whatever the decoder reads, the probe passes with the same size; it never
// throws anything but DecodeError. Every prefix of each file and random
// changes to its bytes.
TEST(ProbePicture, AgreesWithTheDecoders) {
  struct Sample {
    PictureKind kind;
    Bytes bytes;
  } samples[] = {
      {PictureKind::Jpeg, Jpeg(24, 16)},
      {PictureKind::Jpeg, Jpeg(24, 16, [](test::JpegSource& s) { s.progressive = true; })},
      {PictureKind::Jpeg, Jpeg(16, 8, [](test::JpegSource& s) { s.app1.push_back(test::ExifBlock(false, 8)); })},
      {PictureKind::Png, Png(9, 5)},
      {PictureKind::Png, Png(9, 5, PNG_COLOR_TYPE_PALETTE, 4, true)},
      {PictureKind::Bmp, Bmp(4, 3)},
      {PictureKind::Bmp, Bmp(4, 1, 8, 40, 1)},
  };
  // A fixed seed makes the changed files the same on every run.
  std::mt19937 rng(4242);
  int decoded = 0;
  for (const Sample& s : samples) {
    std::vector<Bytes> variants;
    // Every prefix, from the empty file to the whole file.
    for (std::size_t n = 0; n <= s.bytes.size(); ++n) variants.push_back(Cut(s.bytes, n));
    for (int i = 0; i < 300; ++i) {
      Bytes b = s.bytes;
      // One to three bytes at random positions (possibly the same one twice) get random values.
      for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
      variants.push_back(b);
    }
    for (const Bytes& v : variants) {
      std::optional<Bitmap> picture;
      try {
        // A file the decoder refuses leaves picture empty. Any probe exception other than
        // DecodeError fails the test.
        picture = DecodePicture(v, s.kind);
      } catch (const DecodeError&) {
      }
      std::optional<PictureSize> size;
      try {
        size = ProbePicture(v, s.kind);
      } catch (const DecodeError&) {
      } catch (const std::exception& e) {
        ADD_FAILURE() << "not a DecodeError: " << e.what();
      }
      // Only files that decode are compared; the probe may still accept a file the decoder
      // refuses.
      if (!picture) continue;
      ++decoded;
      ASSERT_TRUE(size) << "kind " << static_cast<int>(s.kind) << ": a file of " << v.size()
                        << " bytes decodes but the probe refuses it";
      EXPECT_EQ(*size, (PictureSize{picture->Width(), picture->Height()}));
    }
  }
  // The whole, unchanged files already give seven decodes, so passing needs at least one prefix or
  // changed file to decode as well.
  EXPECT_GT(decoded, 7) << "the samples themselves decode";
}

}  // namespace
}  // namespace lmv
