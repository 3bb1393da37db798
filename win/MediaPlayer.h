// One MCI device opened by file name, the device chosen by the system from
// the file's extension: the music player's last resort (win/MusicPlayer.h).
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace lmv::win {

// An MCI failure; the text is the system's description of the error.
class MciError : public std::runtime_error {
 public:
  MciError(const std::string& text, unsigned long code) : std::runtime_error(text), code_(code) {}
  unsigned long Code() const { return code_; }

 private:
  unsigned long code_;
};

class MediaPlayer {
 public:
  MediaPlayer() = default;
  ~MediaPlayer();  // closes the device
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  void SetFileName(std::wstring fileName) { fileName_ = std::move(fileName); }
  const std::wstring& FileName() const { return fileName_; }

  // Opens FileName (closing a device that is open first).
  void Open();
  // Starts playback and returns at once (completion is notified, not awaited).
  void Play();
  // Starts playback and plays from the start again each time the device
  // reports the end (through the thread's hidden message window, so the
  // thread must run a message loop).
  void PlayLooping();
  void Stop();
  // Closes the device so that the file can be deleted; nothing when none is open.
  void Close();
  bool IsOpen() const { return device_ != 0; }
  // In the device's time format (milliseconds for wave and MP3 files).
  unsigned long Length() const;
  unsigned long Position() const;

 private:
  unsigned long Status(unsigned long item) const;
  void PlayFrom(DWORD flags);
  friend void DispatchMciNotify(WPARAM, LPARAM);
  unsigned device_ = 0;
  bool looping_ = false;
  std::wstring fileName_;
};

// MM_MCINOTIFY to the hidden message window (win/Timer.h): a looping
// player whose device reports its end starts again.
void DispatchMciNotify(WPARAM wp, LPARAM lp);

}  // namespace lmv::win
