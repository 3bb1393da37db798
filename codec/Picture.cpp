/*
 * Maps file names and leading bytes to a PictureKind, sends decoding and header probing to the
 * functions for each kind, and holds helpers the decoders and probes share. ProbePicture over
 * bytes wraps them in a MemoryByteSource, so probing from memory and from a source runs the same
 * code. CheckPictureSize is meant to run before CheckPixelsForFileSize, whose product of the sides
 * relies on the bounds it enforces.
 */
#include "codec/Picture.h"

#include <algorithm>
#include <string>

#include "codec/DecodeSupport.h"
#include "common/LatinCase.h"

namespace lmv {

PictureKind PictureKindOfName(std::string_view nameOrPath) {
  if (HasExtension(nameOrPath, ".jpg") || HasExtension(nameOrPath, ".jpeg")) return PictureKind::Jpeg;
  if (HasExtension(nameOrPath, ".bmp")) return PictureKind::Bmp;
  if (HasExtension(nameOrPath, ".png")) return PictureKind::Png;
  return PictureKind::None;
}

Bitmap DecodePicture(std::span<const std::uint8_t> bytes, PictureKind kind) {
  // Each listed kind returns from its case; None breaks out and reaches the throw below.
  switch (kind) {
    case PictureKind::Jpeg: return DecodeJpeg(bytes);
    case PictureKind::Bmp: return DecodeBmp(bytes);
    case PictureKind::Png: return DecodePng(bytes);
    case PictureKind::None: break;
  }
  throw DecodeError("not a picture kind that can be decoded");
}

std::size_t MemoryByteSource::Read(std::uint64_t offset, std::span<std::uint8_t> out) {
  // Returning early keeps the subtraction below from wrapping: with 10 bytes, offset 7 and an
  // 8-byte out, 3 bytes are copied and 3 returned.
  if (offset >= bytes_.size()) return 0;
  const std::size_t n = std::min<std::uint64_t>(out.size(), bytes_.size() - offset);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin());
  return n;
}

void CopyMessage(char* to, std::size_t size, std::string_view text) {
  // size must be at least 1; a longer text is cut so the terminator still fits, e.g. size 256
  // keeps 255 characters.
  const std::size_t n = std::min(text.size(), size - 1);
  std::copy_n(text.data(), n, to);
  to[n] = '\0';
}

std::vector<std::uint8_t> ReadHead(ByteSource& source, std::size_t count) {
  std::vector<std::uint8_t> head(count);
  // Shrinks to the bytes actually read, so a short file gives a short head, which lets callers
  // tell an empty file from one that ends inside its header.
  head.resize(source.Read(0, head));
  return head;
}

PictureKind PictureKindOfBytes(std::span<const std::uint8_t> head) {
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto startsWith = [&](std::span<const std::uint8_t> signature) {
    return head.size() >= signature.size() && std::equal(signature.begin(), signature.end(), head.begin());
  };
  if (startsWith(std::span(kPng))) return PictureKind::Png;
  // The start-of-image marker FF D8, followed by the FF of the next marker.
  if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return PictureKind::Jpeg;
  if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') return PictureKind::Bmp;
  return PictureKind::None;
}

PictureSize ProbePicture(ByteSource& source, PictureKind kind) {
  switch (kind) {
    case PictureKind::Jpeg: return JpegPictureSize(source);
    case PictureKind::Bmp: return BmpPictureSize(source);
    case PictureKind::Png: return PngPictureSize(source);
    case PictureKind::None: break;
  }
  throw DecodeError("not a picture kind that can be probed");
}

PictureSize ProbePicture(std::span<const std::uint8_t> bytes, PictureKind kind) {
  MemoryByteSource source(bytes);
  return ProbePicture(source, kind);
}

void CheckPictureSize(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) {
    throw DecodeError("the picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")");
  }
  // The product is computed only once both sides are within kMaxSide, because || stops at the
  // first failed test.
  if (width > Bitmap::kMaxSide || height > Bitmap::kMaxSide || width * height > Bitmap::kMaxPixels) {
    throw DecodeError("the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels)");
  }
}

void CheckPixelsForFileSize(std::int64_t width, std::int64_t height, std::size_t fileBytes,
                            std::int64_t pixelsPerByte, std::int64_t pixelsAlwaysAllowed) {
  const std::int64_t pixels = width * height;  // both already checked by CheckPictureSize
  if (pixels <= pixelsAlwaysAllowed) return;
  // Dividing rounds down: at 16384 pixels per byte, 100 x 200 = 20000 pixels divides to 1, so any
  // file of at least 1 byte passes.
  if (static_cast<std::uint64_t>(pixels) / static_cast<std::uint64_t>(pixelsPerByte) <= fileBytes) return;
  throw DecodeError("the picture claims " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels, which a file of " + std::to_string(fileBytes) + " bytes cannot hold");
}

}  // namespace lmv
