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
    {"run() starts with the bottom row",
     [] {
       Bitmap b(2, 3);
       b.setPixel(1, 2, 7);
       return b.run()[1] == 7;
     }},
    {"scanLine(0) is the top row, and the run's last row",
     [] {
       Bitmap b(2, 3);
       b.setPixel(1, 0, 9);
       return b.scanLine(0)[1] == 9 && b.run()[5] == 9;
     }},
    {"RGB() stores blue, green, red and a fourth byte of 0, in that order",
     [] {
       const Pixel p = RGB(1, 2, 3);
       unsigned char bytes[4];
       std::memcpy(bytes, &p, 4);
       return bytes[0] == 3 && bytes[1] == 2 && bytes[2] == 1 && bytes[3] == 0;
     }},
    {"RGB() leaves the fourth byte 0 for values out of range too", [] { return RGB(-1, 256, 511) == 0x00FF00FFu; }},
    {"BlendRect leaves the fourth byte of the screen alone",
     [] {
       Bitmap screen(1, 1, 0xAB000000u | RGB(0, 0, 0));
       const Bitmap picture(1, 1, 0x12000000u | RGB(200, 100, 50));
       BlendRect(screen, picture, 100, 0, 0, 1, 1);
       return screen.pixel(0, 0) == (0xAB000000u | RGB(200, 100, 50));
     }},
    {"a copy gets an identity of its own",
     [] {
       const Bitmap a(1, 1);
       const Bitmap b(a);
       return b.identity() != a.identity();
     }},
    {"assignment keeps the target's identity",
     [] {
       const Bitmap a(1, 1);
       Bitmap b(2, 2);
       const std::uint32_t id = b.identity();
       b = a;
       return b.identity() == id;
     }},
    {"a move carries the identity, and the moved-from bitmap gets a new one",
     [] {
       Bitmap a(1, 1);
       const std::uint32_t id = a.identity();
       const Bitmap b(std::move(a));
       return b.identity() == id && a.identity() != id;
     }},
    {"a move assignment carries the identity too",
     [] {
       Bitmap a(1, 1), b(1, 1);
       const std::uint32_t id = a.identity();
       b = std::move(a);
       return b.identity() == id && a.identity() != id;
     }},
};

TEST(BitmapConventions, Hold) {
  for (const Convention& c : kConventions) EXPECT_TRUE(c.holds()) << c.what;
}

}  // namespace
}  // namespace lmv
