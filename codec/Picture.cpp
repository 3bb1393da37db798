#include "codec/Picture.h"

#include <string>

#include "codec/DecodeSupport.h"

namespace lmv {
namespace {

bool EqualsIgnoringLatinCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

PictureKind PictureKindOfName(std::string_view nameOrPath) {
  const auto dot = nameOrPath.rfind('.');
  if (dot == std::string_view::npos) return PictureKind::None;
  const std::string_view ext = nameOrPath.substr(dot);
  if (EqualsIgnoringLatinCase(ext, ".jpg") || EqualsIgnoringLatinCase(ext, ".jpeg")) return PictureKind::Jpeg;
  if (EqualsIgnoringLatinCase(ext, ".bmp")) return PictureKind::Bmp;
  if (EqualsIgnoringLatinCase(ext, ".png")) return PictureKind::Png;
  return PictureKind::None;
}

Bitmap DecodePicture(std::span<const std::uint8_t> bytes, PictureKind kind) {
  switch (kind) {
    case PictureKind::Jpeg: return DecodeJpeg(bytes);
    case PictureKind::Bmp: return DecodeBmp(bytes);
    case PictureKind::Png: return DecodePng(bytes);
    case PictureKind::None: break;
  }
  throw DecodeError("not a picture kind that can be decoded");
}

void CheckPictureSize(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) {
    throw DecodeError("the picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")");
  }
  if (width > Bitmap::kMaxSide || height > Bitmap::kMaxSide || width * height > Bitmap::kMaxPixels) {
    throw DecodeError("the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels)");
  }
}

void CheckPixelsForFileSize(std::int64_t width, std::int64_t height, std::size_t fileBytes,
                            std::int64_t pixelsPerByte, std::int64_t pixelsAlwaysAllowed) {
  const std::int64_t pixels = width * height;  // both already checked by CheckPictureSize
  if (pixels <= pixelsAlwaysAllowed) return;
  if (static_cast<std::uint64_t>(pixels) / static_cast<std::uint64_t>(pixelsPerByte) <= fileBytes) return;
  throw DecodeError("the picture claims " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels, which a file of " + std::to_string(fileBytes) + " bytes cannot hold");
}

}  // namespace lmv
