/*
 * Drives the preview through PreviewHost: Play starts it, Tick or Click advance it through Step,
 * and StopPlaying or the end of the list ends it. PreviewIndex holds the entry on show and equals
 * the list's count once nothing is left, which is what Click checks.
 */
#include "maker/PreviewLogic.h"

namespace lmv {

void PreviewLogic::StartMusicQuietly() {
  // Cleared first, so a failed start leaves StopMusicQuietly nothing to stop.
  musicPlaying_ = false;
  if (!host_.HasMusic()) return;
  try {
    host_.StartMusic();
    musicPlaying_ = true;
  } catch (...) {
    // Music that cannot be played does not stop the preview, and is not
    // tried again before the next start.
  }
}

void PreviewLogic::StopMusicQuietly() {
  if (!musicPlaying_) return;
  // Cleared before the call, so a stop that throws is not tried again.
  musicPlaying_ = false;
  try {
    host_.StopMusic();
  } catch (...) {
  }
}

bool PreviewLogic::TryShow(int index) {
  try {
    host_.ShowSlide(index);
    return true;
  } catch (...) {
    return false;
  }
}

int PreviewLogic::ShowFrom(int index) {
  const int count = host_.ListCount();
  while (index < count && !TryShow(index)) ++index;
  return index;
}

int PreviewLogic::ShowFirst() {
  try {
    host_.ShowFirstSlide();
    return 0;
  } catch (...) {
    return ShowFrom(1);
  }
}

void PreviewLogic::Play() {
  if (host_.ListCount() == 0) {
    host_.WarnNoPictures();
    return;
  }
  if (!ClickMode) {
    host_.SetPlaying(true);
    // Set to -1 so that the first tick's Step shows entry 0.
    PreviewIndex = -1;
    host_.EnableTimer(true);
    StartMusicQuietly();
    return;
  }
  const int first = ShowFirst();
  PreviewIndex = first;
  if (first >= host_.ListCount()) return;  // nothing in the list can be shown
  host_.SetPlaying(true);
  StartMusicQuietly();
}

void PreviewLogic::StopPlaying() {
  host_.SetPlaying(false);
  host_.EnableTimer(false);
  StopMusicQuietly();
}

void PreviewLogic::Step() {
  try {
    host_.RepaintPreview();
    host_.ProcessMessages();
  } catch (...) {
  }
  PreviewIndex = ShowFrom(PreviewIndex + 1);
  if (PreviewIndex < host_.ListCount()) return;
  // ShowFrom returns its start unchanged when that is already past the end, as after the list
  // shrank, so the index is brought back to exactly the count.
  PreviewIndex = host_.ListCount();
  host_.SetPlaying(false);
  host_.EnableTimer(false);
  StopMusicQuietly();
}

void PreviewLogic::Tick() {
  if (host_.ListCount() == 0) return;
  Step();
}

void PreviewLogic::Click() {
  if (ClickMode && PreviewIndex != host_.ListCount()) Step();
}

}  // namespace lmv
