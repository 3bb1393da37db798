// The single-instance guard and the MCI player, the music player's last resort.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "win/MediaPlayer.h"
#include "win/NamedEvent.h"

namespace lmv::win {
namespace {

std::wstring UniqueName(const wchar_t* what) {
  return std::wstring(L"LmvTest-") + what + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(GetTickCount64());
}

TEST(NamedEvent, OnlyTheFirstClaimSucceedsUntilItIsReleased) {
  std::wstring name = UniqueName(L"event");
  auto first = std::make_unique<NamedEvent>(name);
  EXPECT_TRUE(first->Claimed());
  {
    NamedEvent second(name);
    EXPECT_FALSE(second.Claimed());
    NamedEvent third(name);
    EXPECT_FALSE(third.Claimed());
  }
  first.reset();  // the first instance ends
  NamedEvent again(name);
  EXPECT_TRUE(again.Claimed());
  NamedEvent other(UniqueName(L"other"));
  EXPECT_TRUE(other.Claimed());
}

TEST(NamedEvent, ClaimFromAnotherThreadTimesOut) {
  std::wstring name = UniqueName(L"thread");
  NamedEvent first(name);
  ASSERT_TRUE(first.Claimed());
  bool claimed = true;
  HANDLE th = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        auto* args = static_cast<std::pair<std::wstring*, bool*>*>(p);
        NamedEvent e(*args->first);
        *args->second = e.Claimed();
        return 0;
      },
      new std::pair<std::wstring*, bool*>(&name, &claimed), 0, nullptr);
  ASSERT_NE(th, nullptr);
  // The claim gives up after its short wait: the thread ends and reports failure.
  EXPECT_EQ(WaitForSingleObject(th, 5000), WAIT_OBJECT_0);
  CloseHandle(th);
  EXPECT_FALSE(claimed);
}

// A short PCM wave file: `ms` milliseconds of a quiet tone.
std::wstring WriteWave(const std::wstring& path, int ms) {
  const uint32_t rate = 8000;
  const uint32_t samples = rate * static_cast<uint32_t>(ms) / 1000;
  std::vector<uint8_t> data(samples);
  for (uint32_t i = 0; i < samples; ++i) data[i] = static_cast<uint8_t>(128 + ((i / 10) % 2 ? 10 : -10));
  auto le32 = [](std::ofstream& f, uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto le16 = [](std::ofstream& f, uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream f(std::filesystem::path(path), std::ios::binary);
  f.write("RIFF", 4);
  le32(f, 36 + samples);
  f.write("WAVEfmt ", 8);
  le32(f, 16);
  le16(f, 1);  // PCM
  le16(f, 1);  // mono
  le32(f, rate);
  le32(f, rate);  // bytes per second
  le16(f, 1);     // block align
  le16(f, 8);     // bits per sample
  f.write("data", 4);
  le32(f, samples);
  f.write(reinterpret_cast<const char*>(data.data()), samples);
  return path;
}

std::wstring TempPath(const std::wstring& name) {
  wchar_t dir[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, dir);
  return std::wstring(dir) + name;
}

// A wave file of `ms` milliseconds in the temporary-files folder, deleted
// (if it still can be) when it goes.
struct TempWave {
  TempWave(const wchar_t* name, int ms)
      : path(WriteWave(TempPath(name + std::to_wstring(GetCurrentProcessId()) + L".wav"), ms)) {}
  ~TempWave() { DeleteFileW(path.c_str()); }
  std::wstring path;
};

// Opens `path` in `mp`; the reason when there is no MCI device for wave files here.
std::optional<std::string> OpenWave(MediaPlayer& mp, const std::wstring& path) {
  mp.SetFileName(path);
  try {
    mp.Open();
    return std::nullopt;
  } catch (const MciError& e) {
    return std::string("no MCI device for wave files here: ") + e.what();
  }
}

TEST(MediaPlayer, NotOpenAndMissingFilesAreErrors) {
  MediaPlayer mp;
  EXPECT_FALSE(mp.IsOpen());
  EXPECT_THROW(mp.Play(), MciError);
  EXPECT_THROW(mp.Length(), MciError);
  mp.Close();  // nothing open: nothing to do
  mp.SetFileName(TempPath(L"lmv-no-such-file.wav"));
  try {
    mp.Open();
    FAIL() << "a missing file opened";
  } catch (const MciError& e) {
    EXPECT_NE(e.Code(), 0u);
    EXPECT_FALSE(std::string(e.what()).empty());
  }
  EXPECT_FALSE(mp.IsOpen());
}

TEST(MediaPlayer, PlaysToTheEndAndLetsGoOfTheFile) {
  TempWave wave(L"lmv-media-", 2000);
  const std::wstring& path = wave.path;
  {
    MediaPlayer mp;
    if (const auto why = OpenWave(mp, path)) GTEST_SKIP() << *why;
    EXPECT_TRUE(mp.IsOpen());
    unsigned long length = mp.Length();
    EXPECT_NEAR(static_cast<double>(length), 2000.0, 20.0);  // milliseconds
    EXPECT_EQ(mp.Position(), 0u);
    // Play returns while the wave plays: a play that waited for the end
    // would leave the position at the length.
    mp.Play();
    EXPECT_LT(mp.Position(), length);
    bool reached = test::WaitUntil([&] { return mp.Position() >= length; }, 5000);
    if (!reached && !std::getenv("LMV_NULL_AUDIO")) {
      GTEST_SKIP() << "playback does not advance without a sound device (position " << mp.Position() << ")";
    }
    EXPECT_TRUE(reached) << "position " << mp.Position() << " of " << length;
    // Re-opening closes the device first and starts over.
    mp.Open();
    EXPECT_EQ(mp.Position(), 0u);
    mp.Play();
    mp.Stop();
    mp.Close();
    EXPECT_FALSE(mp.IsOpen());
  }
  EXPECT_TRUE(DeleteFileW(path.c_str())) << "the device still holds the file";
}

// The last resort of the music player: the device reports each end, and the
// file plays again from its start.
TEST(MediaPlayer, PlaysInALoopUntilClosed) {
  TempWave wave(L"lmv-loop-", 300);
  const std::wstring& path = wave.path;
  {
    MediaPlayer mp;
    if (const auto why = OpenWave(mp, path)) GTEST_SKIP() << *why;
    const unsigned long length = mp.Length();
    mp.PlayLooping();
    unsigned long highest = 0;
    const bool advanced = test::WaitUntil(
        [&] {
          highest = std::max(highest, mp.Position());
          return highest >= length / 2;
        },
        5000);
    if (!advanced && !std::getenv("LMV_NULL_AUDIO")) GTEST_SKIP() << "playback does not advance without a sound device";
    ASSERT_TRUE(advanced);
    EXPECT_TRUE(test::WaitUntil([&] { return mp.Position() + length / 4 < highest; }, 5000))
        << "it did not start again after its end";
    EXPECT_TRUE(test::WaitUntil([&] { return mp.Position() >= length / 2; }, 5000)) << "and it plays on";
    mp.Close();
    test::Pump();  // the notification of the closed device finds no player
  }
  EXPECT_TRUE(DeleteFileW(path.c_str())) << "the device still holds the file";
}

}  // namespace
}  // namespace lmv::win
