// The music player: which decoder plays which file, files that cannot be
// played, letting go of the file, memory, and, through the capture of what
// the sound card was given (ALSA's file plug-in, set for this test by
// lmv_capture_sound), loops that are exact to the sample and have no gap.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "testsupport/ProcessDriver.h"
#include "testsupport/SoundCapture.h"
#include "win/MusicPlayer.h"

namespace lmv::win {
namespace {

namespace fs = std::filesystem;
using Decoder = MusicPlayer::Decoder;

constexpr unsigned kCd = 44100;

std::string Tone(unsigned rate, unsigned channels) {
  return capture::ToneWave(rate, channels, capture::kToneHz, capture::ToneFrames(rate), capture::kToneAmplitude);
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Bytes that are no sound of any kind, the same at every run.
std::string Garbage(std::size_t n) {
  std::string s;
  std::uint32_t v = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    v = v * 1664525 + 1013904223;
    s += static_cast<char>(v >> 24);
  }
  return s;
}

class Music : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { capture::UseAlsa(); }

  void SetUp() override {
    dir_ = fs::temp_directory_path() / (L"lmv-music-" + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::wstring Write(const wchar_t* name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.wstring();
  }
  // A copy of a test music file under `name`; empty when it was not made.
  std::wstring Copy(const char* fixture, const wchar_t* name) {
    const fs::path from = capture::Fixture(fixture);
    return from.empty() ? std::wstring() : Write(name, ReadAll(from));
  }

  fs::path dir_;
};

// Whether nothing holds the file open: it opens without sharing, and then
// it is deleted. (A file open for reading with deletion shared could be
// deleted all the same, but its folder not.)
bool LetGo(const std::wstring& file) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  CloseHandle(h);
  return DeleteFileW(file.c_str()) != 0;
}

TEST_F(Music, EachFormatPlaysThroughItsDecoderInALoop) {
  struct Case {
    const char* what;
    std::wstring file;
    Decoder decoder;
  } cases[] = {
      {"a PCM wave file, 44100 Hz stereo", Write(L"cd.wav", Tone(kCd, 2)), Decoder::Wave},
      {"a PCM wave file, 22050 Hz mono", Write(L"mono.wav", Tone(22050, 1)), Decoder::Wave},
      {"a wave file named .mp3", Write(L"wave.mp3", Tone(kCd, 2)), Decoder::Wave},
      {"an IMA ADPCM wave file", Copy("tone-adpcm.wav", L"adpcm.wav"), Decoder::Acm},
      {"an MP3 file with a LAME tag", Copy("tone.mp3", L"tagged.mp3"), Decoder::Acm},
      {"an MP3 file without a tag", Copy("tone-untagged.mp3", L"untagged.mp3"), Decoder::Acm},
      {"an MPEG-2 MP3 file, 22050 Hz mono", Copy("tone-22050-mono.mp3", L"mpeg2.mp3"), Decoder::Acm},
      {"an MP3 file named .wav", Copy("tone.mp3", L"mp3.wav"), Decoder::Acm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.file.empty()) {
      ADD_FAILURE() << "the test music was not made (no ffmpeg when the tests were built)";
      continue;
    }
    MusicPlayer mp;
    mp.Play(c.file);
    EXPECT_TRUE(mp.IsPlaying());
    EXPECT_EQ(mp.PlayedBy(), c.decoder);
    EXPECT_EQ(mp.FileName(), c.file);
    EXPECT_TRUE(test::WaitUntil([&] { return mp.Restarts() >= 2; }, 20000)) << "restarts: " << mp.Restarts();
    mp.Stop();
    EXPECT_FALSE(mp.IsPlaying());
    EXPECT_EQ(mp.PlayedBy(), Decoder::None);
    EXPECT_TRUE(LetGo(c.file)) << "the player still holds the file";
  }
}

// What the sound card was given: the music from its first sample, loop after
// loop, with no sample missing or added at the loop points and no silence
// there (capture::GaplessLoopFaults).
TEST_F(Music, LoopsAreExactToTheSampleAndHaveNoGap) {
  const fs::path captured = capture::CaptureFile();
  if (captured.empty()) GTEST_SKIP() << "no sound capture set up (ctest sets it)";
  struct Case {
    const char* what;
    std::wstring file;
    unsigned rate;
    float repeat;  // how far one loop may differ from the next
    float tone;    // how far the music may differ from the tone it was made of
  } cases[] = {
      {"PCM wave, 44100 Hz stereo", Write(L"cd.wav", Tone(kCd, 2)), kCd, 0, 0.001f},
      {"PCM wave, 22050 Hz mono", Write(L"mono.wav", Tone(22050, 1)), 22050, 0, 0.001f},
      {"IMA ADPCM wave", Copy("tone-adpcm.wav", L"adpcm.wav"), kCd, 0, 0.02f},
      {"MP3 with a LAME tag", Copy("tone.mp3", L"tagged.mp3"), kCd, 0, 0.05f},
      {"MPEG-2 MP3, 22050 Hz mono", Copy("tone-22050-mono.mp3", L"mpeg2.mp3"), 22050, 0, 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.file.empty()) {
      ADD_FAILURE() << "the test music was not made (no ffmpeg when the tests were built)";
      continue;
    }
    fs::remove(captured);
    {
      MusicPlayer mp;
      mp.Play(c.file);
      ASSERT_TRUE(test::WaitUntil([&] { return mp.Restarts() >= 4; }, 20000)) << "restarts: " << mp.Restarts();
    }
    const std::optional<capture::Sound> sound = capture::ReadCapture(captured);
    ASSERT_TRUE(sound.has_value()) << "nothing captured";
    ASSERT_EQ(sound->rate, c.rate);
    const capture::LoopReport r =
        capture::MeasureLoops(*sound, capture::ToneFrames(c.rate), capture::kToneHz, capture::kToneAmplitude);
    EXPECT_EQ(capture::GaplessLoopFaults(r, c.rate, c.repeat, c.tone), "") << r;
  }
}

TEST_F(Music, MusicThatCannotBePlayedThrowsAndLetsGoOfTheFile) {
  std::string infoFrameOnly;
  if (const fs::path mp3 = capture::Fixture("tone.mp3"); !mp3.empty()) {
    // The tags and the information frame, without a frame of sound.
    const std::string bytes = ReadAll(mp3);
    const std::size_t info = bytes.find("Info");
    const std::size_t next = bytes.find("\xFF\xFB", info);
    infoFrameOnly = bytes.substr(0, next);
  }
  struct Case {
    const char* what;
    std::wstring file;
  } cases[] = {
      {"a missing file", (dir_ / L"missing.mp3").wstring()},
      {"an empty file", Write(L"empty.wav", "")},
      {"text named .wav", Write(L"text.wav", "RIFF but not a wave file at all")},
      {"a wave file of no sound", Write(L"silent.wav", capture::ToneWave(kCd, 2, 440, 0, 0.5))},
      {"garbage named .mp3", Write(L"garbage.mp3", Garbage(4000))},
      {"garbage named .wma", Write(L"fake.wma", Garbage(6000))},
      {"an MP3 file of an information frame alone", Write(L"info.mp3", infoFrameOnly)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MusicPlayer mp;
    try {
      mp.Play(c.file);
      ADD_FAILURE() << "it plays, through decoder " << static_cast<int>(mp.PlayedBy());
    } catch (const MusicError& e) {
      EXPECT_FALSE(std::string(e.what()).empty());
    }
    EXPECT_FALSE(mp.IsPlaying());
    EXPECT_EQ(mp.PlayedBy(), Decoder::None);
    EXPECT_TRUE(LetGo(c.file)) << "the player still holds the file";
  }
}

// A real WMA file plays where Media Foundation has a WMA decoder (Windows 7
// and later) and fails as music that cannot be played where it has none
// (wine without GStreamer's plug-ins).
TEST_F(Music, AWmaFilePlaysThroughMediaFoundationOrFailsCleanly) {
  const std::wstring file = Copy("tone.wma", L"tone.wma");
  if (file.empty()) GTEST_FAIL() << "the test music was not made (no ffmpeg when the tests were built)";
  MusicPlayer mp;
  try {
    mp.Play(file);
    EXPECT_EQ(mp.PlayedBy(), Decoder::MediaFoundation);
    EXPECT_TRUE(test::WaitUntil([&] { return mp.Restarts() >= 2; }, 20000));
  } catch (const MusicError& e) {
    EXPECT_NE(std::string(e.what()).find("Media Foundation"), std::string::npos) << e.what();
    EXPECT_FALSE(mp.IsPlaying());
  }
  mp.Stop();
  EXPECT_TRUE(LetGo(file));
}

TEST_F(Music, PlayStopsWhatPlaysAndStopCanComeAnyTime) {
  const std::wstring first = Write(L"first.wav", Tone(kCd, 2));
  const std::wstring second = Write(L"second.wav", Tone(22050, 1));
  std::wstring third;
  {
    MusicPlayer mp;
    mp.Stop();  // nothing plays: nothing to do
    mp.Play(first);
    mp.Play(second);
    EXPECT_EQ(mp.FileName(), second);
    EXPECT_TRUE(LetGo(first)) << "the first file is let go when the second starts";
    mp.Stop();
    mp.Stop();
    EXPECT_TRUE(LetGo(second));
    third = Write(L"third.wav", Tone(kCd, 1));
    mp.Play(third);
    EXPECT_TRUE(mp.IsPlaying());
  }  // the player goes while it plays
  EXPECT_TRUE(LetGo(third));
}

// The MP3 is decoded a piece at a time while it plays: five minutes of CD
// sound would take 53 MB decoded.
TEST_F(Music, AFiveMinuteMp3PlaysInLittleMemory) {
  const std::wstring file = Copy("five-minutes.mp3", L"long.mp3");
  if (file.empty()) GTEST_FAIL() << "the test music was not made (no ffmpeg when the tests were built)";
  const DWORD pid = GetCurrentProcessId();
  const std::uint64_t before = driver::Measure(GetCurrentProcess(), pid).privateBytes;
  MusicPlayer mp;
  mp.Play(file);
  EXPECT_EQ(mp.PlayedBy(), Decoder::Acm);
  // A few seconds of it decoded and played.
  const std::uint64_t playing = driver::Measure(GetCurrentProcess(), pid).privateBytes;
  Sleep(2000);
  const std::uint64_t later = driver::Measure(GetCurrentProcess(), pid).privateBytes;
  EXPECT_LT(playing, before + 8 * 1024 * 1024) << "started with " << (playing - before) / 1024 << " KB";
  EXPECT_LT(later, before + 8 * 1024 * 1024) << "playing with " << (later - before) / 1024 << " KB";
}

}  // namespace
}  // namespace lmv::win
