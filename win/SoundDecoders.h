// The decoders of the music player (win/MusicPlayer.h says which reads
// what): a sound file turned into PCM that the sound card takes.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/PcmSource.h"
#include "audio/SoundBytes.h"
#include "win/MusicPlayer.h"

namespace lmv::win {

struct DecodedSound {
  std::unique_ptr<SoundBytes> file;  // what the decoder reads, when it reads through us
  std::unique_ptr<PcmSource> pcm;    // declared after the file, so that it goes first
  std::vector<std::uint8_t> format;  // the PCM's WAVEFORMATEX, with its extra bytes
  MusicPlayer::Decoder decoder = MusicPlayer::Decoder::None;

  const WAVEFORMATEX& Format() const { return *reinterpret_cast<const WAVEFORMATEX*>(format.data()); }
};

// Whether the sound card takes PCM of this format.
using DeviceTakes = bool (*)(const WAVEFORMATEX&);

// `file` through the first decoder that reads it into a format the device
// takes; nullopt when none does, and then `why` says what each one found.
// Media Foundation needs COM initialized on the calling thread.
std::optional<DecodedSound> DecodeSound(const std::wstring& file, DeviceTakes deviceTakes, std::string& why);

}  // namespace lmv::win
