// Helpers shared by the decoders: the size check done before any pixel memory
// is allocated, the conversion of resource failures into DecodeError, and the
// EXIF orientation of JPEG pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "codec/Picture.h"

namespace lmv {

// Throws DecodeError unless a width x height Bitmap is allowed (both sides
// positive, within Bitmap::kMaxSide and Bitmap::kMaxPixels). The values are
// 64-bit so that a file's raw fields can be passed before any narrowing.
void CheckPictureSize(std::int64_t width, std::int64_t height);

// Throws DecodeError when a width x height picture cannot be held by a file
// of `fileBytes` bytes: when one byte of the format's coded data can stand
// for at most `pixelsPerByte` pixels, a picture declaring more pixels than
// that is damaged or hostile, and is refused before its memory (up to a
// Bitmap's limit of 1 GiB) is allocated. Pictures of up to
// `pixelsAlwaysAllowed` pixels pass whatever the file size, for codings that
// have no such limit (arithmetic-coded JPEG, RLE bitmaps that skip pixels).
void CheckPixelsForFileSize(std::int64_t width, std::int64_t height, std::size_t fileBytes,
                            std::int64_t pixelsPerByte, std::int64_t pixelsAlwaysAllowed = 0);

// Puts `text` into a decoder's message buffer of `size` bytes (more than 0),
// cut to fit and ended by a zero. The C libraries' error handlers fill these
// buffers before they jump out; no printf is needed for it.
void CopyMessage(char* to, std::size_t size, std::string_view text);

// Up to `count` bytes from the start of `source`: fewer when the file is shorter.
std::vector<std::uint8_t> ReadHead(ByteSource& source, std::size_t count);

// Runs a decoder so that only DecodeError leaves it: running out of memory or
// a size the Bitmap refuses becomes a DecodeError with a plain message.
template <class Decode>
Bitmap RunDecoder(Decode&& decode) {
  try {
    return decode();
  } catch (const DecodeError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw DecodeError("not enough memory to decode the picture");
  } catch (const std::length_error&) {
    throw DecodeError("the picture is too large");
  }
}

// The EXIF orientation (1 to 8) stored in a TIFF structure (the payload of an
// "Exif\0\0" APP1 block after those six bytes), in either byte order. A block
// without the tag, or one that is damaged or holds a value outside 1..8, gives 1.
int ExifOrientation(std::span<const std::uint8_t> tiff);

// The picture as it is meant to be seen when its stored rows carry the given
// EXIF orientation: 2 mirrors it left to right, 3 turns it by 180 degrees,
// 4 mirrors it top to bottom, 5 transposes it, 6 turns it 90 degrees
// clockwise, 7 transposes it across the other diagonal and 8 turns it 90
// degrees anticlockwise. 5 to 8 swap width and height; 1 and any other
// value return the picture unchanged.
Bitmap Oriented(Bitmap stored, int orientation);

}  // namespace lmv
