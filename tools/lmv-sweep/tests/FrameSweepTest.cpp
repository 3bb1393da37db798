#include "tools/lmv-sweep/FrameSweep.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/EffectTable.h"
#include "engine/tests/TestPictures.h"

namespace lmv::sweep {
namespace {

// A comparison of two builds is only as good as the digest: one bit of one
// pixel, wherever it is, must show, and so must the same pixels in another
// shape.
TEST(FrameSweepDigest, AnyBitOfAnyPixelAndTheShapeChangeIt) {
  const Bitmap base = testing::Noise(5, 3, 9);
  const std::uint64_t digest = Digest(base);
  EXPECT_EQ(Digest(testing::Noise(5, 3, 9)), digest);
  for (std::size_t i = 0; i < base.PixelCount(); ++i)
    for (int bit = 0; bit < 32; ++bit) {
      Bitmap changed = base;
      changed.PixelRun()[i] ^= Pixel{1} << bit;
      EXPECT_NE(Digest(changed), digest) << "pixel " << i << " bit " << bit;
    }
  Bitmap turned(3, 5);
  for (std::size_t i = 0; i < base.PixelCount(); ++i) turned.PixelRun()[i] = base.PixelRun()[i];
  EXPECT_NE(Digest(turned), digest);
}

// Effect, size, progress and seed of a frame line; the digest apart.
struct Line {
  std::string key, digest;
};
Line Split(const std::string& line) {
  const std::size_t space = line.rfind(' ');
  return {line.substr(0, space), line.substr(space + 1)};
}

// The lines must depend on nothing but the build: a frame drawn after
// another in the same process, or a bitmap made before, must not change what
// it prints, or two runs of one build would already disagree. And each line
// names a frame of its own.
TEST(FrameSweep, TwoRunsInOneProcessPrintTheSameLinesEachNamingOneFrame) {
  const std::vector<std::string> first = SweepLines();
  const Bitmap unrelated(64, 64);  // moves the identities of bitmaps made later on
  const std::vector<std::string> second = SweepLines();
  EXPECT_EQ(first, second);
  std::set<std::string> keys;
  for (const std::string& line : first) EXPECT_TRUE(keys.insert(Split(line).key).second) << line;
}

// Every effect is drawn, and with both seeds: for the seeded effects the two
// seeds must give other frames, or the seed never reached them.
TEST(FrameSweep, DrawsEveryEffectAndTheSeedReachesTheSeededOnes) {
  std::map<std::string, std::set<std::string>> digestsBySeed;  // "e119 320x240 p024" -> digests
  std::set<int> effects;
  for (const std::string& line : SweepLines()) {
    if (line[0] != 'e') continue;
    effects.insert(std::stoi(line.substr(1, 3)));
    const Line l = Split(line);
    digestsBySeed[l.key.substr(0, l.key.rfind(' '))].insert(l.digest);
  }
  EXPECT_EQ(effects.size(), static_cast<std::size_t>(kEffectCount));
  EXPECT_EQ(*effects.begin(), 1);
  EXPECT_EQ(*effects.rbegin(), kEffectCount);
  for (const char* name : {"Dissolve", "Random bars horizontal", "Rotational rectangle in center"}) {
    const int effect = FindEffect(name);
    ASSERT_GT(effect, 0) << name;
    char key[32];
    std::snprintf(key, sizeof key, "e%03d 320x240 p024", effect);
    ASSERT_TRUE(digestsBySeed.contains(key)) << key;
    EXPECT_EQ(digestsBySeed[key].size(), 2u) << name << ": both seeds drew the same frame";
  }
}

}  // namespace
}  // namespace lmv::sweep
