/*
 * Tests the MP3 code against files built byte by byte in memory. Header packs the four header
 * bytes from its fields, SoundFrame and Frames fill whole frames with a tag byte that tells them
 * apart, InfoFrame lays out a Xing/Info tag with the LAME extension, and Id3v2 and Join put tags
 * and parts together. Each test runs a table of cases under SCOPED_TRACE through MemorySoundBytes,
 * and the reader and stream tests read everything twice with a rewind between.
 */
#include "audio/Mp3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace lmv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A layer III header. `version`: the two bits (3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5).
struct Header {
  // The two version bits as they stand in the header; 1 is the reserved value the parser refuses.
  int version = 3;
  int bitrate = 9;  // index: 128 kbit/s for MPEG-1
  // Shifted right by one for MPEG-2 and by two for MPEG-2.5: index 2 with version 0 gives 32000 >>
  // 2 = 8000 Hz.
  int rate = 0;     // index: 44100 Hz for MPEG-1
  // Sets the padding bit, which adds one byte to the frame: 418 instead of 417 for kCd.
  bool pad = false;
  // Mono writes channel mode 3, the only mode the parser reads as one channel; otherwise mode 1 is
  // written and read as two.
  bool mono = false;
  // The protection bit is inverted: true clears it, which tells the parser a 16-bit check follows
  // and moves the Xing tag two bytes on.
  bool crc = false;
  int layer = 1;  // the two bits: 1 layer III
  // Emphasis 2 is reserved and refused.
  int emphasis = 0;

  // Byte 1 holds the sync's last three bits, version, layer and protection; byte 2 bitrate, rate
  // and padding; byte 3 channel mode and emphasis.
  Bytes Bytes4() const {
    return {0xFF, static_cast<std::uint8_t>(0xE0 | version << 3 | layer << 1 | (crc ? 0 : 1)),
            static_cast<std::uint8_t>(bitrate << 4 | rate << 2 | (pad ? 2 : 0)),
            static_cast<std::uint8_t>((mono ? 3 : 1) << 6 | emphasis)};
  }
};

// 1152 / 8 * 128000 / 44100 = 417.96, rounded down by the integer division to 417.
const Header kCd;  // MPEG-1, 128 kbit/s, 44100 Hz, stereo: 417 bytes a frame

// Takes the size from the parser itself, so it must be given a header the parser accepts.
std::size_t FrameBytes(const Header& h) { return ParseMp3Frame(h.Bytes4().data())->bytes; }

// A frame of sound: the header, then bytes that tell which frame it is.
Bytes SoundFrame(const Header& h, std::uint8_t tag) {
  // The tag fills every byte after the header, so byte 4 names the frame.
  Bytes f = h.Bytes4();
  f.resize(FrameBytes(h), tag);
  return f;
}

// Big-endian, the order Be32 reads.
void Put32Be(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 24);
  b[at + 1] = static_cast<std::uint8_t>(v >> 16);
  b[at + 2] = static_cast<std::uint8_t>(v >> 8);
  b[at + 3] = static_cast<std::uint8_t>(v);
}

struct InfoSpec {
  const char* id = "Info";
  // Flags 1 frame count, 2 bytes, 4 table of contents, 8 quality: the default writes all four.
  std::uint32_t flags = 0xF;
  std::uint32_t frames = 0;
  const char* encoder = "LAME3.100";
  std::uint32_t delay = 0, padding = 0;
};

// An information frame as encoders write it, its tag at `at`.
Bytes InfoFrame(const Header& h, std::size_t at, const InfoSpec& spec) {
  Bytes f = h.Bytes4();
  f.resize(FrameBytes(h), 0);
  // Drops any write that would pass the frame's end, so a frame too small keeps zeros where the
  // fields would be.
  auto put = [&](std::size_t pos, const void* data, std::size_t n) {
    if (pos + n <= f.size()) std::memcpy(&f[pos], data, n);
  };
  put(at, spec.id, 4);
  std::size_t p = at + 4;
  if (p + 4 <= f.size()) Put32Be(f, p, spec.flags);
  p += 4;
  // The fields follow in the order the reader skips them; only the frame count and the table get
  // values, bytes and quality stay zero.
  if (spec.flags & 1) {
    if (p + 4 <= f.size()) Put32Be(f, p, spec.frames);
    p += 4;
  }
  if (spec.flags & 2) p += 4;
  if (spec.flags & 4) {
    // The table gets bytes i * 2 so it is not all zeros.
    for (std::size_t i = 0; i < 100 && p + i < f.size(); ++i) f[p + i] = static_cast<std::uint8_t>(i * 2);
    p += 100;
  }
  if (spec.flags & 8) p += 4;
  // The extension starts right after the optional fields; the name goes without its terminating
  // zero, and an empty name writes nothing.
  put(p, spec.encoder, std::strlen(spec.encoder));
  // Delay and padding take 12 bits each in three bytes: delay 576 (0x240) and padding 1234 (0x4D2)
  // give 0x24, 0x04, 0xD2.
  const std::uint8_t packed[3] = {static_cast<std::uint8_t>(spec.delay >> 4),
                                  static_cast<std::uint8_t>((spec.delay & 15) << 4 | spec.padding >> 8),
                                  static_cast<std::uint8_t>(spec.padding)};
  put(p + 21, packed, 3);
  return f;
}

// Version byte 4, the size as four 7-bit bytes; the footer flag adds 10 bytes after the body,
// which ReadMp3Layout does not skip but its frame search passes over. Body and footer are spaces
// (0x20), which hold no sync.
Bytes Id3v2(std::uint32_t size, bool footer) {
  Bytes t{'I', 'D', '3', 4, 0, static_cast<std::uint8_t>(footer ? 0x10 : 0),
          static_cast<std::uint8_t>(size >> 21 & 0x7F), static_cast<std::uint8_t>(size >> 14 & 0x7F),
          static_cast<std::uint8_t>(size >> 7 & 0x7F), static_cast<std::uint8_t>(size & 0x7F)};
  t.resize(t.size() + size + (footer ? 10 : 0), 0x20);
  return t;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Tags run from firstTag upward, one per frame, so a case can say which frames a reader gave.
Bytes Frames(const Header& h, int count, int firstTag = 1) {
  Bytes all;
  for (int i = 0; i < count; ++i) {
    const Bytes f = SoundFrame(h, static_cast<std::uint8_t>(firstTag + i));
    all.insert(all.end(), f.begin(), f.end());
  }
  return all;
}

TEST(Mp3Frame, ReadsTheHeadersOfTheThreeVersions) {
  struct Case {
    const char* what;
    Header h;
    // bytes = samples / 8 * bitrate / rate + padding: 144 * 320000 / 48000 = 960; MPEG-2 at 22050
    // Hz gives 72 * 64000 / 22050 = 208, rounded down.
    std::uint32_t bitrate, rate, bytes, samples;
    int channels;
  } cases[] = {
      {"MPEG-1 128 kbit/s 44100 Hz", kCd, 128000, 44100, 417, 1152, 2},
      {"padded", {.pad = true}, 128000, 44100, 418, 1152, 2},
      {"mono, with a check", {.mono = true, .crc = true}, 128000, 44100, 417, 1152, 1},
      {"MPEG-1 320 kbit/s 48000 Hz", {.bitrate = 14, .rate = 1}, 320000, 48000, 960, 1152, 2},
      {"MPEG-1 32 kbit/s 32000 Hz", {.bitrate = 1, .rate = 2}, 32000, 32000, 144, 1152, 2},
      {"MPEG-2 64 kbit/s 22050 Hz", {.version = 2, .bitrate = 8}, 64000, 22050, 208, 576, 2},
      {"MPEG-2 160 kbit/s 24000 Hz", {.version = 2, .bitrate = 14, .rate = 1}, 160000, 24000, 480, 576, 2},
      {"MPEG-2.5 8 kbit/s 8000 Hz", {.version = 0, .bitrate = 1, .rate = 2, .mono = true}, 8000, 8000, 72, 576, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Mp3Frame> f = ParseMp3Frame(c.h.Bytes4().data());
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->bitrate, c.bitrate);
    EXPECT_EQ(f->sampleRate, c.rate);
    EXPECT_EQ(f->bytes, c.bytes);
    EXPECT_EQ(f->samples, c.samples);
    EXPECT_EQ(f->channels, c.channels);
    EXPECT_EQ(f->crc, c.h.crc);
  }
}

TEST(Mp3Frame, RefusesWhatIsNoLayerThreeHeader) {
  // The first two cases break the sync: 0x1B lacks the top three bits of byte 1, 0xFE the last bit
  // of byte 0; each other case changes one field of a valid header.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"no sync", {0xFF, 0x1B, 0x90, 0x44}},
      {"a sync one bit short", {0xFE, 0xFB, 0x90, 0x44}},
      {"the reserved version", Header{.version = 1}.Bytes4()},
      {"layer I", Header{.layer = 3}.Bytes4()},
      {"layer II", Header{.layer = 2}.Bytes4()},
      {"the reserved layer", Header{.layer = 0}.Bytes4()},
      {"free bitrate", Header{.bitrate = 0}.Bytes4()},
      {"the invalid bitrate", Header{.bitrate = 15}.Bytes4()},
      {"the reserved rate", Header{.rate = 3}.Bytes4()},
      {"the reserved emphasis", Header{.emphasis = 2}.Bytes4()},
  };
  for (const Case& c : cases) EXPECT_FALSE(ParseMp3Frame(c.bytes.data()).has_value()) << c.what;
}

TEST(Mp3InfoFrame, ReadsTheFrameCountDelayAndPadding) {
  // Where the tag stands: 4 header bytes, 2 for a check, then side information of 32 bytes (MPEG-1
  // stereo), 17 (MPEG-1 mono, MPEG-2 stereo) or 9 (MPEG-2 mono), giving 36, 38, 21 and 13.
  struct Case {
    const char* what;
    Header h;
    std::size_t at;  // where the tag stands: after the header, its check and the side information
    InfoSpec spec;
    // In the cut cases the extension starts at 156 (36, 8 for id and flags, 4 frames, 4 bytes, 100
    // table, 4 quality) and needs 24 bytes, so a cut at 158 loses it; a cut at 46 ends inside the
    // frame count at 44, so that stays unknown too.
    std::size_t cut;  // bytes of the frame given; 0: all of it
    // A 144-byte frame (32 kbit/s at 32000 Hz) ends before the extension at 156; an empty encoder
    // name leaves zeros, which fail the letter check.
    std::optional<std::uint32_t> frames, delay, padding;
  } cases[] = {
      {"Info, every field, LAME", kCd, 36, {.frames = 300, .delay = 576, .padding = 1234}, 0, 300, 576, 1234},
      {"Xing, the largest delay and padding", kCd, 36, {.id = "Xing", .frames = 7, .delay = 4095, .padding = 4095},
       0, 7, 4095, 4095},
      {"frames only, then the extension", kCd, 36, {.flags = 1, .frames = 9, .delay = 1105, .padding = 17}, 0, 9,
       1105, 17},
      {"bytes and quality only", kCd, 36, {.flags = 2 | 8, .delay = 576, .padding = 2}, 0, std::nullopt, 576, 2},
      {"another encoder's name", kCd, 36, {.frames = 5, .encoder = "Lavc59.37", .delay = 1105, .padding = 40}, 0, 5,
       1105, 40},
      {"with a check after the header", {.crc = true}, 38, {.frames = 11, .delay = 576, .padding = 3}, 0, 11, 576, 3},
      {"MPEG-1 mono", {.mono = true}, 21, {.frames = 12, .delay = 576, .padding = 4}, 0, 12, 576, 4},
      {"MPEG-2 stereo", {.version = 2, .bitrate = 8}, 21, {.frames = 13, .delay = 576, .padding = 5}, 0, 13, 576, 5},
      {"MPEG-2 mono", {.version = 2, .bitrate = 8, .mono = true}, 13, {.frames = 14, .delay = 576, .padding = 6}, 0,
       14, 576, 6},
      {"no encoder's name", kCd, 36, {.frames = 15, .encoder = "\0\0\0\0", .delay = 576, .padding = 7}, 0, 15,
       std::nullopt, std::nullopt},
      {"a frame too small for the extension", {.bitrate = 1, .rate = 2}, 36, {.frames = 16, .delay = 576}, 0, 16,
       std::nullopt, std::nullopt},
      {"cut short before the extension", kCd, 36, {.frames = 17, .delay = 576, .padding = 8}, 36 + 8 + 4 + 110, 17,
       std::nullopt, std::nullopt},
      {"cut short inside the frame count", kCd, 36, {.frames = 18}, 36 + 8 + 2, std::nullopt, std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes frame = InfoFrame(c.h, c.at, c.spec);
    // A cut keeps the header whole, so the parsed frame size stays 417 while the span is shorter.
    if (c.cut) frame.resize(c.cut);
    // The header comes from the frame itself; its check bit moves the place where the tag is
    // looked for.
    const std::optional<Mp3Gapless> info = ReadMp3InfoFrame(frame, *ParseMp3Frame(frame.data()));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->frames, c.frames);
    EXPECT_EQ(info->delay, c.delay);
    EXPECT_EQ(info->padding, c.padding);
  }
}

TEST(Mp3InfoFrame, TellsVbriAndSoundFramesApart) {
  // A frame of zeros with VBRI at 36, the fixed place of 4 header bytes plus 32; neither Xing nor
  // Info stands there, so the reader falls through to VBRI.
  Bytes vbri = SoundFrame(kCd, 0);
  std::memcpy(&vbri[36], "VBRI", 4);
  // The frame count sits 14 bytes into the VBRI tag.
  Put32Be(vbri, 36 + 14, 4321);
  const std::optional<Mp3Gapless> info = ReadMp3InfoFrame(vbri, *ParseMp3Frame(vbri.data()));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->frames, 4321u);
  // For VBRI the reader reads the frame count only; delay and padding stay unknown.
  EXPECT_FALSE(info->delay.has_value());

  // "Info" in the wrong place (as a mono frame would have it, in a stereo one)
  // and a frame of sound are sound.
  const Bytes misplaced = InfoFrame(kCd, 21, {.frames = 3, .delay = 576, .padding = 1});
  // Written at 21, the tag misses byte 36, where the reader looks in a stereo MPEG-1 frame without
  // a check.
  EXPECT_FALSE(ReadMp3InfoFrame(misplaced, *ParseMp3Frame(misplaced.data())).has_value());
  const Bytes sound = SoundFrame(kCd, 0x55);
  EXPECT_FALSE(ReadMp3InfoFrame(sound, *ParseMp3Frame(sound.data())).has_value());
}

TEST(Mp3Layout, FindsTheFirstFrameOfSound) {
  Bytes falseSync(300, 0);
  const Bytes header = kCd.Bytes4();
  // The frame this header announces would start 417 bytes on, inside the first real frame where a
  // tag byte stands, so the search moves past it.
  std::copy(header.begin(), header.end(), falseSync.begin() + 10);  // a header with no frame after it
  const Bytes info = InfoFrame(kCd, 36, {.frames = 4, .delay = 576, .padding = 300});
  struct Case {
    const char* what;
    Bytes file;
    // A tag takes 10 bytes plus its size and a footer 10 more: 1010, 1020, 110 + 60 = 170; an
    // information frame moves the sound 417 bytes on.
    std::uint64_t soundOffset;
    bool tagged;
  } cases[] = {
      {"frames from the start", Frames(kCd, 4), 0, false},
      {"an ID3v2 tag first", Join({Id3v2(1000, false), Frames(kCd, 4)}), 1010, false},
      {"an ID3v2 tag with a footer", Join({Id3v2(1000, true), Frames(kCd, 4)}), 1020, false},
      {"two ID3v2 tags", Join({Id3v2(100, false), Id3v2(50, false), Frames(kCd, 4)}), 170, false},
      {"bytes with a false sync first", Join({falseSync, Frames(kCd, 4)}), 300, false},
      {"an information frame first", Join({info, Frames(kCd, 4)}), 417, true},
      {"a tag, then an information frame", Join({Id3v2(20, false), info, Frames(kCd, 4)}), 30 + 417, true},
      {"a single frame", Frames(kCd, 1), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySoundBytes bytes(c.file);
    const std::optional<Mp3Layout> layout = ReadMp3Layout(bytes);
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->soundOffset, c.soundOffset);
    EXPECT_EQ(layout->format.sampleRate, 44100u);
    EXPECT_EQ(layout->format.channels, 2);
    // Files without an information frame leave all three gapless fields unknown.
    EXPECT_EQ(layout->gapless.frames, c.tagged ? std::optional<std::uint32_t>(4) : std::nullopt);
    EXPECT_EQ(layout->gapless.delay, c.tagged ? std::optional<std::uint32_t>(576) : std::nullopt);
    EXPECT_EQ(layout->gapless.padding, c.tagged ? std::optional<std::uint32_t>(300) : std::nullopt);
  }
}

TEST(Mp3Layout, OtherFilesAreNoMp3Files) {
  // The frames start at 65546, past the 64 KB the search reads.
  Bytes lateFrames(64 * 1024 + 10, 0);
  const Bytes frames = Frames(kCd, 3);
  lateFrames.insert(lateFrames.end(), frames.begin(), frames.end());
  Bytes tagOnly = Id3v2(5000, false);
  // Keeps 100 bytes of a tag that says 5000: the search starts at 5010, past the end, and reads
  // nothing.
  tagOnly.resize(100);
  // Layer II frames of the same size as kCd's (417 bytes at 128 kbit/s, 44100 Hz).
  Bytes layer2;
  for (int i = 0; i < 3; ++i) {
    Bytes f = Header{.layer = 2}.Bytes4();
    // The parser refuses layer II's bits, so frames of the right size and spacing do not count.
    f.resize(417, 1);
    layer2.insert(layer2.end(), f.begin(), f.end());
  }
  Bytes loneHeader = SoundFrame(kCd, 1);
  // Its next frame would start at 417 among the zeros, and the file ends at 467, so neither a
  // header nor the end confirms it.
  loneHeader.resize(loneHeader.size() + 50, 0);  // a frame with no frame after it, and not at the end
  // A frame cut to 200 bytes announces its next at 417, past the end, so it is passed over; an
  // empty file gives the search nothing to read.
  const std::pair<const char*, Bytes> cases[] = {
      {"nothing", {}},
      {"text", Bytes(2000, 'a')},
      {"a wave file's start", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"a frame with no frame after it", loneHeader},
      {"a frame cut short", Bytes(frames.begin(), frames.begin() + 200)},
      {"frames after 64 KB of other bytes", lateFrames},
      {"a tag that says it runs past the end", tagOnly},
      {"layer II frames", layer2},
  };
  for (const auto& [what, file] : cases) {
    SCOPED_TRACE(what);
    MemorySoundBytes bytes(file);
    EXPECT_FALSE(ReadMp3Layout(bytes).has_value());
  }
}

TEST(Mp3Layout, AnInformationFrameAloneHoldsNoSound) {
  // The information frame ends exactly at the file's end, so it counts as a frame, but no frame of
  // sound follows it.
  const Bytes file = InfoFrame(kCd, 36, {.frames = 0});
  MemorySoundBytes bytes(file);
  EXPECT_THROW(ReadMp3Layout(bytes), SoundFileError);
}

TEST(Mp3Trim, LeavesOutTheDelaysAndThePadding) {
  struct Case {
    const char* what;
    Mp3Gapless gapless;
    std::uint32_t samplesPerFrame;
    // skip is 529 plus the delay, frames is frames × samplesPerFrame − delay − padding: 100 × 1152
    // − 1576 = 113624. A tag lacking delay or padding, or cutting 1152 of 1152 samples or more,
    // keeps 529 and unknown frames.
    std::uint64_t skip;
    std::optional<std::uint64_t> frames;
  } cases[] = {
      {"no tag: the decoder's delay only", {}, 1152, 529, std::nullopt},
      {"a frame count alone", {.frames = 100}, 1152, 529, std::nullopt},
      {"LAME's usual delay", {.frames = 100, .delay = 576, .padding = 1000}, 1152, 576 + 529, 115200 - 1576},
      {"MPEG-2 frames", {.frames = 100, .delay = 576, .padding = 1000}, 576, 576 + 529, 57600 - 1576},
      {"no frame count", {.delay = 1105, .padding = 700}, 1152, 1105 + 529, std::nullopt},
      {"no delay and padding", {.frames = 3, .delay = 0, .padding = 0}, 1152, 529, 3456},
      {"a delay and padding that leave nothing", {.frames = 1, .delay = 576, .padding = 576}, 1152, 529,
       std::nullopt},
      {"more than the frames hold", {.frames = 1, .delay = 4095, .padding = 4095}, 1152, 529, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Mp3Trim trim = Mp3TrimOf(c.gapless, c.samplesPerFrame);
    EXPECT_EQ(trim.skip, c.skip);
    EXPECT_EQ(trim.frames, c.frames);
  }
}

// The frames a reader gives, each as its tag byte (the byte after the header).
std::vector<int> ReadAll(Mp3FrameReader& reader, std::size_t frameBytes) {
  std::vector<int> tags;
  Bytes out;
  while (reader.Next(out)) {
    // out keeps every frame given so far; with frames all of frameBytes, the newest one is the
    // last frameBytes bytes, its byte 0 the sync and byte 4 the tag.
    EXPECT_EQ(out.size() % frameBytes, 0u);
    tags.push_back(out[out.size() - frameBytes + 4]);
    EXPECT_EQ(out[out.size() - frameBytes], 0xFF);
  }
  return tags;
}

TEST(Mp3FrameReader, GivesTheFramesOfSoundOneByOne) {
  // 144 * 128000 / 48000 gives a 384-byte frame that SameStream refuses, so the reader resyncs
  // past it and tag 9 never appears.
  const Header other{.rate = 1};  // 48000 Hz: another stream
  Bytes junk(200, 0x11);
  // This header at 844 announces a frame at 1261, inside frame 3, which starts at 1134, so Resync
  // rejects it and goes on.
  Bytes falseSync(300, 0x11);
  const Bytes header = kCd.Bytes4();
  std::copy(header.begin(), header.end(), falseSync.begin() + 10);  // a header with no frame after it
  // 5000 bytes exceed the 4096 Resync looks through, so the frames after them are lost.
  Bytes longJunk(5000, 0x11);
  // Cut by 5 bytes, the third frame's header parses but its 417 bytes are not all there, so Next
  // stops after two.
  const Bytes three = Frames(kCd, 3);
  Bytes id3v1{'T', 'A', 'G'};
  id3v1.resize(128, 0xFF);  // a tag of bytes that look like syncs
  struct Case {
    const char* what;
    Bytes file;
    std::vector<int> tags;
  } cases[] = {
      {"whole frames", Frames(kCd, 5), {1, 2, 3, 4, 5}},
      {"after an information frame", Join({InfoFrame(kCd, 36, {.frames = 3}), Frames(kCd, 3)}), {1, 2, 3}},
      {"bytes between frames", Join({Frames(kCd, 2), junk, Frames(kCd, 3, 3)}), {1, 2, 3, 4, 5}},
      {"a false sync between frames", Join({Frames(kCd, 2), falseSync, Frames(kCd, 3, 3)}), {1, 2, 3, 4, 5}},
      {"a frame of another stream", Join({Frames(kCd, 2), Frames(other, 1, 9), Frames(kCd, 2, 3)}), {1, 2, 3, 4}},
      {"an ID3v1 tag at the end", Join({Frames(kCd, 3), id3v1}), {1, 2, 3}},
      {"the last frame cut short", Bytes(three.begin(), three.end() - 5), {1, 2}},
      {"more than 4 KB of other bytes", Join({Frames(kCd, 2), longJunk, Frames(kCd, 3, 3)}), {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySoundBytes bytes(c.file);
    // The layout puts the reader after any information frame, so that frame's bytes are not given.
    const Mp3Layout layout = *ReadMp3Layout(bytes);
    Mp3FrameReader reader(bytes, layout);
    EXPECT_EQ(ReadAll(reader, 417), c.tags);
    // Back to the layout's first frame; the same tags must come again.
    reader.Rewind();
    EXPECT_EQ(ReadAll(reader, 417), c.tags) << "after a rewind";
  }
}

// A decoder reads the frames in pieces that do not fit them: whatever the
// pieces, it gets every frame's bytes once, in order, and the stream holds
// no more than a piece and a frame between reads (not the file read so far).
TEST(Mp3Stream, GivesTheFramesInPiecesOfAnySize) {
  const Header padded{.pad = true};
  // 150 frames of 417 bytes and 150 padded ones of 418 make frame ends fall at changing places in
  // any piece; the sound is 62550 + 62700 = 125250 bytes, so the 200000-byte piece takes it in one
  // read.
  Bytes file = Join({InfoFrame(kCd, 36, {.frames = 300}), Frames(kCd, 150), Frames(padded, 150, 151)});
  MemorySoundBytes bytes(file);
  const Mp3Layout layout = *ReadMp3Layout(bytes);
  // What the stream must give: every byte after the information frame, from 417 on.
  const Bytes sound(file.begin() + static_cast<std::ptrdiff_t>(layout.soundOffset), file.end());
  for (std::size_t piece : {1u, 100u, 417u, 1000u, 8192u, 200000u}) {
    SCOPED_TRACE(piece);
    Mp3Stream stream(bytes, layout);
    for (int pass = 0; pass < 2; ++pass) {
      Bytes got, buffer(piece);
      std::size_t mostHeld = 0;
      // Read returns 0 only at the end, so this loop takes the whole sound.
      while (const std::size_t n = stream.Read(buffer.data(), buffer.size())) {
        got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        // Measured after each read: bytes read from the file and not yet given.
        mostHeld = std::max(mostHeld, stream.Held());
      }
      EXPECT_EQ(got, sound) << "pass " << pass;
      // 418 is the largest frame here, the padded one.
      EXPECT_LT(mostHeld, piece + 418);
      // Rewind must also drop what is held; the second pass checks it gives the same bytes.
      stream.Rewind();
    }
  }
}

}  // namespace
}  // namespace lmv
