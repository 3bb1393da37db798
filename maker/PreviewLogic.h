// The maker's preview: plays the picture list in the preview control in click
// or timer mode, with the music, and returns to the stopped state after the
// last picture. The window forwards its commands and events here and
// implements PreviewHost.
#pragma once

#include <cstdint>
#include <string>

namespace lmv {

class PreviewHost {
 public:
  virtual ~PreviewHost() = default;

  virtual int ListCount() = 0;
  // Shows list entry `index` by its extension (".jpg", ".jpeg", ".bmp",
  // ".png") with a random style. Throws when it cannot be shown: another
  // extension, a file that is gone, unreadable or damaged.
  virtual void ShowSlide(int index) = 0;
  // Loads the first entry whatever its extension, draws a style and starts
  // the transition; throws when it cannot be loaded.
  virtual void ShowFirstSlide() = 0;
  virtual void RepaintPreview() = 0;
  virtual void ProcessMessages() = 0;

  // The play/stop buttons and menu items.
  virtual void SetPlaying(bool playing) = 0;
  virtual void EnableTimer(bool enabled) = 0;  // `Timer1`

  virtual bool HasMusic() = 0;  // the `music` field is not empty
  // The music player: StartMusic plays the music over and over, without a
  // gap, until StopMusic. Each may throw, and the preview goes on silent.
  virtual void StartMusic() = 0;
  virtual void StopMusic() = 0;

  virtual void WarnNoPictures() = 0;  // "Пожалуйста выберите картинки!"
};

class PreviewLogic {
 public:
  explicit PreviewLogic(PreviewHost& host) : host_(host) {}

  bool ClickMode = true;
  std::int32_t PreviewIndex = 0;

  // Nothing leaves these handlers. An entry that cannot be shown is passed
  // over for the next one that can, and the music is silent when it fails:
  // one that cannot be played is not tried again before the next start. The
  // music loops by itself; the steps leave it alone.

  // "Проиграть". In click mode the first entry that can be shown comes at
  // once; when none can, the preview does not start.
  void Play();
  // "Остановить".
  void StopPlaying();
  // A tick of the preview's timer (timer mode): the next entry.
  void Tick();
  // A click on the preview: in click mode, the next entry.
  void Click();

 private:
  void Step();
  // Shows entry `index`; false when it cannot be shown.
  bool TryShow(int index);
  // Shows the first entry from `index` on that can be shown and returns its
  // index, or the list's count when none can.
  int ShowFrom(int index);
  // The same from the first entry, which loads whatever its extension.
  int ShowFirst();
  void StartMusicQuietly();
  void StopMusicQuietly();

  PreviewHost& host_;
  bool musicPlaying_ = false;
};

}  // namespace lmv
