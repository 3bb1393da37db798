/*
 * Tests ReadWaveLayout and WavePcm on RIFF WAVE files built in memory by small little-endian
 * writers: Chunk adds the 8-byte header and padding, Format a format body, Wave the RIFF header
 * around the chunks. The layout tests expect the format and data chunks to be found in either
 * order and past other chunks, the format to come back as WAVEFORMATEX keeping its extra bytes,
 * non-WAVE input to give no value, and broken WAVE files to throw SoundFileError. The WavePcm
 * tests read the data in whole blocks, again after Rewind, and from a file shortened after its
 * layout was read.
 */
#include "audio/Wave.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lmv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first; the casts keep only the low 16 bits of v.
void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  // Two 16-bit halves, low half first, giving a little-endian 32-bit value.
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A chunk: id, the size it says (its body's unless given) and its body,
// padded to an even length.
Bytes Chunk(const char* id, const Bytes& body, std::optional<std::uint32_t> said = std::nullopt) {
  Bytes b(id, id + 4);
  // `said` lets a test give a size that does not match the body, while the padding still follows
  // the real body length.
  Put32(b, said.value_or(static_cast<std::uint32_t>(body.size())));
  b.insert(b.end(), body.begin(), body.end());
  // The pad byte is written but not counted in the stated size.
  if (body.size() % 2) b.push_back(0);
  return b;
}

Bytes Format(unsigned tag, unsigned channels, std::uint32_t rate, unsigned block, unsigned bits, const Bytes& extra = {},
             bool withExtraSize = false) {
  Bytes b;
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, rate);
  // The bytes-per-second field is written as rate * block.
  Put32(b, rate * block);
  Put16(b, block);
  Put16(b, bits);
  // The extra-size field is written only when there are extra bytes or withExtraSize asks for it,
  // so a plain call gives a 16-byte body and withExtraSize with no extra gives 18 bytes ending in
  // a size of 0.
  if (withExtraSize || !extra.empty()) Put16(b, static_cast<unsigned>(extra.size()));
  b.insert(b.end(), extra.begin(), extra.end());
  return b;
}

Bytes Wave(const std::vector<Bytes>& chunks) {
  Bytes body{'W', 'A', 'V', 'E'};
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b{'R', 'I', 'F', 'F'};
  // The RIFF size counts the "WAVE" form and the chunks, not the 8-byte RIFF header.
  Put32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Samples(std::size_t n) {
  Bytes b;
  for (std::size_t i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>((i * 2654435761u) >> 19));
  return b;
}

// The sub-format tail of WAVE_FORMAT_EXTENSIBLE: valid bits, channel mask,
// then a GUID whose first field is `subFormat` and whose rest is the media
// subtype base.
Bytes Extensible(unsigned bits, unsigned subFormat) {
  Bytes e;
  Put16(e, bits);
  Put32(e, 3);
  // The sub-format value fills the first 4 bytes of the GUID, followed by the 12 fixed bytes
  // below.
  Put32(e, subFormat);
  for (std::uint8_t v : {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) e.push_back(v);
  return e;
}

TEST(WaveLayout, FindsTheFormatAndTheSoundWhereverTheyStand) {
  const Bytes pcm = Format(1, 2, 44100, 4, 16);
  const Bytes data = Samples(400);
  const Bytes oddJunk = Samples(7);
  struct Case {
    const char* what;
    Bytes file;
    // The offset of the data body: 12 (RIFF header and form) + 24 (fmt chunk) + 8 (data header) =
    // 44 in the plain case; a 7-byte junk chunk takes 8 + 7 + 1 = 16.
    std::uint64_t dataOffset;
    // 400 in every case: a data size of 0xFFFFFFFF is cut to what the file holds, and 402 bytes
    // are cut to whole 4-byte blocks.
    std::uint64_t dataSize;
    // The fact chunk's 4 bytes 0x10 0x27 0 0 read little-endian give 10000.
    std::optional<std::uint32_t> fact;
  } cases[] = {
      {"fmt, data", Wave({Chunk("fmt ", pcm), Chunk("data", data)}), 12 + 8 + 16 + 8, 400, std::nullopt},
      {"a list chunk first", Wave({Chunk("LIST", Samples(30)), Chunk("fmt ", pcm), Chunk("data", data)}),
       12 + 38 + 24 + 8, 400, std::nullopt},
      {"an odd chunk padded", Wave({Chunk("fmt ", pcm), Chunk("junk", oddJunk), Chunk("data", data)}),
       12 + 24 + 16 + 8, 400, std::nullopt},
      {"data before fmt", Wave({Chunk("data", data), Chunk("fmt ", pcm)}), 12 + 8, 400, std::nullopt},
      {"a fact chunk", Wave({Chunk("fmt ", pcm), Chunk("fact", {0x10, 0x27, 0, 0}), Chunk("data", data)}),
       12 + 24 + 12 + 8, 400, 10000},
      {"data said longer than the file", Wave({Chunk("fmt ", pcm), Chunk("data", data, 0xFFFFFFFF)}), 44, 400,
       std::nullopt},
      {"data of a part block", Wave({Chunk("fmt ", pcm), Chunk("data", Samples(402))}), 44, 400, std::nullopt},
      {"a 17-byte format chunk", Wave({Chunk("fmt ", Join(pcm, {0x33})), Chunk("data", data)}), 12 + 26 + 8, 400,
       std::nullopt},
      {"an 18-byte format chunk", Wave({Chunk("fmt ", Format(1, 2, 44100, 4, 16, {}, true)), Chunk("data", data)}),
       12 + 26 + 8, 400, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySoundBytes bytes(c.file);
    const std::optional<WaveLayout> wave = ReadWaveLayout(bytes);
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(wave->formatTag, 1);
    EXPECT_EQ(wave->channels, 2);
    EXPECT_EQ(wave->sampleRate, 44100u);
    EXPECT_EQ(wave->blockAlign, 4);
    EXPECT_EQ(wave->bitsPerSample, 16);
    EXPECT_TRUE(wave->IsPcm());
    EXPECT_EQ(wave->dataOffset, c.dataOffset);
    EXPECT_EQ(wave->dataSize, c.dataSize);
    EXPECT_EQ(wave->factFrames, c.fact);
    // WAVEFORMATEX: the 16 bytes and an extra size of 0.
    Bytes expected = pcm;
    Put16(expected, 0);
    EXPECT_EQ(wave->format, expected);
  }
}

TEST(WaveLayout, KeepsTheExtraBytesOfOtherFormats) {
  struct Case {
    const char* what;
    Bytes chunk;
    Bytes format;  // as WAVEFORMATEX
    bool pcm;
  } cases[] = {
      {"IMA ADPCM with 2 extra bytes", Format(0x11, 1, 22050, 512, 4, {0xF9, 0x03}),
       Format(0x11, 1, 22050, 512, 4, {0xF9, 0x03}), false},
      {"extensible PCM", Format(0xFFFE, 2, 48000, 6, 24, Extensible(24, 1)),
       Format(0xFFFE, 2, 48000, 6, 24, Extensible(24, 1)), true},
      {"extensible float", Format(0xFFFE, 2, 48000, 8, 32, Extensible(32, 3)),
       Format(0xFFFE, 2, 48000, 8, 32, Extensible(32, 3)), false},
      {"extensible, its sub-format cut off", Format(0xFFFE, 2, 48000, 4, 16, {1, 2, 3, 4}),
       Format(0xFFFE, 2, 48000, 4, 16, {1, 2, 3, 4}), false},
  };
  // An extra size larger than the chunk holds keeps what it holds.
  Bytes overstated = Format(2, 1, 8000, 256, 4, {7, 7, 7, 7});
  // Byte 16 is the low byte of the extra-size field, now saying 200 although only 4 extra bytes
  // follow.
  overstated[16] = 200;
  // The expected format keeps the 4 bytes held, with an extra size of 4.
  Bytes heldOnly = Format(2, 1, 8000, 256, 4, {7, 7, 7, 7});
  // Copied into a vector so that the case built at run time can be added.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({"an extra size past the chunk's end", overstated, heldOnly, false});
  for (const Case& c : all) {
    SCOPED_TRACE(c.what);
    const Bytes file = Wave({Chunk("fmt ", c.chunk), Chunk("data", Samples(2048))});
    MemorySoundBytes bytes(file);
    const std::optional<WaveLayout> wave = ReadWaveLayout(bytes);
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(wave->format, c.format);
    // PCM means tag 1, or the extensible tag whose sub-format is 1; the float and the cut-off
    // sub-format both count as not PCM.
    EXPECT_EQ(wave->IsPcm(), c.pcm);
  }
}

// Input that is not a RIFF WAVE form gives no value instead of throwing: empty, cut before the
// form, another form, or bytes of another format.
TEST(WaveLayout, OtherFilesAreNoWaveFiles) {
  const std::pair<const char*, Bytes> cases[] = {
      {"nothing", {}},
      {"a RIFF header cut short", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A'}},
      {"another RIFF form", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}},
      {"an MP3 frame", {0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& [what, file] : cases) {
    SCOPED_TRACE(what);
    MemorySoundBytes bytes(file);
    EXPECT_FALSE(ReadWaveLayout(bytes).has_value());
  }
}

// A RIFF WAVE file that cannot be played throws SoundFileError: missing or short chunks, zero
// fields, PCM fields that disagree, or a chunk size that runs past the file before the data is
// reached.
TEST(WaveLayout, AWaveFileThatCannotBePlayedSaysSo) {
  const Bytes pcm = Format(1, 2, 44100, 4, 16);
  const std::pair<const char*, Bytes> cases[] = {
      {"no chunks", Wave({})},
      {"no format", Wave({Chunk("data", Samples(40))})},
      {"no data", Wave({Chunk("fmt ", pcm)})},
      {"an empty format chunk", Wave({Chunk("fmt ", {}), Chunk("data", Samples(40))})},
      {"a format chunk cut short", Wave({Chunk("fmt ", Bytes(pcm.begin(), pcm.begin() + 12)), Chunk("data", Samples(40))})},
      {"a format chunk past the file's end", Wave({Chunk("fmt ", Bytes(pcm.begin(), pcm.begin() + 10), 16)})},
      {"a data chunk with no whole block", Wave({Chunk("fmt ", pcm), Chunk("data", Samples(3))})},
      {"an empty data chunk", Wave({Chunk("fmt ", pcm), Chunk("data", {})})},
      {"no channels", Wave({Chunk("fmt ", Format(1, 0, 44100, 4, 16)), Chunk("data", Samples(40))})},
      {"no rate", Wave({Chunk("fmt ", Format(1, 2, 0, 4, 16)), Chunk("data", Samples(40))})},
      {"no block", Wave({Chunk("fmt ", Format(0x11, 1, 8000, 0, 4)), Chunk("data", Samples(40))})},
      {"a PCM block that does not match", Wave({Chunk("fmt ", Format(1, 2, 44100, 2, 16)), Chunk("data", Samples(40))})},
      {"PCM of 12 bits", Wave({Chunk("fmt ", Format(1, 1, 44100, 2, 12)), Chunk("data", Samples(40))})},
      {"a chunk size that runs past the file before the data",
       Wave({Chunk("fmt ", pcm), Chunk("LIST", Samples(8), 0x7FFFFFFF), Chunk("data", Samples(40))})},
  };
  for (const auto& [what, file] : cases) {
    SCOPED_TRACE(what);
    MemorySoundBytes bytes(file);
    EXPECT_THROW(ReadWaveLayout(bytes), SoundFileError);
  }
}

TEST(WavePcm, ReadsTheDataAndStartsAgain) {
  const Bytes data = Samples(4 * 250);
  // A 9-byte LIST chunk (padded to 10) stands before the data and an id3 chunk after it, so
  // reading must begin and end exactly at the data's bounds.
  const Bytes file = Wave({Chunk("fmt ", Format(1, 2, 8000, 4, 16)), Chunk("LIST", Samples(9)), Chunk("data", data),
                           Chunk("id3 ", Samples(20))});
  // One block at a time, a size that is not a whole number of blocks (998 = 249 * 4 + 2), and a
  // buffer larger than the 1000 bytes of data.
  for (std::size_t piece : {4u, 64u, 998u, 4096u}) {
    SCOPED_TRACE(piece);
    MemorySoundBytes bytes(file);
    const WaveLayout layout = *ReadWaveLayout(bytes);
    WavePcm pcm(bytes, layout);
    for (int pass = 0; pass < 2; ++pass) {
      Bytes got, buffer(piece);
      // Reads until Read returns 0; each piece must be whole 4-byte blocks.
      while (const std::size_t n = pcm.Read(buffer.data(), buffer.size())) {
        EXPECT_EQ(n % 4, 0u);
        got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
      }
      EXPECT_EQ(got, data) << "pass " << pass;
      pcm.Rewind();
    }
  }
}

TEST(WavePcm, AFileCutShortEndsWhereItEnds) {
  // The layout was read when the file was whole; then it lost its last 10 bytes.
  const Bytes whole = Wave({Chunk("fmt ", Format(1, 2, 8000, 4, 16)), Chunk("data", Samples(400))});
  MemorySoundBytes wholeBytes(whole);
  // The layout still says 400 bytes of data, but the source now ends 10 bytes early.
  const WaveLayout layout = *ReadWaveLayout(wholeBytes);
  const Bytes cut(whole.begin(), whole.end() - 10);
  MemorySoundBytes cutBytes(cut);
  WavePcm pcm(cutBytes, layout);
  Bytes got, buffer(64);
  while (const std::size_t n = pcm.Read(buffer.data(), buffer.size()))
    got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
  // The data runs from 44 to 444; cutting 10 bytes leaves 390, and 388 of them make whole 4-byte
  // blocks.
  EXPECT_EQ(got, Bytes(whole.begin() + 44, whole.begin() + 44 + 388)) << "whole blocks up to the cut";
  pcm.Rewind();
  // Rewind goes back to the data's start, where a full 64-byte read is available again.
  EXPECT_EQ(pcm.Read(buffer.data(), buffer.size()), 64u) << "and from the start again";
}

}  // namespace
}  // namespace lmv
