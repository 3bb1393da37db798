// Pictures decoded at the size a proportional slide view shows them at.
#include <algorithm>

#include "codec/DecodeSupport.h"
#include "codec/Picture.h"

namespace lmv {
namespace {

// libjpeg's side at 1/scale: the stored side divided, rounded up.
int ScaledSide(int side, int scale) { return (side + scale - 1) / scale; }

}  // namespace

Bitmap DecodePictureForShow(std::span<const std::uint8_t> bytes, PictureKind kind, int areaWidth, int areaHeight) {
  Bitmap picture;
  PictureSize shown;
  if (kind == PictureKind::Jpeg) {
    const PictureSize full = JpegPictureSize(bytes);
    shown = ShownSize(full.width, full.height, areaWidth, areaHeight);
    // The smallest scale whose result still covers the shown size; the
    // orientation only swaps the sides, which ShownSize already sees swapped.
    int scale = 1;
    for (int s : {8, 4, 2}) {
      if (ScaledSide(full.width, s) >= shown.width && ScaledSide(full.height, s) >= shown.height) {
        scale = s;
        break;
      }
    }
    picture = DecodeJpeg(bytes, scale, shown);
  } else {
    picture = DecodePicture(bytes, kind);
    shown = ShownSize(picture.Width(), picture.Height(), areaWidth, areaHeight);
  }
  if (picture.Width() == shown.width && picture.Height() == shown.height) return picture;
  return RunDecoder([&] {
    return BoxDownscale(picture, std::min(shown.width, picture.Width()), std::min(shown.height, picture.Height()));
  });
}

}  // namespace lmv
