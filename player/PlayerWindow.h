// The player's window: the small password prompt or the black full-screen
// show. It holds the controls and components of the player and forwards its
// events to PlayerLogic, whose PlayerHost it implements.
#pragma once

#include "win/SlideViewControl.h"

#include <windows.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "player/PlayerLogic.h"
#include "player/Screensaver.h"
#include "player/SlideSource.h"
#include "win/Controls.h"
#include "win/Form.h"
#include "win/MusicPlayer.h"
#include "win/NamedEvent.h"
#include "win/Timer.h"

namespace lmv {

class PlayerWindow : public win::Form, private PlayerHost {
 public:
  // Name of the single-instance event that every slideshow shares.
  static constexpr const wchar_t* kInstanceEventName = L"LPV";
  // Prefix of the music folder's name in the temporary-files folder.
  static constexpr const wchar_t* kMusicFolderPrefix = L"LumiverPlayer-";
  // The window's caption and that of its messages, in every language; the
  // texts are in player/Texts.h.
  static constexpr const wchar_t* kCaption = L"LumiverPlayer";

  // Creates the window and runs the start-up. The package is read from
  // `executable`; empty means the running program's own file. `start` says
  // whether it is the slideshow program, a screensaver or the preview of one
  // (in the window `start.window`, which must exist).
  explicit PlayerWindow(Path executable = {}, StartRequest start = {});
  ~PlayerWindow() override;

  PlayerLogic& Logic() { return logic_; }
  // The running program's own file.
  static Path OwnFileName();

  // Controls and components, in their declaration order.
  win::MusicPlayer mp;
  win::Timer Timer1{{.interval = 1, .enabled = false}};
  win::SlideViewControl quorvex;
  win::GroupBox GroupBox1;
  win::Edit passedit;
  win::Button Button1;

  // "Принять" (Enter in the entry): checks the password typed; a right one
  // turns the prompt into the full-screen show and starts it, a wrong one
  // says so and the prompt stays.
  void AcceptPassword();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // Stops the music, then deletes the music file and its folder.
  void ReleaseMusic();
  // When the window is destroyed: the slide timer stops and the music goes.
  void StopTimersAndMusic();

  // The steps of the layouts.
  void SetWindowColor(COLORREF color);
  void HideCursorOnce();
  void FillScreen();
  // A screensaver covers the monitors besides the primary one, where the
  // show runs, with black windows.
  void CoverOtherMonitors();
  // A screensaver ends on any key, a mouse button or wheel, and a mouse
  // move beyond MouseWatch's slack, on any of its windows; true when `msg`
  // ended it (it then goes no further).
  bool EndOnInput(const MSG& msg);

  // PlayerHost
  bool ClaimSingleInstance() override;
  void EndProcess() override;
  Path OwnExecutable() override;
  Path MusicFolder() override;
  void SetTransitionStep(int step) override;
  void LayoutPasswordPrompt() override;
  void LayoutFullScreenShow() override;
  void LayoutPreview() override;
  void ReportDamagedPackage() override;
  void ShowSlide(int index) override;
  void ProcessMessages() override;
  void CloseWindow() override;
  void EnableSlideTimer() override;
  void SetSlideTimerInterval(std::uint32_t ms) override;
  void StartMusic() override;
  bool MusicFileExists() override;

  PlayerLogic logic_{*this};
  // Declared after the logic that owns the package, so that it ends first.
  SlideSource slides_{logic_.Archive};
  Path executable_;
  Path musicFolder_;
  std::unique_ptr<win::NamedEvent> instance_;
  bool cursorHidden_ = false;
  // The screensaver's black windows on the other monitors, and its mouse.
  std::vector<std::unique_ptr<win::Form>> covers_;
  MouseWatch mouse_;
  // The preview's parent window.
  HWND previewParent_ = nullptr;
};

}  // namespace lmv
