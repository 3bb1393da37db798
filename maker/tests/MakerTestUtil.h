// Helpers of the maker's window tests: the two windows created in-process,
// scripted actions inside a modal dialog, picture files on disk, dropped
// files, and screenshots.
#pragma once

#include "maker/MainWindow.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "maker/AboutBox.h"
#include "maker/OptionsDialog.h"
#include "maker/PasswordPrompt.h"
#include "win/Menu.h"
#include "win/Timer.h"
#include "win/tests/LanguageTestUtil.h"

namespace lmv::test {

using win::test::TextRoom;
using win::test::TextStandsWhole;

// The main window, the about box and the options dialog, created and shown
// as the program does.
struct Maker {
  Maker();
  ~Maker();
  std::unique_ptr<MainWindow> main;
  std::unique_ptr<AboutBox> about;
  std::unique_ptr<OptionsDialog> options;

  MainWindow& m() { return *main; }
  AboutBox& a() { return *about; }
  OptionsDialog& f() { return *options; }
  // Waits until the preview's transition has ended.
  bool WaitPreviewIdle(DWORD timeoutMs = 10000);
};

// Runs `action` once `form` is shown modally, from a timer inside the modal
// loop; the action is expected to close the form. A form still open 10 s
// later is closed, and Ran()/ClosedByWatchdog() tell what happened.
class ModalScript {
 public:
  ModalScript(win::Form& form, std::function<void()> action);
  bool Ran() const { return ran_; }
  bool ClosedByWatchdog() const { return watchdog_; }

 private:
  win::Form& form_;
  std::function<void()> action_;
  win::Timer timer_{{.interval = 10, .enabled = true}};
  DWORD started_ = 0;
  bool ran_ = false;
  bool watchdog_ = false;
};

// Answers the password prompt from a queue of entries, each handed to the
// asker's check as the dialog hands a typed one; an empty optional is
// Cancel. Installs itself while it lives. A question without a queued answer
// throws std::logic_error.
class ScriptedPasswordPrompt : public PasswordPrompt {
 public:
  ScriptedPasswordPrompt();
  ~ScriptedPasswordPrompt() override;
  void Answer(std::optional<std::u16string> entry) { answers_.push_back(std::move(entry)); }
  // How often the prompt was shown, and what the check said of each entry.
  int Shown() const { return shown_; }
  const std::vector<bool>& Verdicts() const { return verdicts_; }
  size_t PendingAnswers() const { return answers_.size(); }

  bool Ask(win::Form& owner, const PasswordCheck& check) override;

 private:
  std::deque<std::optional<std::u16string>> answers_;
  std::vector<bool> verdicts_;
  int shown_ = 0;
  PasswordPrompt* previous_;
};

// Opens the options dialog with `open` and runs `inside` while it is shown
// modally. Returns whether the dialog was shown.
bool WithDialog(Maker& k, const std::function<void(MainWindow&)>& open,
                const std::function<void(OptionsDialog&)>& inside);

// Types text into an edit as the user would; erases it all.
void Type(win::Edit& edit, const std::wstring& text);
void Erase(win::Edit& edit);

// A fresh folder under the temporary folder, removed with its contents at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::wstring& name);
  ~TempFolder();
  const std::wstring& path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

// Picture files with content: a small landscape of the given size, tinted.
void WriteJpeg(const std::wstring& path, int width, int height, int tint = 0);
void WritePng(const std::wstring& path, int width, int height, int tint = 0);
void WriteBmp(const std::wstring& path, int width, int height, int tint = 0);
void WriteText(const std::wstring& path, const std::string& text);

// Presses and releases the left mouse button over the middle of a window,
// through its message handler (a failure reaches the standard error box).
void ClickWindow(HWND hwnd);
// Runs a menu command as choosing the item does, through the window's handler.
void Command(win::Form& form, win::MenuItem* item);

// A WM_DROPFILES handle for the paths, as the shell builds one.
HGLOBAL MakeDrop(const std::vector<std::wstring>& paths);

// The pixels (0x00RRGGBB, top row first) of a width x height bitmap that
// `draw` paints on a memory device context.
std::vector<std::uint32_t> DrawnPixels(int width, int height, const std::function<void(HDC)>& draw);

// Saves what the screen shows of a window (with its frame) as a PNG file in
// the folder "screenshots" beside the test program; returns the file's path.
// Fails the test when the picture is a single colour.
std::wstring SaveScreenshot(HWND hwnd, const std::wstring& name);

// The folder of the test program.
std::wstring ProgramFolder();

// Of a text written in both languages, the one of the interface's language.
std::wstring InLanguage(const std::wstring& russian, const std::wstring& english);

// The count panel's caption for `n` pictures, in the interface's language.
std::wstring CountCaption(std::size_t n);


}  // namespace lmv::test
