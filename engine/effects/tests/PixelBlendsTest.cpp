// The pixel blends and random reveals: the blend step with its floor, each
// effect against the literal per-pixel rule (the effects work several pixels
// at a time and follow the generator without calling it per pixel), the
// worked values, and the seeded patterns: fixed within a transition, growing
// with progress, different for another picture, the caller's generator left
// exactly where it was, also when drawing fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <set>

#include "engine/EffectTable.h"
#include "engine/effects/tests/EffectFrames.h"
#include "engine/raster/MulDiv.h"
#include "engine/raster/Random.h"

// Allocation failures on demand, for the effects that allocate while the
// generator is seeded: when armed with n, the allocation n + 1 from then on
// throws std::bad_alloc (once).
namespace {
std::atomic<long> g_allocationsBeforeFailure{-1};
void* Allocate(std::size_t n) {
  long left = g_allocationsBeforeFailure.load();
  while (left >= 0 && !g_allocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace lmv {
namespace {

using namespace lmv::testing;

int Channel(Pixel p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }
Pixel WithChannel(Pixel p, int c, int v) {
  return (p & ~(Pixel{0xFF} << (8 * c))) | static_cast<Pixel>(v & 0xFF) << (8 * c);
}
// The blend step: d + floor((s - d) * f / 256), the floor towards minus infinity.
int BlendStep(int d, int s, int f) {
  const int t = (s - d) * f;
  return d + (t >= 0 ? t / 256 : -((-t + 255) / 256));
}

// ---------------------------------------------------------------------------
// Fade

TEST(Fade, WorkedValues) {
  const struct {
    int from, to, progress, want;
  } cases[] = {
      {0, 255, 50, 127}, {255, 0, 50, 127}, {0, 255, 99, 252}, {255, 0, 99, 2},
      {0, 255, 1, 2},    {255, 0, 1, 252},  {10, 10, 37, 10},  {100, 101, 50, 100},
  };
  for (const auto& c : cases) {
    // Each channel on its own, with the fourth byte left alone.
    for (int ch = 0; ch < 3; ++ch) {
      Bitmap screen(1, 1, WithChannel(0xAB000000u | Rgb(9, 9, 9), ch, c.from));
      const Bitmap picture(1, 1, WithChannel(0x12000000u | Rgb(9, 9, 9), ch, c.to));
      DrawTransitionStep(screen, picture, 119, c.progress);
      EXPECT_EQ(screen.PixelAt(0, 0), WithChannel(0xAB000000u | Rgb(9, 9, 9), ch, c.want))
          << c.from << " -> " << c.to << " at " << c.progress << ", channel " << ch;
    }
  }
}

TEST(Fade, AgreesWithTheBlendStepOnEveryPixel) {
  const struct {
    int W, H;
  } sizes[] = {{1, 1}, {7, 3}, {3, 7}, {33, 5}, {640, 3}, {1, 100}};
  for (const auto& size : sizes) {
    const Bitmap old = Noise(size.W, size.H, 1), picture = Noise(size.W, size.H, 2);
    for (int progress = 1; progress <= 99; ++progress) {
      const int f = MulDiv(256, progress, 100);
      Bitmap want = old;
      for (std::size_t i = 0; i < want.PixelCount(); ++i)
        for (int c = 2; c >= 0; --c)
          want.PixelRun()[i] = WithChannel(want.PixelRun()[i], c, BlendStep(Channel(old.PixelRun()[i], c), Channel(picture.PixelRun()[i], c), f));
      Bitmap screen = old;
      DrawTransitionStep(screen, picture, 119, progress);
      ASSERT_TRUE(screen == want) << size.W << " x " << size.H << " at " << progress;
    }
  }
}

// ---------------------------------------------------------------------------
// Channel Mix

// The channel order the picture's seed gives: c1 = Random(3), then Random(3)
// until it differs, c3 the remaining one.
std::array<int, 3> ChannelOrder(std::uint32_t identity) {
  const std::uint32_t saved = RandSeed();
  SetRandSeed(identity);
  const int c1 = Random(3);
  int c2;
  do {
    c2 = Random(3);
  } while (c2 == c1);
  SetRandSeed(saved);
  return {c1, c2, 3 - c1 - c2};
}

TEST(ChannelMix, ChangesOneChannelAfterAnother) {
  // Identities 1..40 give every one of the six orders.
  std::set<std::array<int, 3>> orders;
  for (std::uint32_t id = 1; id <= 40; ++id) {
    const auto [c1, c2, c3] = ChannelOrder(id);
    orders.insert({c1, c2, c3});
    const Bitmap old = Noise(9, 4, id), picture = [&] {
      Bitmap p = Noise(9, 4, id + 100);
      p.SetIdentity(id);
      return p;
    }();
    for (int progress = 1; progress <= 99; ++progress) {
      // Phase k (0, 1, 2) moves channel k of the order with weight
      // MulDiv(256, Progress - 33k, 33); the channels before it are copied.
      const int phase = progress <= 33 ? 0 : progress <= 66 ? 1 : 2;
      const int f = MulDiv(256, progress - 33 * phase, 33);
      const int order[3] = {c1, c2, c3};
      Bitmap want = old;
      for (std::size_t i = 0; i < want.PixelCount(); ++i) {
        for (int k = 0; k < phase; ++k) want.PixelRun()[i] = WithChannel(want.PixelRun()[i], order[k], Channel(picture.PixelRun()[i], order[k]));
        const int c = order[phase];
        want.PixelRun()[i] = WithChannel(want.PixelRun()[i], c, BlendStep(Channel(old.PixelRun()[i], c), Channel(picture.PixelRun()[i], c), f));
      }
      Bitmap screen = old;
      DrawTransitionStep(screen, picture, 172, progress);
      ASSERT_TRUE(screen == want) << "identity " << id << " at " << progress;
    }
  }
  EXPECT_EQ(orders.size(), 6u);
}

TEST(ChannelMix, AtThirtyThreeAndThirtyFour) {
  Bitmap picture(1, 1, 0x55000000u | Rgb(200, 150, 100));
  picture.SetIdentity(7);
  const auto [c1, c2, c3] = ChannelOrder(7);
  const Pixel old = 0x66000000u | Rgb(0, 50, 255);
  // 33: c1 is the picture's, c2 and c3 the old ones.
  Bitmap s(1, 1, old);
  DrawTransitionStep(s, picture, 172, 33);
  EXPECT_EQ(s.PixelAt(0, 0), WithChannel(old, c1, Channel(picture.PixelAt(0, 0), c1)));
  // 34: c1 copied, c2 moved with weight 8, c3 old.
  s = Bitmap(1, 1, old);
  DrawTransitionStep(s, picture, 172, 34);
  EXPECT_EQ(MulDiv(256, 1, 33), 8);
  const int moved = BlendStep(Channel(old, c2), Channel(picture.PixelAt(0, 0), c2), 8);
  EXPECT_EQ(s.PixelAt(0, 0), WithChannel(WithChannel(old, c1, Channel(picture.PixelAt(0, 0), c1)), c2, moved));
  EXPECT_EQ(Channel(s.PixelAt(0, 0), c3), Channel(old, c3));
}

// ---------------------------------------------------------------------------
// Pixelate

TEST(Pixelate, SwitchesSourceAndBlendsAroundTheMiddle) {
  // Flat pictures: the whole frame is the one colour the source rectangle
  // has, old (0) while zooming in, blended in 41..59 by 5 % steps, new (200)
  // from 60 on.
  const struct {
    int progress, want;
  } cases[] = {{1, 0},    {40, 0},    {41, 200 * MulDiv(256, 5, 100) / 256}, {50, 100},
               {59, 189}, {60, 200},  {99, 200}};
  for (const auto& c : cases) {
    Bitmap screen(800, 600, Rgb(0, 0, 0));
    DrawTransitionStep(screen, Bitmap(800, 600, Rgb(200, 200, 200)), 168, c.progress);
    for (Point at : {Point{0, 0}, Point{400, 300}, Point{799, 599}, Point{123, 456}})
      EXPECT_EQ(screen.PixelAt(at.x, at.y), Rgb(c.want, c.want, c.want)) << c.progress;
  }
  EXPECT_EQ(200 * MulDiv(256, 5, 100) / 256, 10);
}

TEST(Pixelate, WorkedGeometryOnEightHundredBySixHundred) {
  // Progress 25: k = 139, a = 278, b = 209, the source 244 x 182 stretched to
  // 1912 x 1436 at (-556, -418), from the old frame; 75 the same from the
  // new picture. The centre stays put; the corners show the source pixels
  // about 556 / 7.84 = 71 columns and 418 / 7.89 = 53 rows into the source.
  for (int progress : {25, 75}) {
    const Bitmap f = Frame(168, 800, 600, progress);
    const Pixel tag = progress == 25 ? kOld : kNew;
    for (int y = 0; y < 600; y += 7)
      for (int x = 0; x < 800; x += 7) ASSERT_EQ(TagOf(f.PixelAt(x, y)), tag) << x << ", " << y;
    EXPECT_NEAR(XOf(f.PixelAt(400, 300)), 400, 1);
    EXPECT_NEAR(YOf(f.PixelAt(400, 300)), 300, 1);
    EXPECT_NEAR(XOf(f.PixelAt(0, 0)), 278 + 71, 1);
    EXPECT_NEAR(YOf(f.PixelAt(0, 0)), 209 + 53, 1);
    EXPECT_NEAR(XOf(f.PixelAt(799, 599)), 278 + 172, 1);
    EXPECT_NEAR(YOf(f.PixelAt(799, 599)), 209 + 128, 1);
    // Blocks of 7 or 8 pixels: the scale 1912 / 244.
    int changes = 0;
    for (int x = 1; x < 800; ++x) changes += XOf(f.PixelAt(x, 300)) != XOf(f.PixelAt(x - 1, 300));
    EXPECT_NEAR(changes, 800 * 244 / 1912, 1) << progress;
  }
  // At 50 the source is 16 x 12 at (392, 294): blocks of 148 pixels.
  Bitmap old(800, 600), picture(800, 600, 0);
  for (int x = 0; x < 800; ++x)
    for (int y = 0; y < 600; ++y) old.SetPixel(x, y, Rgb((2 * x) & 0xFF, (2 * y) & 0xFF, 0));
  DrawTransitionStep(old, picture, 168, 50);
  std::set<Pixel> columns;
  for (int x = 0; x < 800; ++x) columns.insert(old.PixelAt(x, 0));
  EXPECT_EQ(columns.size(), 6u);  // dest columns 784..1583 of 2368: source columns 5..10
}

// ---------------------------------------------------------------------------
// The seeded effects

// The literal rules, one Random(100) per pixel, row, column or cell.
Bitmap DissolveRule(const Bitmap& old, const Bitmap& picture, int progress) {
  Bitmap want = old;
  SetRandSeed(picture.Identity());
  for (std::size_t i = 0; i < want.PixelCount(); ++i)
    if (Random(100) < progress) want.PixelRun()[i] = picture.PixelRun()[i];
  return want;
}
Bitmap BarsHorizontalRule(const Bitmap& old, const Bitmap& picture, int progress) {
  Bitmap want = old;
  SetRandSeed(picture.Identity());
  for (int y = want.Height() - 1; y >= 0; --y)
    if (Random(100) < progress)
      for (int x = 0; x < want.Width(); ++x) want.SetPixel(x, y, picture.PixelAt(x, y));
  return want;
}
Bitmap BarsVerticalRule(const Bitmap& old, const Bitmap& picture, int progress) {
  Bitmap want = old;
  SetRandSeed(picture.Identity());
  for (int x = 0; x < want.Width(); ++x)
    if (Random(100) < progress)
      for (int y = 0; y < want.Height(); ++y) want.SetPixel(x, y, picture.PixelAt(x, y));
  return want;
}
Bitmap SquaresRule(const Bitmap& old, const Bitmap& picture, int progress) {
  Bitmap want = old;
  const int W = want.Width(), H = want.Height(), s = std::min(W, H) / 50 + 1;
  SetRandSeed(picture.Identity());
  for (int x = s; x - s < W; x += 2 * s)
    for (int y = s; y - s < H; y += 2 * s)
      if (Random(100) < progress)
        for (int v = y - s; v < std::min(y + s, H); ++v)
          for (int u = x - s; u < std::min(x + s, W); ++u) want.SetPixel(u, v, picture.PixelAt(u, v));
  return want;
}

struct Seeded {
  int style;
  Bitmap (*rule)(const Bitmap&, const Bitmap&, int);
};
const Seeded kSeeded[] = {
    {169, DissolveRule}, {170, BarsHorizontalRule}, {171, BarsVerticalRule}, {128, SquaresRule}};

TEST(SeededEffects, FollowTheirRuleExactly) {
  const struct {
    int W, H;
    bool everyProgress;
  } sizes[] = {{1, 1, true}, {7, 3, true}, {3, 7, true}, {37, 11, true}, {1, 40, true}, {640, 3, false},
               {203, 151, false}};
  for (const Seeded& e : kSeeded) {
    for (const auto& size : sizes) {
      const Bitmap old = Pattern(size.W, size.H, kOld);
      Bitmap picture = Pattern(size.W, size.H, kNew);
      for (std::uint32_t id : {0u, 1u, 0x9E3779B9u}) {
        picture.SetIdentity(id);
        for (int progress = 1; progress <= 99; progress += size.everyProgress ? 1 : 7) {
          const Bitmap want = e.rule(old, picture, progress);
          Bitmap screen = old;
          DrawTransitionStep(screen, picture, e.style, progress);
          ASSERT_TRUE(screen == want) << "effect " << e.style << " on " << size.W << " x " << size.H << ", identity "
                                      << id << ", at " << progress;
        }
      }
    }
  }
}

// Which pixels of a frame show the new picture.
std::vector<bool> NewPixels(const Bitmap& f) {
  std::vector<bool> isNew(f.PixelCount());
  for (std::size_t i = 0; i < isNew.size(); ++i) isNew[i] = TagOf(f.PixelRun()[i]) == kNew;
  return isNew;
}

TEST(SeededEffects, WhatIsShownStaysShown) {
  for (const Seeded& e : kSeeded) {
    // One picture for the whole transition.
    const Bitmap picture = Pattern(61, 47, kNew);
    std::vector<bool> before(61 * 47, false);
    std::size_t first = 0, last = 0;
    for (int progress = 1; progress <= 99; ++progress) {
      Bitmap screen = Pattern(61, 47, kOld);
      DrawTransitionStep(screen, picture, e.style, progress);
      const std::vector<bool> now = NewPixels(screen);
      for (std::size_t i = 0; i < now.size(); ++i)
        ASSERT_TRUE(!before[i] || now[i]) << "effect " << e.style << ": pixel " << i << " hidden again at " << progress;
      before = now;
      last = std::count(now.begin(), now.end(), true);
      if (progress == 1) first = last;
    }
    EXPECT_LT(first, before.size() / 10) << e.style;
    EXPECT_GT(last, before.size() * 9 / 10) << e.style;
  }
}

TEST(SeededEffects, AnotherPictureGivesAnotherPattern) {
  for (const Seeded& e : kSeeded) {
    Bitmap a = Pattern(120, 90, kNew), b = Pattern(120, 90, kNew);
    a.SetIdentity(0x1234);
    b.SetIdentity(0x1235);
    Bitmap fa = Pattern(120, 90, kOld), fb = fa;
    DrawTransitionStep(fa, a, e.style, 50);
    DrawTransitionStep(fb, b, e.style, 50);
    EXPECT_NE(NewPixels(fa), NewPixels(fb)) << e.style;
    // The same picture gives the same pattern, whatever the generator held.
    Bitmap again = Pattern(120, 90, kOld);
    SetRandSeed(987654321);
    DrawTransitionStep(again, a, e.style, 50);
    EXPECT_TRUE(again == fa) << e.style;
  }
}

TEST(SeededEffects, LeaveTheGeneratorWhereItWas) {
  for (int style : {169, 170, 171, 172, 128}) {
    const Bitmap picture = Noise(50, 40, 3);
    for (std::uint32_t seed : {0u, 42u, 0xFFFFFFFFu}) {
      SetRandSeed(seed);
      const int expected = Random(1000);
      SetRandSeed(seed);
      Bitmap screen = Noise(50, 40, 4);
      DrawTransitionStep(screen, picture, style, 37);
      EXPECT_EQ(RandSeed(), seed) << style;
      EXPECT_EQ(Random(1000), expected) << style;
    }
  }
}

TEST(SeededEffects, LeaveTheGeneratorWhereItWasWhenDrawingFails) {
#if defined(__EMSCRIPTEN__)
  // The web build compiles the engine without unwinding (emscripten's
  // default): an exception passes through the effects without running their
  // destructors, so nothing puts the generator's seed back.
  GTEST_SKIP() << "no unwinding through the engine in the web build";
#endif
  // Let each allocation in turn fail, until a frame draws without one.
  for (int style : {169, 170, 171, 172, 128}) {
    const Bitmap picture = Noise(130, 70, 5), old = Noise(130, 70, 6);
    int failures = 0;
    for (long n = 0;; ++n) {
      Bitmap screen = old;
      SetRandSeed(0xC0FFEE);
      g_allocationsBeforeFailure = n;
      bool failed = false;
      try {
        DrawTransitionStep(screen, picture, style, 60);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      g_allocationsBeforeFailure = -1;
      EXPECT_EQ(RandSeed(), 0xC0FFEEu) << "effect " << style << ", allocation " << n << " failing";
      if (!failed) break;
      ++failures;
    }
    if (style == 128) {
      EXPECT_GE(failures, 2) << "the region builder allocates while the generator is seeded";
    }
  }
}

TEST(RandomSquares, CellsOfTwentySixOnEightHundredBySixHundred) {
  // s = 600 div 50 + 1 = 13: cells 26 x 26 from the top-left corner; the last
  // column (780..805) and row (598..623) overhang the picture and are cut.
  const Bitmap f = Frame(128, 800, 600, 50);
  int shown = 0, cells = 0;
  for (int cy = 0; cy < 600; cy += 26)
    for (int cx = 0; cx < 800; cx += 26) {
      ++cells;
      const Pixel tag = TagOf(f.PixelAt(cx, cy));
      shown += tag == kNew;
      for (int y = cy; y < std::min(cy + 26, 600); ++y)
        for (int x = cx; x < std::min(cx + 26, 800); ++x)
          ASSERT_EQ(TagOf(f.PixelAt(x, y)), tag) << "cell at " << cx << ", " << cy << " is not whole";
    }
  EXPECT_EQ(cells, 31 * 24);
  EXPECT_GT(shown, cells / 3);
  EXPECT_LT(shown, cells * 2 / 3);
  // Nothing chosen at all: nothing drawn.
  Bitmap one = Pattern(1, 1, kOld), picture = Pattern(1, 1, kNew);
  for (std::uint32_t id = 0; id < 400; ++id) {
    picture.SetIdentity(id);
    SetRandSeed(id);
    if (Random(100) >= 1) {
      DrawTransitionStep(one, picture, 128, 1);
      EXPECT_EQ(one.PixelAt(0, 0), kOld);
      break;
    }
  }
}

}  // namespace
}  // namespace lmv
