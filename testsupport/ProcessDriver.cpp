/*
 * Drives another process from outside for end-to-end tests. Process starts a program with
 * CreateProcessW, optionally giving it its own TMP and TEMP folder, and keeps its handle and id;
 * its wait methods poll through WaitFor, whose limits are scaled once by LMV_WAIT_SCALE. The
 * window helpers enumerate the process's windows and reach them with posted or sent messages,
 * while PressKeys uses SendInput after bringing the window to the foreground. Measure gathers
 * memory and handle figures, and falls back to the system handle list, the PEB's GDI table and a
 * count of windows when the usual calls give zero. Screenshot copies the screen into a Bitmap for
 * CentredOnBlack and ScreenIsBlack to check, and Scratch creates a per-test folder and removes it
 * afterwards.
 */
#include "testsupport/ProcessDriver.h"

#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "win/Dib.h"
#include "win/Text.h"

namespace lmv::driver {

fs::path FromBuildPath(const char* text) {
  std::wstring p = win::ToWide(text);
  // Only a path that starts with a slash is rewritten: "/home/a/lmv.exe" becomes
  // "Z:\home\a\lmv.exe". A path with a drive letter, or a relative path, passes through unchanged.
  if (!p.empty() && p[0] == L'/') {
    std::replace(p.begin(), p.end(), L'/', L'\\');
    p = L"Z:" + p;
  }
  return p;
}

fs::path ProgramUnderTest(const char* variable, const char* built) {
  const char* given = std::getenv(variable);
  // An unset variable and an empty one both fall back to the program that was built.
  if (!given || !*given) return FromBuildPath(built);
  // Said once, so that a run meant for other programs shows it got them.
  std::printf("%s: testing %s\n", variable, given);
  return FromBuildPath(given);
}

namespace {

DWORD Scaled(DWORD timeoutMs) {
  // Read once, on the first wait. Text that is not a number makes strtol give 0, and any value
  // outside 1 to 20 leaves the scale at 1, so LMV_WAIT_SCALE=50 waits as if it were unset.
  static const DWORD scale = [] {
    const char* text = std::getenv("LMV_WAIT_SCALE");
    const long v = text ? std::strtol(text, nullptr, 10) : 1;
    return static_cast<DWORD>(v >= 1 && v <= 20 ? v : 1);
  }();
  // INFINITE is kept as it is, because multiplying it would wrap to a finite DWORD. For example,
  // 30000 with scale 3 becomes 90000 ms.
  return timeoutMs == INFINITE ? INFINITE : timeoutMs * scale;
}

}  // namespace

bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs, DWORD pollMs) {
  timeoutMs = Scaled(timeoutMs);
  const ULONGLONG start = GetTickCount64();
  while (!done()) {
    // Once the time has passed, done is asked one last time, so a condition met during the final
    // Sleep still counts as success.
    if (GetTickCount64() - start > timeoutMs) return done();
    Sleep(pollMs);
  }
  return true;
}

// --- Windows ---------------------------------------------------------------------

std::wstring ClassOf(HWND h) {
  wchar_t name[256] = {};
  GetClassNameW(h, name, 256);
  return name;
}

std::wstring TextOf(HWND h) {
  wchar_t text[512] = {};
  // A hung window makes this give up after five seconds with empty text instead of blocking the
  // test. Longer texts are cut at 511 characters.
  SendMessageTimeoutW(h, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
  return text;
}

std::vector<HWND> TopLevelWindowsOf(DWORD pid, bool visibleOnly) {
  struct Ctx {
    DWORD pid;
    bool visibleOnly;
    std::vector<HWND> found;
  } ctx{pid, visibleOnly, {}};
  // The callback reaches ctx through the LPARAM. Returning TRUE keeps the enumeration going over
  // every top-level window.
  EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* c = reinterpret_cast<Ctx*>(lp);
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        if (owner == c->pid && (!c->visibleOnly || IsWindowVisible(h))) c->found.push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&ctx));
  return ctx.found;
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> found;
  // EnumChildWindows also visits grandchildren, so the list holds every descendant, not only the
  // direct children.
  EnumChildWindows(
      parent,
      [](HWND h, LPARAM lp) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND ChildWithText(HWND parent, const std::wstring& text) {
  for (HWND h : ChildrenOf(parent))
    if (TextOf(h) == text) return h;
  return nullptr;
}

HWND ChildOfClass(HWND parent, const std::wstring& cls) {
  for (HWND h : ChildrenOf(parent))
    if (ClassOf(h) == cls) return h;
  return nullptr;
}

void PostKey(HWND h, int key) {
  PostMessageW(h, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
  PostMessageW(h, WM_KEYUP, static_cast<WPARAM>(key), 0xC0000001);
}

void PostClick(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  // The centre in client coordinates: a 200 x 100 client area is clicked at (100, 50).
  const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(h, WM_LBUTTONUP, 0, at);
}

void TypeText(HWND edit, const std::wstring& text) {
  // Each WM_CHAR is sent, so it is handled before the next character goes.
  for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 1);
}

void PressKeys(HWND window, std::initializer_list<WORD> keys) {
  SetForegroundWindow(window);
  // Waits up to five seconds for the focus to move; the keys are sent even if it never does.
  WaitFor([&] { return GetForegroundWindow() == window; }, 5000);
  std::vector<INPUT> in;
  for (WORD k : keys) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    in.push_back(i);
  }
  // Releases go in reverse order, so Ctrl, Shift, S are released as S, Shift, Ctrl.
  for (auto it = keys.end(); it != keys.begin();) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = *--it;
    i.ki.dwFlags = KEYEVENTF_KEYUP;
    in.push_back(i);
  }
  // A single SendInput call delivers all presses and releases as one batch, so other input cannot
  // come between them.
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

bool AnswerFileDialog(HWND dialog, const std::wstring& name) {
  HWND edit = nullptr;
  for (HWND h : ChildrenOf(dialog)) {
    // The first visible, enabled edit control is taken as the name field; hidden ones are passed
    // over.
    if (ClassOf(h) == L"Edit" && IsWindowVisible(h) && IsWindowEnabled(h)) {
      edit = h;
      break;
    }
  }
  if (!edit) return false;
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  // The dialog counts as answered when it is either destroyed or only hidden.
  return WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000);
}

// --- The screen ---------------------------------------------------------------------

Bitmap Screenshot(HWND window) {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // GetClientRect gives a rectangle at (0, 0), so right and bottom are the width and height.
  if (window) GetClientRect(window, &area);
  const int w = area.right, h = area.bottom;
  win::WindowDc screen(window);
  win::MemoryDc mem(screen);
  win::DibSection dib(w, h, win::RowOrder::BottomUp, screen);  // the row order of Bitmap
  Bitmap out(w, h);
  if (!dib) return out;
  {
    win::SelectObjectScope select(mem, dib.get());
    BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    // Makes the BitBlt reach the DIB's memory before it is copied out below.
    GdiFlush();
  }
  std::memcpy(out.PixelRun(), dib.Pixels(), out.PixelCount() * sizeof(Pixel));
  // Clears the top byte so that only the 24 colour bits remain.
  for (std::size_t i = 0; i < out.PixelCount(); ++i) out.PixelRun()[i] &= 0xFFFFFF;
  return out;
}

std::string CentredOnBlack(const Bitmap& screen, const Bitmap& picture, int tolerance) {
  // Integer halves: a 320 x 240 picture on a 1024 x 768 screen starts at (352, 264).
  const int left = (screen.Width() - picture.Width()) / 2, top = (screen.Height() - picture.Height()) / 2;
  for (int y = 0; y < screen.Height(); ++y) {
    for (int x = 0; x < screen.Width(); ++x) {
      const bool inside = x >= left && x < left + picture.Width() && y >= top && y < top + picture.Height();
      const Pixel want = inside ? picture.PixelAt(x - left, y - top) : 0;
      const Pixel got = screen.PixelAt(x, y);
      // The largest difference over the three channels decides: 102030 against 102036 differs by 6
      // in one channel, so it passes with tolerance 6.
      const int d = std::max({std::abs(RedOf(got) - RedOf(want)), std::abs(GreenOf(got) - GreenOf(want)),
                              std::abs(BlueOf(got) - BlueOf(want))});
      // Stops at the first failing pixel, scanning row by row from the top of the Bitmap.
      if (d > tolerance) {
        char text[160];
        std::snprintf(text, sizeof text, "screen pixel (%d, %d) is %06X, expected %06X (%s)", x, y,
                      static_cast<unsigned>(got), static_cast<unsigned>(want), inside ? "picture" : "black");
        return text;
      }
    }
  }
  return {};
}

bool ScreenIsBlack(const Bitmap& screen) {
  const Pixel* p = screen.PixelRun();
  // A screen with no pixels counts as black, because all_of holds over an empty range.
  return std::all_of(p, p + screen.PixelCount(), [](Pixel x) { return (x & 0xFFFFFF) == 0; });
}

// --- Figures -----------------------------------------------------------------------

namespace {

using NtQuerySystemInformationFn = NTSTATUS(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
using NtQueryInformationProcessFn = NTSTATUS(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);

template <class Fn>
Fn NtFunction(const char* name) {
  // Looked up by name in ntdll at run time; the result is null when the export is missing, which
  // both callers check.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// The system's list of handles (SystemHandleInformation), counted for one process.
std::uint32_t HandlesFromSystemList(DWORD pid) {
  struct Entry {
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ULONG access;
  };
  struct List {
    ULONG count;
    Entry entries[1];
  };
  static const auto query = NtFunction<NtQuerySystemInformationFn>("NtQuerySystemInformation");
  if (!query) return 0;
  std::vector<char> buffer(1 << 20);
  NTSTATUS status;
  ULONG needed = 0;
  constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
  // Doubles the buffer from 1 MiB (2, 4, 8 MiB and so on) for as long as the system reports it too
  // small.
  while ((status = query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &needed)) == kInfoLengthMismatch) {
    buffer.resize(buffer.size() * 2);
  }
  // Any other failure reports zero handles rather than a partial count.
  if (status != 0) return 0;
  const auto* list = reinterpret_cast<const List*>(buffer.data());
  std::uint32_t n = 0;
  // The list covers every process's handles, so the entries are filtered by owner id.
  for (ULONG i = 0; i < list->count; ++i)
    if (list->entries[i].ownerPid == pid) ++n;
  return n;
}

// The GDI objects in use in the process's GDI handle table, which its PEB
// points at: on Windows one table for all processes whose entries carry the
// owner's id, under wine a table of the process's own.
std::uint32_t GdiObjectsFromHandleTable(HANDLE process, DWORD pid) {
  struct Cell {
    void* kernel;
    USHORT pid;
    USHORT count;
    USHORT upper;
    USHORT type;
    void* user;
  };
  static const auto query = NtFunction<NtQueryInformationProcessFn>("NtQueryInformationProcess");
  if (!query) return 0;
  PROCESS_BASIC_INFORMATION basic{};
  // Class 0 asks for the basic information, whose PEB address leads to the table.
  if (query(process, 0, &basic, sizeof basic, nullptr) != 0 || !basic.PebBaseAddress) return 0;
#ifdef _WIN64
  constexpr std::size_t kTableField = 0xF8;
#else
  constexpr std::size_t kTableField = 0x94;
#endif
  void* table = nullptr;
  SIZE_T got = 0;
  if (!ReadProcessMemory(process, reinterpret_cast<const char*>(basic.PebBaseAddress) + kTableField, &table,
                         sizeof table, &got) ||
      !table) {
    return 0;
  }
  std::vector<Cell> cells(65536);
  if (!ReadProcessMemory(process, table, cells.data(), cells.size() * sizeof(Cell), &got)) return 0;
  // Keeps only the whole cells that were actually read.
  cells.resize(got / sizeof(Cell));
  // If any used cell carries an owner id, the table is treated as shared and filtered by pid;
  // otherwise every used cell counts.
  const bool owned = std::any_of(cells.begin(), cells.end(), [](const Cell& c) { return c.type && c.pid; });
  std::uint32_t n = 0;
  for (const Cell& c : cells)
    if (c.type && (!owned || c.pid == static_cast<USHORT>(pid))) ++n;
  return n;
}

// Every window of the process: top-level ones, their children, and message-only ones.
std::uint32_t WindowsOf(DWORD pid) {
  std::uint32_t n = 0;
  // Each top-level window counts once, plus all of its descendants.
  for (HWND top : TopLevelWindowsOf(pid, false)) n += 1 + static_cast<std::uint32_t>(ChildrenOf(top).size());
  // EnumWindows does not list message-only windows, so they are walked separately under
  // HWND_MESSAGE.
  for (HWND h = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); h;
       h = FindWindowExW(HWND_MESSAGE, h, nullptr, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    if (owner == pid) ++n;
  }
  return n;
}

}  // namespace

Figures Measure(HANDLE process, DWORD pid) {
  Figures f;
  PROCESS_MEMORY_COUNTERS_EX m{};
  m.cb = sizeof m;
  // If this call fails, the four memory figures stay zero.
  if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m)) {
    f.workingSet = m.WorkingSetSize;
    f.peakWorkingSet = m.PeakWorkingSetSize;
    // PagefileUsage is the commit charge, which PrivateUsage repeats where the
    // system fills it in.
    f.privateBytes = std::max<std::uint64_t>(m.PrivateUsage, m.PagefileUsage);
    f.peakPrivateBytes = m.PeakPagefileUsage;
  }
  DWORD handles = 0;
  // A failed call and a count of zero both fall back to the system list.
  f.handles = GetProcessHandleCount(process, &handles) && handles ? handles : HandlesFromSystemList(pid);
  f.gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
  if (f.gdiObjects == 0) f.gdiObjects = GdiObjectsFromHandleTable(process, pid);
  f.userObjects = GetGuiResources(process, GR_USEROBJECTS);
  if (f.userObjects == 0) f.userObjects = WindowsOf(pid);
  return f;
}

std::string Describe(const Figures& f) {
  char text[256];
  // Sizes are printed in MiB: 52428800 bytes shows as 50.0 MB.
  std::snprintf(text, sizeof text,
                "working set %.1f MB (peak %.1f), private %.1f MB (peak %.1f), %u handles, %u GDI, %u USER",
                f.workingSet / 1048576.0, f.peakWorkingSet / 1048576.0, f.privateBytes / 1048576.0,
                f.peakPrivateBytes / 1048576.0, f.handles, f.gdiObjects, f.userObjects);
  return text;
}

std::vector<std::uintptr_t> FindInMemory(HANDLE process, std::string_view needle, std::size_t limit) {
  std::vector<std::uintptr_t> found;
  // An empty needle returns no places rather than a match at every address.
  if (needle.empty()) return found;
  const std::boyer_moore_horspool_searcher search(needle.begin(), needle.end());
  std::vector<char> buffer;
  MEMORY_BASIC_INFORMATION info{};
  // Walks the address space region by region from address zero until VirtualQueryEx fails past the
  // last region.
  for (const char* at = nullptr; VirtualQueryEx(process, at, &info, sizeof info) == sizeof info;
       at = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
    const DWORD p = info.Protect;
    const bool readable = info.State == MEM_COMMIT && !(p & (PAGE_NOACCESS | PAGE_GUARD)) &&
                          (p & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                                PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY));
    if (!readable) continue;
    // In pieces, overlapping by the needle's length so that none is missed at a seam.
    constexpr std::size_t kPiece = 16u << 20;
    const char* base = static_cast<const char*>(info.BaseAddress);
    for (std::size_t offset = 0; offset < info.RegionSize; offset += kPiece) {
      // With a 4-byte needle, each piece reads 16 MiB plus 3 bytes; the last piece reads only what
      // is left.
      const std::size_t n = std::min(info.RegionSize - offset, kPiece + needle.size() - 1);
      buffer.resize(n);
      SIZE_T got = 0;
      // An unreadable piece is skipped, but the rest of the region is still tried.
      if (!ReadProcessMemory(process, base + offset, buffer.data(), n, &got) || got == 0) continue;
      // Each search resumes one byte past the last match, so overlapping occurrences are all
      // reported.
      for (auto it = buffer.begin(), end = buffer.begin() + static_cast<std::ptrdiff_t>(got);;) {
        it = std::search(it, end, search);
        // A match that starts at or after kPiece lies in the overlap and is found again by the
        // next piece, so it is not counted twice.
        if (it == end || static_cast<std::size_t>(it - buffer.begin()) >= kPiece) break;  // the next piece has it
        found.push_back(reinterpret_cast<std::uintptr_t>(base + offset) + static_cast<std::uintptr_t>(it - buffer.begin()));
        // Ends the whole scan as soon as limit places are known.
        if (found.size() >= limit) return found;
        ++it;
      }
    }
  }
  return found;
}

bool IsCrashExitCode(DWORD code) {
  // NTSTATUS warnings and errors (access violation C0000005, breakpoint
  // 80000003, stack overflow C00000FD ...), the fatal-exit status abort()
  // may end with, and the runtime's abort code 3.
  return code >= 0x80000000u || code == 0x40000015u || code == 3;
}

std::vector<DWORD> CrashDebuggers() {
  std::vector<DWORD> found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    std::wstring name = entry.szExeFile;
    // Lowered in place so the comparison ignores case, as with WerFault.exe.
    CharLowerW(name.data());
    if (name == L"winedbg.exe" || name == L"werfault.exe") found.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return found;
}

void EndCrashDebuggers() {
  for (DWORD pid : CrashDebuggers()) {
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
      TerminateProcess(h, 1);
      WaitForSingleObject(h, 5000);
      CloseHandle(h);
    }
  }
}

// --- Process -----------------------------------------------------------------------------

namespace {

std::vector<wchar_t> EnvironmentWithTemp(const std::wstring& temp) {
  std::vector<wchar_t> block;
  wchar_t* env = GetEnvironmentStringsW();
  // The block is a run of NUL-terminated strings ended by an empty one, where the walk stops.
  for (const wchar_t* p = env; *p; p += wcslen(p) + 1) {
    std::wstring entry = p;
    // Five upper-cased characters are enough to tell TMP= and TEMP= apart from a name such as
    // TEMPDIR.
    std::wstring upper = entry.substr(0, 5);
    CharUpperW(upper.data());
    if (upper.starts_with(L"TMP=") || upper.starts_with(L"TEMP=")) continue;
    block.insert(block.end(), entry.begin(), entry.end());
    block.push_back(L'\0');
  }
  FreeEnvironmentStringsW(env);
  for (const std::wstring& entry : {L"TMP=" + temp, L"TEMP=" + temp}) {
    block.insert(block.end(), entry.begin(), entry.end());
    block.push_back(L'\0');
  }
  // The extra NUL ends the block.
  block.push_back(L'\0');
  return block;
}

}  // namespace

Process::Process(const fs::path& exe, const fs::path& temp, const fs::path& workingDir,
                 const std::wstring& arguments) {
  // The quotes keep a path with spaces as one argument.
  std::wstring command = L"\"" + exe.wstring() + L"\"";
  if (!arguments.empty()) command += L" " + arguments;
  std::vector<wchar_t> environment;
  if (!temp.empty()) environment = EnvironmentWithTemp(temp.wstring());
  // The working folder is workingDir, else temp, else the program's own folder.
  const fs::path dir = !workingDir.empty() ? workingDir : !temp.empty() ? temp : exe.parent_path();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CREATE_UNICODE_ENVIRONMENT matches the wide block; a null environment makes the child inherit
  // this process's environment.
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      environment.empty() ? nullptr : environment.data(), dir.c_str(), &si, &pi)) {
    // On failure process_ stays null, so Started is false and the destructor does nothing.
    return;
  }
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  pid_ = pi.dwProcessId;
}

Process::~Process() {
  if (!process_) return;
  // Ends a process that is still running, so a failed test does not leave it behind.
  if (Running()) Terminate();
  CloseHandle(process_);
}

// A zero wait only tests whether the process has already ended.
bool Process::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

bool Process::WaitForExit(DWORD timeoutMs) {
  return process_ && WaitForSingleObject(process_, Scaled(timeoutMs)) == WAIT_OBJECT_0;
}

DWORD Process::ExitCode() const {
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

void Process::Terminate(UINT code) {
  if (!process_) return;
  TerminateProcess(process_, code);
  // Waits up to ten seconds for the process to end after the request.
  WaitForSingleObject(process_, 10000);
}

HWND Process::WaitForWindow(const std::wstring& cls, const std::function<bool(HWND)>& also, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitFor(
      [&] {
        // If several windows match, the last one listed is returned.
        for (HWND h : TopLevelWindowsOf(pid_))
          if (ClassOf(h) == cls && (!also || also(h))) found = h;
        // Also stops once the process has ended, so a program that exits early does not cost the
        // whole timeout.
        return found != nullptr || !Running();
      },
      timeoutMs);
  return found;
}

HWND Process::WaitForTitled(const std::wstring& cls, const std::wstring& title, DWORD timeoutMs) {
  return WaitForWindow(cls, [&](HWND h) { return TextOf(h) == title; }, timeoutMs);
}

HWND Process::WaitForMessageBox(const std::wstring& caption, const std::wstring& text, DWORD timeoutMs) {
  // Message boxes have the class #32770; the caption is the window's own text and the message is a
  // child's text.
  return WaitForWindow(
      L"#32770", [&](HWND h) { return TextOf(h) == caption && ChildWithText(h, text) != nullptr; }, timeoutMs);
}

std::vector<HWND> Process::Dialogs() const {
  std::vector<HWND> found;
  // Only visible windows are considered, because TopLevelWindowsOf filters on visibility by
  // default.
  for (HWND h : TopLevelWindowsOf(pid_))
    if (ClassOf(h) == L"#32770") found.push_back(h);
  return found;
}

// --- Scratch -------------------------------------------------------------------------------

Scratch::Scratch(const std::wstring& prefix) {
  static std::atomic<int> counter{0};
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  // The process id plus a counter shared by all Scratch objects keeps folders apart, e.g.
  // lmv-soak-1234-0 and then lmv-soak-1234-1.
  path_ = fs::path(temp) / (prefix + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++));
  fs::create_directories(path_);
}

Scratch::~Scratch() {
  std::error_code ec;
  // Uses the error_code overload, so a folder that cannot be removed is left in place and the
  // destructor does not throw.
  fs::remove_all(path_, ec);
}

}  // namespace lmv::driver
