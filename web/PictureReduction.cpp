#include "web/PictureReduction.h"

#include <algorithm>
#include <stdexcept>

#include "codec/JpegEncode.h"
#include "engine/raster/Downscale.h"

namespace lmv::web {
namespace {

// A PNG as the page shows it: the stored colours, black where the picture
// is wholly see-through, and the fourth byte 0 as the decoders give it.
Bitmap PngAsShown(std::span<const std::uint8_t> bytes) {
  Bitmap picture = DecodePngWithAlpha(bytes);
  Pixel* p = picture.PixelRun();
  for (std::size_t i = 0, n = picture.PixelCount(); i < n; ++i) p[i] = (p[i] >> 24) == 0 ? Rgb(0, 0, 0) : p[i] & 0xFFFFFF;
  return picture;
}

}  // namespace

std::optional<std::string> ReducedPicture(std::span<const std::uint8_t> bytes, PictureKind kind, int maxSide) {
  if (maxSide < 1) throw std::invalid_argument("a picture's long side is reduced to 1 pixel or more");
  const PictureSize size = ProbePicture(bytes, kind);
  if (std::max(size.width, size.height) <= maxSide) return std::nullopt;
  const Bitmap reduced = kind == PictureKind::Png ? FitForShow(PngAsShown(bytes), maxSide, maxSide)
                                                   : DecodePictureForShow(bytes, kind, maxSide, maxSide);
  return CompressJpeg(reduced, kReducedQuality);
}

}  // namespace lmv::web
