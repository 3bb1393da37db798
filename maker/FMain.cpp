#include "maker/FMain.h"

#include <shellapi.h>

#include <algorithm>
#include <stdexcept>

#include "codec/Picture.h"
#include "common/LatinCase.h"
#include "common/Text.h"
#include "common/UserError.h"
#include "crypto/PasswordRecord.h"
#include "engine/raster/Random.h"
#include "maker/GlyphPaint.h"
#include "maker/PictureCheck.h"
#include "maker/ProjectFile.h"
#include "maker/Unit1.h"
#include "maker/Unit2.h"
#include "package/FileIO.h"
#include "package/SlideshowPackage.h"
#include "win/Application.h"
#include "win/Http.h"
#include "win/Prompt.h"
#include "win/Shell.h"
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

int TFrmMain::ListPanelWidthFor(const win::Panel& panel) {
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

std::wstring TFrmMain::GetTempDir() {
  std::wstring path(1024, L'\0');
  for (;;) {
    DWORD n = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(n + 1);
  }
}

namespace {

// The full path of this program.
std::wstring ExePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::wstring TFrmMain::GetExeDir() {
  std::wstring path = ExePath();
  auto cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring{} : path.substr(0, cut);
}

Bitmap LoadPictureFile(const std::wstring& path) {
  PictureKind kind = PictureKindOfName(ToUtf8(path));
  if (kind == PictureKind::None) throw DecodeError("not a picture file: " + ToUtf8(path));
  std::string bytes = ReadWholeFile(Path(path));
  return DecodePicture(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), kind);
}

Bitmap LoadPictureFile(const std::wstring& path, int areaWidth, int areaHeight) {
  PictureKind kind = PictureKindOfName(ToUtf8(path));
  if (kind == PictureKind::None) throw DecodeError("not a picture file: " + ToUtf8(path));
  std::string bytes = ReadWholeFile(Path(path));
  return DecodePictureForShow(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), kind,
                              areaWidth, areaHeight);
}

std::vector<std::wstring> FolderPictures(const std::wstring& folder) {
  // A drive root comes as "C:\": no second separator before the names.
  const std::wstring prefix = !folder.empty() && folder.back() == L'\\' ? folder : folder + L"\\";
  std::vector<std::wstring> paths;
  for (const wchar_t* mask : {L"*.jpg", L"*.jpeg", L"*.bmp", L"*.png"}) {
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileExW((prefix + mask).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) continue;
    do {
      if (found.cFileName[0] == L'.') continue;
      paths.push_back(prefix + found.cFileName);
    } while (FindNextFileW(h, &found));
    FindClose(h);
  }
  return paths;
}

win::ListBox::ItemDisplay PictureListDisplay(const std::wstring& path) {
  const auto cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return {path, {}};
  // A folder at a drive's root keeps its backslash ("C:\").
  const bool root = cut > 0 && path[cut - 1] == L':';
  return {path.substr(cut + 1), path.substr(0, root ? cut + 1 : cut)};
}

// ---------------------------------------------------------------- creation

TFrmMain::TFrmMain() {
  Create({.caption = kTitle,
          .width = 695,
          .height = 567,
          .minWidth = 695,
          .minHeight = 567,
          .position = win::FormPosition::ScreenCenter});
  CreateComponents();
  CreateMenus();
  // The file dialogs. The default extension text only makes a name typed
  // without one take the extension of the chosen filter.
  openpr.title = kOpenProjectTitle;
  openpr.filter = kProjectFilter;
  openpr.defaultExt = L"*.pcp";
  savepr = openpr;
  savepr.title = kSaveProjectTitle;
  SD_EXE.title = kBuildTitle;
  SD_EXE.filter = kBuildFilter;
  SD_EXE.defaultExt = L"*.exe";
  SD_EXE.hideReadOnly = true;
  SD_EXE.pathMustExist = true;
  SD_EXE.noDereferenceLinks = true;
  SD_EXE.resizable = true;
  SD_EXE.overwritePrompt = false;
  FormCreate();
}

TFrmMain::~TFrmMain() {
  Timer2.onTimer = nullptr;
  Timer1.onTimer = nullptr;
  // A preview that was left full screen took the cursor away.
  if (SlideView1.hwnd() && !SlideView1.Parent()) win::ShowMouseCursor(true);
  SetMenu(nullptr);
}

void TFrmMain::CreateComponents() {
  // The toolbar: flat 48 x 48 glyph buttons; play and stop share a place.
  Panel1.Create(this, {.bounds = {0, 0, 0, 53}, .align = win::Align::Top});
  struct Tool {
    win::SpeedButton* button;
    const wchar_t* hint;
    GlyphKind glyph;
    void (TFrmMain::*handler)();
    int x;
  };
  const Tool tools[] = {
      {&SpeedButton2, L"Открыть проект", GlyphKind::OpenProject, &TFrmMain::SpeedButton2Click, 4},
      {&SpeedButton3, L"Сохранить проект", GlyphKind::SaveProject, &TFrmMain::SpeedButton3Click, 54},
      {&play, L"Проиграть", GlyphKind::Play, &TFrmMain::playClick, 104},
      {&stop, L"Остановить", GlyphKind::Stop, &TFrmMain::stopClick, 104},
      {&SpeedButton5, L"Создать слайдшоу", GlyphKind::BuildShow, &TFrmMain::SpeedButton5Click, 166},
      {&SpeedButton4, L"Настройки слайдшоу", GlyphKind::Options, &TFrmMain::SpeedButton4Click, 216},
      {&SpeedButton6, L"Добавить музыку", GlyphKind::Music, &TFrmMain::SpeedButton6Click, 266},
      {&SpeedButton7, L"Посетить наш сайт", GlyphKind::Web, &TFrmMain::SpeedButton7Click, 328},
      {&SpeedButton8, L"Справка", GlyphKind::Help, &TFrmMain::SpeedButton8Click, 378},
      {&SpeedButton9, L"О программе", GlyphKind::About, &TFrmMain::SpeedButton9Click, 428},
  };
  for (const Tool& t : tools) {
    t.button->Create(&Panel1, {.bounds = {t.x, 2, 48, 48},
                               .visible = t.button != &stop,
                               .hint = t.hint,
                               .glyph = GlyphPainterFor(t.glyph)});
    t.button->onClick = [this, h = t.handler] { (this->*h)(); };
  }
  Separator1.Create(&Panel1, {.bounds = {154, 2, 10, 48}});
  Separator1.onPaint = PaintSeparator;
  Separator2.Create(&Panel1, {.bounds = {316, 2, 10, 48}});
  Separator2.onPaint = PaintSeparator;

  StatusBar1.Create(this, {});

  // The list panel on the right, then the splitter, then the preview.
  GroupBox1.Create(this, {.text = L"Список картинок", .bounds = {0, 0, 227, 0}, .align = win::Align::Right});
  panelpic.Create(&GroupBox1, {.text = L"Кол-во: 0", .bounds = {0, 0, 0, 22}, .align = win::Align::Bottom});
  Panel2.Create(&GroupBox1,
                {.text = L"Перемещение картинок по списку ", .bounds = {0, 0, 0, 26}, .align = win::Align::Bottom});
  SpinButton1.Create(&Panel2, {.bounds = {0, 0, 17, 0}, .align = win::Align::Right});
  SpinButton1.onUpClick = [this] { SpinButton1UpClick(); };
  SpinButton1.onDownClick = [this] { SpinButton1DownClick(); };
  // Each picture by its name first, its folder after it in grey: a long
  // folder would otherwise push the names out of sight.
  ListBox1.Create(&GroupBox1, {.align = win::Align::Client, .multiSelect = true, .display = PictureListDisplay});
  ListBox1.onClick = [this] { ListBox1Click(); };
  ListBox1.onKeyDown = [this](int& key, win::Shift shift) { ListBox1KeyDown(key, shift); };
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
  SlideView1.onClick = [this] { SlideView1Click(); };
  SlideView1.onDblClick = [this] { SlideView1DblClick(); };
  SlideView1.onKeyDown = [this](int& key, win::Shift shift) { SlideView1KeyDown(key, shift); };

  onClick = [this] { ListBox1Click(); };
  onShow = [this] {
    if (shown_) return;
    shown_ = true;
    FormShow();
  };
  onDestroy = [this] { FormDestroy(); };
  // The close box, Alt+F4, "Выход" and the end of the Windows session.
  onCloseQuery = [this] { return SaveChangesFirst(); };
  onDropFiles = [this](const std::vector<std::wstring>& paths) { WMDropFiles(paths); };
  Timer1.onTimer = [this] { Timer1Timer(); };
  Timer2.onTimer = [this] { Timer2Timer(); };
}

void TFrmMain::CreateMenus() {
  auto item = [](const wchar_t* caption, const wchar_t* shortcut, std::function<void()> handler,
                 win::MenuItem** bind, bool visible = true) {
    return win::MenuSpec{.caption = caption, .shortcut = shortcut, .onClick = std::move(handler), .visible = visible,
                         .bind = bind};
  };
  const win::MenuSpec separator{.caption = L"-"};
  MainMenu1 = std::make_unique<win::MainMenu>(std::vector<win::MenuSpec>{
      {.caption = L"Файл",
       .items = {item(L"Добавить файлы", L"Ctrl+F", [this] { AddFiles1Click(); }, &AddFiles1),
                 item(L"Добавить папку", L"Ctrl+D", [this] { AddFolder1Click(); }, &AddFolder1),
                 separator,
                 item(L"Открыть проект", L"Ctrl+O", [this] { Open1Click(); }, &Open1),
                 item(L"Новый проект", L"", [this] { N6Click(); }, &N6),
                 item(kSaveAsCaption, L"Ctrl+S", [this] { Save1Click(); }, &Save1),
                 item(L"Проиграть!", L"Alt+P", [this] { plClick(); }, &pl),
                 item(L"Остановить", L"Alt+S", [this] { sClick(); }, &s, false),
                 separator,
                 item(L"Выход", L"", [this] { Exit1Click(); }, &Exit1)}},
      {.caption = L"Операции",
       .items = {item(L"Создать слайдшоу", L"Ctrl+E", [this] { MakeEXE1Click(); }, &MakeEXE1),
                 item(L"Настройки слайдшоу", L"Ctrl+P", [this] { Options1Click(); }, &Options1),
                 item(L"Музыка", L"Ctrl+M", [this] { Music1Click(); }, &Music1)}},
      {.caption = L"Справка",
       .items = {item(L"Справка", L"F1", [this] { Help2Click(); }, &Help2),
                 item(L"Сайт", L"", [this] { WEB1Click(); }, &WEB1),
                 item(L"Проверить наличие обновлений", L"", [this] { N7Click(); }, &N7),
                 item(L"Служба технической поддержки", L"", [this] { ehnicalSupport1Click(); }, &ehnicalSupport1),
                 separator,
                 item(L"О программе", L"", [this] { Abouy1Click(); }, &Abouy1)}}});
  SetMenu(MainMenu1.get());
  menu3 = std::make_unique<win::PopupMenu>(std::vector<win::MenuSpec>{
      item(L"Добавить файлы", L"", [this] { AddFiles2Click(); }, &AddFiles2),
      item(L"Добавить папку", L"", [this] { AddFodler1Click(); }, &AddFodler1),
      item(L"Удалить", L"", [this] { Delete1Click(); }, &Delete1)});
  ListBox1.SetPopupMenu(menu3.get());
}

void TFrmMain::FormCreate() {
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

void TFrmMain::FormShow() {
  // A console that started the program shows its path as the title: hide it.
  win::HideWindow(win::FindTopLevelWindow(L"ConsoleWindowClass", ExePath()));
  try {
    if (!Form2) throw std::logic_error("the options dialog does not exist");
    int step = Form2->timef.Position();
    timeeffect = std::to_wstring(step);
    SlideView1.view().SetStep(step);
    int interval = Form2->tbDisplayInterval.Position();
    Memo1 = std::to_wstring(interval);
    Timer1.SetInterval(static_cast<UINT>(interval));
    if (Form2->regim.ItemIndex() == 1) {
      r = L"1";
      ClickMode = false;
    } else if (Form2->regim.ItemIndex() == 0) {
      r = L"0";
      ClickMode = true;
    }
  } catch (...) {
  }
}

void TFrmMain::FormDestroy() {
  if (hwnd()) AcceptFiles(false);
}

// ---------------------------------------------------------------- the picture list

void TFrmMain::UpdateCount() { panelpic.SetCaption(L"Кол-во: " + std::to_wstring(ListBox1.Count())); }

void TFrmMain::RefreshPictureList() {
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

std::wstring TFrmMain::BrowseFolder(const std::wstring& caption) {
  return win::CurrentPrompts().BrowseFolder(hwnd(), caption);
}

int TFrmMain::AddPictures(const std::vector<std::wstring>& paths, std::vector<PictureProblem>& refused) {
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

void TFrmMain::ReportNotAdded(const std::vector<PictureProblem>& refused) {
  if (refused.empty()) return;
  win::CurrentPrompts().MessageBox(hwnd(), NotAddedMessage(refused), kTitle, MB_OK | MB_ICONWARNING);
}

void TFrmMain::WMDropFiles(const std::vector<std::wstring>& paths) {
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

void TFrmMain::AddFiles() {
  try {
    win::FileDialogOptions options;
    options.filter = kPicturesFilter;
    options.multiSelect = true;
    std::vector<std::wstring> chosen = win::CurrentPrompts().OpenFiles(hwnd(), options);
    if (chosen.empty()) return;
    std::vector<PictureProblem> refused;
    if (AddPictures(chosen, refused) > 0) {
      ListBox1.SetItemIndex(ListBox1.Count() - 1);
      ListBox1Click();
    }
    ReportNotAdded(refused);
  } catch (...) {
  }
}

void TFrmMain::AddFiles1Click() { AddFiles(); }
void TFrmMain::AddFiles2Click() { AddFiles(); }

void TFrmMain::AddFolder() {
  LastFolder = BrowseFolder(kChooseFolder);
  if (!LastFolder.empty()) {
    std::vector<PictureProblem> refused;
    try {
      AddPictures(FolderPictures(LastFolder), refused);
      ListBox1.SetItemIndex(0);
      ListBox1Click();
    } catch (...) {
    }
    ReportNotAdded(refused);
  }
  UpdateCount();
}

void TFrmMain::AddFolder1Click() { AddFolder(); }
void TFrmMain::AddFodler1Click() { AddFolder(); }

void TFrmMain::ListBox1Click() {
  const int current = ListBox1.ItemIndex();
  if (current < 0) return;
  ShowInPane(ListBox1.Item(current));
}

void TFrmMain::ShowInPane(const std::wstring& path) {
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

void TFrmMain::ClearPane() {
  SlideView1.view().Stop();
  SlideView1.view().Clear();
  shownPicture_.clear();
}

void TFrmMain::DeleteSelected() {
  const std::wstring title = win::Application::Instance().Title();
  if (ListBox1.Count() == 0) {
    win::CurrentPrompts().MessageBox(hwnd(), kNoPictures, kTitle, MB_OK | MB_ICONWARNING);
  } else {
    if (win::CurrentPrompts().MessageBox(hwnd(), kConfirmDelete, title, MB_YESNO | MB_ICONQUESTION) == IDYES) {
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

void TFrmMain::Delete1Click() { DeleteSelected(); }

void TFrmMain::ListBox1KeyDown(int& key, win::Shift) {
  if (key == VK_DELETE) DeleteSelected();
}

void TFrmMain::SpinButton1DownClick() {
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

void TFrmMain::SpinButton1UpClick() {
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

void TFrmMain::N6Click() {
  // Unsaved changes bring the save question instead of the plain one; an
  // empty list has nothing to lose and is not asked about.
  if (HasUnsavedChanges()) {
    if (!SaveChangesFirst()) return;
  } else if (ListBox1.Count() > 0 &&
             win::CurrentPrompts().MessageBox(hwnd(), kConfirmNewProject, win::Application::Instance().Title(),
                                              MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return;
  }
  StartNewProject();
}

void TFrmMain::Exit1Click() { Close(); }

// ---------------------------------------------------------------- options and music

void TFrmMain::ShowOptions(int page) {
  try {
    if (!Form2) throw std::logic_error("the options dialog does not exist");
    TForm2& f = *Form2;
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

void TFrmMain::Options1Click() { ShowOptions(0); }
void TFrmMain::SpeedButton4Click() { ShowOptions(0); }
void TFrmMain::Music1Click() { ShowOptions(1); }
void TFrmMain::SpeedButton6Click() { ShowOptions(1); }

void TFrmMain::Timer2Timer() {
  if (!Form2) return;
  if (Form2->regim.ItemIndex() != 0) {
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

std::vector<std::wstring> TFrmMain::CurrentProjectLines() {
  ProjectSettings project;
  project.pictures = ListBox1.Items();
  project.music = music;
  project.timerInterval = static_cast<std::int32_t>(Timer1.Interval());
  project.mode = r;
  project.step = timeeffect;
  project.password = passtext;
  return ProjectLines(project);
}

bool TFrmMain::HasUnsavedChanges() { return ListBox1.Count() > 0 && CurrentProjectLines() != savedLines_; }

bool TFrmMain::SaveChangesFirst() {
  if (!HasUnsavedChanges()) return true;
  const std::wstring question = savepr.fileName.empty()
                                    ? std::wstring(kAskSaveNewProject)
                                    : L"Сохранить изменения в проекте «" + ProjectName(savepr.fileName) + L"»?";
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

void TFrmMain::StartNewProject() {
  // A preview still running would keep the old project's music playing.
  Preview().StopPlaying();
  ListBox1.Clear();
  music.clear();
  passtext.clear();
  // The options dialog's music box goes back to unticked, its path with it.
  if (Form2) Form2->CheckBox1.SetChecked(false);
  SlideView1.view().Stop();
  SlideView1.view().Clear();
  UpdateCount();
  // No file yet: the first save asks where.
  savepr.fileName.clear();
  Save1->SetCaption(kSaveAsCaption);
  savedLines_.clear();
  ShowProjectName();
}

void TFrmMain::ShowProjectName() {
  SetCaption(savepr.fileName.empty() ? std::wstring(kTitle) : ProjectName(savepr.fileName) + L" - " + kTitle);
}

void TFrmMain::WarnNotAProject(const std::wstring& file, bool unreadable) {
  const std::wstring text =
      unreadable ? L"Не удалось прочитать файл «" + file +
                       L"».\nТекущий проект не изменён. Проверьте, что файл существует и не открыт в другой "
                       L"программе, и откройте его снова."
                 : L"Файл «" + file +
                       L"» не является проектом Лумивера или повреждён.\nТекущий проект не изменён. Выберите "
                       L"другой файл проекта (*.lmv).";
  win::CurrentPrompts().MessageBox(hwnd(), text, kTitle, MB_OK | MB_ICONWARNING);
}

void TFrmMain::SaveProject() {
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
  Save1->SetCaption(kSaveCaption);
  savedLines_ = save;
  ShowProjectName();
}

void TFrmMain::Save1Click() { SaveProject(); }
void TFrmMain::SpeedButton3Click() { SaveProject(); }

void TFrmMain::ApplyProjectMode(const std::wstring& mode) {
  int item = mode == L"0" ? 0 : mode == L"1" ? 1 : -1;
  if (item < 0) return;  // Timer2 stays off: the mode follows the dialog no more
  if (Form2) Form2->regim.SetItemIndex(item);
  ClickMode = item == 0;
  Timer2.SetEnabled(true);
}

void TFrmMain::OpenProject() {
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
  Timer1.SetInterval(static_cast<UINT>(project.timerInterval));
  // The mode is "0" or "1" here: the dialog shows it and Timer2 keeps it.
  ApplyProjectMode(project.mode);
  savepr.fileName = name;
  Save1->SetCaption(kSaveCaption);
  UpdateCount();
  savedLines_ = CurrentProjectLines();
  ShowProjectName();
}

void TFrmMain::Open1Click() { OpenProject(); }
void TFrmMain::SpeedButton2Click() { OpenProject(); }

// ---------------------------------------------------------------- preview

Bitmap TFrmMain::PreviewPicture(const std::wstring& path) {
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

PreviewLogic& TFrmMain::Preview() {
  preview_.ClickMode = ClickMode;
  return preview_;
}

int TFrmMain::ListCount() { return ListBox1.Count(); }

void TFrmMain::ShowSlide(int index) {
  const std::wstring path = ListBox1.Item(index);
  const bool picture = HasExtension(path, L".jpg") || HasExtension(path, L".jpeg") || HasExtension(path, L".bmp") ||
                       HasExtension(path, L".png");
  if (!picture) throw DecodeError("not a picture file: " + ToUtf8(path));
  TSlideView& view = SlideView1.view();
  view.Picture().SetGraphic(PreviewPicture(path));
  view.SetStyle(Random(172));
  view.Execute();
  shownPicture_ = path;
}

void TFrmMain::ShowFirstSlide() {
  const std::wstring path = ListBox1.Item(0);
  TSlideView& view = SlideView1.view();
  view.Picture().SetGraphic(PreviewPicture(path));
  view.SetStyle(Random(172));
  view.Execute();
  shownPicture_ = path;
}

void TFrmMain::RepaintPreview() {
  SlideView1.win::Window::Invalidate();
  SlideView1.Update();
}

void TFrmMain::ProcessMessages() { win::Application::Instance().ProcessMessages(); }

void TFrmMain::SetPlaying(bool playing) {
  play.SetVisible(!playing);
  pl->SetVisible(!playing);
  stop.SetVisible(playing);
  s->SetVisible(playing);
}

void TFrmMain::EnableTimer(bool enabled) { Timer1.SetEnabled(enabled); }

bool TFrmMain::HasMusic() { return !music.empty(); }

void TFrmMain::StartMusic() {
  mp.SetFileName(music);
  mp.Open();
  try {
    mp.Play();
  } catch (...) {
    // A device that cannot play is let go, so that the file is free.
    try {
      mp.Close();
    } catch (...) {
    }
    throw;
  }
}

void TFrmMain::StopMusic() { mp.Stop(); }

bool TFrmMain::MusicAtEnd() { return mp.Length() == mp.Position(); }

void TFrmMain::WarnNoPictures() {
  win::CurrentPrompts().MessageBox(hwnd(), kNoPictures, kTitle, MB_OK | MB_ICONWARNING);
}

void TFrmMain::playClick() { Preview().Play(); }
void TFrmMain::plClick() { Preview().Play(); }
void TFrmMain::stopClick() { Preview().StopPlaying(); }
void TFrmMain::sClick() { Preview().StopPlaying(); }
void TFrmMain::Timer1Timer() { Preview().Timer1Timer(); }
void TFrmMain::SlideView1Click() { Preview().SlideViewClick(); }

void TFrmMain::SlideView1DblClick() {
  if (ListBox1.Count() == 0) return;
  ToggleFullScreen(SlideView1.GetAlign() == win::Align::Client);
}

void TFrmMain::SlideView1KeyDown(int& key, win::Shift) {
  if (key != VK_ESCAPE || SlideView1.GetAlign() == win::Align::Client) return;
  key = 0;
  ToggleFullScreen(false);
}

void TFrmMain::ToggleFullScreen(bool docked) {
  TSlideView& view = SlideView1.view();
  if (docked) {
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

std::string_view TFrmMain::ResourceBytes(const std::wstring& type, const std::wstring& name) {
  HRSRC found = FindResourceW(nullptr, name.c_str(), type.c_str());
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) throw std::runtime_error("Resource " + ToUtf8(name) + " not found");
  return {static_cast<const char*>(bytes), SizeofResource(nullptr, found)};
}

void TFrmMain::SaveResourceToFile(const std::wstring& type, const std::wstring& name, const std::wstring& path) {
  WriteFileReplacing(Path(path), ResourceBytes(type, name));
}

void TFrmMain::MakeSlideshow() {
  if (ListBox1.Count() == 0) {
    WarnNoPictures();
    return;
  }
  // Pictures gone, unreadable or damaged since they were added stop the
  // build before a name is asked for and anything is written.
  std::vector<PictureProblem> problems;
  CheckPictureFiles(ListBox1.Items(), problems);
  if (!problems.empty()) throw UserError("pictures of the list cannot be used", ToUtf8(NotBuiltMessage(problems)));
  const std::wstring target = win::CurrentPrompts().SaveFile(hwnd(), SD_EXE);
  if (target.empty()) return;
  SD_EXE.fileName = target;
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
  try {
    WriteSlideshow(ResourceBytes(kPlayerResourceType, kPlayerResourceName), pictures,
                   music.empty() ? Path() : Path(music), settings, Path(TempDir), Path(target));
  } catch (const UserError& e) {
    throw UserError(e.what(), "Слайдшоу не создано. " + e.UserText());
  }
  win::CurrentPrompts().MessageBox(hwnd(), kBuildDone, kTitle, MB_OK | MB_ICONINFORMATION);
}

void TFrmMain::MakeEXE1Click() { MakeSlideshow(); }
void TFrmMain::SpeedButton5Click() { MakeSlideshow(); }

// ---------------------------------------------------------------- help, web site, support, about

void TFrmMain::OpenHelp() {
  const std::wstring path = ExeDir + L"\\" + kHelpFile;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    win::ShellOpen(path, L"", hwnd());
  } else {
    win::CurrentPrompts().MessageBox(hwnd(), kHelpMissing, kHelpMissingCaption, MB_OK | MB_ICONWARNING);
  }
}

void TFrmMain::Help2Click() { OpenHelp(); }
void TFrmMain::SpeedButton8Click() { OpenHelp(); }

void TFrmMain::OpenWebSite() { win::ShellOpen(kWebSite, L"open", hwnd()); }

void TFrmMain::WEB1Click() { OpenWebSite(); }
void TFrmMain::SpeedButton7Click() { OpenWebSite(); }

void TFrmMain::ehnicalSupport1Click() { win::ShellOpen(std::wstring(L"mailto:") + kSupportMail, L"open", hwnd()); }

void TFrmMain::ShowAbout() {
  if (Form1) Form1->ShowModal();
}

void TFrmMain::Abouy1Click() { ShowAbout(); }
void TFrmMain::SpeedButton9Click() { ShowAbout(); }

// ---------------------------------------------------------------- update check

void TFrmMain::N7Click() { RunUpdateCheck(*this, ReleaseNumber); }

std::wstring TFrmMain::HttpGet(const std::wstring& url) { return win::CurrentHttpClient().Get(url); }

void TFrmMain::SetDownloadText(const std::wstring& text) { download = text; }

void TFrmMain::ShowConnectionError() {
  win::CurrentPrompts().MessageBox(hwnd(), kUpdateConnectionFailed, kTitle, MB_OK | MB_ICONERROR);
}

void TFrmMain::ShowLatestVersion() {
  win::CurrentPrompts().MessageBox(hwnd(), kUpdateLatest, kTitle, MB_OK | MB_ICONINFORMATION);
}

bool TFrmMain::AskDownload() {
  return win::CurrentPrompts().MessageBox(hwnd(), kUpdateAvailable, win::Application::Instance().Title(),
                                          MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TFrmMain::OpenUrl(const std::wstring& url) { win::ShellOpen(url, L"open", hwnd()); }

}  // namespace lmv
