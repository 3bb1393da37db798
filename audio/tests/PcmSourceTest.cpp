/*
 * Tests FillLooping and TrimmedPcm against CountingSound, an in-memory PcmSource whose bytes vary
 * with their position, so a byte taken from the wrong place shows up in a comparison. The
 * FillLooping tests start the sound at some offset and expect the buffer to hold the sound's bytes
 * from there, wrapping to byte 0 through Rewind, with the number of restarts reported. The
 * TrimmedPcm tests expect only a frame window of the inner source, in whole frames, on a first
 * pass and again after Rewind. The last test loops a trimmed window with FillLooping.
 */
#include "audio/PcmSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lmv {
namespace {

// A sound of `frames` frames of `frameBytes` bytes each, every byte telling
// its frame and place, read at most `chunk` bytes at a time (a decoder gives
// what one packet holds).
class CountingSound final : public PcmSource {
 public:
  CountingSound(std::size_t frames, std::size_t frameBytes, std::size_t chunk)
      : frameBytes_(frameBytes), chunk_(chunk) {
    // Each byte comes from its index multiplied and shifted, so neighbouring bytes mostly differ;
    // the sound holds frames * frameBytes bytes, and none when frames is 0.
    for (std::size_t i = 0; i < frames * frameBytes; ++i) bytes_.push_back(static_cast<std::uint8_t>((i * 2654435761u) >> 17));
  }
  std::size_t Read(std::uint8_t* data, std::size_t size) override {
    // A read gives the smallest of what is asked, one chunk and what is left, so a large buffer
    // still takes several reads, as with a decoder.
    std::size_t n = std::min({size, chunk_, bytes_.size() - at_});
    // Rounded down to whole frames: with frameBytes 6 and chunk 17, a read gives 12 bytes; a
    // request smaller than one frame gives 0, which looks the same as the end.
    n -= n % frameBytes_;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), n, data);
    at_ += n;
    return n;
  }
  void Rewind() override {
    at_ = 0;
    ++rewinds;
  }
  // Sets the byte position directly with no frame check; the cases pass whole-frame offsets, and
  // an offset equal to the size starts the sound at its end.
  void SkipTo(std::size_t at) { at_ = at; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  // Counts Rewind calls, so tests can check them against the restarts FillLooping reports.
  int rewinds = 0;

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t frameBytes_, chunk_, at_ = 0;
};

TEST(FillLooping, WrapsToTheStartInsideTheBuffer) {
  struct Case {
    const char* what;
    std::size_t frames, frameBytes, chunk, start, buffer;
  } cases[] = {
      {"a sound longer than the buffer, from its start", 100, 4, 64, 0, 160},
      {"ending inside the buffer", 100, 4, 64, 320, 160},
      {"ending right at the buffer's end", 100, 4, 64, 240, 160},
      {"ending right at the buffer's start", 100, 4, 64, 400, 160},
      {"a sound shorter than the buffer, many times", 3, 4, 64, 4, 100},
      {"one frame", 1, 2, 64, 0, 20},
      {"read one frame at a time", 10, 4, 4, 8, 96},
      {"mono bytes", 7, 1, 5, 6, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingSound sound(c.frames, c.frameBytes, c.chunk);
    sound.SkipTo(c.start);
    std::vector<std::uint8_t> buffer(c.buffer, 0xEE);
    const LoopFill fill = FillLooping(sound, buffer);
    const std::vector<std::uint8_t>& bytes = sound.Bytes();
    EXPECT_EQ(fill.bytes, c.buffer);
    for (std::size_t i = 0; i < c.buffer; ++i)
      ASSERT_EQ(buffer[i], bytes[(c.start + i) % bytes.size()]) << "byte " << i;
    // The sound went back to its start once for every end it reached
    // inside the buffer (an end met right at the buffer's end is met at the
    // next fill).
    const int ends = static_cast<int>((c.start + c.buffer - 1) / bytes.size());
    EXPECT_EQ(fill.restarts, ends);
    EXPECT_EQ(sound.rewinds, ends);
  }
}

TEST(FillLooping, ConsecutiveFillsPlayTheSoundWithoutASeam) {
  CountingSound sound(37, 4, 48);
  std::vector<std::uint8_t> played;
  int restarts = 0;
  for (int i = 0; i < 9; ++i) {
    std::vector<std::uint8_t> buffer(56);
    const LoopFill fill = FillLooping(sound, buffer);
    ASSERT_EQ(fill.bytes, buffer.size());
    restarts += fill.restarts;
    played.insert(played.end(), buffer.begin(), buffer.end());
  }
  // The sound starts at byte 0, so the 9 buffers of 56 bytes taken one after another must be the
  // 148-byte sound repeated with no gap or repeat at the buffer edges.
  for (std::size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], sound.Bytes()[i % sound.Bytes().size()]) << i;
  // 504 bytes over a 148-byte sound pass its end 3 times, and none of those ends falls on a buffer
  // boundary.
  EXPECT_EQ(restarts, static_cast<int>(played.size() / sound.Bytes().size()));
}

TEST(FillLooping, ASoundWithoutFramesFillsNothingAndEnds) {
  CountingSound sound(0, 4, 64);
  std::vector<std::uint8_t> buffer(64);
  const LoopFill fill = FillLooping(sound, buffer);
  // With nothing to read even after a rewind, the fill stops instead of looping forever and
  // reports no bytes.
  EXPECT_EQ(fill.bytes, 0u);
  EXPECT_EQ(fill.restarts, 0);
  EXPECT_EQ(sound.rewinds, 1) << "it went back to the start once, found nothing, and stopped";
}

TEST(FillLooping, ADecoderFailurePassesThrough) {
  class Failing final : public PcmSource {
   public:
    std::size_t Read(std::uint8_t*, std::size_t) override { throw std::runtime_error("damaged"); }
    void Rewind() override {}
  } sound;
  std::vector<std::uint8_t> buffer(16);
  // An exception thrown by Read comes out of FillLooping unchanged.
  EXPECT_THROW(FillLooping(sound, buffer), std::runtime_error);
}

TEST(TrimmedPcm, GivesOnlyTheWindowAndAgainAfterARewind) {
  struct Case {
    const char* what;
    std::size_t frames, frameBytes, chunk;
    std::uint64_t skip;
    std::optional<std::uint64_t> length;
    std::size_t read;  // bytes asked for at a time
  } cases[] = {
      {"start and end cut", 100, 4, 64, 10, 50, 32},
      {"start cut, to the end", 100, 4, 64, 10, std::nullopt, 32},
      {"nothing cut", 100, 4, 64, 0, std::nullopt, 400},
      {"a length past the end", 100, 4, 64, 90, 50, 32},
      {"a skip longer than the scratch buffer", 9000, 4, 1000, 5000, 100, 64},
      {"a skip past the end", 20, 4, 64, 30, std::nullopt, 32},
      {"no length", 20, 4, 64, 5, 0, 32},
      {"reads of an odd size", 50, 6, 17, 3, 40, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto inner = std::make_unique<CountingSound>(c.frames, c.frameBytes, c.chunk);
    const std::vector<std::uint8_t> bytes = inner->Bytes();
    TrimmedPcm trimmed(std::move(inner), c.frameBytes, c.skip, c.length);

    // The expected window is clamped to the sound: skip 90 with length 50 gives frames 90 to 100,
    // skip 30 of 20 frames gives nothing, and a length of 0 gives nothing.
    const std::size_t first = std::min<std::size_t>(c.skip, c.frames);
    const std::size_t last = c.length ? std::min<std::size_t>(c.frames, first + *c.length) : c.frames;
    const std::vector<std::uint8_t> expected(bytes.begin() + static_cast<std::ptrdiff_t>(first * c.frameBytes),
                                             bytes.begin() + static_cast<std::ptrdiff_t>(last * c.frameBytes));
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "first pass" : "after a rewind");
      std::vector<std::uint8_t> got;
      std::vector<std::uint8_t> piece(c.read);
      // The guard bounds the loop, so a Read that never returns 0 fails the test instead of
      // hanging it.
      for (int guard = 0; guard < 100000; ++guard) {
        const std::size_t n = trimmed.Read(piece.data(), piece.size());
        if (n == 0) break;
        EXPECT_EQ(n % c.frameBytes, 0u) << "whole frames only";
        got.insert(got.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
      }
      EXPECT_EQ(got, expected);
      // Rewinding after the first pass makes the second pass start from the skip again and give
      // the same window.
      trimmed.Rewind();
    }
  }
}

TEST(TrimmedPcm, LoopsItsWindowExactly) {
  auto inner = std::make_unique<CountingSound>(40, 2, 11 * 2);
  const std::vector<std::uint8_t> bytes = inner->Bytes();
  // The window starts 5 frames of 2 bytes in (byte 10) and is 23 frames (46 bytes) long; the inner
  // reads of 11 frames do not divide 23, so one read crosses the window's end.
  TrimmedPcm trimmed(std::move(inner), 2, 5, 23);
  std::vector<std::uint8_t> buffer(2 * 100);
  const LoopFill fill = FillLooping(trimmed, buffer);
  ASSERT_EQ(fill.bytes, buffer.size());
  // 100 frames over a 23-frame window pass its end at frames 23, 46, 69 and 92: 4 restarts.
  EXPECT_EQ(fill.restarts, 100 / 23);
  for (std::size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], bytes[10 + i % (23 * 2)]) << i;
}

}  // namespace
}  // namespace lmv
