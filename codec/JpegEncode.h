// Pictures written as JPEG files through libjpeg(-turbo), for pictures made
// smaller before they are handed on (a web slideshow's reduced pictures).
#pragma once

#include <string>

#include "engine/raster/Bitmap.h"

namespace lmv {

// `picture` as a baseline JPEG file: YCbCr with the colour at half
// resolution each way (4:2:0, as cameras write it), Huffman tables made for
// the picture, at `quality` (1 to 100). The file carries no EXIF block: the
// rows are stored as the picture is meant to be seen. The fourth byte of the
// pixels is ignored. Throws std::invalid_argument for a quality out of range,
// std::bad_alloc when libjpeg runs out of memory and std::runtime_error for
// any other failure of libjpeg.
std::string CompressJpeg(const Bitmap& picture, int quality);

}  // namespace lmv
