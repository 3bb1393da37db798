// PNG pictures through libpng.
//
// libpng reports errors by calling our error function, which stores the
// message and jumps back with longjmp to the guard that started the libpng
// call. As with JPEG, the jump crosses only libpng's frames and the step
// functions below, which hold no object with a destructor; the bitmap and the
// row table live in the frame of DecodePngPicture.

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "codec/DecodeSupport.h"

namespace lmv {
namespace {

// Largest ancillary chunk libpng may allocate (text, colour profiles); the
// picture data itself is inflated a row at a time and needs no such limit.
constexpr png_alloc_size_t kChunkMemoryLimit = 8u * 1024 * 1024;
// Every row holds a filter byte and at least one bit per pixel, and deflate
// packs at most 1032 bytes into one, so a whole picture has at most 8256
// pixels per byte of the file. A picture declaring more is refused before
// its bitmap is allocated.
constexpr std::int64_t kPixelsPerByte = 16384;

// The probe reads the signature and the header chunk: its length (13), its
// type "IHDR", width, height, bit depth, colour type, compression, filter and
// interlace method, and its CRC.
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 13 + 4;
// The smallest file that holds a header, a picture data chunk and the end chunk.
constexpr std::uint64_t kSmallestFile = kHeaderBytes + 12 + 12;

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Whether the chunk after the signature is the header chunk, as the format
// requires: libpng would pass over unknown chunks before it, which no
// encoder writes, and a file is either a picture to both the decoder and the
// probe or to neither.
bool HeaderChunkFirst(std::span<const std::uint8_t> bytes) {
  return bytes.size() < 16 || std::memcmp(&bytes[12], "IHDR", 4) == 0;
}

struct PngDecoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
  char message[256] = {};
  png_bytepp rows = nullptr;  // read step: one pointer per picture row
  bool keepAlpha = false;     // the fourth byte is the pixel's opacity instead of 0

  ~PngDecoder() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

PngDecoder* DecoderOf(png_structp png) { return static_cast<PngDecoder*>(png_get_error_ptr(png)); }

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  PngDecoder* d = DecoderOf(png);
  CopyMessage(d->message, sizeof d->message, message ? message : "unknown error");
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* d = static_cast<PngDecoder*>(png_get_io_ptr(png));
  if (count > d->bytes.size() - d->position) png_error(png, "the file ends before the picture does");
  std::memcpy(out, d->bytes.data() + d->position, count);
  d->position += count;
}

bool Guarded(PngDecoder* d, void (*step)(PngDecoder*)) {
  if (setjmp(png_jmpbuf(d->png)) != 0) return false;
  step(d);
  return true;
}

// Reads the header chunks and asks libpng for rows of 8-bit blue, green, red
// and a zero fourth byte (or the opacity, with keepAlpha), whatever the
// stored colour type and depth.
void InfoStep(PngDecoder* d) {
  png_structp png = d->png;
  png_infop info = d->info;
  png_set_user_limits(png, Bitmap::kMaxSide, Bitmap::kMaxSide);
  png_set_chunk_malloc_max(png, kChunkMemoryLimit);
  png_set_read_fn(png, d, ReadBytes);
  png_read_info(png, info);

  const int colorType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (depth == 16) png_set_scale_16(png);
  // A palette with transparency expands to colour plus alpha; the alpha is
  // stripped again below, so transparent pixels keep their stored colour.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0 && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (!d->keepAlpha)
    png_set_strip_alpha(png);
  else if (png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_tRNS_to_alpha(png);  // the transparent grey level or colour of a picture without alpha
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  // Added only to rows without alpha: opaque pixels when alpha is kept.
  png_set_filler(png, d->keepAlpha ? 0xFF : 0, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

void ReadStep(PngDecoder* d) {
  png_read_image(d->png, d->rows);
  // The chunks after the picture data, up to IEND: a file cut short there is
  // truncated like any other.
  png_read_end(d->png, nullptr);
}

Bitmap DecodePngPicture(std::span<const std::uint8_t> bytes, bool keepAlpha) {
  if (bytes.empty()) throw DecodeError("the PNG file is empty");
  if (!HeaderChunkFirst(bytes)) throw DecodeError("the PNG file does not begin with its header chunk");
  PngDecoder d;
  d.bytes = bytes;
  d.keepAlpha = keepAlpha;
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, OnError, OnWarning);
  if (!d.png) throw DecodeError("cannot start the PNG decoder");
  d.info = png_create_info_struct(d.png);
  if (!d.info) throw DecodeError("cannot start the PNG decoder");
  const auto failed = [&d] { return DecodeError(std::string("damaged PNG picture: ") + d.message); };

  if (!Guarded(&d, InfoStep)) throw failed();
  const png_uint_32 width = png_get_image_width(d.png, d.info);
  const png_uint_32 height = png_get_image_height(d.png, d.info);
  CheckPictureSize(width, height);
  CheckPixelsForFileSize(width, height, bytes.size(), kPixelsPerByte);
  if (png_get_bit_depth(d.png, d.info) != 8 || png_get_channels(d.png, d.info) != 4 ||
      png_get_rowbytes(d.png, d.info) != std::size_t{width} * 4) {
    throw DecodeError("unsupported PNG pixel layout");
  }

  Bitmap picture(static_cast<int>(width), static_cast<int>(height));
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(picture.ScanLine(static_cast<int>(y)));
  d.rows = rows.data();
  if (!Guarded(&d, ReadStep)) throw failed();
  return picture;
}

// The bit depths each colour type allows.
bool ValidDepth(int colorType, int depth) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case PNG_COLOR_TYPE_PALETTE: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB_ALPHA: return depth == 8 || depth == 16;
    default: return false;
  }
}

}  // namespace

PictureSize PngPictureSize(ByteSource& source) {
  const std::vector<std::uint8_t> h = ReadHead(source, kHeaderBytes);
  if (h.empty()) throw DecodeError("the PNG file is empty");
  if (PictureKindOfBytes(h) != PictureKind::Png) throw DecodeError("not a PNG file");
  if (h.size() < kHeaderBytes) throw DecodeError("the PNG file ends inside its header");
  if (!HeaderChunkFirst(h)) throw DecodeError("the PNG file does not begin with its header chunk");
  if (BigEndian32(&h[8]) != 13) throw DecodeError("the PNG header chunk has the wrong length");
  if (crc32(crc32(0, nullptr, 0), &h[12], 4 + 13) != BigEndian32(&h[29])) {
    throw DecodeError("the PNG header chunk is damaged (its CRC does not match)");
  }
  const std::uint32_t width = BigEndian32(&h[16]), height = BigEndian32(&h[20]);
  CheckPictureSize(width, height);
  if (!ValidDepth(h[25], h[24])) {
    throw DecodeError("invalid PNG colour type " + std::to_string(h[25]) + " with bit depth " + std::to_string(h[24]));
  }
  if (h[26] != 0 || h[27] != 0 || h[28] > 1) throw DecodeError("unsupported PNG compression, filter or interlace method");
  const std::uint64_t size = source.Size();
  if (size < kSmallestFile) throw DecodeError("the PNG file ends before its picture data");
  CheckPixelsForFileSize(width, height, static_cast<std::size_t>(std::min<std::uint64_t>(size, SIZE_MAX)),
                         kPixelsPerByte);
  return {static_cast<int>(width), static_cast<int>(height)};
}

Bitmap DecodePng(std::span<const std::uint8_t> bytes) {
  return RunDecoder([&] { return DecodePngPicture(bytes, false); });
}

Bitmap DecodePngWithAlpha(std::span<const std::uint8_t> bytes) {
  return RunDecoder([&] { return DecodePngPicture(bytes, true); });
}

}  // namespace lmv
