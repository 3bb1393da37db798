// The bitmap's conventions that the effects rely on, one row each: the row
// order of the pixel run, the fourth byte, and which bitmaps share an
// identity (the seeded effects draw the same pattern for every frame of a
// transition only while the new picture keeps its identity).
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "engine/EffectHelpers.h"
#include "engine/raster/Bitmap.h"

namespace lmv {
namespace {

struct Convention {
  const char* what;
  bool (*holds)();
};

const Convention kConventions[] = {
    {"PixelRun() starts with the bottom row",
     [] {
       Bitmap b(2, 3);
       b.SetPixel(1, 2, 7);
       return b.PixelRun()[1] == 7;
     }},
    {"ScanLine(0) is the top row, and the run's last row",
     [] {
       Bitmap b(2, 3);
       b.SetPixel(1, 0, 9);
       return b.ScanLine(0)[1] == 9 && b.PixelRun()[5] == 9;
     }},
    {"Rgb() stores blue, green, red and a fourth byte of 0, in that order",
     [] {
       const Pixel p = Rgb(1, 2, 3);
       unsigned char bytes[4];
       std::memcpy(bytes, &p, 4);
       return bytes[0] == 3 && bytes[1] == 2 && bytes[2] == 1 && bytes[3] == 0;
     }},
    {"Rgb() leaves the fourth byte 0 for values out of range too", [] { return Rgb(-1, 256, 511) == 0x00FF00FFu; }},
    {"BlendRect leaves the fourth byte of the screen alone",
     [] {
       Bitmap screen(1, 1, 0xAB000000u | Rgb(0, 0, 0));
       const Bitmap picture(1, 1, 0x12000000u | Rgb(200, 100, 50));
       BlendRect(screen, picture, 100, 0, 0, 1, 1);
       return screen.PixelAt(0, 0) == (0xAB000000u | Rgb(200, 100, 50));
     }},
    {"a copy gets an identity of its own",
     [] {
       const Bitmap a(1, 1);
       const Bitmap b(a);
       return b.Identity() != a.Identity();
     }},
    {"assignment keeps the target's identity",
     [] {
       const Bitmap a(1, 1);
       Bitmap b(2, 2);
       const std::uint32_t id = b.Identity();
       b = a;
       return b.Identity() == id;
     }},
    {"a move carries the identity, and the moved-from bitmap gets a new one",
     [] {
       Bitmap a(1, 1);
       const std::uint32_t id = a.Identity();
       const Bitmap b(std::move(a));
       return b.Identity() == id && a.Identity() != id;
     }},
    {"a move assignment carries the identity too",
     [] {
       Bitmap a(1, 1), b(1, 1);
       const std::uint32_t id = a.Identity();
       b = std::move(a);
       return b.Identity() == id && a.Identity() != id;
     }},
};

TEST(BitmapConventions, Hold) {
  for (const Convention& c : kConventions) EXPECT_TRUE(c.holds()) << c.what;
}

}  // namespace
}  // namespace lmv
