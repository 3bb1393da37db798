// Reads arbitrary bytes as the music player does before the platform
// decodes them: as a wave file (its layout and its PCM, looped and trimmed)
// and as an MP3 file (its layout, the trim its tag asks for, its frames as
// a decoder reads them).
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/Mp3.h"
#include "audio/PcmSource.h"
#include "audio/Wave.h"

namespace {

// Reads `sound` through a small buffer, as the device's buffers would, a
// few times round.
void PlayAround(lmv::PcmSource& sound, std::size_t frameBytes) {
  std::vector<std::uint8_t> buffer(frameBytes * 37);
  for (int i = 0; i < 4; ++i) (void)lmv::FillLooping(sound, buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lmv::MemorySoundBytes bytes({data, size});
  try {
    if (const std::optional<lmv::WaveLayout> wave = lmv::ReadWaveLayout(bytes)) {
      auto pcm = std::make_unique<lmv::WavePcm>(bytes, *wave);
      lmv::TrimmedPcm trimmed(std::move(pcm), wave->blockAlign, 3, wave->factFrames);
      PlayAround(trimmed, wave->blockAlign);
    }
  } catch (const lmv::SoundFileError&) {
  }
  try {
    if (const std::optional<lmv::Mp3Layout> mp3 = lmv::ReadMp3Layout(bytes)) {
      const lmv::Mp3Trim trim = lmv::Mp3TrimOf(mp3->gapless, mp3->format.samples);
      (void)trim;
      lmv::Mp3Stream stream(bytes, *mp3);
      PlayAround(stream, 1);
    }
  } catch (const lmv::SoundFileError&) {
  }
  return 0;
}
