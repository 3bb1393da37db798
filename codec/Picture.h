// Picture files (JPEG, BMP, PNG) decoded from bytes in memory into a Bitmap.
//
// Every decoder returns a bitmap of the picture's natural size whose fourth
// byte is 0 in every pixel (the value Rgb() makes), so a decoded picture is
// opaque and compares equal to one built with Rgb(). Transparency is dropped:
// a transparent PNG pixel keeps the colour channels it stores.
//
// Any input that is not a whole, well-formed picture of the given kind — empty,
// truncated, damaged, of an unsupported variant, or too large for a Bitmap —
// throws DecodeError; no other exception leaves these functions. A picture's
// size is checked against Bitmap::kMaxSide and Bitmap::kMaxPixels before any
// pixel memory is allocated, and the libraries are given limits of their own
// (see Jpeg.cpp and Png.cpp), so a small file cannot make them allocate more
// than its declared size justifies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/UserError.h"
#include "engine/raster/Bitmap.h"
#include "engine/raster/Downscale.h"

namespace lmv {

enum class PictureKind { None, Jpeg, Bmp, Png };

class DecodeError : public UserError {
 public:
  explicit DecodeError(const std::string& what)
      : UserError(what, "Картинка повреждена или её формат не поддерживается.") {}
};

// The kind named by the extension of a file or item name: the text from the
// last full stop on, ".jpg", ".jpeg", ".bmp" or ".png" with the Latin letters
// compared without case. Anything else (no full stop included) is None.
PictureKind PictureKindOfName(std::string_view nameOrPath);

// Decodes `bytes` as a picture of `kind`; None throws DecodeError.
Bitmap DecodePicture(std::span<const std::uint8_t> bytes, PictureKind kind);

// Decodes `bytes` for a slide view that shows it with Proportional and
// Center in an area of areaWidth x areaHeight: a picture larger than the area
// comes back reduced to exactly the size the view would show it at
// (ShownSize), by area averaging; any other picture as DecodePicture gives it.
// A JPEG picture is decoded at the smallest of 1/8, 1/4 and 1/2 of its size
// that is still at least that size, and averaged down from there.
Bitmap DecodePictureForShow(std::span<const std::uint8_t> bytes, PictureKind kind, int areaWidth, int areaHeight);

// ---- Checking a picture without decoding it.

// The bytes of a file as a header probe asks for them, so that a probe reads
// only the few bytes a header takes, however large the picture.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The length of the whole file, in bytes.
  virtual std::uint64_t Size() = 0;
  // Copies the bytes from `offset` on into `out` and returns how many there
  // were: fewer than out.size() only at the end of the file.
  virtual std::size_t Read(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

// A ByteSource over bytes in memory.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() override { return bytes_.size(); }
  std::size_t Read(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// The kind that a file's first bytes announce (the JPEG, PNG or BMP
// signature), whatever the file is called; None for anything else.
PictureKind PictureKindOfBytes(std::span<const std::uint8_t> head);

// The size of a picture of `kind` as it is meant to be seen (a JPEG picture
// after its EXIF orientation), read from its header without decoding it:
// a PNG file's first 33 bytes, a BMP file's headers, a JPEG file's markers up
// to the picture data (long ones other than EXIF skipped unread).
//
// Throws DecodeError when the bytes are not a picture of that kind, when the
// header is damaged, cut short or of a variant the decoders do not read, when
// the picture is too large for a Bitmap, or when the file is too short for
// the picture its header declares. Every picture DecodePicture reads passes,
// with the size it decodes to; a picture whose data past the header is
// damaged passes too, and fails only when it is decoded. Exceptions thrown by
// `source` leave unchanged.
PictureSize ProbePicture(ByteSource& source, PictureKind kind);
PictureSize ProbePicture(std::span<const std::uint8_t> bytes, PictureKind kind);

// Baseline, progressive and arithmetic-coded JPEG with 8-bit samples:
// greyscale, YCbCr, RGB, CMYK and YCCK. The EXIF orientation (tag 0x0112) is
// applied, so the result is the picture as it is meant to be seen; a damaged
// EXIF block is ignored.
Bitmap DecodeJpeg(std::span<const std::uint8_t> bytes);
// The same at 1/scale of the size (scale 1, 2, 4 or 8), through libjpeg's
// scaled decoding: each stored side is divided by the scale, rounded up, and
// then the orientation is applied. With `shown` (as seen) not larger than
// that on either side and smaller on one, the rows are reduced to `shown`
// with BoxReducer as they are decoded, so the picture never exists at the
// decoded size; otherwise `shown` is ignored.
Bitmap DecodeJpeg(std::span<const std::uint8_t> bytes, int scale, PictureSize shown = {});
// The size of a JPEG picture as it is meant to be seen (after its EXIF
// orientation), from its header alone; fails as DecodeJpeg would on a header
// it cannot read.
PictureSize JpegPictureSize(std::span<const std::uint8_t> bytes);
// The same read from a source (the probe of a JPEG file).
PictureSize JpegPictureSize(ByteSource& source);

// Every PNG colour type and bit depth, interlaced or not. 16-bit samples are
// scaled to 8 bits; gamma and colour-profile chunks are not applied.
Bitmap DecodePng(std::span<const std::uint8_t> bytes);
// The same with the picture's transparency, for those who must know it:
// the fourth byte of each pixel is its opacity (0 see-through, 255 opaque),
// from the alpha channel, a palette's alpha or the transparent grey level or
// colour; 255 in every pixel of a picture that has none of these.
Bitmap DecodePngWithAlpha(std::span<const std::uint8_t> bytes);
// The size of a PNG picture from its header chunk (the probe of a PNG file).
PictureSize PngPictureSize(ByteSource& source);

// Windows and OS/2 bitmaps (12, 40, 52, 56, 108 and 124-byte headers) with 1,
// 2, 4, 8, 16, 24 or 32 bits per pixel, uncompressed, RLE4, RLE8 or with bit
// fields; bottom-up or top-down. Pixels that an RLE picture leaves unset and
// palette indices past the end of the palette are black.
Bitmap DecodeBmp(std::span<const std::uint8_t> bytes);
// The size of a BMP picture from its headers (the probe of a BMP file).
PictureSize BmpPictureSize(ByteSource& source);

}  // namespace lmv
