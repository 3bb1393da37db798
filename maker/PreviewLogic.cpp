#include "maker/PreviewLogic.h"

#include <exception>

namespace lmv {

void PreviewLogic::StartMusicQuietly() {
  if (!host_.HasMusic()) return;
  try {
    host_.StartMusic();
  } catch (const std::exception&) {
    // Music that cannot be opened does not stop the preview.
  }
}

void PreviewLogic::Play() {
  if (host_.ListCount() == 0) {
    host_.WarnNoPictures();
    return;
  }
  if (!ClickMode) {
    host_.SetPlaying(true);
    PreviewIndex = -1;
    host_.EnableTimer(true);
    StartMusicQuietly();
  } else {
    host_.ShowFirstSlide();
    PreviewIndex = 0;
    host_.SetPlaying(true);
    StartMusicQuietly();
  }
}

void PreviewLogic::StopPlaying() {
  host_.SetPlaying(false);
  host_.EnableTimer(false);
  if (host_.HasMusic()) {
    try {
      host_.StopMusic();
    } catch (const std::exception&) {
    }
  }
}

void PreviewLogic::Step() {
  try {
    host_.RepaintPreview();
    host_.ProcessMessages();
    ++PreviewIndex;
    if (PreviewIndex < host_.ListCount()) {
      host_.ShowSlide(PreviewIndex);
      if (host_.HasMusic() && host_.MusicAtEnd()) host_.StartMusic();
    }
  } catch (const std::exception&) {
    // An entry that cannot be loaded is skipped; the position has moved on.
  }
  if (PreviewIndex == host_.ListCount()) {
    host_.SetPlaying(false);
    host_.EnableTimer(false);
    if (host_.HasMusic()) host_.StopMusic();
  }
}

void PreviewLogic::Timer1Timer() {
  if (host_.ListCount() == 0) return;
  Step();
}

void PreviewLogic::SlideViewClick() {
  if (ClickMode && PreviewIndex != host_.ListCount()) Step();
}

}  // namespace lmv
