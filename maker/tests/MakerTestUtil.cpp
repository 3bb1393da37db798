/*
 * Creates the maker's windows in-process for tests and drives them through their message handlers,
 * then writes picture files and screenshots. Maker builds the main window first, because the about
 * box and options dialog take it as owner and it keeps raw pointers to both. ModalScript's 10 ms
 * timer ticks inside a form's modal loop, so WithDialog can create a script, call the blocking
 * `open`, and have `inside` run while the dialog is shown. The three picture writers all encode
 * the RGB bytes that Landscape generates, and SaveScreenshot copies the screen through DrawnPixels
 * before encoding a PNG with libpng's simplified API.
 */
#include "maker/tests/MakerTestUtil.h"

#include <shlobj.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "codec/tests/TestPictures.h"
#include "common/Language.h"
#include "common/Text.h"
#include "common/TextTable.h"
#include "maker/Texts.h"
#include "package/FileIO.h"
#include "win/Application.h"
#include "win/Dib.h"
#include "win/tests/TestUtil.h"

namespace lmv::test {

// ---------------------------------------------------------------- windows

namespace {

// Another maker (a test program run at the same time, say) holds the
// single-instance event: the test cannot go on, and must not pass silently.
[[noreturn]] void SecondInstanceInTest() {
  std::fprintf(stderr, "another maker holds the event \"LMV\"\n");
  std::fflush(stderr);
  // _Exit skips atexit handlers and stream flushing, which is why stderr is flushed just above.
  std::_Exit(3);
}

// Runs during static initialization, so the hook is in place before any test creates a MainWindow.
const bool kHooked = [] {
  MainWindow::EndSecondInstance = &SecondInstanceInTest;
  return true;
}();

}  // namespace

Maker::Maker() {
  EXPECT_TRUE(win::test::LanguageAsAsked());
  win::Application::Instance().SetTitle(Tr(MakerText::Title));
  main = std::make_unique<MainWindow>();
  about = std::make_unique<AboutBox>(*main);
  main->SetAboutBox(about.get());
  options = std::make_unique<OptionsDialog>(*main);
  main->SetOptionsDialog(options.get());
  // Pumping lets the windows finish showing and laying out before a test reads them.
  main->Show();
  win::test::Pump();
}

Maker::~Maker() {
  if (main) {
    main->SlideView1.view().Stop();
  }
  // The dialogs go before main, the reverse of their creation, since main holds pointers to them
  // and they were built with it as owner.
  options.reset();
  about.reset();
  main.reset();
  win::test::Pump();
}

bool Maker::WaitPreviewIdle(DWORD timeoutMs) {
  // WaitUntil polls the predicate and gives false if `timeoutMs` passes first.
  return win::test::WaitUntil([&] { return !main->SlideView1.view().Busy(); }, timeoutMs);
}

ModalScript::ModalScript(win::Form& form, std::function<void()> action) : form_(form), action_(std::move(action)) {
  timer_.onTimer = [this] {
    // Ticks before the form is modal and visible, or after it has closed, do nothing; the action
    // runs on the first tick that finds it shown.
    if (!form_.IsModal() || !form_.Visible()) return;
    if (!ran_) {
      ran_ = true;
      started_ = GetTickCount();
      action_();
      return;
    }
    // Unsigned DWORD subtraction keeps the elapsed time right across GetTickCount's wraparound.
    if (GetTickCount() - started_ > 10000) {
      watchdog_ = true;
      form_.Close();
    }
  };
}

bool WithDialog(Maker& k, const std::function<void(MainWindow&)>& open,
                const std::function<void(OptionsDialog&)>& inside) {
  // The script must exist before `open`, which blocks in the dialog's modal loop until the dialog
  // closes. Ran() is false when `open` never showed the dialog modally.
  ModalScript script(k.f(), [&] { inside(k.f()); });
  open(k.m());
  EXPECT_FALSE(script.ClosedByWatchdog()) << "the dialog was left open";
  EXPECT_FALSE(k.f().Visible());
  return script.Ran();
}

void Type(win::Edit& edit, const std::wstring& text) {
  edit.SetFocus();
  // An lParam of 1 is a repeat count of one, so each character is handled as a single typed key.
  for (wchar_t c : text) SendMessageW(edit.hwnd(), WM_CHAR, c, 1);
}

void Erase(win::Edit& edit) {
  edit.SetFocus();
  // The range 0 to -1 selects all text, so the Delete and Backspace that follow act on the whole
  // of it.
  SendMessageW(edit.hwnd(), EM_SETSEL, 0, -1);
  SendMessageW(edit.hwnd(), WM_KEYDOWN, VK_DELETE, 0);
  SendMessageW(edit.hwnd(), WM_CHAR, VK_BACK, 1);
}

// The prompt that was current is saved before this one is installed, and the destructor puts it
// back.
ScriptedPasswordPrompt::ScriptedPasswordPrompt() : previous_(&CurrentPasswordPrompt()) { SetPasswordPrompt(this); }

ScriptedPasswordPrompt::~ScriptedPasswordPrompt() { SetPasswordPrompt(previous_); }

bool ScriptedPasswordPrompt::Ask(win::Form& owner, const PasswordCheck& check) {
  // A question counts once however many entries it takes. With queued answers "a" then "b" and a
  // check that accepts only "b", the verdicts are {false, true} and the result is true. A queued
  // empty optional returns false and records no verdict.
  ++shown_;
  for (;;) {
    if (answers_.empty()) throw std::logic_error("the password prompt has no answer queued");
    const std::optional<std::u16string> entry = std::move(answers_.front());
    answers_.pop_front();
    if (!entry) return false;
    const bool taken = check(owner.hwnd(), *entry);
    verdicts_.push_back(taken);
    if (taken) return true;
  }
}

// ---------------------------------------------------------------- files

TempFolder::TempFolder(const std::wstring& name) {
  // The process id in the name keeps test programs running at the same time apart.
  path_ = GetTempDir() + L"lmv-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
  CreateDirectoryW(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() {
  // SHFileOperation wants the path ended by two NULs.
  std::wstring from = path_;
  // c_str already supplies one terminating NUL; this adds the second.
  from.push_back(L'\0');
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  // FOF_NO_UI shows no confirmation, progress or error dialog.
  op.fFlags = FOF_NO_UI;
  SHFileOperationW(&op);
}

namespace {

// Sky, sun and hills: something that looks like a photo in the preview.
std::vector<std::uint8_t> Landscape(int w, int h, int tint) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double fy = static_cast<double>(y) / h, fx = static_cast<double>(x) / w;
      // The sky fades from (90,150,250) at the top to about (210,230,250) at the bottom.
      int r = static_cast<int>(90 + 120 * fy), g = static_cast<int>(150 + 80 * fy), b = 250;
      // The hill line lies between 0.47 and 0.77 of the height. `tint` shifts its phase, so
      // pictures of different tints differ.
      double hill = 0.62 + 0.1 * std::sin(fx * 6.0 + tint) + 0.05 * std::sin(fx * 17.0);
      // The vertical distance is scaled by h/w so that the sun is round in pixels.
      double sun = std::hypot(fx - 0.72, (fy - 0.25) * h / w);
      if (sun < 0.08) {
        r = 255;
        g = 205;
        b = 60;
      }
      if (fy > hill) {
        // This parses as (tint*30)%120: tint 0 gives red 40 and tint 1 gives 70, while tint 4
        // wraps back to 40.
        r = 40 + tint * 30 % 120;
        g = static_cast<int>(140 - 50 * fy);
        b = 50;
      }
      // Pixels are stored row by row, three bytes each in R, G, B order.
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = static_cast<std::uint8_t>(r);
      p[1] = static_cast<std::uint8_t>(g);
      p[2] = static_cast<std::uint8_t>(b);
    }
  return rgb;
}

void WriteBytes(const std::wstring& path, const void* data, std::size_t size) {
  File f = File::Open(Path(path), File::Mode::CreateOrReplace);
  f.Write(data, size);
  f.Close();
}

}  // namespace

void WriteJpeg(const std::wstring& path, int width, int height, int tint) {
  JpegSource s;
  s.width = width;
  s.height = height;
  s.samples = Landscape(width, height, tint);
  Bytes b = EncodeJpeg(s);
  WriteBytes(path, b.data(), b.size());
}

void WritePng(const std::wstring& path, int width, int height, int tint) {
  PngSource s;
  s.width = width;
  s.height = height;
  auto rgb = Landscape(width, height, tint);
  // Row y is the byte range [y*w*3, (y+1)*w*3) of the landscape.
  for (int y = 0; y < height; ++y)
    s.rows.emplace_back(rgb.begin() + static_cast<std::ptrdiff_t>(y) * width * 3,
                        rgb.begin() + static_cast<std::ptrdiff_t>(y + 1) * width * 3);
  Bytes b = EncodePng(s);
  WriteBytes(path, b.data(), b.size());
}

void WriteBmp(const std::wstring& path, int width, int height, int tint) {
  auto rgb = Landscape(width, height, tint);
  // Rows are padded to a multiple of four bytes; width 5 gives 15 bytes, padded to 16.
  const int stride = (width * 3 + 3) & ~3;
  ByteWriter w;
  // The file header holds "BM", the total size, and a pixel offset of 54 (14 header bytes plus 40
  // info bytes).
  w.text("BM").u32(static_cast<std::uint32_t>(54 + stride * height)).u32(0).u32(54);
  // A positive height makes the rows bottom-up; 1 plane, 24 bits per pixel.
  w.u32(40).u32(static_cast<std::uint32_t>(width)).u32(static_cast<std::uint32_t>(height)).u16(1).u16(24);
  // No compression, the image size, 2835 pixels per metre on both axes, and no palette.
  w.u32(0).u32(static_cast<std::uint32_t>(stride * height)).u32(2835).u32(2835).u32(0).u32(0);
  // The rows go last-first to match the bottom-up height, each pixel in B, G, R order.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      w.u8(p[2]).u8(p[1]).u8(p[0]);
    }
    for (int pad = width * 3; pad < stride; ++pad) w.u8(0);
  }
  Bytes b = w.take();
  WriteBytes(path, b.data(), b.size());
}

void WriteText(const std::wstring& path, const std::string& text) { WriteBytes(path, text.data(), text.size()); }

void ClickWindow(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  // Client coordinates of the centre; SendMessage calls the handler directly instead of going
  // through the input queue.
  const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

void Command(win::Form& form, win::MenuItem* item) {
  // A high word of 0 marks the command as coming from a menu.
  SendMessageW(form.hwnd(), WM_COMMAND, MAKEWPARAM(item->Id(), 0), 0);
}

HGLOBAL MakeDrop(const std::vector<std::wstring>& paths) {
  // The count starts at 1 for the NUL that ends the list, and each path adds its length plus its
  // own NUL. {"a.jpg"} needs 7 characters.
  std::size_t chars = 1;
  for (const auto& p : paths) chars += p.size() + 1;
  // GHND memory is zero-filled, so the drop point and fNC stay zero.
  HGLOBAL h = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(h));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
  for (const auto& p : paths) {
    std::memcpy(out, p.c_str(), (p.size() + 1) * sizeof(wchar_t));
    out += p.size() + 1;
  }
  *out = L'\0';
  GlobalUnlock(h);
  return h;
}

// ---------------------------------------------------------------- screenshots

std::wstring ProgramFolder() { return GetExeDir(); }

std::vector<std::uint32_t> DrawnPixels(int width, int height, const std::function<void(HDC)>& draw) {
  win::WindowDc screen(nullptr);
  win::MemoryDc mem(screen);
  win::DibSection dib(width, height, win::RowOrder::TopDown, screen);
  if (!dib) throw std::runtime_error("no DIB section for the pixels");
  {
    win::SelectObjectScope select(mem, dib.get());
    draw(mem);
    // GdiFlush makes batched drawing reach the DIB's bits before they are read.
    GdiFlush();
  }
  const std::uint32_t* px = dib.Pixels();
  std::vector<std::uint32_t> pixels(px, px + static_cast<std::size_t>(width) * height);
  // The top byte is cleared so pixels compare as 0x00RRGGBB.
  for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

std::wstring SaveScreenshot(HWND hwnd, const std::wstring& name) {
  // The window is fully repainted and messages are pumped, because the copy comes from the screen
  // and shows whatever lies over the window.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  win::test::Pump();
  RECT r;
  GetWindowRect(hwnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const std::vector<std::uint32_t> px = DrawnPixels(w, h, [&](HDC dc) {
    HDC screen = GetDC(nullptr);
    BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
  });
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  bool uniform = true;
  for (int i = 0; i < w * h; ++i) {
    rgb[i * 3] = static_cast<std::uint8_t>(px[i] >> 16);
    rgb[i * 3 + 1] = static_cast<std::uint8_t>(px[i] >> 8);
    rgb[i * 3 + 2] = static_cast<std::uint8_t>(px[i]);
    // Stays true only if every pixel equals the first.
    uniform &= px[i] == px[0];
  }
  EXPECT_FALSE(uniform) << "the screenshot " << ToUtf8(name) << " shows nothing";

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first call, with no buffer, only reports the size needed; the second call writes the PNG
  // and resize trims it to the final size.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
  std::string png(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr));
  png.resize(size);
  std::wstring folder = ProgramFolder() + L"\\screenshots";
  CreateDirectoryW(folder.c_str(), nullptr);
  std::wstring path = folder + L"\\" + name;
  WriteBytes(path, png.data(), png.size());
  return path;
}

// ---------------------------------------------------------------- texts

std::wstring InLanguage(const std::wstring& russian, const std::wstring& english) {
  // Any language other than Russian gets the English text.
  return CurrentLanguage() == Language::Russian ? russian : english;
}

std::wstring CountCaption(std::size_t n) {
  return FormatText(Tr(MakerText::PictureCount), {std::to_wstring(n)});
}

}  // namespace lmv::test
