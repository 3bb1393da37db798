// One frame of one transition effect on small bitmaps: the width, height,
// effect number (1..172), progress (1..99), random seed and the new
// picture's identity come from the input, the pixels of both pictures from
// what is left of it. Under the sanitizers any read or write outside the two
// bitmaps shows; and since an effect keeps no state, drawing the same frame
// twice from the same seed must give the same pixels. The frame the control
// composes in one pass (onto a screen holding anything) must equal the old
// frame copied and the effect drawn over it, and leave the random generator
// where the effect leaves it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/EffectTable.h"
#include "engine/raster/Random.h"

namespace {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint32_t Take(int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | (at_ < size_ ? data_[at_++] : 0);
    return v;
  }
  // Pixels from the rest of the input, repeated; a pattern when it is used up.
  void Fill(lmv::Bitmap& b, std::uint32_t salt) {
    const std::size_t rest = size_ - at_;
    lmv::Pixel* p = b.PixelRun();
    for (std::size_t i = 0, n = b.PixelCount(); i < n; ++i) {
      std::uint32_t v = rest ? data_[at_ + (i * 3) % rest] | data_[at_ + (i * 3 + 1) % rest] << 8 |
                                   data_[at_ + (i * 3 + 2) % rest] << 16
                             : static_cast<std::uint32_t>(i * 2654435761u);
      p[i] = (v ^ salt) & 0xFFFFFF;
    }
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  // Sides of 1 to 256, most inputs far smaller: the low bits pick the size
  // class, so that 1, 2 and 3-pixel sides come up often.
  const auto side = [&in] {
    const std::uint32_t v = in.Take(2);
    const std::uint32_t limit = v >> 14 == 0 ? 4 : v >> 14 == 1 ? 32 : 256;
    return static_cast<int>(1 + (v & 0x3FFF) % limit);
  };
  const int w = side(), h = side();
  const int style = static_cast<int>(1 + in.Take(1) % lmv::kEffectCount);
  const int progress = static_cast<int>(1 + in.Take(1) % 99);
  const std::uint32_t seed = in.Take(4);
  const std::uint32_t identity = in.Take(4);

  lmv::Bitmap old(w, h), picture(w, h);
  in.Fill(old, 0x123456);
  in.Fill(picture, 0xABCDEF);
  picture.SetIdentity(identity);

  lmv::Bitmap first = old, second = old;
  lmv::SetRandSeed(seed);
  lmv::DrawTransitionStep(first, picture, style, progress);
  lmv::SetRandSeed(seed);
  lmv::DrawTransitionStep(second, picture, style, progress);
  if (first.Width() != w || first.Height() != h || !(first == second)) std::abort();
  const std::uint32_t after = lmv::RandSeed();

  lmv::Bitmap composed(w, h);
  in.Fill(composed, 0x5A5A5A);
  lmv::SetRandSeed(seed);
  lmv::ComposeTransitionFrame(composed, old, picture, style, progress);
  if (!(composed == first) || lmv::RandSeed() != after) std::abort();
  return 0;
}
