// The music player: plays a sound file over and over, without a gap, until
// it is stopped.
//
// The file is decoded here, a piece at a time, to PCM, which goes to the
// sound card through waveOut in a few buffers that turn round: a buffer the
// device has played is filled again from where the sound stands, going back
// to the sound's start inside the buffer when it ends (audio/PcmSource.h),
// so the loop is exact to the sample and nobody has to watch for the end.
// One thread of the player's own fills the buffers when the device hands
// them back (CALLBACK_EVENT), so a long file neither delays the start nor
// fills the memory: the player holds the file open, a window of it (64 KB),
// the decoder's piece and the device's buffers, a few hundred KB for CD
// sound whatever the length (five minutes of it decoded would take 53 MB).
// The system's sound stack costs more: under wine about 4 MB, the same for
// any file.
//
// Which decoder reads which file, tried in this order:
// - a PCM wave file: read directly;
// - another wave file (ADPCM, mu-law, MP3 in a wave file, ...): through ACM,
//   the system's audio compression manager;
// - an MP3 file: through ACM's MP3 decoder, with the encoder's and the
//   decoder's delay and the padding cut off (audio/Mp3.h), so that it loops
//   without a click;
// - anything else (WMA): through Media Foundation's source reader, loaded
//   when needed, so that the program starts where it is missing;
// - last, what none of these reads: MCI, which picks a device by the file's
//   extension; it starts the file again when it reports its end, which is
//   not exact to the sample.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

namespace lmv::win {

class MediaPlayer;

// Music that cannot be played: the file is missing, damaged, of a format no
// decoder here reads, holds no sound, or the system has no sound card.
class MusicError : public std::runtime_error {
 public:
  explicit MusicError(const char* what) : std::runtime_error(what) {}
  explicit MusicError(const std::string& what) : std::runtime_error(what) {}
};

class MusicPlayer {
 public:
  enum class Decoder {
    None,             // nothing plays
    Wave,             // a PCM wave file, read directly
    Acm,              // a compressed wave file or an MP3 file, through ACM
    MediaFoundation,  // Media Foundation's source reader
    Mci,              // the last resort
  };

  MusicPlayer();
  ~MusicPlayer();  // stops
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // Stops what plays, then plays `file` from its start in a loop until Stop.
  // Returns once the sound has started; the rest is decoded while it plays.
  // Throws MusicError when it cannot be played, and then nothing plays and
  // the file is let go.
  void Play(const std::wstring& file);
  // Stops and lets go of the file, so that it can be deleted; nothing when
  // nothing plays. Never throws.
  void Stop();

  bool IsPlaying() const { return decoder_ != Decoder::None; }
  Decoder PlayedBy() const { return decoder_; }
  // The file last given to Play.
  const std::wstring& FileName() const { return fileName_; }
  // How often the sound has gone back to its start so far (counted as the
  // device's buffers are filled, a little ahead of what is heard); not
  // counted for MCI.
  unsigned Restarts() const;

 private:
  class Stream;
  void PlayThroughMci(const std::string& whyNotDecoded);

  std::unique_ptr<Stream> stream_;
  std::unique_ptr<MediaPlayer> mci_;
  std::wstring fileName_;
  Decoder decoder_ = Decoder::None;
};

}  // namespace lmv::win
