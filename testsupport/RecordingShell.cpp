/*
 * Installs itself as the shell while alive, restores the previous one afterwards, and logs each
 * Open's target and verb.
 */
#include "testsupport/RecordingShell.h"

namespace lmv::win {

RecordingShell::RecordingShell() : previous_(SetShell(this)) {}

RecordingShell::~RecordingShell() { SetShell(previous_); }

void RecordingShell::Open(HWND, const std::wstring& target, const std::wstring& verb) {
  calls_.push_back({target, verb});
}

}  // namespace lmv::win
