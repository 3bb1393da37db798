// Decodes arbitrary bytes as the picture kind the target was built for.
#include <cstdint>
#include <span>

#include "codec/Picture.h"

#ifndef LMV_FUZZ_KIND
#error "LMV_FUZZ_KIND must name a PictureKind"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    lmv::Bitmap b = lmv::DecodePicture(std::span(data, size), lmv::PictureKind::LMV_FUZZ_KIND);
    // Touch every row, so that a bitmap smaller than it claims shows up.
    volatile std::uint32_t sum = 0;
    for (int y = 0; y < b.Height(); ++y) sum = sum + b.ScanLine(y)[b.Width() - 1];
  } catch (const lmv::DecodeError&) {
  }
  return 0;
}
