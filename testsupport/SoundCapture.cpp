/*
 * Reads the WAV file the capture device writes and measures it as loops of the test tone.
 * ReadCapture walks the RIFF chunks, takes the format from "fmt " and turns the first channel of
 * each frame in "data" into floats. MeasureLoops removes the device's runs of exact zeros from the
 * audible part, applies LongestQuiet and LargestRepeatDifference to what is left, and fits the
 * tone's lag by least squares. GaplessLoopFaults turns that report into lines of faults. ToneWave
 * writes the 16-bit PCM files the tests feed in, and CaptureFile, UseAlsa and Fixture locate or
 * set up the files and the device.
 */
#include "testsupport/SoundCapture.h"

#include "testsupport/ProcessDriver.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace lmv::capture {
namespace {

// A little-endian value of `bytes` bytes, built from the last byte down: for the bytes 34 12 with
// bytes = 2 it gives 0x1234.
std::uint32_t Le(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// Appends the low `bytes` bytes of v, least significant first: Put(s, 16, 4) adds 10 00 00 00.
void Put(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
}

}  // namespace

std::filesystem::path CaptureFile() {
  // An unset variable and an empty one are treated alike.
  const char* unix = std::getenv("LMV_SOUND_CAPTURE");
  if (!unix || !*unix) return {};
  return driver::FromBuildPath(unix);
}

void UseAlsa() {
  HKEY key = nullptr;
  // If the key cannot be opened or created, wine's choice of driver stays as it was, and nothing
  // is reported.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  static const wchar_t kAlsa[] = L"alsa";
  // sizeof kAlsa counts the terminating null, which REG_SZ data includes.
  RegSetValueExW(key, L"Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(kAlsa), sizeof kAlsa);
  RegCloseKey(key);
}

std::optional<Sound> ReadCapture(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  // The first twelve bytes are "RIFF", a size that is ignored, and "WAVE"; the chunks start after
  // them.
  if (bytes.size() < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) return std::nullopt;
  unsigned tag = 0, bits = 0;
  Sound sound;
  // Each chunk is a four-byte id, a four-byte little-endian size and a body. The loop stops when
  // no full chunk header is left.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = Le(b + at + 4, 4);
    // The format fields are read only when the 16 basic bytes are present. A shorter fmt chunk
    // leaves channels at zero, and the data chunk is then refused.
    if (std::memcmp(b + at, "fmt ", 4) == 0 && at + 8 + 16 <= bytes.size()) {
      tag = Le(b + at + 8, 2);
      sound.channels = Le(b + at + 10, 2);
      sound.rate = Le(b + at + 12, 4);
      bits = Le(b + at + 22, 2);
      // For the extensible format tag, the real tag is the first two bytes of the sub-format, 24
      // bytes into the body. It is read only when both the chunk and the file hold those bytes.
      if (tag == 0xFFFE && size >= 26 && at + 8 + 26 <= bytes.size()) tag = Le(b + at + 8 + 24, 2);
    } else if (std::memcmp(b + at, "data", 4) == 0) {
      // A data chunk seen before any fmt chunk has no channels and is refused, as is a sample size
      // that is not a whole number of bytes.
      if (sound.channels == 0 || bits % 8 != 0 || bits == 0) return std::nullopt;
      // For 16-bit stereo a frame is 2 * 16 / 8 = 4 bytes. Only the first sample of each frame is
      // read, and a partial frame at the end is dropped.
      const std::size_t frame = sound.channels * bits / 8;
      for (std::size_t p = at + 8; p + frame <= bytes.size(); p += frame) {
        float v = 0;
        // Tag 3 is IEEE float, so the four bytes are the float itself.
        if (tag == 3 && bits == 32) {
          const std::uint32_t u = Le(b + p, 4);
          std::memcpy(&v, &u, 4);
        } else if (bits == 8) {
          // 8-bit PCM is unsigned with its middle at 128: 0 gives -1, 128 gives 0, and 255 gives
          // about 0.99.
          v = (static_cast<int>(b[p]) - 128) / 128.0f;
        } else {
          // Shifting the sample to the top of 32 bits lets the int32 cast carry its sign: a 16-bit
          // 0x8000 becomes 0x80000000, which is -2^31 and divides to -1.0.
          const std::uint32_t u = Le(b + p, bits / 8) << (32 - bits);
          v = static_cast<float>(static_cast<std::int32_t>(u) / 2147483648.0);
        }
        sound.left.push_back(v);
      }
      // The first data chunk ends the reading; any chunk after it is ignored.
      return sound;
    }
    // A chunk with an odd size is followed by a pad byte, so a 5-byte chunk moves on by 8 + 5 + 1
    // = 14 bytes.
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

Stretch Audible(const std::vector<float>& x, float threshold) {
  auto loud = [&](float v) { return std::fabs(v) > threshold; };
  const auto first = std::find_if(x.begin(), x.end(), loud);
  if (first == x.end()) return {};
  const auto last = std::find_if(x.rbegin(), x.rend(), loud);
  // last is a reverse iterator, so rend() - last is one past the loud sample's index. With loud
  // samples only at 2 and 7, the stretch is [2, 8).
  return {static_cast<std::size_t>(first - x.begin()), static_cast<std::size_t>(x.rend() - last)};
}

Stretch LongestQuiet(const std::vector<float>& x, std::size_t from, std::size_t to, float threshold) {
  // longest stays empty when no quiet sample is found in the range.
  Stretch longest, current{from, from};
  for (std::size_t n = from; n < to && n < x.size(); ++n) {
    if (std::fabs(x[n]) > threshold) {
      // A loud sample ends the current quiet stretch, and the next one may begin just after it.
      current = {n + 1, n + 1};
      continue;
    }
    current.last = n + 1;
    // The comparison is strictly larger, so among stretches of equal length the first is kept.
    if (current.size() > longest.size()) longest = current;
  }
  return longest;
}

float LargestRepeatDifference(const std::vector<float>& x, std::size_t from, std::size_t to, std::size_t period) {
  float largest = 0;
  // The loop stops where n + period would leave x, so a `to` past the end is cut short.
  for (std::size_t n = from; n < to && n + period < x.size(); ++n)
    largest = std::max(largest, std::fabs(x[n] - x[n + period]));
  return largest;
}

float LargestBend(const std::vector<float>& x, std::size_t from, std::size_t to) {
  float largest = 0;
  // n starts at 1 at the least, because the second difference needs x[n - 1]. A constant or a
  // straight line gives 0.
  for (std::size_t n = std::max<std::size_t>(from, 1); n < to && n + 1 < x.size(); ++n)
    largest = std::max(largest, std::fabs(x[n - 1] - 2 * x[n] + x[n + 1]));
  return largest;
}

std::string ToneWave(unsigned rate, unsigned channels, double hz, std::size_t frames, double amplitude) {
  // Two bytes per channel per frame: 1000 stereo frames make 4000 bytes.
  const std::uint32_t data = static_cast<std::uint32_t>(frames * channels * 2);
  std::string w = "RIFF";
  // The RIFF size covers everything after its own field: the 36 bytes from "WAVE" to the data
  // size, plus the samples.
  Put(w, 36 + data, 4);
  w += "WAVEfmt ";
  Put(w, 16, 4);
  // Format 1 is PCM. It is followed by the channels, the rate, bytes per second, bytes per frame
  // and 16 bits per sample.
  Put(w, 1, 2);
  Put(w, channels, 2);
  Put(w, rate, 4);
  Put(w, rate * channels * 2, 4);
  Put(w, channels * 2, 2);
  Put(w, 16, 2);
  w += "data";
  Put(w, data, 4);
  const double pi = 3.14159265358979323846;
  for (std::size_t i = 0; i < frames; ++i) {
    // A cosine puts frame 0 at the peak. The amplitude scales 32767, so 0.5 gives peaks of 16384.
    const auto v = static_cast<std::int16_t>(std::lround(amplitude * 32767 * std::cos(2 * pi * hz * i / rate)));
    for (unsigned c = 0; c < channels; ++c) Put(w, static_cast<std::uint16_t>(v), 2);
  }
  return w;
}

std::filesystem::path Fixture(const char* name) {
  const std::filesystem::path path = driver::FromBuildPath(LMV_MUSIC_FIXTURES) / name;
  // A fixture that was not built gives an empty path rather than a path to nothing.
  return std::filesystem::exists(path) ? path : std::filesystem::path();
}

LoopReport MeasureLoops(const Sound& sound, std::size_t loopFrames, double hz, double amplitude) {
  const std::vector<float>& x = sound.left;
  constexpr float kQuiet = 0.01f;          // -40 dB
  constexpr std::size_t kDeviceRun = 32;  // exact zeros the music never holds
  LoopReport r;
  r.audible = Audible(x, kQuiet);
  // When nothing is audible, the rate is unknown or the loop length is zero, the report keeps its
  // defaults, with repeatDifference and toneError at 1.
  if (r.audible.size() == 0 || sound.rate == 0 || loopFrames == 0) return r;

  // The music's own sound, and where each of its frames stands in the capture.
  std::vector<float> m;
  std::vector<std::size_t> at;
  // At each position the run of exact zeros is counted. A run of kDeviceRun or more is the
  // device's silence and is skipped. A shorter run is copied as it is, and with no zero at n the
  // one sample at n is copied. Each copied frame's index in the capture goes into `at`.
  for (std::size_t n = r.audible.first; n < r.audible.last;) {
    std::size_t zeros = 0;
    while (n + zeros < r.audible.last && x[n + zeros] == 0.0f) ++zeros;
    if (zeros >= kDeviceRun) {
      r.deviceSilence += zeros;
      n += zeros;
      continue;
    }
    for (std::size_t end = n + std::max<std::size_t>(zeros, 1); n < end; ++n) {
      m.push_back(x[n]);
      at.push_back(n);
    }
  }
  r.music = m.size();
  // With 10000 music frames and loops of 3000 frames, this is 3 whole loops.
  r.loops = m.size() / loopFrames;
  r.longestQuiet = LongestQuiet(m, 0, m.size(), kQuiet).size();
  // Each frame is compared with the one a loop later, over all but the last loop's length, so the
  // comparison never reads past m.
  if (r.loops > 0) r.repeatDifference = LargestRepeatDifference(m, 0, m.size() - loopFrames, loopFrames);
  // For each loop point inside the music, the capture is searched both ways from that point's
  // frame for quiet samples, the device's zeros included. The widest such stretch is kept.
  for (std::size_t k = 1; k * loopFrames < m.size(); ++k) {
    std::size_t first = at[k * loopFrames], last = first;
    while (first > 0 && std::fabs(x[first - 1]) <= kQuiet) --first;
    while (last < x.size() && std::fabs(x[last]) <= kQuiet) ++last;
    r.quietAtLoopPoints = std::max(r.quietAtLoopPoints, last - first);
  }

  // The lag that fits the middle of the first loop best.
  const double pi = 3.14159265358979323846;
  // Frames per period of the tone: at 44100 Hz a 441 Hz tone gives 100, so lags from -50 to 50 are
  // tried.
  const double period = sound.rate / hz;
  // The fit uses up to 4096 frames starting a quarter into the first loop, both ends clamped to
  // the music's length.
  const std::size_t from = std::min(loopFrames / 4, m.size()), to = std::min(from + 4096, m.size());
  double best = 1e30;
  for (long d = -static_cast<long>(period / 2); d <= static_cast<long>(period / 2); ++d) {
    double sum = 0;
    for (std::size_t n = from; n < to; ++n) {
      // This is the error against a cosine shifted by d frames. A positive d means the tone peaks
      // d frames after the loop's start.
      const double e = m[n] - amplitude * std::cos(2 * pi * hz * (static_cast<double>(n) - d) / sound.rate);
      sum += e * e;
    }
    // The comparison is strictly smaller, so among equal fits the lag tried first, the most
    // negative, wins.
    if (sum < best) {
      best = sum;
      r.late = d;
    }
  }
  // The root mean square error at the best lag; an empty window reports 1.
  r.toneError = to > from ? static_cast<float>(std::sqrt(best / static_cast<double>(to - from))) : 1.0f;
  return r;
}

std::string GaplessLoopFaults(const LoopReport& r, unsigned rate, float repeat, float tone) {
  std::string faults;
  auto fault = [&](bool bad, const char* what) {
    if (bad) faults += std::string(what) + "\n";
  };
  fault(r.loops < 3, "the music did not loop three times");
  // rate / 1000 frames is 1 ms: 44 frames at 44100 Hz and 22 at 22050 Hz.
  fault(r.quietAtLoopPoints > rate / 1000, "a gap at a loop point");
  fault(r.longestQuiet > rate / 1000, "a gap in the music");
  fault(r.repeatDifference > repeat + 1e-6f, "a loop differs from the next: a loop is not the music's length");
  fault(r.late != 0, "the loop starts before or after the music's first sample");
  // tone is a share of kToneAmplitude, which turns it into a limit in sample units.
  fault(r.toneError > tone * kToneAmplitude, "the music is not the tone it was made of");
  return faults;
}

std::ostream& operator<<(std::ostream& out, const LoopReport& r) {
  return out << "audible " << r.audible.first << ".." << r.audible.last << ", device silence " << r.deviceSilence
             << ", music " << r.music << " frames (" << r.loops << " loops), quiet at loop points "
             << r.quietAtLoopPoints << ", longest quiet " << r.longestQuiet << ", repeat difference "
             << r.repeatDifference << ", late " << r.late << ", tone error " << r.toneError;
}

}  // namespace lmv::capture
