// The maker's preview: plays the picture list in the preview control in click
// or timer mode, with the music, and returns to the stopped state after the
// last picture. The window forwards its handlers here and implements
// PreviewHost.
#pragma once

#include <cstdint>
#include <string>

namespace lmv {

class PreviewHost {
 public:
  virtual ~PreviewHost() = default;

  virtual int ListCount() = 0;
  // Shows list entry `index` by its extension (".jpg", ".jpeg", ".bmp",
  // ".png"; any other shows nothing) with a random style. Throws when the
  // file cannot be loaded.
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
  virtual void StartMusic() = 0;  // throws on failure
  virtual void StopMusic() = 0;   // throws on failure
  virtual bool MusicAtEnd() = 0;  // length equals position

  virtual void WarnNoPictures() = 0;  // "Пожалуйста выберите картинки!"
};

class PreviewLogic {
 public:
  explicit PreviewLogic(PreviewHost& host) : host_(host) {}

  bool ClickMode = true;
  std::int32_t PreviewIndex = 0;

  // playClick / plClick. A first picture that cannot be loaded in click mode
  // leaves this function (the window reports it) with nothing changed.
  void Play();
  // stopClick / sClick.
  void StopPlaying();
  // Timer1Timer. Stopping the music at the natural end is not guarded: its
  // failure leaves this function after the stopped state was set.
  void Timer1Timer();
  // SlideView1Click.
  void SlideViewClick();

 private:
  void Step();
  void StartMusicQuietly();

  PreviewHost& host_;
};

}  // namespace lmv
