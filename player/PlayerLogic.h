// The player's start-up and slide sequencing, without a window: the window
// class forwards its handlers here and implements PlayerHost.
//
// Sequencing walks over every item of the package: pictures are shown, the
// music item and the four settings entries are passed over as steps that
// show nothing, and a few steps after the end the window closes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "package/QuellorArchiver.h"
#include "package/SlideshowPackage.h"

namespace lmv {

// What the player's logic needs of the window, its controls and the system.
class PlayerHost {
 public:
  virtual ~PlayerHost() = default;

  // Start-up.
  // Claims the named event "LPV"; false when another slideshow holds it.
  virtual bool ClaimSingleInstance() = 0;
  // Ends the process at once, without a message.
  virtual void EndProcess() = 0;
  virtual std::filesystem::path OwnExecutable() = 0;
  // A folder of this process's own for the music file, created on first use
  // and named so that it cannot collide with another one.
  virtual std::filesystem::path MusicFolder() = 0;
  virtual void SetTransitionStep(int step) = 0;  // `quorvex.Step`
  // The small password window of the prompt, or the black full-screen show.
  virtual void LayoutPasswordPrompt() = 0;
  virtual void LayoutFullScreenShow() = 0;

  // Sequencing.

  // Decodes item `index` of the package by its extension, hands it to the
  // slide-view control, draws the style with Random(172) and calls Execute.
  // Throws when the item cannot be decoded.
  virtual void ShowSlide(int index) = 0;
  virtual void ProcessMessages() = 0;
  virtual void CloseWindow() = 0;

  virtual void EnableSlideTimer() = 0;                      // `Timer1`
  virtual void SetSlideTimerInterval(std::uint32_t ms) = 0;  // `Timer1`
  virtual void EnableMusicTimer() = 0;                      // `music`

  // The media player: set the file name, open, play. Throws on failure.
  virtual void StartMusic() = 0;
  virtual bool MusicFileExists() = 0;
  // Whether the device is open and its position has reached its length;
  // false when its status cannot be read.
  virtual bool MusicAtEnd() = 0;
};

class PlayerLogic {
 public:
  explicit PlayerLogic(PlayerHost& host) : host_(host) {}

  // Start-up, in its order and inside one guard: an error in any step is
  // swallowed and the steps after it are skipped.
  void FormCreate();
  // Clean-up when the window closes or is destroyed: deletes the music file
  // and its folder. The media player must have let go of the file first.
  void DeleteMusicFile();

  // The package and the settings fields, as the start-up loaded them. The
  // package is read lazily: its file stays open, closed to writers, and each
  // item's bytes are read from it when they are needed.
  TQLAFile Archive;
  std::string Memo1;       // interval in milliseconds
  std::string r;           // "0" click mode, "1" timer mode
  std::string timeeffect;  // transition step
  std::string passtext;    // password record
  std::string SlideExtension;
  std::filesystem::path MusicFile;  // empty when the package has no music

  bool ClickMode = false;
  std::int32_t ClickIndex = 0;
  std::int32_t SlideIndex = 0;

  // Shows item 0 and starts click or timer sequencing, by the text of `r`.
  // Failures (music that cannot be opened, a first slide that cannot be
  // decoded) leave this function.
  void StartShow();
  // One tick of the slide timer; failures end the tick silently.
  void Timer1Timer();
  // One click on the picture; failures end the click silently.
  void quorvexClick();
  // Keys: Esc closes the window in every state; in click mode the keys a
  // presentation remote sends (Right, Down, Page Down, Space, Enter) advance
  // like a click. Virtual-key codes. Returns whether the key was used, so
  // that the window keeps it from the focused control.
  bool FormKeyDown(int key);
  // Restarts the music once it has reached its end; failures are swallowed.
  void MusicCheck();

 private:
  bool IsPictureItem(int index);

  PlayerHost& host_;
};

}  // namespace lmv
