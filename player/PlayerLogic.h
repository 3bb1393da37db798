// The player's start-up and slide sequencing, without a window: the window
// forwards its events here and implements PlayerHost.
//
// Sequencing walks over every item of the package: pictures are shown, the
// music item and the four settings entries are passed over as steps that
// show nothing, and a few steps after the end the window closes. A picture
// that cannot be decoded takes no step of its own: the step that reaches it
// goes on to the next item, so that the show runs as though the picture were
// not in the package (the window closes as many steps after the last picture
// shown as it would after the last picture of the package).
//
// Nothing the audience could do anything about stops the show or puts a
// message in front of it: music that cannot be written or played leaves the
// show without music, and a picture that cannot be decoded is passed over.
// Only a slideshow file that is damaged says so, and the player then ends.
//
// A slideshow with a password may hold its pictures and music sealed
// (crypto/ItemSeal.h). The right password opens the package key, derived
// from the salt and rounds of the first sealed item; a sealed picture is
// opened when it is decoded (SlideSource), the sealed music when the password
// has been accepted, and not before. A sealed item that cannot be opened (no
// password record, no key, a changed or cut item) counts as a picture that
// cannot be decoded, or as music that cannot be written. A package of the
// older form, with plain items and a password, plays as it always did.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "crypto/ItemSeal.h"
#include "crypto/PackageKey.h"
#include "package/QuellorArchiver.h"
#include "package/SlideshowPackage.h"
#include "player/Screensaver.h"

namespace lmv {

// The salt and rounds of the package key: those of the first sealed item
// among the pictures and the music; nothing when none is sealed.
std::optional<SealHeader> FirstSealHeader(const TQLAFile& archive);

// What the player's logic needs of the window, its controls and the system.
class PlayerHost {
 public:
  virtual ~PlayerHost() = default;

  // Start-up.
  // Claims the named event "LPV"; false when another slideshow holds it.
  // Not asked for a screensaver's preview.
  virtual bool ClaimSingleInstance() = 0;
  // Ends the process at once, without a message.
  virtual void EndProcess() = 0;
  virtual Path OwnExecutable() = 0;
  // A folder of this process's own for the music file, created on first use
  // and named so that it cannot collide with another one.
  virtual Path MusicFolder() = 0;
  virtual void SetTransitionStep(int step) = 0;  // `quorvex.Step`
  // The small password window of the prompt, or the black full-screen show.
  virtual void LayoutPasswordPrompt() = 0;
  virtual void LayoutFullScreenShow() = 0;
  // The show small inside the window a screensaver's preview was given.
  virtual void LayoutPreview() = 0;
  // Tells the user in a message box that the slideshow file is damaged and
  // cannot be shown, and what to do; returns once the box is closed.
  virtual void ReportDamagedPackage() = 0;

  // Sequencing.

  // Decodes item `index` of the package by its extension, hands it to the
  // slide-view control, draws the style with Random(172) and calls Execute.
  // Throws when the item cannot be decoded.
  virtual void ShowSlide(int index) = 0;
  virtual void ProcessMessages() = 0;
  virtual void CloseWindow() = 0;

  virtual void EnableSlideTimer() = 0;                      // `Timer1`
  virtual void SetSlideTimerInterval(std::uint32_t ms) = 0;  // `Timer1`

  // The music player: plays the music file from its start over and over,
  // without a gap, until the window closes. Throws when the music cannot be
  // played: a format nothing here reads, a damaged file, music of no
  // length, no sound card; then nothing plays and the file is let go.
  virtual void StartMusic() = 0;
  virtual bool MusicFileExists() = 0;
};

class PlayerLogic {
 public:
  explicit PlayerLogic(PlayerHost& host) : host_(host) {}

  // Start-up. Without a package (the bare player, or a file whose end holds
  // no archive) the process ends silently. A package that is damaged (a
  // record past the end of the file, a count or offset the file cannot hold,
  // settings that are no numbers, fewer items than a slideshow has, or no
  // picture at all) is reported to the user and the process ends. Music that
  // cannot be written leaves the show without music. Any other error stops
  // the set-up where it happens, and the window stays as far as it had come.
  //
  // As a screensaver (Mode) the show runs in timer mode at the package's
  // interval, whatever its mode (a click ends a screensaver), and starts
  // again from the first picture after the last. A slideshow with a
  // password ends at once: no one is there to type it. The preview claims
  // no single-instance event (the settings dialog starts and ends previews
  // often), writes no music and ends silently on a damaged package.
  void StartUp();
  // Clean-up when the window closes or is destroyed: deletes the music file
  // and its folder. The media player must have let go of the file first.
  void DeleteMusicFile();

  // The password prompt's "Принять": whether `entered` is the password of
  // the package's record (Latin letters folded). While the record is
  // checked, the package key is derived from the same entry on a thread of
  // its own, so that the wait is that of one derivation, not two. A right
  // entry keeps the key and writes the sealed music; a wrong one keeps
  // nothing. Never throws.
  bool Unlock(std::u16string_view entered);
  // The package key once the right password has been entered; null before,
  // and when the package has no sealed item or its key cannot be derived.
  std::shared_ptr<const PackageKey> Key() const { return key_; }

  // The package and the settings fields, as the start-up loaded them. The
  // package is read lazily: its file stays open, closed to writers, and each
  // item's bytes are read from it when they are needed.
  TQLAFile Archive;
  std::string Memo1;       // interval in milliseconds
  std::string r;           // "0" click mode, "1" timer mode
  std::string timeeffect;  // transition step
  std::string passtext;    // password record
  std::string SlideExtension;
  Path MusicFile;  // empty when the package has no music

  // How the program was started: Show, Screensaver or Preview.
  StartMode Mode = StartMode::Show;

  bool ClickMode = false;
  std::int32_t ClickIndex = 0;
  std::int32_t SlideIndex = 0;
  // Set once the music could not be started (the host's StartMusic threw):
  // the show goes on without it.
  bool MusicOff = false;

  // Shows the first picture that can be decoded (item 0, or the first after
  // it) and starts click or timer sequencing, by the text of `r`; then or
  // before, by the mode, the music, which loops by itself from then on in
  // both modes. Neither music nor pictures that fail stop it.
  void StartShow();
  // One tick of the slide timer (timer mode): the next slide, or the end of
  // the show (a screensaver's first picture again); failures end the tick
  // silently.
  void Tick();
  // One click on the picture (click mode): the next slide, or the end of the
  // show; failures end the click silently.
  void Click();
  // Keys: Esc closes the window in every state; in click mode the keys a
  // presentation remote sends (Right, Down, Page Down, Space, Enter) advance
  // like a click. Virtual-key codes. Returns whether the key was used, so
  // that the window keeps it from the focused control.
  bool KeyDown(int key);

 private:
  // Reads the package from the player's file and checks that it holds a
  // slideshow. False when the file carries no package; throws when it
  // carries a damaged one.
  bool LoadPackage(const Path& executable);
  // Writes the music item, if the package has one, to its own folder; when
  // that fails the show has no music and nothing is left behind. Sealed
  // music waits for the password (Unlock).
  void WriteMusicFile();
  // The music's bytes of `kind` written to the music file.
  void WriteMusicBytes(MusicKind kind, std::span<const std::uint8_t> bytes);
  // The sealed music opened with the key and written; nothing when there is
  // no sealed music, no key, or it does not open.
  void WriteSealedMusicFile();
  bool IsPictureItem(int index);
  // Shows item `index` if it is a picture, or the first picture after it
  // that can be decoded when it cannot; returns the position the step ends
  // at: the picture shown, or the first item after the pictures that failed.
  int ShowFrom(int index);
  // A screensaver's step to item `index`: ShowFrom, and from the first
  // picture again when no picture is left to show after `index`.
  int ShowInLoop(int index);
  bool Looping() const { return Mode != StartMode::Show; }
  void StartMusic();

  PlayerHost& host_;
  std::shared_ptr<const PackageKey> key_;
};

}  // namespace lmv
