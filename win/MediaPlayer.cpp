/*
 * Drives one MCI device through mciSendCommandW. Open stores the device id, the play, stop and
 * status commands act on it, and Close gives it back. Playing players are kept in a process-wide
 * list, and DispatchMciNotify matches lParam against their device ids to start the finished one
 * again. Every MCI error code becomes an MciError with the system's text.
 */
#include "win/MediaPlayer.h"

#include <mmsystem.h>

#include <vector>

#include "win/Text.h"
#include "win/Timer.h"

namespace lmv::win {

namespace {

// Zero means success; a code with no system description gets a fixed text instead.
void Check(MCIERROR err) {
  if (err == 0) return;
  wchar_t text[256] = {};
  if (!mciGetErrorStringW(err, text, 256)) lstrcpynW(text, L"Unknown MCI error", 256);
  throw MciError(ToUtf8(text), err);
}

// The players that play in a loop.
std::vector<MediaPlayer*>& Looping() {
  // Raw pointers: Close, which the destructor calls, takes a player out before its device is
  // closed.
  static std::vector<MediaPlayer*> players;
  return players;
}

}  // namespace

void DispatchMciNotify(WPARAM wp, LPARAM lp) {
  if (wp != MCI_NOTIFY_SUCCESSFUL) return;  // stopped, or played over by another command
  for (MediaPlayer* player : Looping()) {
    if (player->device_ != static_cast<unsigned>(lp)) continue;
    try {
      // MCI_FROM with dwFrom 0 rewinds to the start, and MCI_NOTIFY asks for the next end to be
      // reported as well.
      player->PlayFrom(MCI_FROM);
    } catch (const MciError&) {
      // The device went away: the music ends.
    }
    return;
  }
}

MediaPlayer::~MediaPlayer() {
  try {
    // Errors are swallowed because a destructor must not throw.
    Close();
  } catch (...) {
  }
}

void MediaPlayer::Open() {
  // Closing first keeps an earlier device id from being lost while it is still open.
  Close();
  MCI_OPEN_PARMSW p{};
  p.lpstrElementName = fileName_.c_str();
  Check(mciSendCommandW(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&p)));
  device_ = p.wDeviceID;
}

void MediaPlayer::Play() { PlayFrom(0); }

void MediaPlayer::PlayLooping() {
  PlayFrom(0);
  // Added only once, so calling PlayLooping again does not make the player restart twice.
  if (!looping_) Looping().push_back(this);
  looping_ = true;
}

void MediaPlayer::PlayFrom(DWORD flags) {
  if (!device_) throw MciError("No MCI device open", 0);
  MCI_PLAY_PARMS p{};
  p.dwCallback = reinterpret_cast<DWORD_PTR>(HiddenMessageWindow());
  // dwFrom counts only with MCI_FROM; Play passes no flags, so it plays on from the current
  // position.
  p.dwFrom = 0;
  Check(mciSendCommandW(device_, MCI_PLAY, MCI_NOTIFY | flags, reinterpret_cast<DWORD_PTR>(&p)));
}

void MediaPlayer::Stop() {
  if (!device_) throw MciError("No MCI device open", 0);
  MCI_GENERIC_PARMS p{};
  Check(mciSendCommandW(device_, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&p)));
}

void MediaPlayer::Close() {
  if (!device_) return;
  if (looping_) std::erase(Looping(), this);
  looping_ = false;
  MCI_GENERIC_PARMS p{};
  MCIERROR err = mciSendCommandW(device_, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&p));
  // Cleared before Check so that a close that fails still leaves the player closed.
  device_ = 0;
  Check(err);
}

unsigned long MediaPlayer::Status(unsigned long item) const {
  if (!device_) throw MciError("No MCI device open", 0);
  MCI_STATUS_PARMS p{};
  p.dwItem = item;
  Check(mciSendCommandW(device_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&p)));
  // dwReturn is narrowed to unsigned long.
  return static_cast<unsigned long>(p.dwReturn);
}

unsigned long MediaPlayer::Length() const { return Status(MCI_STATUS_LENGTH); }

unsigned long MediaPlayer::Position() const { return Status(MCI_STATUS_POSITION); }

}  // namespace lmv::win
