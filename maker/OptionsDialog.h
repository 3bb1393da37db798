// The slideshow options dialog: display mode, interval, transition step,
// background music and password. It keeps no settings of its own: the main
// window fills it from its settings fields when it opens it, and "Применить"
// writes them back.
#pragma once

#include <windows.h>

#include "win/Controls.h"
#include "win/Form.h"

namespace lmv {

class MainWindow;

class OptionsDialog : public win::Form {
 public:
  static constexpr const wchar_t* kMusicFilter =
      L"All Supported (*.mp3,*.wav,*.wma)|*.mp3;*.wav;*.wma;|Mp3 Files (*.mp3)|*.mp3|Wav Files (*.wav)|*wav|"
      L"Wma Files (*.wma)|*wma";
  // Stands in the password field for a password that is set; it never leaves the dialog.
  static constexpr const wchar_t* kPasswordPlaceholder = L"********";

  explicit OptionsDialog(MainWindow& main);
  ~OptionsDialog() override;

  // "Применить" (Enter): writes the settings back into the main window's
  // fields and closes. "Отмена" (Esc) only closes.
  void Apply();
  // The mode choice: the interval can be set in timer mode only.
  void EnableIntervalForMode();
  // The music box: ticked shows the empty file field and its button; unticked
  // hides them and takes the music off the project.
  void FollowMusicBox();
  // The button beside the file field: the music file dialog.
  void ChooseMusicFile();

  // The password field at opening: the placeholder of a set password, or empty.
  void ShowPasswordPlaceholder();
  void ClearPassword();
  // Whether the password field is as the opening left it.
  bool PasswordUntouched() const { return passUntouched_; }

  // ---- Components.
  win::PageControl PageControl1;
  win::Page* TabSheet1 = nullptr;  // "Слайд"
  win::Page* TabSheet2 = nullptr;  // "Музыка"
  win::Page* TabSheet3 = nullptr;  // "Еще"
  win::RadioGroup regim;
  win::GroupBox GroupBox1;  // "Интервал между показом кадров"
  win::TrackBar tbDisplayInterval;
  win::Label IntervalLabels[10];
  win::GroupBox GroupBox2;  // "Скорость перехода (в секундах)"
  win::TrackBar timef;
  win::Label StepLabels[10];
  win::GroupBox GroupBox3;  // "Музыкальное сопровождение"
  win::CheckBox CheckBox1;
  win::Edit Edit1;
  win::SpeedButton SpeedButton1;
  win::GroupBox GroupBox4;  // "Защита слайдшоу паролем"
  win::Edit pass;
  win::StatusBar StatusBar1;
  win::Button ok;
  win::Button otmena;

 protected:
  void DpiChanged() override;

 private:
  // Puts the labels "1".."10" under the ticks of both track bars.
  void PlaceTickLabels();
  // On closing, whichever button: the music box unticked when no file was
  // chosen, the password field wiped.
  void ClearInputOnClose();

  MainWindow& main_;
  bool passUntouched_ = true;
};

}  // namespace lmv
