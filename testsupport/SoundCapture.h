// What the sound card was given, for the tests of the music: under wine the
// sound goes through ALSA, whose `file` plug-in, set as the default device
// by the test's own ALSA configuration, writes it to a WAV file (and hands
// it on to the null device, which takes it in real time). The tests read
// that file back and measure it: where the sound is, its quiet stretches,
// whether it repeats with the music's length, clicks.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <ostream>
#include <vector>

namespace lmv::capture {

// The file the plug-in writes: the environment's LMV_SOUND_CAPTURE (a Unix
// path, reached here through wine's drive Z:); empty when the test runs
// without the capture configuration.
std::filesystem::path CaptureFile();

// Makes wine play through ALSA (HKCU\Software\Wine\Drivers, Audio = alsa).
// Call before the process opens a sound device for the first time.
void UseAlsa();

struct Sound {
  unsigned rate = 0;
  unsigned channels = 0;
  std::vector<float> left;  // the first channel, from -1 to 1
};

// The sound in a WAV file as the plug-in writes it (PCM of 8, 16, 24 or 32
// bits or 32-bit float; the sizes in its header need not be final, the
// data runs to the end of the file). nullopt when there is no such file.
std::optional<Sound> ReadCapture(const std::filesystem::path& file);

// Samples [first, last).
struct Stretch {
  std::size_t first = 0, last = 0;
  std::size_t size() const { return last - first; }
};

// From the first sample louder than `threshold` to the last; empty when none is.
Stretch Audible(const std::vector<float>& x, float threshold);
// The longest stretch in [from, to) in which no sample is louder than `threshold`.
Stretch LongestQuiet(const std::vector<float>& x, std::size_t from, std::size_t to, float threshold);
// The largest |x[n] - x[n + period]| for n in [from, to).
float LargestRepeatDifference(const std::vector<float>& x, std::size_t from, std::size_t to, std::size_t period);
// The largest |x[n - 1] - 2 x[n] + x[n + 1]| for n in [from, to): a tone bends
// a little from sample to sample, a click a lot.
float LargestBend(const std::vector<float>& x, std::size_t from, std::size_t to);

// A 16-bit PCM wave file of `frames` frames of a cosine tone (so that it
// starts at its peak), every channel alike.
std::string ToneWave(unsigned rate, unsigned channels, double hz, std::size_t frames, double amplitude);

// The tone the test music holds (set in testsupport/CMakeLists.txt): a
// cosine of kTonePeriods whole periods in kToneFrames frames at 44100 Hz
// (half as many frames at 22050 Hz), so that it loops without a step of
// its own, at kToneAmplitude.
inline constexpr std::size_t kToneFrames = LMV_TONE_FRAMES;
inline constexpr int kTonePeriods = LMV_TONE_PERIODS;
inline constexpr double kToneHz = kTonePeriods * 44100.0 / kToneFrames;
inline constexpr double kToneAmplitude = LMV_TONE_AMPLITUDE;
// Its frames at `rate` (44100 or 22050 Hz).
inline constexpr std::size_t ToneFrames(unsigned rate) { return kToneFrames * rate / 44100; }

// The test music made by ffmpeg from that tone when the tests were built
// (testsupport/CMakeLists.txt): "tone.mp3" (44100 Hz stereo with a LAME
// tag), "tone-untagged.mp3" (no information frame), "tone-22050-mono.mp3"
// (MPEG-2), "tone-adpcm.wav" (IMA ADPCM), "tone.wma", and
// "five-minutes.mp3" (the tone for five minutes). Empty when the file was
// not made (no ffmpeg).
std::filesystem::path Fixture(const char* name);

// A captured sound measured as the loop of a tone of `loopFrames` frames.
//
// The device here (ALSA's null device under wine) takes the sound faster
// than it plays, and when the player's thread is held up (a loaded machine)
// wine puts digital silence between the player's buffers. So the music's
// own sound is what is left when runs of exact zeros (32 frames and more)
// are taken out; the music never holds such runs. The loop points are
// counted in that sound, and the quiet around each is measured in the
// capture, the device's silence included.
struct LoopReport {
  Stretch audible;                     // from its first loud sample to its last
  std::size_t deviceSilence = 0;       // frames of the device's silence taken out
  std::size_t music = 0;               // frames of the music's own sound
  std::size_t loops = 0;               // whole loops in it
  std::size_t quietAtLoopPoints = 0;   // the most frames of quiet around a loop point
  std::size_t longestQuiet = 0;        // frames of the longest quiet stretch in the music's own sound
  float repeatDifference = 1;          // the largest |m[n] - m[n + loopFrames]| over the music's own sound
  long late = 0;                       // frames by which the tone in the first loop lags its start (within half a period)
  float toneError = 1;                 // the root mean square difference from the tone there, at that lag
};
LoopReport MeasureLoops(const Sound& sound, std::size_t loopFrames, double hz, double amplitude);

// What keeps a report from showing a gapless loop of the tone, one fault a
// line; empty when nothing does. A gapless loop: three loops at least, no
// quiet stretch over 1 ms at any loop point (the device's silence counted:
// far less than the buffer of silence a player that pads the end of the
// music would leave) nor in the music's own sound, every loop like the next
// within `repeat`, the first loop starting with the music's first sample,
// and the music like the tone within `tone` (as a share of its amplitude).
std::string GaplessLoopFaults(const LoopReport& r, unsigned rate, float repeat, float tone);

// For the assertions' messages.
std::ostream& operator<<(std::ostream& out, const LoopReport& r);

}  // namespace lmv::capture
