// A long show: a slideshow of 50 pictures (BMP, JPEG and PNG in turn), each
// shown 22 times, in timer mode with a short interval, started as a program
// and watched until it closes by itself. Every transition that brings a new
// picture to the screen is counted from the screen's centre pixel (each
// picture is one flat colour, neighbours differ). The process's memory and
// handle figures after the first 50 transitions and at the end must lie
// within 10 % of each other (each the median of the readings at the last
// 50 transitions up to there).
//
// Not part of the test run: scripts/soak.sh runs it (several minutes).
#include "player/tests/PlayerTestFiles.h"
#include "testsupport/ProcessDriver.h"
#include "testsupport/SoakWatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "package/FileIO.h"

namespace lmv {
namespace {

namespace fs = std::filesystem;
using driver::Figures;
using driver::Process;

const fs::path kPlayer = driver::FromBuildPath(LMV_PLAYER_EXE);

constexpr int kPictures = 50;
constexpr int kRounds = 22;
constexpr int kIntervalMs = 300;
// Progress 34, 68, 100: three frames of each effect, about 120 ms.
constexpr int kStep = 34;

void PutInt32(std::string& out, std::int64_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(u >> (8 * i) & 0xFF));
}

void AddRecord(std::string& out, const std::string& name, const std::string& data) {
  PutInt32(out, static_cast<std::int64_t>(name.size()));
  PutInt32(out, static_cast<std::int64_t>(data.size()));
  out += name;
  out += data;
}

TEST(PlayerSoak, AThousandTransitionsLeaveMemoryAndHandlesAsTheyWere) {
  driver::Scratch scratch(L"lmv-soak-");
  const fs::path temp = scratch.path() / L"temp";
  fs::create_directories(temp);
  const fs::path file = scratch.path() / L"show.exe";

  const std::vector<Pixel> colours = soak::Colours(kPictures);
  std::vector<std::pair<std::string, std::string>> pictures;
  for (int i = 0; i < kPictures; ++i) {
    const Bitmap b(320, 240, colours[static_cast<std::size_t>(i)]);
    switch (i % 3) {
      case 0: pictures.emplace_back("p" + std::to_string(i) + ".bmp", player_test::EncodeBmp(b)); break;
      case 1: pictures.emplace_back("p" + std::to_string(i) + ".jpg", player_test::EncodeJpeg(b)); break;
      default: pictures.emplace_back("p" + std::to_string(i) + ".png", player_test::EncodePng(b)); break;
    }
  }
  std::string bytes = ReadWholeFile(kPlayer);
  const std::int64_t base = static_cast<std::int64_t>(bytes.size());
  int count = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (const auto& [name, data] : pictures) AddRecord(bytes, name, data), ++count;
  }
  for (const std::string& setting : {std::to_string(kIntervalMs), std::string("1"), std::to_string(kStep),
                                     std::string()}) {
    AddRecord(bytes, "s.txt", setting), ++count;
  }
  PutInt32(bytes, base);
  PutInt32(bytes, count);
  bytes += "QLA_ARC";
  {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  Process player(file, temp);
  ASSERT_TRUE(player.Started());
  ASSERT_NE(player.WaitForWindow(L"LmvForm"), nullptr);
  const int cx = GetSystemMetrics(SM_CXSCREEN) / 2, cy = GetSystemMetrics(SM_CYSCREEN) / 2;
  soak::TransitionCounter counter(colours, [cx, cy] { return soak::ScreenPixel(cx, cy); });
  Figures early;
  soak::RecentMedian recent(kPictures);
  const int expected = kPictures * kRounds;
  // The show lasts about expected x interval; the window closes 7 intervals
  // after the last picture. Allow for a slow machine.
  const DWORD limit = static_cast<DWORD>(expected * kIntervalMs * 3 + 60000);
  driver::WaitFor(
      [&] {
        if (counter.Poll()) {
          recent.Add(player.Measure());
          if (counter.Transitions() == kPictures) early = recent.Median();
          if (counter.Transitions() % 250 == 0) {
            std::printf("[ figures  ] after %d transitions: %s\n", counter.Transitions(),
                        driver::Describe(recent.Median()).c_str());
            std::fflush(stdout);
          }
        }
        return !player.Running();
      },
      limit, 5);
  const Figures late = recent.Median();
  ASSERT_FALSE(player.Running()) << "the show did not end within " << limit / 1000 << " s";
  EXPECT_EQ(player.ExitCode(), 0u);

  std::printf("[ figures  ] player: %d transitions seen of %d slides\n", counter.Transitions(), expected);
  std::printf("[ figures  ] after %d transitions: %s\n", kPictures, driver::Describe(early).c_str());
  std::printf("[ figures  ] at the end:          %s\n", driver::Describe(late).c_str());
  EXPECT_GE(counter.Transitions(), 1000);
  soak::ExpectWithinTenPercent(early, late);
}

}  // namespace
}  // namespace lmv
