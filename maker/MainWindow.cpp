#include "maker/MainWindow.h"

#include <shellapi.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "codec/Picture.h"
#include "common/LatinCase.h"
#include "common/Text.h"
#include "common/TextTable.h"
#include "common/UserError.h"
#include "crypto/PasswordRecord.h"
#include "engine/raster/Random.h"
#include "maker/AboutBox.h"
#include "maker/ErrorText.h"
#include "maker/GlyphPaint.h"
#include "maker/OptionsDialog.h"
#include "maker/PasswordPrompt.h"
#include "maker/PictureCheck.h"
#include "maker/ProjectFile.h"
#include "maker/Texts.h"
#include "package/FileIO.h"
#include "package/SlideshowPackage.h"
#include "win/Application.h"
#include "win/Http.h"
#include "win/Prompt.h"
#include "win/Shell.h"
#include "web/PageWriter.h"
#include "win/Text.h"

namespace lmv {

namespace {

// The first line of a multi-line text field.
std::wstring FirstLine(const std::wstring& text) { return text.substr(0, text.find_first_of(L"\r\n")); }

// A vertical etched line between groups of tool buttons.
void PaintSeparator(HDC dc, const RECT& client, int dpi) {
  RECT line = client;
  line.left = (client.left + client.right) / 2 - 1;
  line.right = line.left + 2;
  InflateRect(&line, 0, -MulDiv(6, dpi, 96));
  DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
}

}  // namespace

int MainWindow::ListPanelWidthFor(const win::Panel& panel) {
  win::WindowDc dc(panel.hwnd());
  win::SelectObjectScope font(dc, panel.FontHandleForDpi());
  std::wstring caption = panel.Text();
  SIZE extent{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  // Centred in the list panel's inner width, the caption keeps 4 units clear of
  // the 17-unit arrows on its right; the group box and the panel take 6 units of frame.
  win::Dpi dpi{panel.DpiValue()};
  return dpi.Unscale(extent.cx) + 2 * (17 + 4) + 6;
}

// ---------------------------------------------------------------- creation

MainWindow::MainWindow() {
  Create({.caption = Tr(MakerText::Title),
          .width = 695,
          .height = 567,
          .minWidth = 695,
          .minHeight = 567,
          .position = win::FormPosition::ScreenCenter});
  CreateComponents();
  CreateMenus();
  // The file dialogs. The default extension text only makes a name typed
  // without one take the extension of the chosen filter.
  openpr.title = Tr(MakerText::OpenProjectTitle);
  openpr.filter = kProjectFilter;
  openpr.defaultExt = L"*.pcp";
  savepr = openpr;
  savepr.title = Tr(MakerText::SaveProjectTitle);
  SD_EXE.title = Tr(MakerText::BuildTitle);
  SD_EXE.filter = Tr(MakerText::BuildFilter);
  SD_EXE.defaultExt = L"*.exe";
  SD_EXE.hideReadOnly = true;
  SD_EXE.pathMustExist = true;
  SD_EXE.noDereferenceLinks = true;
  SD_EXE.resizable = true;
  SD_EXE.overwritePrompt = false;
  // The error box shows the errors of files and pictures in the interface's language.
  win::Application::Instance().SetUserErrorText([](const UserError& e) { return UserErrorText(e); });
  SD_SCR = SD_EXE;
  SD_SCR.title = Tr(MakerText::ScreensaverBuildTitle);
  SD_SCR.filter = Tr(MakerText::ScreensaverBuildFilter);
  SD_SCR.defaultExt = L"*.scr";
  StartUp();
}

MainWindow::~MainWindow() {
  Timer2.onTimer = nullptr;
  Timer1.onTimer = nullptr;
  // A preview that was left full screen took the cursor away.
  if (SlideView1.hwnd() && !SlideView1.Parent()) win::ShowMouseCursor(true);
  SetMenu(nullptr);
}

void MainWindow::CreateComponents() {
  // The toolbar: flat 48 x 48 glyph buttons; play and stop share a place.
  Panel1.Create(this, {.bounds = {0, 0, 0, 53}, .align = win::Align::Top});
  struct Tool {
    win::SpeedButton* button;
    MakerText hint;
    GlyphKind glyph;
    void (MainWindow::*command)();
    int x;
  };
  const Tool tools[] = {
      {&SpeedButton2, MakerText::HintOpenProject, GlyphKind::OpenProject, &MainWindow::OpenProject, 4},
      {&SpeedButton3, MakerText::HintSaveProject, GlyphKind::SaveProject, &MainWindow::SaveProject, 54},
      {&play, MakerText::HintPlay, GlyphKind::Play, &MainWindow::Play, 104},
      {&stop, MakerText::HintStop, GlyphKind::Stop, &MainWindow::Stop, 104},
      {&SpeedButton5, MakerText::HintBuild, GlyphKind::BuildShow, &MainWindow::BuildSlideshow, 166},
      {&SpeedButton4, MakerText::HintOptions, GlyphKind::Options, &MainWindow::ShowOptions, 216},
      {&SpeedButton6, MakerText::HintMusic, GlyphKind::Music, &MainWindow::ShowMusicOptions, 266},
      {&SpeedButton7, MakerText::HintWebSite, GlyphKind::Web, &MainWindow::OpenWebSite, 328},
      {&SpeedButton8, MakerText::HintHelp, GlyphKind::Help, &MainWindow::OpenHelp, 378},
      {&SpeedButton9, MakerText::HintAbout, GlyphKind::About, &MainWindow::ShowAbout, 428},
  };
  for (const Tool& t : tools) {
    t.button->Create(&Panel1, {.bounds = {t.x, 2, 48, 48},
                               .visible = t.button != &stop,
                               .hint = Tr(t.hint),
                               .glyph = GlyphPainterFor(t.glyph)});
    t.button->onClick = [this, command = t.command] { (this->*command)(); };
  }
  Separator1.Create(&Panel1, {.bounds = {154, 2, 10, 48}});
  Separator1.onPaint = PaintSeparator;
  Separator2.Create(&Panel1, {.bounds = {316, 2, 10, 48}});
  Separator2.onPaint = PaintSeparator;

  StatusBar1.Create(this, {});

  // The list panel on the right, then the splitter, then the preview.
  GroupBox1.Create(this, {.text = Tr(MakerText::PictureList), .bounds = {0, 0, 227, 0}, .align = win::Align::Right});
  panelpic.Create(&GroupBox1, {.text = FormatText(Tr(MakerText::PictureCount), {L"0"}),
                               .bounds = {0, 0, 0, 22},
                               .align = win::Align::Bottom});
  Panel2.Create(&GroupBox1,
                {.text = Tr(MakerText::MovePictures), .bounds = {0, 0, 0, 26}, .align = win::Align::Bottom});
  SpinButton1.Create(&Panel2, {.bounds = {0, 0, 17, 0}, .align = win::Align::Right});
  SpinButton1.onUpClick = [this] { MovePictureUp(); };
  SpinButton1.onDownClick = [this] { MovePictureDown(); };
  // Each picture by its name first, its folder after it in grey: a long
  // folder would otherwise push the names out of sight.
  ListBox1.Create(&GroupBox1, {.align = win::Align::Client, .multiSelect = true, .display = PictureListDisplay});
  ListBox1.onClick = [this] { ShowSelectedPicture(); };
  ListBox1.onKeyDown = [this](int& key, win::Shift) {
    if (key == VK_DELETE) DeleteSelected();
  };
  // Fonts wider than the designer's (Wine's, for one) need a wider panel for
  // Panel2's caption to stand whole, centred, beside the arrows.
  ListPanelWidth = std::max(227, ListPanelWidthFor(Panel2));
  GroupBox1.SetBounds({0, 0, ListPanelWidth, 0});

  Splitter1.Create(this, {.align = win::Align::Right, .size = 10, .minSize = ListPanelWidth});

  SlideView1.Create(this, {.align = win::Align::Client});
  TSlideView& view = SlideView1.view();
  view.SetColor(0);  // black
  view.SetCenter(true);
  view.SetProportional(true);
  SlideView1.onClick = [this] { Preview().Click(); };
  SlideView1.onDblClick = [this] { ToggleFullScreen(); };
  SlideView1.onKeyDown = [this](int& key, win::Shift) { LeaveFullScreenOnEsc(key); };

  onClick = [this] { ShowSelectedPicture(); };
  onShow = [this] {
    if (shown_) return;
    shown_ = true;
    // A console that started the program shows its path as the title: hide it.
    win::HideWindow(win::FindTopLevelWindow(L"ConsoleWindowClass", ExePath()));
    TakeDialogSettings();
  };
  onDestroy = [this] {
    if (hwnd()) AcceptFiles(false);
  };
  // The close box, Alt+F4, "Выход" and the end of the Windows session.
  onCloseQuery = [this] { return SaveChangesFirst(); };
  onDropFiles = [this](const std::vector<std::wstring>& paths) { AddDroppedFiles(paths); };
  Timer1.onTimer = [this] { PreviewTick(); };
  Timer2.onTimer = [this] { FollowDialogMode(); };
}

void MainWindow::CreateMenus() {
  auto item = [this](MakerText caption, const wchar_t* shortcut, void (MainWindow::*command)(),
                     win::MenuItem** bind, bool visible = true) {
    return win::MenuSpec{.caption = Tr(caption),
                         .shortcut = shortcut,
                         .onClick = [this, command] { (this->*command)(); },
                         .visible = visible,
                         .bind = bind};
  };
  const win::MenuSpec separator{.caption = L"-"};
  MainMenu1 = std::make_unique<win::MainMenu>(std::vector<win::MenuSpec>{
      {.caption = Tr(MakerText::MenuFile),
       .items = {item(MakerText::MenuAddFiles, L"Ctrl+F", &MainWindow::AddFiles, &AddFiles1),
                 item(MakerText::MenuAddFolder, L"Ctrl+D", &MainWindow::AddFolder, &AddFolder1),
                 separator,
                 item(MakerText::MenuOpenProject, L"Ctrl+O", &MainWindow::OpenProject, &Open1),
                 item(MakerText::MenuNewProject, L"", &MainWindow::NewProject, &NewProject1),
                 item(MakerText::SaveAsCaption, L"Ctrl+S", &MainWindow::SaveProject, &Save1),
                 item(MakerText::MenuPlay, L"Alt+P", &MainWindow::Play, &Play1),
                 item(MakerText::MenuStop, L"Alt+S", &MainWindow::Stop, &Stop1, false),
                 separator,
                 item(MakerText::MenuExit, L"", &MainWindow::Close, &Exit1)}},
      {.caption = Tr(MakerText::MenuOperations),
       .items = {item(MakerText::MenuBuild, L"Ctrl+E", &MainWindow::BuildSlideshow, &MakeEXE1),
                 item(MakerText::MenuBuildWeb, L"Ctrl+W", &MainWindow::BuildWebSlideshow, &MakeWeb1),
                 item(MakerText::MenuBuildScreensaver, L"", &MainWindow::BuildScreensaver, &MakeScr1),
                 item(MakerText::MenuOptions, L"Ctrl+P", &MainWindow::ShowOptions, &Options1),
                 item(MakerText::MenuMusic, L"Ctrl+M", &MainWindow::ShowMusicOptions, &Music1)}},
      {.caption = Tr(MakerText::MenuHelp),
       .items = {item(MakerText::MenuHelpTopics, L"F1", &MainWindow::OpenHelp, &Help2),
                 item(MakerText::MenuWebSite, L"", &MainWindow::OpenWebSite, &WEB1),
                 item(MakerText::MenuCheckUpdates, L"", &MainWindow::CheckForUpdates, &CheckForUpdates1),
                 item(MakerText::MenuSupport, L"", &MainWindow::WriteToSupport, &Support1),
                 separator,
                 item(MakerText::MenuAbout, L"", &MainWindow::ShowAbout, &About1)}}});
  SetMenu(MainMenu1.get());
  menu3 = std::make_unique<win::PopupMenu>(std::vector<win::MenuSpec>{
      item(MakerText::MenuAddFiles, L"", &MainWindow::AddFiles, &AddFiles2),
      item(MakerText::MenuAddFolder, L"", &MainWindow::AddFolder, &AddFolder2),
      item(MakerText::MenuRemove, L"", &MainWindow::DeleteSelected, &Delete1)});
  ListBox1.SetPopupMenu(menu3.get());
}

void MainWindow::StartUp() {
  ReleaseNumber = 4;
  // One maker per user: the first one takes the event's signal and keeps it.
  instance_ = std::make_unique<win::NamedEvent>(kSingleInstanceEvent, 10);
  if (!instance_->Claimed()) EndSecondInstance();
  RefreshPictureList();
  Memo1 = std::to_wstring(Timer1.Interval());
  TempDir = GetTempDir();
  ExeDir = GetExeDir();
  AcceptFiles(true);
  TSlideView& view = SlideView1.view();
  view.SetStep(3);
  view.SetExactTiming(false);
  view.SetBgMode(bmNone);
}

void MainWindow::TakeDialogSettings() {
  try {
    if (!optionsDialog_) throw std::logic_error("the options dialog does not exist");
    int step = optionsDialog_->timef.Position();
    timeeffect = std::to_wstring(step);
    SlideView1.view().SetStep(step);
    int interval = optionsDialog_->tbDisplayInterval.Position();
    Memo1 = std::to_wstring(interval);
    Timer1.SetInterval(static_cast<UINT>(interval));
    if (optionsDialog_->regim.ItemIndex() == 1) {
      r = L"1";
      ClickMode = false;
    } else if (optionsDialog_->regim.ItemIndex() == 0) {
      r = L"0";
      ClickMode = true;
    }
  } catch (...) {
  }
}

// ---------------------------------------------------------------- the picture list

void MainWindow::UpdateCount() {
  panelpic.SetCaption(FormatText(Tr(MakerText::PictureCount), {std::to_wstring(ListBox1.Count())}));
}

void MainWindow::RefreshPictureList() {
  ListBox1.BeginUpdate();
  try {
    ListBox1.Clear();
    for (int i = 0; i < Archive.Count(); ++i) {
      const std::string& name = Archive.Items(i).Name;
      auto utf8 = FromUtf8Strict(name);
      ListBox1.Add(utf8 ? *utf8 : win::AnsiToWide(name));
    }
  } catch (...) {
    ListBox1.EndUpdate();
    throw;
  }
  ListBox1.EndUpdate();
}

std::wstring MainWindow::BrowseFolder(const std::wstring& caption) {
  return win::CurrentPrompts().BrowseFolder(hwnd(), caption);
}

int MainWindow::AddPictures(const std::vector<std::wstring>& paths, std::vector<PictureProblem>& refused) {
  const std::vector<std::wstring> pictures = CheckPictureFiles(paths, refused);
  ListBox1.BeginUpdate();
  try {
    for (const std::wstring& p : pictures) ListBox1.Add(p);
  } catch (...) {
    ListBox1.EndUpdate();
    throw;
  }
  ListBox1.EndUpdate();
  UpdateCount();
  return static_cast<int>(pictures.size());
}

void MainWindow::ReportNotAdded(const std::vector<PictureProblem>& refused) {
  if (refused.empty()) return;
  Tell(NotAddedMessage(refused), MB_OK | MB_ICONWARNING);
}

void MainWindow::AddDroppedFiles(const std::vector<std::wstring>& paths) {
  // A dropped folder brings its pictures, as "Добавить папку" does.
  std::vector<std::wstring> files;
  for (const std::wstring& p : paths) {
    const DWORD attributes = GetFileAttributesW(p.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      for (std::wstring& f : FolderPictures(p)) files.push_back(std::move(f));
    } else {
      files.push_back(p);
    }
  }
  std::vector<PictureProblem> refused;
  AddPictures(files, refused);
  ReportNotAdded(refused);
}

void MainWindow::AddFiles() {
  try {
    win::FileDialogOptions options;
    options.filter = kPicturesFilter;
    options.multiSelect = true;
    std::vector<std::wstring> chosen = win::CurrentPrompts().OpenFiles(hwnd(), options);
    if (chosen.empty()) return;
    std::vector<PictureProblem> refused;
    if (AddPictures(chosen, refused) > 0) {
      ListBox1.SetItemIndex(ListBox1.Count() - 1);
      ShowSelectedPicture();
    }
    ReportNotAdded(refused);
  } catch (...) {
  }
}

void MainWindow::AddFolder() {
  LastFolder = BrowseFolder(Tr(MakerText::ChooseFolder));
  if (!LastFolder.empty()) {
    std::vector<PictureProblem> refused;
    try {
      AddPictures(FolderPictures(LastFolder), refused);
      ListBox1.SetItemIndex(0);
      ShowSelectedPicture();
    } catch (...) {
    }
    ReportNotAdded(refused);
  }
  UpdateCount();
}

void MainWindow::ShowSelectedPicture() {
  const int current = ListBox1.ItemIndex();
  if (current < 0) return;
  ShowInPane(ListBox1.Item(current));
}

void MainWindow::ShowInPane(const std::wstring& path) {
  try {
    Bitmap picture = PreviewPicture(path);
    TSlideView& view = SlideView1.view();
    // A transition still running (the selection moves on quickly with the
    // keys) would keep the new picture from being shown.
    view.Stop();
    view.Picture().SetGraphic(std::move(picture));
    view.SetStyle(Random(172));
    view.Execute();
    shownPicture_ = path;
  } catch (...) {
    // Gone or damaged since it was added: the pane shows no other picture
    // in its place.
    ClearPane();
  }
}

void MainWindow::ClearPane() {
  SlideView1.view().Stop();
  SlideView1.view().Clear();
  shownPicture_.clear();
}

void MainWindow::DeleteSelected() {
  const std::wstring title = win::Application::Instance().Title();
  if (ListBox1.Count() == 0) {
    Tell(Tr(MakerText::NoPictures), MB_OK | MB_ICONWARNING);
  } else {
    if (win::CurrentPrompts().MessageBox(hwnd(), Tr(MakerText::ConfirmDelete), title, MB_YESNO | MB_ICONQUESTION) ==
        IDYES) {
      std::vector<int> selected = ListBox1.SelectedIndices();
      ListBox1.BeginUpdate();
      for (auto it = selected.rbegin(); it != selected.rend(); ++it) ListBox1.Delete(*it);
      ListBox1.EndUpdate();
    }
    UpdateCount();
    // The pane keeps its picture while the list holds it; a picture taken
    // out of the list leaves it.
    const std::vector<std::wstring> items = ListBox1.Items();
    if (!shownPicture_.empty() && std::find(items.begin(), items.end(), shownPicture_) == items.end()) ClearPane();
  }
  if (ListBox1.Count() == 0) ClearPane();
}

void MainWindow::MovePictureDown() {
  try {
    int n = ListBox1.Count();
    if (n == 0) return;
    int i = ListBox1.ItemIndex();
    int to = i < n - 1 ? i + 1 : 0;
    ListBox1.Move(i, to);
    // The moved item stays the current one, so that further presses move it on.
    ListBox1.SetItemIndex(to);
  } catch (...) {
  }
}

void MainWindow::MovePictureUp() {
  try {
    int n = ListBox1.Count();
    if (n == 0) return;
    int i = ListBox1.ItemIndex();
    int to = i > 0 ? i - 1 : n - 1;
    ListBox1.Move(i, to);
    ListBox1.SetItemIndex(to);
  } catch (...) {
  }
}

void MainWindow::NewProject() {
  // Unsaved changes bring the save question instead of the plain one; an
  // empty list has nothing to lose and is not asked about.
  if (HasUnsavedChanges()) {
    if (!SaveChangesFirst()) return;
  } else if (ListBox1.Count() > 0) {
    const std::wstring& title = win::Application::Instance().Title();
    if (win::CurrentPrompts().MessageBox(hwnd(), Tr(MakerText::ConfirmNewProject), title,
                                         MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return;
    }
  }
  StartNewProject();
}

// ---------------------------------------------------------------- options and music

void MainWindow::ShowOptionsPage(int page) {
  try {
    if (!optionsDialog_) throw std::logic_error("the options dialog does not exist");
    OptionsDialog& f = *optionsDialog_;
    if (r == L"0") {
      f.regim.SetItemIndex(0);
    } else if (r == L"1") {
      f.regim.SetItemIndex(1);
    }
    if (!music.empty()) {
      f.SpeedButton1.Show();
      f.Edit1.Show();
      f.CheckBox1.SetChecked(true);
      f.Edit1.SetText(music);
    } else {
      f.SpeedButton1.Hide();
      f.Edit1.Hide();
      f.Edit1.SetText(L"");
    }
    if (IsPasswordRecord(ToUtf8(passtext))) {
      f.ShowPasswordPlaceholder();
    } else {
      f.ClearPassword();
    }
    f.tbDisplayInterval.SetPosition(static_cast<int>(Timer1.Interval()));
    auto step = ParseDecimal(FirstLine(timeeffect));
    if (!step) throw std::invalid_argument("the transition step is not a number");
    f.timef.SetPosition(*step);
    f.PageControl1.SetActivePage(page);
    f.ShowModal();
  } catch (...) {
  }
}

void MainWindow::ShowOptions() { ShowOptionsPage(0); }
void MainWindow::ShowMusicOptions() { ShowOptionsPage(1); }

void MainWindow::SetPassword(PasswordProtection protection) {
  passtext = win::ToWide(protection.record);
  packageKey_.emplace(HeldKey{passtext, std::move(protection.key)});
}

void MainWindow::ClearPassword() {
  passtext.clear();
  packageKey_.reset();
}

bool MainWindow::HasPackageKey() const { return packageKey_ && packageKey_->record == passtext; }

void MainWindow::FollowDialogMode() {
  if (!optionsDialog_) return;
  if (optionsDialog_->regim.ItemIndex() != 0) {
    r = L"1";
    ClickMode = false;
  } else {
    r = L"0";
    ClickMode = true;
  }
}

// ---------------------------------------------------------------- project files

namespace {

// The system's ANSI code page, for project files.
class SystemAnsiCodePage : public AnsiCodePage {
 public:
  std::optional<std::string> Encode(std::wstring_view text) const override { return win::TryToAnsi(text); }
  std::wstring Decode(std::string_view bytes) const override { return win::AnsiToWide(bytes); }
};

const SystemAnsiCodePage kAnsi;

}  // namespace

std::vector<std::wstring> MainWindow::CurrentProjectLines() {
  ProjectSettings project;
  project.pictures = ListBox1.Items();
  project.music = music;
  project.timerInterval = static_cast<std::int32_t>(Timer1.Interval());
  project.mode = r;
  project.step = timeeffect;
  project.password = passtext;
  return ProjectLines(project);
}

bool MainWindow::HasUnsavedChanges() { return ListBox1.Count() > 0 && CurrentProjectLines() != savedLines_; }

bool MainWindow::SaveChangesFirst() {
  if (!HasUnsavedChanges()) return true;
  const std::wstring question = savepr.fileName.empty()
                                    ? std::wstring(Tr(MakerText::AskSaveNewProject))
                                    : FormatText(Tr(MakerText::AskSaveProject), {ProjectName(savepr.fileName)});
  switch (win::CurrentPrompts().MessageBox(hwnd(), question, win::Application::Instance().Title(),
                                           MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      // A cancelled save dialog leaves the changes unsaved, and the command
      // stops; a failed write leaves through the error box.
      SaveProject();
      return !HasUnsavedChanges();
    case IDNO:
      return true;
    default:
      return false;
  }
}

void MainWindow::StartNewProject() {
  // A preview still running would keep the old project's music playing.
  Preview().StopPlaying();
  ListBox1.Clear();
  music.clear();
  ClearPassword();
  // The options dialog's music box goes back to unticked, its path with it.
  if (optionsDialog_) optionsDialog_->CheckBox1.SetChecked(false);
  SlideView1.view().Stop();
  SlideView1.view().Clear();
  UpdateCount();
  // No file yet: the first save asks where.
  savepr.fileName.clear();
  Save1->SetCaption(Tr(MakerText::SaveAsCaption));
  savedLines_.clear();
  ShowProjectName();
}

void MainWindow::ShowProjectName() {
  const std::wstring title = Tr(MakerText::Title);
  SetCaption(savepr.fileName.empty() ? title : ProjectName(savepr.fileName) + L" - " + title);
}

void MainWindow::WarnNotAProject(const std::wstring& file, bool unreadable) {
  const std::wstring text = FormatText(Tr(unreadable ? MakerText::ProjectUnreadable : MakerText::NotAProject), {file});
  Tell(text, MB_OK | MB_ICONWARNING);
}

void MainWindow::SaveProject() {
  if (ListBox1.Count() == 0) {
    WarnNoPictures();
    return;
  }
  save = CurrentProjectLines();
  const std::string bytes = EncodeProjectFile(save, kAnsi);
  if (!savepr.fileName.empty()) {
    WriteFileReplacing(Path(savepr.fileName), bytes);
    savedLines_ = save;
    return;
  }
  const std::wstring chosen = win::CurrentPrompts().SaveFile(hwnd(), savepr);
  if (chosen.empty()) return;
  // A failed write leaves the project file name and the caption as they were.
  WriteFileReplacing(Path(chosen), bytes);
  savepr.fileName = chosen;
  Save1->SetCaption(Tr(MakerText::SaveCaption));
  savedLines_ = save;
  ShowProjectName();
}

void MainWindow::ApplyProjectMode(const std::wstring& mode) {
  int item = mode == L"0" ? 0 : mode == L"1" ? 1 : -1;
  if (item < 0) return;  // Timer2 stays off: the mode follows the dialog no more
  if (optionsDialog_) optionsDialog_->regim.SetItemIndex(item);
  ClickMode = item == 0;
  Timer2.SetEnabled(true);
}

void MainWindow::OpenProject() {
  if (!SaveChangesFirst()) return;
  const std::vector<std::wstring> chosen = win::CurrentPrompts().OpenFiles(hwnd(), openpr);
  if (chosen.empty()) return;
  const std::wstring& name = chosen.front();
  std::string bytes;
  try {
    bytes = ReadWholeFile(Path(name));
  } catch (...) {
    WarnNotAProject(name, true);
    return;
  }
  // The file is read into a copy of the window's state (a file without a
  // music or password line keeps those); only a whole project replaces the
  // window's, anything else leaves it exactly as it was.
  ProjectSettings project;
  project.pictures = ListBox1.Items();
  project.music = music;
  project.interval = Memo1;
  project.mode = r;
  project.step = timeeffect;
  project.password = passtext;
  project.timerInterval = static_cast<std::int32_t>(Timer1.Interval());
  if (ReadProjectFile(bytes, kAnsi, project) != ProjectFault::None) {
    WarnNotAProject(name, false);
    return;
  }
  ListBox1.BeginUpdate();
  ListBox1.Clear();
  for (const std::wstring& line : project.pictures) ListBox1.Add(line);
  ListBox1.EndUpdate();
  music = project.music;
  Memo1 = project.interval;
  r = project.mode;
  timeeffect = project.step;
  passtext = project.password;
  packageKey_.reset();
  Timer1.SetInterval(static_cast<UINT>(project.timerInterval));
  // The mode is "0" or "1" here: the dialog shows it and Timer2 keeps it.
  ApplyProjectMode(project.mode);
  savepr.fileName = name;
  Save1->SetCaption(Tr(MakerText::SaveCaption));
  UpdateCount();
  savedLines_ = CurrentProjectLines();
  ShowProjectName();
}

// ---------------------------------------------------------------- preview

Bitmap MainWindow::PreviewPicture(const std::wstring& path) {
  // Reduced for the screen rather than for the docked preview: the preview
  // can be put full screen while a picture is shown, and a picture reduced
  // for the pane would then stay small in the middle of the screen.
  TSlideView& view = SlideView1.view();
  const int frame = static_cast<int>(std::min<std::uint32_t>(view.FrameWidth(), 1u << 16));
  RECT client{};
  GetClientRect(SlideView1.hwnd(), &client);
  const int width = std::max<int>(win::ScreenWidth(), client.right - client.left - 2 * frame);
  const int height = std::max<int>(win::ScreenHeight(), client.bottom - client.top - 2 * frame);
  return LoadPictureFile(path, width, height);
}

PreviewLogic& MainWindow::Preview() {
  preview_.ClickMode = ClickMode;
  return preview_;
}

int MainWindow::ListCount() { return ListBox1.Count(); }

void MainWindow::ShowSlide(int index) {
  const std::wstring path = ListBox1.Item(index);
  const bool picture = HasExtension(path, L".jpg") || HasExtension(path, L".jpeg") || HasExtension(path, L".bmp") ||
                       HasExtension(path, L".png");
  if (!picture) throw DecodeError("not a picture file: " + ToUtf8(path));
  StartTransitionTo(path);
}

void MainWindow::ShowFirstSlide() { StartTransitionTo(ListBox1.Item(0)); }

void MainWindow::StartTransitionTo(const std::wstring& path) {
  TSlideView& view = SlideView1.view();
  view.Picture().SetGraphic(PreviewPicture(path));
  view.SetStyle(Random(172));
  view.Execute();
  shownPicture_ = path;
}

void MainWindow::RepaintPreview() {
  SlideView1.win::Window::Invalidate();
  SlideView1.Update();
}

void MainWindow::ProcessMessages() { win::Application::Instance().ProcessMessages(); }

void MainWindow::SetPlaying(bool playing) {
  play.SetVisible(!playing);
  Play1->SetVisible(!playing);
  stop.SetVisible(playing);
  Stop1->SetVisible(playing);
}

void MainWindow::EnableTimer(bool enabled) { Timer1.SetEnabled(enabled); }

bool MainWindow::HasMusic() { return !music.empty(); }

void MainWindow::StartMusic() { mp.Play(music); }

void MainWindow::StopMusic() { mp.Stop(); }

void MainWindow::WarnNoPictures() {
  Tell(Tr(MakerText::NoPictures), MB_OK | MB_ICONWARNING);
}

void MainWindow::Play() { Preview().Play(); }
void MainWindow::Stop() { Preview().StopPlaying(); }
void MainWindow::PreviewTick() { Preview().Tick(); }

void MainWindow::ToggleFullScreen() {
  if (ListBox1.Count() == 0) return;
  SetFullScreen(SlideView1.GetAlign() == win::Align::Client);
}

void MainWindow::LeaveFullScreenOnEsc(int& key) {
  if (key != VK_ESCAPE || SlideView1.GetAlign() == win::Align::Client) return;
  key = 0;
  SetFullScreen(false);
}

void MainWindow::SetFullScreen(bool fullScreen) {
  TSlideView& view = SlideView1.view();
  if (fullScreen) {
    SlideView1.SetFocus();
    SlideView1.SetAlign(win::Align::None);
    view.SetBgMode(bmNone);
    view.SetFrameWidth(0);
    SetShowHints(false);
    SlideView1.SetParentWindow(nullptr);
    // Owned by the main window, which can then never come in front of it:
    // not when a message box of the main window closes, nor when the user
    // activates the main window.
    SetWindowLongPtrW(SlideView1.hwnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(hwnd()));
    const int w = win::ScreenWidth(), h = win::ScreenHeight();
    SlideView1.SetBoundsPx(0, 0, w, h);
    SetWindowPos(SlideView1.hwnd(), HWND_TOPMOST, 0, 0, w, h, SWP_SHOWWINDOW);
    // The keys (Esc) go to the picture.
    SlideView1.SetFocus();
    win::ShowMouseCursor(false);
  } else {
    SetWindowPos(SlideView1.hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SlideView1.SetParentWindow(this);
    SlideView1.SetAlign(win::Align::Client);
    SetShowHints(true);
    win::ShowMouseCursor(true);
  }
}

// ---------------------------------------------------------------- building

bool MainWindow::ListReadyForBuild() {
  if (ListBox1.Count() == 0) {
    WarnNoPictures();
    return false;
  }
  // Pictures gone, unreadable or damaged since they were added stop the
  // build before a name is asked for and anything is written.
  std::vector<PictureProblem> problems;
  CheckPictureFiles(ListBox1.Items(), problems);
  if (!problems.empty()) throw UserError("pictures of the list cannot be used", ToUtf8(NotBuiltMessage(problems)));
  return true;
}

void MainWindow::BuildSlideshow() { BuildPlayerProgram(SD_EXE, false); }

void MainWindow::BuildScreensaver() { BuildPlayerProgram(SD_SCR, true); }

void MainWindow::BuildPlayerProgram(win::FileDialogOptions& dialog, bool screensaver) {
  if (!ListReadyForBuild()) return;
  // The player would ask for the password in front of the screensaver.
  if (screensaver && !passtext.empty()) {
    Tell(Tr(MakerText::ScreensaverNeedsNoPassword), MB_OK | MB_ICONWARNING);
    return;
  }
  // A slideshow with a password holds its pictures and music sealed with the
  // package key; without one in memory the password is asked for first.
  const PackageKey* key = nullptr;
  if (IsPasswordRecord(ToUtf8(passtext))) {
    key = PackageKeyForBuild();
    if (!key) return;
  }
  const std::wstring target = win::CurrentPrompts().SaveFile(hwnd(), dialog);
  if (target.empty()) return;
  dialog.fileName = target;
  // Every build starts and ends with an empty container.
  struct EmptyArchive {
    TQLAFile& archive;
    ~EmptyArchive() { archive.Clear(); }
  } emptied{Archive};
  Archive.Clear();
  std::vector<Path> pictures;
  for (const std::wstring& item : ListBox1.Items()) pictures.emplace_back(item);
  SlideshowSettings settings;
  settings.interval = win::ToAnsiOrUtf8(Memo1);
  settings.mode = win::ToAnsiOrUtf8(r);
  settings.step = win::ToAnsiOrUtf8(timeeffect);
  settings.password = win::ToAnsiOrUtf8(passtext);
  // The slideshow is written whole under a temporary name beside the target
  // and only then moved over it: a failure leaves no half-built program and
  // an older slideshow of that name as it was.
  std::optional<ItemSealer> sealer;
  if (key) sealer = SealerFor(*key);
  try {
    WriteSlideshow(ResourceBytes(kPlayerResourceType, kPlayerResourceName), pictures,
                   music.empty() ? Path() : Path(music), settings, Path(TempDir), Path(target),
                   sealer ? &*sealer : nullptr);
  } catch (const UserError& e) {
    const MakerText notBuilt = screensaver ? MakerText::ScreensaverNotBuilt : MakerText::SlideshowNotBuilt;
    throw UserError(e.what(), ToUtf8(Tr(notBuilt) + (L" " + UserErrorText(e))));
  }
  Tell(Tr(screensaver ? MakerText::ScreensaverBuildDone : MakerText::BuildDone), MB_OK | MB_ICONINFORMATION);
}

const PackageKey* MainWindow::PackageKeyForBuild() {
  if (HasPackageKey()) return &packageKey_->key;
  const std::string record = ToUtf8(passtext);
  std::optional<PackageKey> key;
  const bool given = CurrentPasswordPrompt().Ask(*this, [&](HWND prompt, std::u16string_view typed) {
    {
      // The check and the key's derivation take a noticeable moment.
      win::BusyCursor busy;
      key = KeyForPassword(record, typed);
    }
    if (key) return true;
    Tell(Tr(MakerText::WrongPassword), MB_OK | MB_ICONWARNING, prompt);
    return false;
  });
  if (!given || !key) return nullptr;
  packageKey_.emplace(HeldKey{passtext, std::move(*key)});
  return &packageKey_->key;
}

void MainWindow::BuildWebSlideshow() {
  if (!ListReadyForBuild()) return;
  // The page of a slideshow with a password holds its pictures and music
  // sealed with the package key, as the .exe does; without the key in memory
  // the password is asked for first.
  const PackageKey* key = nullptr;
  if (IsPasswordRecord(ToUtf8(passtext))) {
    key = PackageKeyForBuild();
    if (!key) return;
  }
  if (SD_HTML.title.empty()) {
    SD_HTML = SD_EXE;
    SD_HTML.title = Tr(MakerText::WebBuildTitle);
    SD_HTML.filter = Tr(MakerText::WebBuildFilter);
    SD_HTML.defaultExt = L"*.html";
    SD_HTML.fileName.clear();
  }
  const std::wstring target = win::CurrentPrompts().SaveFile(hwnd(), SD_HTML);
  if (target.empty()) return;
  SD_HTML.fileName = target;

  web::WebOptions options;
  options.out = Path(target);
  options.interval = _wtoi(Memo1.c_str());
  options.mode = r == L"1" ? web::ShowMode::Timer : web::ShowMode::Click;
  options.step = std::clamp(_wtoi(timeeffect.c_str()), 1, 100);
  if (!music.empty()) options.music = Path(music);
  for (const std::wstring& item : ListBox1.Items()) options.pictures.emplace_back(item);
  std::optional<ItemSealer> sealer;
  if (key) {
    sealer = SealerFor(*key);
    options.passwordRecord = ToUtf8(passtext);
    options.sealer = &*sealer;
  }
  WriteWebPage(options, Tr(MakerText::WebSlideshowNotBuilt));
  std::wstring done = Tr(MakerText::WebBuildDone);
  if (!music.empty() && MusicKindOfName(ToUtf8(music)) == MusicKind::Wma) done += Tr(MakerText::WebSilentWma);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(options.out, ec);
  if (!ec && size > kMailAttachmentLimit) done += OfferSmallerPictures(options, size);
  Tell(done, MB_OK | MB_ICONINFORMATION);
}

web::PageReport MainWindow::WriteWebPage(const web::WebOptions& options, const std::wstring& failed) {
  // Written whole under a temporary name beside the target and only then
  // moved over it, as the .exe is.
  try {
    return web::WriteWebSlideshow(options, ResourceBytes(kPageResourceType, kPageResourceName));
  } catch (const UserError& e) {
    throw UserError(e.what(), ToUtf8(failed + (L" " + UserErrorText(e))));
  }
}

std::wstring MainWindow::OfferSmallerPictures(web::WebOptions options, std::uintmax_t size) {
  const int answer = win::CurrentPrompts().Choose(
      hwnd(), {.caption = Tr(MakerText::Title),
               .text = WebTooLargeQuestion(size),
               .buttons = {Tr(MakerText::WebReduceTo1920), Tr(MakerText::WebReduceTo2560), Tr(MakerText::WebKeepAsItIs)},
               .icon = MB_ICONWARNING});
  if (answer != 0 && answer != 1) return Tr(MakerText::WebTooLarge);
  options.maxSide = answer == 0 ? 1920 : 2560;
  web::PageReport report;
  {
    // Decoding camera pictures takes a while.
    win::BusyCursor busy;
    report = WriteWebPage(options, Tr(MakerText::WebNotReduced));
  }
  size = std::filesystem::file_size(options.out);
  std::wstring said = WebReducedText(options.maxSide, report.reducedPictures, size);
  if (size > kMailAttachmentLimit) said += Tr(MakerText::WebStillTooLarge);
  return said;
}

namespace {

// Megabytes with one decimal, rounded up, with the decimal mark of the
// interface's language: a page a little above 25 MB never reads as "25,0 МБ".
std::wstring Megabytes(std::uintmax_t bytes) {
  constexpr std::uintmax_t kTenth = 1024 * 1024 / 10;
  const std::uintmax_t tenths = (bytes + kTenth - 1) / kTenth;
  const wchar_t* mark = CurrentLanguage() == Language::Russian ? L"," : L".";
  return std::to_wstring(tenths / 10) + mark + std::to_wstring(tenths % 10);
}

}  // namespace

std::wstring MainWindow::WebTooLargeQuestion(std::uintmax_t bytes) {
  return FormatText(Tr(MakerText::WebTooLargeQuestion), {Megabytes(bytes)});
}

std::wstring MainWindow::WebReducedText(int maxSide, int reduced, std::uintmax_t bytes) {
  const std::wstring side = std::to_wstring(maxSide);
  if (reduced == 0) return FormatText(Tr(MakerText::WebNothingToReduce), {side, Megabytes(bytes)});
  return FormatText(Tr(MakerText::WebReduced), {side, std::to_wstring(reduced), Megabytes(bytes)});
}

// ---------------------------------------------------------------- help, web site, support, about

int MainWindow::Tell(const std::wstring& text, UINT flags, HWND owner) {
  return win::CurrentPrompts().MessageBox(owner ? owner : hwnd(), text, Tr(MakerText::Title), flags);
}

void MainWindow::OpenHelp() {
  const std::wstring path = ExeDir + L"\\" + HelpFileName(CurrentLanguage());
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    win::ShellOpen(path, L"", hwnd());
  } else {
    win::CurrentPrompts().MessageBox(hwnd(), Tr(MakerText::HelpMissing), Tr(MakerText::HelpMissingCaption),
                                     MB_OK | MB_ICONWARNING);
  }
}

void MainWindow::OpenWebSite() { win::ShellOpen(kWebSite, L"open", hwnd()); }

void MainWindow::WriteToSupport() { win::ShellOpen(std::wstring(L"mailto:") + kSupportMail, L"open", hwnd()); }

void MainWindow::ShowAbout() {
  if (aboutBox_) aboutBox_->ShowModal();
}

// ---------------------------------------------------------------- update check

void MainWindow::CheckForUpdates() { RunUpdateCheck(*this, ReleaseNumber); }

std::wstring MainWindow::HttpGet(const std::wstring& url) { return win::CurrentHttpClient().Get(url); }

void MainWindow::SetDownloadText(const std::wstring& text) { download = text; }

void MainWindow::ShowConnectionError() {
  Tell(Tr(MakerText::UpdateConnectionFailed), MB_OK | MB_ICONERROR);
}

void MainWindow::ShowLatestVersion() {
  Tell(Tr(MakerText::UpdateLatest), MB_OK | MB_ICONINFORMATION);
}

bool MainWindow::AskDownload() {
  return win::CurrentPrompts().MessageBox(hwnd(), Tr(MakerText::UpdateAvailable), win::Application::Instance().Title(),
                                          MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void MainWindow::OpenUrl(const std::wstring& url) { win::ShellOpen(url, L"open", hwnd()); }

}  // namespace lmv
