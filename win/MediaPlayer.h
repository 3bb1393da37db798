// The music player: one MCI device opened by file name, the device chosen by
// the system from the file's extension.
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
  void Stop();
  // Closes the device so that the file can be deleted; nothing when none is open.
  void Close();
  bool IsOpen() const { return device_ != 0; }
  // In the device's time format (milliseconds for wave and MP3 files).
  unsigned long Length() const;
  unsigned long Position() const;

 private:
  unsigned long Status(unsigned long item) const;
  unsigned device_ = 0;
  std::wstring fileName_;
};

}  // namespace lmv::win
