// The maker's main window: the preview, the picture list with its panels,
// the toolbar, the menus, the hidden settings fields and the timers.
//
// Each command is named by what it does, and a menu item, a toolbar button
// and a shortcut that do the same thing call the same command; commands do
// their steps in the documented order. The state lives in plain members so
// that tests can drive a window created in-process and read what it did.
// Message boxes and file dialogs go through win::CurrentPrompts().
#pragma once

#include "win/SlideViewControl.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/PackageKey.h"
#include "maker/PasswordProtection.h"
#include "maker/PictureCheck.h"
#include "maker/PictureFiles.h"
#include "maker/ProgramFiles.h"
#include "maker/PreviewLogic.h"
#include "maker/UpdateCheck.h"
#include "package/QuellorArchiver.h"
#include "win/Controls.h"
#include "win/Form.h"
#include "win/MusicPlayer.h"
#include "win/Menu.h"
#include "win/NamedEvent.h"
#include "win/Prompt.h"
#include "win/Timer.h"
#include "web/PageWriter.h"

namespace lmv {

class AboutBox;
class OptionsDialog;

class MainWindow : public win::Form, private PreviewHost, private UpdateCheckHost {
 public:
  // The window's texts come from maker/Texts.h (Tr), in the interface's
  // language; the filters for pictures and projects are the same in both.
  static constexpr const wchar_t* kPicturesFilter =
      L"All Supported (*.Jpg;*.Bmp;*.Png);|*jpg;*.jpeg;*.bmp;*.png;|BMP (*.bmp);|*.bmp|JPG (*.jpg);|*.jpg|"
      L"JPEG(*.jpeg);|*.jpeg|PNG (*.png);|*.png";
  static constexpr const wchar_t* kSingleInstanceEvent = L"LMV";
  static constexpr const wchar_t* kProjectFilter = L"Lumiver Maker Project (*.lmv)|*.lmv";
  static constexpr const wchar_t* kPlayerResourceType = L"EXEFILE";
  static constexpr const wchar_t* kPlayerResourceName = L"Demo";
  // The web slideshow: one .html file from the page carried as the resource
  // HTMLPAGE "SHOW".
  static constexpr const wchar_t* kPageResourceType = L"HTMLPAGE";
  static constexpr const wchar_t* kPageResourceName = L"SHOW";
  // Mail services refuse attachments above this size.
  static constexpr std::uintmax_t kMailAttachmentLimit = 25u * 1024 * 1024;
  // The question about a page of `bytes` above that size, and what the
  // success message says when `reduced` pictures went in reduced to
  // `maxSide` pixels on their long side and the page has `bytes` now.
  static std::wstring WebTooLargeQuestion(std::uintmax_t bytes);
  static std::wstring WebReducedText(int maxSide, int reduced, std::uintmax_t bytes);

  // Creates the window and its components and runs the start-up. A second
  // maker of the same user ends its process here, silently.
  MainWindow();
  // What the start-up does when another maker runs: end the process at once.
  // Tests replace it, so that a clash between two test processes is a failure.
  static inline void (*EndSecondInstance)() = [] { ExitProcess(0); };
  ~MainWindow() override;

  // The options dialog, created after the main window; the first show, the
  // options commands and the mode follower use it.
  void SetOptionsDialog(OptionsDialog* dialog) { optionsDialog_ = dialog; }
  OptionsDialog* Options() const { return optionsDialog_; }
  // The about box, created after the main window.
  void SetAboutBox(AboutBox* about) { aboutBox_ = about; }
  AboutBox* About() const { return aboutBox_; }

  // ---- Commands. Each menu item, toolbar button and shortcut that does the
  // same thing calls the same one of these.
  // The project: "Новый проект"; "Открыть проект" (Ctrl+O, toolbar);
  // "Сохранить" (Ctrl+S, toolbar) to the current project file, asking for
  // one the first time.
  void NewProject();
  void OpenProject();
  void SaveProject();
  // The picture list: "Добавить файлы" (Ctrl+F, list menu), "Добавить папку"
  // (Ctrl+D, list menu), "Удалить" (list menu, Del), and the arrows, which
  // move the current picture one place (round from the last to the first).
  void AddFiles();
  void AddFolder();
  void DeleteSelected();
  void MovePictureUp();
  void MovePictureDown();
  // The preview: "Проиграть!" (Alt+P, toolbar) and "Остановить" (Alt+S, toolbar).
  void Play();
  void Stop();
  // "Создать слайдшоу" (Ctrl+E, toolbar): builds the slideshow program.
  void BuildSlideshow();
  // "Создать веб-слайдшоу" (Ctrl+W, "Операции"): the same list and settings as
  // one .html page that plays in a browser, sealed with the package key when
  // the slideshow has a password (asked for first when the key is not held,
  // as for the .exe). A page above 25 MB brings the offer to write it again
  // with the pictures reduced to 1920 or 2560 pixels on their long side.
  void BuildWebSlideshow();
  // "Создать заставку" ("Операции"): the slideshow program saved as an .scr
  // screensaver; a slideshow with a password is refused before the dialog.
  void BuildScreensaver();
  // The options dialog on "Слайд" (Ctrl+P, toolbar) or "Музыка" (Ctrl+M, toolbar).
  void ShowOptions();
  void ShowMusicOptions();
  // Help (F1, toolbar), the web site (menu, toolbar), a mail to support, the
  // update check, the about box (menu, toolbar).
  void OpenHelp();
  void OpenWebSite();
  void WriteToSupport();
  void CheckForUpdates();
  void ShowAbout();

  // ---- What the window's events do.
  // A click in the list (or on the window): the current picture in the preview pane.
  void ShowSelectedPicture();
  // Files and folders dropped on the window: the pictures among them are
  // added, a folder bringing its pictures, as "Добавить папку" does.
  void AddDroppedFiles(const std::vector<std::wstring>& paths);
  // Timer1: the preview's next step in timer mode.
  void PreviewTick();
  // Timer2: keeps `r` and ClickMode in step with the dialog's mode choice.
  void FollowDialogMode();
  // A double click on the preview: full screen and back, when the list has pictures.
  void ToggleFullScreen();
  // true: the preview leaves the window and covers the screen; false: it
  // goes back into the window.
  void SetFullScreen(bool fullScreen);

  // The slideshow's password. SetPassword: `passtext` takes the new record,
  // and the key that seals the builds' pictures and music stays with the
  // window (masked, as PackageKey keeps it) for as long as `passtext` holds
  // that record. ClearPassword: no password and no key. A new project and an
  // opened one drop the key: a project file holds only the record.
  void SetPassword(PasswordProtection protection);
  void ClearPassword();
  // Whether the window holds the key of the password in `passtext`, so that
  // a build asks for nothing.
  bool HasPackageKey() const;

  // The position of the preview in the picture list.
  std::int32_t PreviewIndex() const { return preview_.PreviewIndex; }

  // Fills the picture list from the items of Archive.
  void RefreshPictureList();
  // The folder-browse dialog; "C:" comes back as "C:\", Cancel as empty text.
  std::wstring BrowseFolder(const std::wstring& caption);
  // The width (design units) the list panel needs for Panel2's caption in its font.
  static int ListPanelWidthFor(const win::Panel& panel);

  // ---- Components.
  win::SlideViewControl SlideView1;
  win::Splitter Splitter1;
  win::GroupBox GroupBox1;
  win::ListBox ListBox1;
  win::Panel Panel2;
  win::SpinButton SpinButton1;
  win::Panel panelpic;
  win::Panel Panel1;
  win::SpeedButton SpeedButton2, SpeedButton3, play, stop, SpeedButton5, SpeedButton4, SpeedButton6, SpeedButton7,
      SpeedButton8, SpeedButton9;
  win::PaintBox Separator1, Separator2;
  win::StatusBar StatusBar1;
  std::unique_ptr<win::MainMenu> MainMenu1;
  std::unique_ptr<win::PopupMenu> menu3;
  // Menu items, for changes at run time.
  win::MenuItem *AddFiles1 = nullptr, *AddFolder1 = nullptr, *Open1 = nullptr, *NewProject1 = nullptr,
                *Save1 = nullptr, *Play1 = nullptr, *Stop1 = nullptr, *Exit1 = nullptr, *MakeEXE1 = nullptr,
                *Options1 = nullptr, *Music1 = nullptr, *Help2 = nullptr, *WEB1 = nullptr, *CheckForUpdates1 = nullptr,
                *Support1 = nullptr, *About1 = nullptr;
  win::MenuItem *MakeWeb1 = nullptr, *MakeScr1 = nullptr;
  // The list's menu.
  win::MenuItem *AddFiles2 = nullptr, *AddFolder2 = nullptr, *Delete1 = nullptr;

  // The settings fields (hidden text fields).
  std::wstring Memo1;       // interval in milliseconds
  std::wstring r;           // display mode: "0" click, "1" interval
  std::wstring timeeffect;  // transition step 1..10
  std::wstring passtext;    // password record; empty: no password
  std::wstring music;       // music file path; empty: none
  // The lines of a project being saved, and the answer of the update check.
  std::vector<std::wstring> save;
  std::wstring download;
  win::MusicPlayer mp;
  win::Timer Timer1{{.interval = 3000, .enabled = false}};
  win::Timer Timer2{{.interval = 1, .enabled = true}};
  // The file dialogs: projects and the build's target. savepr.fileName is the
  // current project file name.
  win::FileDialogOptions openpr, savepr, SD_EXE;
  win::FileDialogOptions SD_HTML;  // the web slideshow's target
  win::FileDialogOptions SD_SCR;   // the screensaver's target

  TQLAFile Archive;
  bool ClickMode = false;

  std::wstring TempDir;
  std::wstring ExeDir;
  std::wstring LastFolder;
  int ReleaseNumber = 0;

  // The width of the list panel at start and its least width: 227, or more
  // when the interface font needs it.
  int ListPanelWidth = 227;

 private:
  void CreateComponents();
  void CreateMenus();
  // The start-up: one maker per user (a second one ends here), the settings
  // fields and folders, files dropped on the window, the preview's step.
  void StartUp();
  // At the first show: the step, interval and mode the options dialog starts with.
  void TakeDialogSettings();
  void UpdateCount();
  // Appends the pictures among `paths` to the list and returns how many; the
  // others go to `refused` with their reasons, which ReportNotAdded names in
  // one message.
  int AddPictures(const std::vector<std::wstring>& paths, std::vector<PictureProblem>& refused);
  void ReportNotAdded(const std::vector<PictureProblem>& refused);
  // Shows a picture file in the preview pane with a new style; a file that
  // cannot be shown blanks the pane.
  void ShowInPane(const std::wstring& path);
  void ClearPane();
  // Before a build: warns and gives false for an empty list; throws, naming
  // them, when pictures of the list can no longer be used.
  bool ListReadyForBuild();
  // Writes the player and the package to the file chosen in `dialog`: the
  // slideshow program, or the same as a screensaver (`screensaver`).
  void BuildPlayerProgram(win::FileDialogOptions& dialog, bool screensaver);
  // The preview's transition to a picture file, with a random effect.
  void StartTransitionTo(const std::wstring& path);
  // The Esc key on the preview: out of full screen.
  void LeaveFullScreenOnEsc(int& key);
  // The key of the password in `passtext` for a build: the one held, or one
  // derived from the password the user is asked for (and then held); null
  // when the user cancels.
  const PackageKey* PackageKeyForBuild();
  // Writes a web slideshow's page; a failure's message starts with `failed`.
  web::PageReport WriteWebPage(const web::WebOptions& options, const std::wstring& failed);
  // A written page above 25 MB: asks whether to reduce its pictures and, if
  // so, writes it again with them reduced. Returns what the success message
  // adds about it.
  std::wstring OfferSmallerPictures(web::WebOptions options, std::uintmax_t size);
  // A message box over the window (or `owner`) with the maker's title.
  int Tell(const std::wstring& text, UINT flags, HWND owner = nullptr);
  // Opens the options dialog on a page (0 "Слайд", 1 "Музыка").
  void ShowOptionsPage(int page);
  void ApplyProjectMode(const std::wstring& mode);
  // The project's lifecycle: what a save would write now, whether that
  // differs from what was last saved or opened (an empty list is nothing to
  // save), the question before a command that would drop it (true: go on),
  // a new empty project, and the project's name in the title.
  std::vector<std::wstring> CurrentProjectLines();
  bool HasUnsavedChanges();
  bool SaveChangesFirst();
  void StartNewProject();
  void ShowProjectName();
  void WarnNotAProject(const std::wstring& file, bool unreadable);
  // A picture file decoded for the preview, reduced to the size it is shown
  // at full screen when it is larger.
  Bitmap PreviewPicture(const std::wstring& path);

  // PreviewHost: the preview's steps on this window.
  int ListCount() override;
  void ShowSlide(int index) override;
  void ShowFirstSlide() override;
  void RepaintPreview() override;
  void ProcessMessages() override;
  void SetPlaying(bool playing) override;
  void EnableTimer(bool enabled) override;
  bool HasMusic() override;
  void StartMusic() override;
  void StopMusic() override;
  void WarnNoPictures() override;
  // PreviewLogic reads the mode at every step, as FollowDialogMode keeps it.
  PreviewLogic& Preview();

  // UpdateCheckHost: the update check's requests and messages.
  std::wstring HttpGet(const std::wstring& url) override;
  void SetDownloadText(const std::wstring& text) override;
  void ShowConnectionError() override;
  void ShowLatestVersion() override;
  bool AskDownload() override;
  void OpenUrl(const std::wstring& url) override;

  AboutBox* aboutBox_ = nullptr;
  OptionsDialog* optionsDialog_ = nullptr;
  PreviewLogic preview_{*this};
  // The picture file the preview pane shows; empty when it is blank.
  std::wstring shownPicture_;
  std::unique_ptr<win::NamedEvent> instance_;
  bool shown_ = false;
  // The project's lines as last saved or opened; empty for a new project.
  std::vector<std::wstring> savedLines_;
  // The package key and the record it was made with.
  struct HeldKey {
    std::wstring record;
    PackageKey key;
  };
  std::optional<HeldKey> packageKey_;
};

}  // namespace lmv
