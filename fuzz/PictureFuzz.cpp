// Decodes arbitrary bytes as the picture kind the target was built for, and
// probes their header: whatever decodes must pass the probe at the same size.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "codec/Picture.h"

#ifndef LMV_FUZZ_KIND
#error "LMV_FUZZ_KIND must name a PictureKind"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  bool probed = false;
  lmv::PictureSize probedSize;
  try {
    probedSize = lmv::ProbePicture(bytes, lmv::PictureKind::LMV_FUZZ_KIND);
    probed = true;
  } catch (const lmv::DecodeError&) {
  }
  try {
    lmv::Bitmap b = lmv::DecodePicture(bytes, lmv::PictureKind::LMV_FUZZ_KIND);
    // Touch every row, so that a bitmap smaller than it claims shows up.
    volatile std::uint32_t sum = 0;
    for (int y = 0; y < b.Height(); ++y) sum = sum + b.ScanLine(y)[b.Width() - 1];
    // A picture the probe refused, or sized otherwise, would be kept out of
    // the maker's list although it can be shown.
    if (!probed || probedSize.width != b.Width() || probedSize.height != b.Height()) std::abort();
  } catch (const lmv::DecodeError&) {
  }
  return 0;
}
