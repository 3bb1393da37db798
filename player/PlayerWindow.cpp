#include "player/PlayerWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/Picture.h"
#include "crypto/PasswordRecord.h"
#include "engine/raster/Random.h"
#include "package/FileIO.h"
#include "player/Texts.h"
#include "win/Application.h"
#include "win/Prompt.h"
#include "win/Shell.h"

namespace lmv {
namespace {

TColor ToTColor(COLORREF c) {
  return static_cast<TColor>(GetRValue(c)) << 16 | static_cast<TColor>(GetGValue(c)) << 8 | GetBValue(c);
}

constexpr COLORREF kBlack = 0x000000;

// EnumDisplayMonitors: the area of each monitor but the primary one.
BOOL CALLBACK AddOtherMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM found) {
  MONITORINFO info{sizeof info};
  if (GetMonitorInfoW(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY))
    reinterpret_cast<std::vector<RECT>*>(found)->push_back(info.rcMonitor);
  return TRUE;
}

}  // namespace

PlayerWindow::PlayerWindow(Path executable, StartRequest start) : executable_(std::move(executable)) {
  Create({.caption = kCaption,
          .clientWidth = 286,
          .clientHeight = 45,
          .border = win::BorderStyle::Single,
          .stayOnTop = true,
          .keyPreview = true});

  quorvex.Create(this, {.align = win::Align::Client, .visible = false});
  TSlideView& view = quorvex.view();
  view.SetCenter(true);
  view.SetProportional(true);
  view.SetStep(5);
  view.SetColor(ToTColor(Color()));  // the control takes its colour from the window
  quorvex.onClick = [this] { logic_.Click(); };

  GroupBox1.Create(
      this, {.text = Tr(PlayerText::EnterPassword), .bounds = {0, 0, 285, 45}, .align = win::Align::Left, .visible = false});
  passedit.Create(&GroupBox1, {.bounds = {3, 16, 214, 21}, .password = true});
  // The default button: Enter in the entry accepts the password.
  Button1.Create(&GroupBox1, {.text = Tr(PlayerText::Accept), .bounds = {224, 13, 57, 25}, .defaultButton = true});
  Button1.onClick = [this] { AcceptPassword(); };

  Timer1.onTimer = [this] { logic_.Tick(); };
  onKeyDown = [this](int& key, win::Shift) {
    if (logic_.KeyDown(key)) key = 0;
  };
  onClose = [this] { ReleaseMusic(); };
  onDestroy = [this] { StopTimersAndMusic(); };

  logic_.Mode = start.mode;
  if (start.mode == StartMode::Screensaver) {
    win::Application::Instance().onMessage = [this](const MSG& msg) { return EndOnInput(msg); };
  } else if (start.mode == StartMode::Preview) {
    previewParent_ = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(start.window));
  }
  logic_.StartUp();
}

PlayerWindow::~PlayerWindow() {
  if (logic_.Mode == StartMode::Screensaver) win::Application::Instance().onMessage = nullptr;
  // Destroyed here, while the members still exist, so that StopTimersAndMusic runs.
  Destroy();
}

LRESULT PlayerWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // Another program has come to the front: the user is back.
  if (msg == WM_ACTIVATEAPP && !wp && logic_.Mode == StartMode::Screensaver) PostMessageW(hwnd(), WM_CLOSE, 0, 0);
  LRESULT result = Form::HandleMessage(msg, wp, lp);
  // The system gives the focus to the window itself when it is activated;
  // the password prompt wants it in the entry.
  if (msg == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE && GroupBox1.Visible() && GetFocus() == hwnd())
    passedit.SetFocus();
  return result;
}

// --- Events and the password -----------------------------------------------

void PlayerWindow::StopTimersAndMusic() {
  // The timer belongs to the window and ends with it.
  Timer1.SetEnabled(false);
  ReleaseMusic();
}

void PlayerWindow::ReleaseMusic() {
  mp.Stop();
  logic_.DeleteMusicFile();
}

void PlayerWindow::AcceptPassword() {
  bool correct = false;
  {
    // The check takes a noticeable moment (the record's hash has many
    // rounds, and so has the package key, derived meanwhile).
    win::BusyCursor busy;
    // The entered password lives only in this buffer, which is wiped at once.
    const int length = GetWindowTextLengthW(passedit.hwnd());
    std::vector<wchar_t> entered(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(passedit.hwnd(), entered.data(), length + 1);
    correct = logic_.Unlock(std::u16string_view(reinterpret_cast<const char16_t*>(entered.data()),
                                                static_cast<std::size_t>(got > 0 ? got : 0)));
    SecureZero(entered.data(), entered.size() * sizeof(wchar_t));
  }
  passedit.SetText(L"");
  if (!correct) {
    win::CurrentPrompts().MessageBox(hwnd(), Tr(PlayerText::WrongPassword), kCaption, MB_OK | MB_ICONWARNING);
    return;
  }

  slides_.SetKey(logic_.Key());
  SetBorderStyle(win::BorderStyle::None);
  SetStayOnTop(true);
  SetWindowPos(hwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  HideCursorOnce();
  FillScreen();
  SetWindowColor(kBlack);
  GroupBox1.Hide();
  SetFocus();  // away from the hidden button, so that keys reach the show
  quorvex.Show();
  try {
    logic_.StartShow();
  } catch (const std::exception&) {
    // No error box in front of the audience: the show goes on as far as it
    // came (music and pictures that fail do not stop it in the first place).
  }
}

// --- Layout steps -------------------------------------------------------------

void PlayerWindow::SetWindowColor(COLORREF color) {
  SetColor(color);
  quorvex.view().SetColor(ToTColor(color));
}

void PlayerWindow::HideCursorOnce() {
  if (cursorHidden_) return;
  win::ShowMouseCursor(false);
  cursorHidden_ = true;
}

void PlayerWindow::FillScreen() { SetBoundsPx(0, 0, win::ScreenWidth(), win::ScreenHeight()); }

void PlayerWindow::CoverOtherMonitors() {
  // The show runs on the primary monitor only: one transition at a time at
  // full speed, rather than one per monitor sharing the processor.
  std::vector<RECT> others;
  EnumDisplayMonitors(nullptr, nullptr, &AddOtherMonitor, reinterpret_cast<LPARAM>(&others));
  for (const RECT& r : others) {
    auto cover = std::make_unique<win::Form>(win::Form::CreateArgs{
        .caption = L"LumiverPlayer", .border = win::BorderStyle::None, .stayOnTop = true, .color = kBlack});
    SetWindowPos(cover->hwnd(), HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    covers_.push_back(std::move(cover));
  }
}

bool PlayerWindow::EndOnInput(const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      break;
    case WM_MOUSEMOVE: {
      // On the screen, whichever of the windows the mouse is over.
      POINT at{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      ClientToScreen(msg.hwnd, &at);
      if (!mouse_.MovedTo(at.x, at.y)) return false;
      break;
    }
    default:
      return false;
  }
  Close();
  return true;
}

// --- PlayerHost -----------------------------------------------------------------

bool PlayerWindow::ClaimSingleInstance() {
  instance_ = std::make_unique<win::NamedEvent>(kInstanceEventName, 10);
  return instance_->Claimed();
}

void PlayerWindow::EndProcess() { ExitProcess(0); }

Path PlayerWindow::OwnExecutable() { return executable_.empty() ? OwnFileName() : executable_; }

Path PlayerWindow::OwnFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) throw std::runtime_error("cannot get the program's own file name: " + LastSystemErrorText());
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    // Cut off: try again with more room (long paths reach 32767 characters).
    if (path.size() >= 65536) throw std::runtime_error("the program's own file name is too long");
    path.resize(path.size() * 2);
  }
}

Path PlayerWindow::MusicFolder() {
  if (!musicFolder_.empty()) return musicFolder_;
  const DWORD needed = GetTempPathW(0, nullptr);
  if (needed == 0) throw std::runtime_error("no temporary-files folder: " + LastSystemErrorText());
  std::wstring temp(needed, L'\0');
  const DWORD n = GetTempPathW(needed, temp.data());
  if (n == 0 || n >= needed) throw std::runtime_error("no temporary-files folder: " + LastSystemErrorText());
  temp.resize(n);
  // A folder made by this process alone: a name that exists already is
  // never reused, whoever made it.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    // std::to_string, as std::to_wstring would bring MinGW's wide printf.
    Path folder = Path(temp) / kMusicFolderPrefix;
    folder += std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()) + "-" +
              std::to_string(attempt);
    if (CreateDirectoryW(folder.c_str(), nullptr)) {
      musicFolder_ = folder;
      return musicFolder_;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      throw std::runtime_error("cannot create the music folder: " + LastSystemErrorText());
  }
  throw std::runtime_error("cannot create the music folder: every name is taken");
}

void PlayerWindow::SetTransitionStep(int step) { quorvex.view().SetStep(step); }

void PlayerWindow::LayoutPasswordPrompt() {
  GroupBox1.Show();
  quorvex.Hide();
  SetBorderIcons(false, false);  // the system menu and the close button remain
  CenterOnScreen();
}

void PlayerWindow::LayoutFullScreenShow() {
  SetWindowColor(kBlack);
  SetBorderStyle(win::BorderStyle::None);
  SetWindowPos(hwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  HideCursorOnce();
  FillScreen();
  if (logic_.Mode == StartMode::Screensaver) {
    CoverOtherMonitors();
    // Where the mouse rests now: the move Windows reports when the window
    // appears under it is no move of the user's.
    POINT at;
    if (GetCursorPos(&at)) mouse_.MovedTo(at.x, at.y);
  }
  quorvex.Show();
}

void PlayerWindow::LayoutPreview() {
  SetWindowColor(kBlack);
  // A child of the given window, filling its client area.
  SetWindowLongPtrW(hwnd(), GWL_STYLE, WS_CHILD | WS_CLIPCHILDREN);
  SetWindowLongPtrW(hwnd(), GWL_EXSTYLE, WS_EX_CONTROLPARENT);
  if (!SetParent(hwnd(), previewParent_)) {
    EndProcess();
    return;
  }
  RECT area{};
  GetClientRect(previewParent_, &area);
  SetWindowPos(hwnd(), nullptr, 0, 0, area.right, area.bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // The system destroys the window with its parent, which ends the program.
  quorvex.Show();
}

void PlayerWindow::ReportDamagedPackage() {
  // The window has not been shown yet: the box stands on its own, with a
  // button on the task bar.
  win::CurrentPrompts().MessageBox(nullptr, Tr(PlayerText::DamagedSlideshow), kCaption, MB_OK | MB_ICONSTOP);
}

void PlayerWindow::ShowSlide(int index) {
  // Decoded for the control's client area, which the full-screen layout has
  // made the screen's size.
  RECT client{};
  GetClientRect(quorvex.hwnd(), &client);
  TSlideView& view = quorvex.view();
  const int frame = static_cast<int>(std::min<std::uint32_t>(view.FrameWidth(), 1u << 16));
  ShowSlideOn(view, slides_, index, client.right - client.left - 2 * frame, client.bottom - client.top - 2 * frame);
}

void PlayerWindow::ProcessMessages() { win::Application::Instance().ProcessMessages(); }

void PlayerWindow::CloseWindow() { Close(); }

void PlayerWindow::EnableSlideTimer() { Timer1.SetEnabled(true); }

void PlayerWindow::SetSlideTimerInterval(std::uint32_t ms) { Timer1.SetInterval(ms); }

void PlayerWindow::StartMusic() { mp.Play(logic_.MusicFile.wstring()); }

bool PlayerWindow::MusicFileExists() {
  return !logic_.MusicFile.empty() && GetFileAttributesW(logic_.MusicFile.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace lmv
