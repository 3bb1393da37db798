// Damaged input of every kind is a DecodeError: truncated files, absurd
// sizes, broken structures, random bytes. Under the sanitizers these also
// show that nothing is read out of bounds on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include <zlib.h>

#include "codec/Picture.h"
#include "codec/tests/TestPictures.h"

namespace lmv {
namespace {

using test::Bytes;
using Decoder = Bitmap (*)(std::span<const std::uint8_t>);

// --- valid samples ----------------------------------------------------------

Bytes SamplePng(bool interlaced = false, int colorType = PNG_COLOR_TYPE_RGB) {
  // Builds a 9 x 5 picture with one byte per sample: three per pixel for RGB, one otherwise. A
  // palette picture gets three entries and indices (i + y) % 3, so every index names an entry. RGB
  // samples are i * 25 + y cut to a byte: i = 11, y = 2 gives 277, stored as 21.
  test::PngSource s;
  s.width = 9;
  s.height = 5;
  s.colorType = colorType;
  s.interlaced = interlaced;
  const int channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
  if (colorType == PNG_COLOR_TYPE_PALETTE) s.palette = {{1, 2, 3}, {200, 100, 50}, {9, 9, 9}};
  for (int y = 0; y < s.height; ++y) {
    Bytes row;
    for (int i = 0; i < s.width * channels; ++i) {
      row.push_back(static_cast<std::uint8_t>(colorType == PNG_COLOR_TYPE_PALETTE ? (i + y) % 3 : i * 25 + y));
    }
    s.rows.push_back(row);
  }
  return test::EncodePng(s);
}

// Interleaved samples for a 24 x 16 picture, three per pixel: the pixel index cut to a byte, then
// 90 and 200. So 384 pixels give 1152 samples.
Bytes SampleJpeg(bool progressive) {
  test::JpegSource s;
  s.width = 24;
  s.height = 16;
  s.progressive = progressive;
  for (int i = 0; i < s.width * s.height; ++i) s.samples.insert(s.samples.end(), {static_cast<std::uint8_t>(i), 90, 200});
  return test::EncodeJpeg(s);
}

// A 24-bit BMP, 4 x 3 (rows without padding, which the last row may lack),
// and an RLE8 one.
Bytes SampleBmp() {
  test::ByteWriter w;
  // File header: signature, file size 14 + 40 + 36 = 90, reserved zero, and pixel data at offset
  // 54, straight after the two headers.
  w.text("BM").u32(14 + 40 + 36).u32(0).u32(14 + 40);
  // BITMAPINFOHEADER fields in order: size 40, 4 x 3 pixels with a positive height (so bottom-up),
  // one plane, 24 bits, no compression, 36 bytes of image, then resolutions and palette counts at
  // zero.
  w.u32(40).u32(4).u32(3).u16(1).u16(24).u32(0).u32(36).u32(0).u32(0).u32(0).u32(0);
  // Four pixels of 3 bytes make 12 bytes a row, already a multiple of 4, so the 36 bytes are
  // exactly three rows.
  for (int i = 0; i < 36; ++i) w.u8(static_cast<unsigned>(i * 5));
  return w.take();
}

Bytes SampleRleBmp() {
  test::ByteWriter w;
  // Read as standard RLE8 pairs, these bytes give a run of 4 pixels of index 1, then end of line.
  // Next come a literal of three indices with its pad byte, a delta, a run of 3 of index 2, and
  // end of bitmap.
  const Bytes rle = {4, 1, 0, 0, 0, 3, 2, 0, 1, 0, 0, 2, 1, 1, 3, 2, 0, 1};
  // The file size is left at zero. The pixel data starts after both headers and a palette of four
  // 4-byte entries, at offset 70.
  w.text("BM").u32(0).u32(0).u32(14 + 40 + 4 * 4);
  // Compression 1 is RLE8. The image size field gives the length of the run data (18 bytes), and
  // four colours are used.
  w.u32(40).u32(4).u32(3).u16(1).u16(8).u32(1).u32(static_cast<std::uint32_t>(rle.size())).u32(0).u32(0).u32(4).u32(0);
  for (int i = 0; i < 4; ++i) w.u32(static_cast<std::uint32_t>(0x102030 * i));
  w.bytes(rle);
  return w.take();
}

// A valid file paired with the decoder for its format; name labels failures.
struct Sample {
  const char* name;
  Decoder decode;
  Bytes bytes;
};

// Each call encodes the samples afresh and returns them by value.
std::vector<Sample> Samples() {
  return {
      {"PNG", DecodePng, SamplePng()},
      {"interlaced PNG", DecodePng, SamplePng(true)},
      {"palette PNG", DecodePng, SamplePng(false, PNG_COLOR_TYPE_PALETTE)},
      {"baseline JPEG", DecodeJpeg, SampleJpeg(false)},
      {"progressive JPEG", DecodeJpeg, SampleJpeg(true)},
      {"BMP", DecodeBmp, SampleBmp()},
      {"RLE8 BMP", DecodeBmp, SampleRleBmp()},
  };
}

// The message of the DecodeError `decode` throws, or a note of what happened instead.
std::string ErrorOf(Decoder decode, const Bytes& bytes) {
  // Outcomes that are not a DecodeError come back in parentheses, which is how IsDecodeError tells
  // them from real messages. Exceptions not derived from std::exception are not caught and reach
  // the test framework.
  try {
    decode(bytes);
    return "(decoded without an error)";
  } catch (const DecodeError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("(not a DecodeError: ") + e.what() + ")";
  }
}

// A message counts as a DecodeError only when it is non-empty and does not start with '('. A
// DecodeError whose own message is empty or begins with '(' is therefore counted as a failure.
bool IsDecodeError(const std::string& message) { return !message.empty() && message[0] != '('; }

// Every other test damages these samples, so a sample that failed on its own would make their
// errors say nothing about the damage.
TEST(DamagedInput, SamplesAreValid) {
  for (const Sample& s : Samples()) EXPECT_NO_THROW(s.decode(s.bytes)) << s.name;
}

// Every prefix of a valid file, from nothing to all but its last byte.
TEST(DamagedInput, TruncatedAtEveryOffset) {
  for (const Sample& s : Samples()) {
    // n runs from 0 to size - 1. A 90-byte BMP gives 90 prefixes, from the empty one to 89 bytes,
    // never the whole file.
    for (std::size_t n = 0; n < s.bytes.size(); ++n) {
      const std::string e = ErrorOf(s.decode, Bytes(s.bytes.begin(), s.bytes.begin() + static_cast<std::ptrdiff_t>(n)));
      EXPECT_TRUE(IsDecodeError(e)) << s.name << " cut to " << n << " of " << s.bytes.size() << " bytes: " << e;
    }
  }
}

TEST(DamagedInput, EmptyInputOfEveryKind) {
  for (PictureKind kind : {PictureKind::Jpeg, PictureKind::Bmp, PictureKind::Png, PictureKind::None}) {
    // PictureKind::None is included; the kind is printed as an int to identify the failing case.
    EXPECT_THROW(DecodePicture({}, kind), DecodeError) << static_cast<int>(kind);
  }
}

// --- PNG structure ------------------------------------------------------------

struct Chunk {
  std::string type;
  Bytes data;
};

// Walks the chunks of a valid PNG after its 8-byte signature. Each chunk is 4 bytes of big-endian
// length, 4 of type, its data and 4 of checksum, so the next begins 12 + length bytes further on.
// IHDR at 8 with 13 data bytes puts the next chunk at 33. Checksums are dropped, since Assemble
// writes new ones.
std::vector<Chunk> ChunksOf(const Bytes& png) {
  std::vector<Chunk> chunks;
  // The length is not checked against the file size, so only well-formed input may be given.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 | std::size_t{png[at + 2]} << 8 | png[at + 3];
    chunks.push_back({std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8)),
                      Bytes(png.begin() + static_cast<std::ptrdiff_t>(at + 8), png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length))});
    at += 12 + length;
  }
  return chunks;
}

// A PNG file of these chunks, with correct lengths and checksums.
Bytes Assemble(const std::vector<Chunk>& chunks) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Appends a value as four bytes, most significant first, as PNG stores lengths and checksums.
  const auto be32 = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
  };
  for (const Chunk& c : chunks) {
    be32(static_cast<std::uint32_t>(c.data.size()));
    Bytes typed(c.type.begin(), c.type.end());
    typed.insert(typed.end(), c.data.begin(), c.data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    // The checksum is zlib's CRC-32 over type and data but not the length, as the PNG format
    // defines it.
    be32(static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
  }
  return out;
}

// The sample PNG with its chunks changed by `edit`.
Bytes EditedPng(const std::function<void(std::vector<Chunk>&)>& edit, int colorType = PNG_COLOR_TYPE_RGB) {
  // Assemble recomputes every length and checksum, so an edit reaches the decoder as a structural
  // problem, not as a checksum error.
  std::vector<Chunk> chunks = ChunksOf(SamplePng(false, colorType));
  edit(chunks);
  return Assemble(chunks);
}

Chunk& Find(std::vector<Chunk>& chunks, const char* type) {
  for (Chunk& c : chunks) {
    if (c.type == type) return c;
  }
  // A missing chunk is a mistake in the test setup, so this throws logic_error rather than a
  // DecodeError.
  throw std::logic_error(std::string("no chunk ") + type);
}

void Remove(std::vector<Chunk>& chunks, const char* type) {
  // Removes every chunk of that type, not just the first.
  std::erase_if(chunks, [&](const Chunk& c) { return c.type == type; });
}

// IHDR data opens with width then height, each four bytes big-endian: width 40000 is written as 00
// 00 9C 40.
void SetSize(std::vector<Chunk>& chunks, std::uint32_t width, std::uint32_t height) {
  Bytes& ihdr = Find(chunks, "IHDR").data;
  for (int i = 0; i < 4; ++i) {
    ihdr[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    ihdr[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
}

struct DamagedCase {
  const char* name;
  Decoder decode;
  Bytes bytes;
  const char* messagePart = "";  // when set, the error message must contain it
};

Bytes Flipped(Bytes b, std::size_t at) {
  // at() is bounds-checked, so an offset past the end throws out_of_range. XOR with 0x55 always
  // changes the byte; the copy taken by value leaves the caller's bytes as they were.
  b.at(at) ^= 0x55;
  return b;
}

std::vector<DamagedCase> PngCases() {
  // Most cases use EditedPng, which keeps the checksums right, so the decoder must find the damage
  // itself. The two checksum cases instead flip bytes in the file as encoded.
  const Bytes png = SamplePng();
  // IHDR's checksum starts at 8 + 8 + 13 = 29, so offset 30 is its second byte. By the PNG format,
  // bytes 8, 9 and 12 of IHDR's data are bit depth, colour type and interlace method. 20000 x
  // 20000 declares 400 million pixels, and 9 x 500 asks for 500 rows where IDAT holds data for 5.
  return {
      {"wrong signature", DecodePng, Flipped(png, 1)},
      {"IHDR checksum wrong", DecodePng, Flipped(png, 8 + 8 + 13 + 1)},
      {"IDAT checksum wrong", DecodePng, [] {
         // IEND has no data and so takes exactly the last 12 bytes; the byte before them ends the
         // preceding chunk.
         Bytes b = SamplePng();
         b[b.size() - 12 - 1] ^= 1;  // the last byte of IDAT's checksum, just before IEND
         return b;
       }()},
      {"zero width", DecodePng, EditedPng([](auto& c) { SetSize(c, 0, 5); })},
      {"width past libpng's limit", DecodePng, EditedPng([](auto& c) { SetSize(c, 40000, 1); })},
      {"width 2^31 - 1", DecodePng, EditedPng([](auto& c) { SetSize(c, 0x7FFFFFFF, 0x7FFFFFFF); })},
      {"more pixels than a bitmap holds", DecodePng, EditedPng([](auto& c) { SetSize(c, 20000, 20000); }),
       "too large"},
      {"bit depth 4 for RGB", DecodePng, EditedPng([](auto& c) { Find(c, "IHDR").data[8] = 4; })},
      {"unknown colour type", DecodePng, EditedPng([](auto& c) { Find(c, "IHDR").data[9] = 5; })},
      {"unknown interlace method", DecodePng, EditedPng([](auto& c) { Find(c, "IHDR").data[12] = 2; })},
      {"palette picture without a palette", DecodePng,
       EditedPng([](auto& c) { Remove(c, "PLTE"); }, PNG_COLOR_TYPE_PALETTE)},
      {"no picture data", DecodePng, EditedPng([](auto& c) { Remove(c, "IDAT"); })},
      {"picture data that does not inflate", DecodePng,
       EditedPng([](auto& c) { for (std::uint8_t& b : Find(c, "IDAT").data) b = static_cast<std::uint8_t>(b * 7 + 3); })},
      {"picture data too short for the picture", DecodePng,
       EditedPng([](auto& c) { SetSize(c, 9, 500); })},
  };
}

// --- JPEG structure -----------------------------------------------------------

// The offset of the first marker FF <code> at a segment boundary.
std::size_t MarkerAt(const Bytes& jpeg, std::uint8_t code) {
  // Starts past the 2-byte start marker and hops from segment to segment. Each hop uses the
  // segment's big-endian length, which counts its own two bytes but not the marker: a segment at 2
  // of length 16 puts the next at 20. The walk stops at a boundary whose byte is not 0xFF, so only
  // markers ahead of that point are found.
  for (std::size_t at = 2; at + 4 <= jpeg.size();) {
    if (jpeg[at] != 0xFF) break;
    if (jpeg[at + 1] == code) return at;
    at += 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
  }
  // Not finding the marker is a test-setup fault, signalled by logic_error, which WithJpegSize
  // catches to try the next frame type.
  throw std::logic_error("marker not found");
}

Bytes WithJpegSize(Bytes jpeg, unsigned width, unsigned height) {
  // The frame header: baseline, progressive or arithmetic-coded.
  std::size_t sof = 0;
  // 0xC0, 0xC2 and 0xC9 are the baseline, progressive and arithmetic-coded frame markers. Each is
  // tried in turn, and only failing on the last rethrows.
  for (std::uint8_t code : {0xC0, 0xC2, 0xC9}) {
    try {
      sof = MarkerAt(jpeg, code);
      break;
    } catch (const std::logic_error&) {
      if (code == 0xC9) throw;
    }
  }
  // A frame header begins with the marker (2 bytes), length (2) and sample precision (1), so
  // height is at +5 and width at +7. Each is big-endian in 16 bits, and larger values are cut.
  jpeg[sof + 5] = static_cast<std::uint8_t>(height >> 8);
  jpeg[sof + 6] = static_cast<std::uint8_t>(height);
  jpeg[sof + 7] = static_cast<std::uint8_t>(width >> 8);
  jpeg[sof + 8] = static_cast<std::uint8_t>(width);
  return jpeg;
}

// The last scan of a progressive file repeated until there are far more
// scans than any encoder writes.
Bytes WithRepeatedScans(const Bytes& jpeg, int repeats) {
  // Stays 0 if the file has no scan marker.
  std::size_t last = 0;
  // JPEG stuffs a zero after each 0xFF in entropy-coded data, so FF DA can only be a marker, and
  // the last match starts the last scan.
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) last = i;
  }
  // The scan runs from its marker to just before the end marker, taken to be the file's last two
  // bytes.
  const Bytes scan(jpeg.begin() + static_cast<std::ptrdiff_t>(last), jpeg.end() - 2);
  Bytes out(jpeg.begin(), jpeg.end() - 2);
  // With 600 repeats, 600 copies of the final scan follow the scans already there, then the end
  // marker is put back.
  for (int i = 0; i < repeats; ++i) out.insert(out.end(), scan.begin(), scan.end());
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

// Comment segments of `bytes` bytes in all after the start marker: a file
// that large, whatever its picture data.
Bytes WithComments(const Bytes& jpeg, std::size_t bytes) {
  // Keeps only the start marker, so the comment segments come ahead of everything else.
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  while (bytes > 0) {
    // A segment's length field counts its own two bytes and must fit in 16 bits, so each segment
    // takes at most 65000 bytes. 240000 bytes become segments of 65000, 65000, 65000 and 45000.
    const std::size_t n = std::min<std::size_t>(bytes, 65000);
    out.insert(out.end(), {0xFF, 0xFE, static_cast<std::uint8_t>((n + 2) >> 8), static_cast<std::uint8_t>(n + 2)});
    out.insert(out.end(), n, 'c');
    bytes -= n;
  }
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

std::vector<DamagedCase> JpegCases() {
  const Bytes jpeg = SampleJpeg(false);
  const Bytes progressive = SampleJpeg(true);
  Bytes precision = jpeg;
  // Byte 4 after the baseline frame marker is the sample precision.
  precision[MarkerAt(jpeg, 0xC0) + 4] = 12;
  Bytes garbage = {0xFF, 0xD8};
  // After the start marker come 300 bytes of i * 37 + 11 cut to a byte: 11, 48, 85 and on.
  for (int i = 0; i < 300; ++i) garbage.push_back(static_cast<std::uint8_t>(i * 37 + 11));
  // Where a case names a message part, the error must contain it. For example, 60000 x 60000 must
  // fail as "too large", and 600 extra scans must mention "scans".
  return {
      {"no start marker", DecodeJpeg, Flipped(jpeg, 1)},
      {"only the start marker", DecodeJpeg, {0xFF, 0xD8}},
      {"start and end markers only", DecodeJpeg, {0xFF, 0xD8, 0xFF, 0xD9}},
      {"zero height", DecodeJpeg, WithJpegSize(jpeg, 24, 0)},
      {"zero width", DecodeJpeg, WithJpegSize(jpeg, 0, 16)},
      {"sides past a bitmap's", DecodeJpeg, WithJpegSize(jpeg, 60000, 60000), "too large"},
      {"more pixels than a bitmap holds", DecodeJpeg, WithJpegSize(jpeg, 20000, 20000), "too large"},
      // Large enough to pass the size check; its coefficients would need more
      // memory than libjpeg is allowed, and it stops before allocating them.
      {"progressive picture beyond libjpeg's memory", DecodeJpeg,
       WithComments(WithJpegSize(progressive, 30000, 8000), 240000), "Backing store"},
      {"baseline picture far larger than its data", DecodeJpeg, WithJpegSize(jpeg, 3000, 2000)},
      {"12-bit samples", DecodeJpeg, precision},
      {"bytes without markers after the start", DecodeJpeg, garbage},
      {"too many scans", DecodeJpeg, WithRepeatedScans(progressive, 600), "scans"},
  };
}

// --- BMP structure ------------------------------------------------------------

// A BMP file header and BITMAPINFOHEADER with the given fields, then `rest`.
Bytes BmpWith(std::int32_t width, std::int32_t height, unsigned bpp, std::uint32_t compression, const Bytes& rest,
              std::uint32_t headerSize = 40, std::int64_t pixelOffset = -1) {
  test::ByteWriter w;
  // A negative pixelOffset means straight after the headers, at 14 + headerSize; any other value,
  // up to 2^32 - 1, is written as given.
  w.text("BM").u32(0).u32(0).u32(pixelOffset < 0 ? 14 + headerSize : static_cast<std::uint32_t>(pixelOffset));
  // Width and height go in as their two's-complement bits: -2 becomes 0xFFFFFFFE and INT32_MIN
  // becomes 0x80000000.
  w.u32(headerSize).u32(static_cast<std::uint32_t>(width)).u32(static_cast<std::uint32_t>(height)).u16(1).u16(bpp);
  // The info header is always 40 bytes, whatever headerSize says. Zero padding up to the declared
  // size follows only for sizes up to 124. So 64 gets 24 zero bytes, while 0 and 0xFFFFFFF0 stay
  // short of what they declare.
  w.u32(compression).u32(0).u32(0).u32(0).u32(0).u32(0);
  while (headerSize <= 124 && w.size() < 14 + headerSize) w.u8(0);
  w.bytes(rest);
  return w.take();
}

std::vector<DamagedCase> BmpCases() {
  // More than the 16 bytes a 2 x 2 24-bit picture needs with its rows padded to 4 bytes.
  const Bytes pixels(64, 0x40);
  const Bytes palette16(16 * 4, 0x80);
  // Builds a 4 x 2 RLE8 bitmap with sixteen palette entries (64 bytes) followed by the given data.
  // Its pixel offset, 14 + 40 + 64 = 118, points at the run data just past the palette.
  const auto rle = [&](Bytes data) {
    Bytes rest = palette16;
    rest.insert(rest.end(), data.begin(), data.end());
    return BmpWith(4, 2, 8, 1, rest, 40, 14 + 40 + 64);
  };
  const Bytes sample = SampleBmp();
  // By the BMP format, compression 1 is RLE8 for 8 bits per pixel, 2 is RLE4 for 4 bits, 3 is bit
  // fields for 16 or 32 bits, and 4 is embedded JPEG. The bit-field masks take 12 bytes after the
  // info header, so 3 bytes cut them off, and offset 14 + 40 + 4 lands inside them.
  return {
      {"not BM", DecodeBmp, Flipped(sample, 0)},
      {"only the file header", DecodeBmp, Bytes(sample.begin(), sample.begin() + 14)},
      {"header of 64 bytes", DecodeBmp, BmpWith(2, 2, 24, 0, pixels, 64), "header"},
      {"header of 0 bytes", DecodeBmp, BmpWith(2, 2, 24, 0, pixels, 0)},
      {"header of 4 GiB", DecodeBmp, BmpWith(2, 2, 24, 0, pixels, 0xFFFFFFF0)},
      {"zero width", DecodeBmp, BmpWith(0, 2, 24, 0, pixels)},
      {"zero height", DecodeBmp, BmpWith(2, 0, 24, 0, pixels)},
      {"negative width", DecodeBmp, BmpWith(-2, 2, 24, 0, pixels)},
      {"height -2^31", DecodeBmp, BmpWith(2, INT32_MIN, 24, 0, pixels), "too large"},
      {"width 2^31 - 1", DecodeBmp, BmpWith(INT32_MAX, 1, 24, 0, pixels), "too large"},
      {"more pixels than a bitmap holds", DecodeBmp, BmpWith(30000, 30000, 24, 0, pixels), "too large"},
      {"a large picture without its pixels", DecodeBmp, BmpWith(20000, 10000, 24, 0, pixels), "ends"},
      {"3 bits per pixel", DecodeBmp, BmpWith(2, 2, 3, 0, pixels)},
      {"0 bits per pixel", DecodeBmp, BmpWith(2, 2, 0, 0, pixels)},
      {"RLE8 with 4 bits per pixel", DecodeBmp, BmpWith(2, 2, 4, 1, pixels)},
      {"RLE4 with 8 bits per pixel", DecodeBmp, BmpWith(2, 2, 8, 2, pixels)},
      {"bit fields with 24 bits per pixel", DecodeBmp, BmpWith(2, 2, 24, 3, pixels)},
      {"embedded JPEG", DecodeBmp, BmpWith(2, 2, 24, 4, pixels)},
      {"unknown compression", DecodeBmp, BmpWith(2, 2, 24, 99, pixels)},
      {"pixel offset past the end", DecodeBmp, BmpWith(2, 2, 24, 0, pixels, 40, 1000)},
      {"pixel offset inside the header", DecodeBmp, BmpWith(2, 2, 24, 0, pixels, 40, 20)},
      {"pixel offset 2^32 - 1", DecodeBmp, BmpWith(2, 2, 24, 0, pixels, 40, 0xFFFFFFFF)},
      {"bit fields cut off", DecodeBmp, BmpWith(2, 2, 16, 3, {0, 0xF8, 0})},
      {"pixel offset inside the bit fields", DecodeBmp,
       BmpWith(2, 2, 16, 3, {0, 0xF8, 0, 0, 0xE0, 7, 0, 0, 0x1F, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 40, 14 + 40 + 4)},
      {"top-down RLE", DecodeBmp, BmpWith(4, -2, 8, 1, Bytes(70, 0), 40, 14 + 40 + 64)},
      {"RLE without end of bitmap", DecodeBmp, rle({4, 1, 0, 0})},
      {"RLE run cut in half", DecodeBmp, rle({4, 1, 0, 0, 4})},
      {"RLE literal past the data", DecodeBmp, rle({0, 4, 1, 2})},
      {"RLE literal without its padding", DecodeBmp, rle({0, 3, 1, 2, 3})},
      {"RLE delta cut off", DecodeBmp, rle({0, 2, 1})},
      {"RLE with no data at all", DecodeBmp, rle({})},
  };
}

TEST(DamagedInput, TableOfDamagedFiles) {
  // The initializer list holds copies of the three tables, each built once for the loop.
  for (const auto& cases : {PngCases(), JpegCases(), BmpCases()}) {
    for (const DamagedCase& c : cases) {
      const std::string e = ErrorOf(c.decode, c.bytes);
      EXPECT_TRUE(IsDecodeError(e)) << c.name << ": " << e;
      // An empty messagePart is found at position 0 of any string, so cases without one always
      // pass this check and rest on the one above.
      EXPECT_NE(e.find(c.messagePart), std::string::npos) << c.name << ": " << e;
    }
  }
}

// The chunks that only describe a picture (colour space, text, time, size on
// paper, and chunks of no known kind), well-formed or not, neither stop the
// decoder nor change a pixel: it reads none of them.
TEST(PngDescriptiveChunks, LeaveThePictureAsItIs) {
  // Uses zlib's compress, whose zlib format is the one PNG's compressed chunks carry.
  const auto deflated = [](const std::string& text) {
    Bytes out(compressBound(static_cast<uLong>(text.size())));
    uLongf size = static_cast<uLongf>(out.size());
    compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()));
    // Trims the buffer to the size compress reported.
    out.resize(size);
    return out;
  };
  const auto bytes = [](std::initializer_list<std::string> parts) {
    Bytes out;
    for (const std::string& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // One NUL byte as a std::string; a "\0" literal would be taken as an empty C string and add
  // nothing.
  const std::string zero(1, '\0');
  const Bytes profile = deflated("not an ICC profile");
  const Bytes note = deflated("a note");
  struct Case {
    const char* what;
    Chunk chunk;
  } cases[] = {
      {"gamma", {"gAMA", {0, 0, 0xB1, 0x8F}}},
      {"gamma of the wrong length", {"gAMA", {0, 0, 1}}},
      {"gamma of zero", {"gAMA", {0, 0, 0, 0}}},
      {"chromaticities of zero", {"cHRM", Bytes(32, 0)}},
      {"sRGB", {"sRGB", {0}}},
      {"sRGB of an unknown intent", {"sRGB", {9}}},
      {"an ICC profile that is none", {"iCCP", [&] {
         // Keyword, NUL separator, compression method 0, then correctly deflated bytes that are
         // not a profile.
         Bytes b = bytes({"Camera", zero, zero});
         b.insert(b.end(), profile.begin(), profile.end());
         return b;
       }()}},
      {"an ICC profile that does not inflate", {"iCCP", bytes({"Camera", zero, zero, "garbage"})}},
      {"text", {"tEXt", bytes({"Title", zero, "Summer"})}},
      {"text without a keyword", {"tEXt", bytes({zero, "Summer"})}},
      {"compressed text", {"zTXt", [&] {
         // Keyword, separator and compression method 0, then text that inflates correctly.
         Bytes b = bytes({"Comment", zero, zero});
         b.insert(b.end(), note.begin(), note.end());
         return b;
       }()}},
      {"compressed text that does not inflate", {"zTXt", bytes({"Comment", zero, zero, "garbage"})}},
      {"international text", {"iTXt", bytes({"Title", zero, zero, zero, "ru", zero, "\xD0\x9B", zero, "\xD0\x9B"})}},
      {"pixel size", {"pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1}}},
      {"time", {"tIME", {0x07, 0xE8, 7, 1, 12, 0, 0}}},
      {"time of month 13", {"tIME", {0x07, 0xE8, 13, 1, 12, 0, 0}}},
      {"background", {"bKGD", {0, 1, 0, 2, 0, 3}}},
      {"significant bits", {"sBIT", {5, 6, 5}}},
      {"significant bits of zero", {"sBIT", {0, 0, 0}}},
      {"suggested palette", {"sPLT", bytes({"web", zero, std::string("\x08\x01\x02\x03\x04\x00\x05", 7)})}},
      {"offset", {"oFFs", {0, 0, 0, 1, 0, 0, 0, 2, 0}}},
      {"physical scale", {"sCAL", bytes({std::string(1, '\1'), "1.5", zero, "2"})}},
      {"calibration", {"pCAL", bytes({"cal", zero, std::string(8, '\0'), std::string("\0\0", 2), "m", zero})}},
      {"Exif", {"eXIf", bytes({"MM", zero, "*", std::string(4, '\0')})}},
      {"a private chunk", {"prVt", {1, 2, 3}}},
  };
  // Reference decode of the untouched sample, against which each edited file is compared.
  const Bitmap plain = DecodePng(SamplePng());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Index 1 puts the chunk directly after IHDR, ahead of PLTE and IDAT. Assemble gives it a
    // correct length and checksum even when its contents are malformed.
    const Bytes png = EditedPng([&](std::vector<Chunk>& chunks) { chunks.insert(chunks.begin() + 1, c.chunk); });
    try {
      EXPECT_EQ(test::Difference(DecodePng(png), plain), "");
    } catch (const DecodeError& e) {
      // A DecodeError fails only this case and the loop goes on; any other exception leaves the
      // test.
      ADD_FAILURE() << e.what();
    }
  }
}

// --- pictures larger than their files ---------------------------------------------

// A picture of one flat colour compresses best: these are the smallest files
// real encoders write for their sizes, and must decode.
test::JpegSource FlatJpeg(int width, int height, int components) {
  test::JpegSource s;
  s.width = width;
  s.height = height;
  s.components = components;
  // Grey input is stored as grey; RGB input is stored converted to YCbCr.
  s.input = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  s.stored = components == 1 ? JCS_GRAYSCALE : JCS_YCbCr;
  // Every sample is 128, one per component per pixel: 4000 x 3000 x 3 gives 36 million bytes.
  s.samples.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * components, 128);
  return s;
}

Bytes FlatPng1Bit(int width, int height) {
  test::PngSource s;
  s.width = width;
  s.height = height;
  s.colorType = PNG_COLOR_TYPE_GRAY;
  s.bitDepth = 1;
  // One bit per pixel rounded up to whole bytes: 4000 pixels take 500 bytes a row. All bytes are
  // 0xFF, so every pixel has the highest grey value.
  s.rows.assign(static_cast<std::size_t>(height), Bytes(static_cast<std::size_t>(width + 7) / 8, 0xFF));
  return test::EncodePng(s);
}

// An RLE8 bitmap of these rows of run-length data, two palette entries.
Bytes RleBmp(std::int32_t width, std::int32_t height, const Bytes& data) {
  test::ByteWriter w;
  // File size zero, with pixel data at 14 + 40 + 8 = 62, after two 4-byte palette entries.
  w.text("BM").u32(0).u32(0).u32(14 + 40 + 8);
  w.u32(40).u32(static_cast<std::uint32_t>(width)).u32(static_cast<std::uint32_t>(height)).u16(1).u16(8);
  // Compression 1 (RLE8), image size set to the length of the run data, and two colours used.
  w.u32(1).u32(static_cast<std::uint32_t>(data.size())).u32(0).u32(0).u32(2).u32(0);
  w.u32(0x000000).u32(0x3060C0);
  w.bytes(data);
  return w.take();
}

// Each row in runs of 255 pixels of colour 1, then end of line; end of bitmap.
Bytes FlatRleBmp(int width, int height) {
  Bytes data;
  for (int y = 0; y < height; ++y) {
    // Runs are at most 255, the largest a count byte holds: width 4000 gives 15 runs of 255 and
    // one of 175.
    for (int x = 0; x < width; x += 255) data.insert(data.end(), {static_cast<std::uint8_t>(std::min(255, width - x)), 1});
    // At 4000 x 3000, each row is 16 runs (32 bytes) plus end of line (2). With the final end of
    // bitmap that makes 102002 bytes for 12 million pixels.
    data.insert(data.end(), {0, 0});
  }
  data.insert(data.end(), {0, 1});
  return RleBmp(width, height, data);
}

TEST(PictureLargerThanItsFile, TheSmallestRealFilesDecode) {
  test::JpegSource grey = FlatJpeg(2048, 1536, 1);
  grey.optimized = true;  // one-bit codes: 256 pixels per byte, the best Huffman coding does
  test::JpegSource progressive = grey;
  progressive.progressive = true;
  test::JpegSource arithmetic = FlatJpeg(4000, 3000, 3);
  arithmetic.arithmetic = true;  // about 200 bytes for 12 megapixels
  const struct {
    const char* name;
    Decoder decode;
    Bytes bytes;
    int width, height;
  } cases[] = {
      {"flat grey JPEG, optimised Huffman codes", DecodeJpeg, test::EncodeJpeg(grey), 2048, 1536},
      {"flat grey progressive JPEG", DecodeJpeg, test::EncodeJpeg(progressive), 2048, 1536},
      {"flat arithmetic-coded JPEG of 12 megapixels", DecodeJpeg, test::EncodeJpeg(arithmetic), 4000, 3000},
      {"flat 1-bit PNG", DecodePng, FlatPng1Bit(4000, 3000), 4000, 3000},
      {"flat RLE8 bitmap in runs of 255", DecodeBmp, FlatRleBmp(4000, 3000), 4000, 3000},
      {"empty RLE8 bitmap: end of bitmap at once", DecodeBmp, RleBmp(2000, 2000, {0, 1}), 2000, 2000},
  };
  for (const auto& c : cases) {
    // The trace gives the file size, showing how small each file is next to its picture.
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.bytes.size()) + " bytes");
    try {
      // Only the decoded width and height are checked, not the pixels.
      const Bitmap b = c.decode(c.bytes);
      EXPECT_EQ(b.Width(), c.width);
      EXPECT_EQ(b.Height(), c.height);
    } catch (const DecodeError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// A small file that declares a huge picture is refused before the picture's
// bitmap (up to 1 GiB) is allocated, whether its data would run out (the
// decoder would only find out after allocating) or not.
TEST(PictureLargerThanItsFile, ASmallFileDeclaringAHugePictureIsRefusedUnallocated) {
  // A small arithmetic-coded file whose frame header is then rewritten to 16000 x 16000.
  test::JpegSource arithmetic = FlatJpeg(64, 64, 3);
  arithmetic.arithmetic = true;
  // Every case declares 16000 x 16000, which is 256 million pixels. The RLE deltas move 255 right
  // and 255 up twice, skipping pixels without writing any, before end of bitmap.
  const DamagedCase cases[] = {
      {"baseline JPEG", DecodeJpeg, WithJpegSize(SampleJpeg(false), 16000, 16000)},
      {"progressive JPEG", DecodeJpeg, WithJpegSize(SampleJpeg(true), 16000, 16000)},
      {"arithmetic-coded JPEG", DecodeJpeg, WithJpegSize(test::EncodeJpeg(arithmetic), 16000, 16000)},
      {"PNG", DecodePng, EditedPng([](auto& c) { SetSize(c, 16000, 16000); })},
      {"1-bit PNG", DecodePng, [] {
         std::vector<Chunk> chunks = ChunksOf(FlatPng1Bit(64, 64));
         SetSize(chunks, 16000, 16000);
         return Assemble(chunks);
       }()},
      {"RLE8 bitmap with end of bitmap at once", DecodeBmp, RleBmp(16000, 16000, {0, 1})},
      {"RLE8 bitmap that skips with deltas", DecodeBmp, RleBmp(16000, 16000, {0, 2, 255, 255, 0, 2, 255, 255, 0, 1})},
  };
  for (const DamagedCase& c : cases) {
    const std::string e = ErrorOf(c.decode, c.bytes);
    // The message must contain "cannot hold", which also rules out the parenthesised outcomes of
    // ErrorOf.
    EXPECT_NE(e.find("cannot hold"), std::string::npos) << c.name << ": " << e;
  }
}

// --- random bytes -------------------------------------------------------------

Bytes RandomBytes(std::mt19937& rng, std::size_t n) {
  Bytes b(n);
  // Takes the top 8 bits of each 32-bit draw.
  for (std::uint8_t& x : b) x = static_cast<std::uint8_t>(rng() >> 24);
  return b;
}

TEST(DamagedInput, RandomBytesAreNoPicture) {
  // A fixed seed means every run sees the same inputs, so a failure can be repeated by its index.
  std::mt19937 rng(20240611);
  const Decoder decoders[] = {DecodeJpeg, DecodePng, DecodeBmp};
  for (int i = 0; i < 300; ++i) {
    // Lengths run from 0 to 599; length 0 repeats the empty-input case.
    const Bytes b = RandomBytes(rng, rng() % 600);
    for (Decoder d : decoders) {
      const std::string e = ErrorOf(d, b);
      EXPECT_TRUE(IsDecodeError(e)) << "random input " << i << ": " << e;
    }
  }
}

// Random bytes after a valid signature get further into each decoder; a
// successful decode is possible in principle, any other exception is not.
TEST(DamagedInput, RandomBytesAfterASignature) {
  std::mt19937 rng(7);
  struct Start {
    Decoder decode;
    Bytes signature;
  };
  // The PNG start includes IHDR's length 13 and its type, so the random bytes are read as IHDR's
  // data and whatever follows.
  const Start starts[] = {
      {DecodeJpeg, {0xFF, 0xD8, 0xFF}},
      {DecodePng, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'}},
      {DecodeBmp, {'B', 'M'}},
  };
  for (int i = 0; i < 300; ++i) {
    for (const Start& s : starts) {
      Bytes b = s.signature;
      const Bytes tail = RandomBytes(rng, rng() % 600);
      b.insert(b.end(), tail.begin(), tail.end());
      const std::string e = ErrorOf(s.decode, b);
      // Unlike with bare random bytes, a successful decode is accepted here.
      EXPECT_TRUE(IsDecodeError(e) || e == "(decoded without an error)") << "input " << i << ": " << e;
    }
  }
}

// Valid files with a few bytes changed: each decodes or fails with
// DecodeError, and under the sanitizers reads nothing it should not.
TEST(DamagedInput, ValidFilesWithChangedBytes) {
  std::mt19937 rng(99);
  for (const Sample& s : Samples()) {
    for (int i = 0; i < 400; ++i) {
      Bytes b = s.bytes;
      // One to four changes per mutant. Positions may repeat and a new byte may equal the old one,
      // so some mutants equal the sample and decode.
      const int changes = 1 + static_cast<int>(rng() % 4);
      // The position comes from one draw and the value from the top 8 bits of another.
      for (int k = 0; k < changes; ++k) b[rng() % b.size()] = static_cast<std::uint8_t>(rng() >> 24);
      const std::string e = ErrorOf(s.decode, b);
      EXPECT_TRUE(IsDecodeError(e) || e == "(decoded without an error)") << s.name << " mutant " << i << ": " << e;
    }
  }
}

}  // namespace
}  // namespace lmv
