/*
 * Routes every prompt through one replaceable Prompts object and implements the system's own. The
 * open and save dialogs share RunFileDialog, which turns FileDialogOptions into an OPENFILENAMEW
 * and a wide answer buffer; OpenFiles splits a multi-select answer with ParseMultiSelect.
 * BrowseFolder wraps the shell's folder dialog in COM setup and in the windows
 * DisableThreadWindows disables. Choose builds a task dialog whose button IDs map back to indexes.
 * CurrentPrompts returns the installed object, or a SystemPrompts made on first use, and
 * SetPrompts swaps the pointer without owning it.
 */
#include "win/Prompt.h"

#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "win/Application.h"

namespace lmv::win {

namespace {

SystemPrompts& System() {
  // Built on first use and kept to the end of the program.
  static SystemPrompts system;
  return system;
}

// Null while no test prompts are installed; the pointer is not owned, so whoever installs prompts
// keeps them alive while they are in force.
Prompts* g_prompts = nullptr;

// A drive path ("C:...") or a UNC path ("\\server\..."); such a name in a multi-select answer is
// used without the folder.
bool IsAbsolute(const std::wstring& p) {
  return (p.size() >= 2 && p[1] == L':') || (p.size() >= 2 && p[0] == L'\\' && p[1] == L'\\');
}

DWORD DialogFlags(const FileDialogOptions& o) {
  // OFN_EXPLORER is always set, which also makes a multi-select answer NUL-separated;
  // OFN_NOCHANGEDIR leaves the process's current directory where it was.
  DWORD f = OFN_EXPLORER | OFN_NOCHANGEDIR;
  if (o.resizable) f |= OFN_ENABLESIZING;
  if (o.hideReadOnly) f |= OFN_HIDEREADONLY;
  if (o.pathMustExist) f |= OFN_PATHMUSTEXIST;
  if (o.fileMustExist) f |= OFN_FILEMUSTEXIST;
  if (o.noDereferenceLinks) f |= OFN_NODEREFERENCELINKS;
  if (o.multiSelect) f |= OFN_ALLOWMULTISELECT;
  if (o.overwritePrompt) f |= OFN_OVERWRITEPROMPT;
  return f;
}

// Runs the open or save dialog; the buffer holds the answer.
bool RunFileDialog(HWND owner, const FileDialogOptions& o, bool save, std::vector<wchar_t>& buffer) {
  // Kept in a local so its NUL-separated text outlives the dialog call that points at it.
  std::wstring filter = FilterToWin32(o.filter);
  // A multi-select answer lists every name: leave plenty of room.
  buffer.assign(o.multiSelect ? (1u << 20) : 32768u, L'\0');
  // At most size - 1 characters are copied, so the zero-filled buffer still ends in a NUL; a
  // longer initial name is cut.
  o.fileName.copy(buffer.data(), std::min(o.fileName.size(), buffer.size() - 1));
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = o.filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(o.filterIndex);
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = o.initialDir.empty() ? nullptr : o.initialDir.c_str();
  ofn.lpstrTitle = o.title.empty() ? nullptr : o.title.c_str();
  ofn.lpstrDefExt = o.defaultExt.empty() ? nullptr : o.defaultExt.c_str();
  ofn.Flags = DialogFlags(o);
  BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  // A false result with no extended error is the user's cancel; any other code, such as a buffer
  // too small for the chosen names, throws.
  if (!ok) {
    DWORD err = CommDlgExtendedError();
    if (err != 0) throw std::runtime_error("The file dialog failed (error " + std::to_string(err) + ")");
    return false;
  }
  return true;
}

}  // namespace

Prompts& CurrentPrompts() { return g_prompts ? *g_prompts : System(); }

Prompts* SetPrompts(Prompts* prompts) {
  Prompts* previous = g_prompts;
  g_prompts = prompts;
  return previous;
}

std::wstring FilterToWin32(std::wstring_view filter) {
  // An empty filter becomes just the two NULs, but RunFileDialog passes no filter at all in that
  // case.
  std::wstring out(filter);
  for (auto& c : out)
    if (c == L'|') c = L'\0';
  out.push_back(L'\0');
  out.push_back(L'\0');
  return out;
}

std::vector<std::wstring> ParseMultiSelect(const wchar_t* buffer) {
  std::vector<std::wstring> parts;
  const wchar_t* p = buffer;
  // Splits at each NUL until an empty string, which is the closing double NUL; an empty buffer
  // gives an empty list.
  while (*p) {
    std::wstring s(p);
    p += s.size() + 1;
    parts.push_back(std::move(s));
  }
  // One part is the single-path answer and goes back as it is.
  if (parts.size() <= 1) return parts;
  std::wstring folder = parts[0];
  std::vector<std::wstring> paths;
  // Example: "C:\dir\0a.txt\0b.txt\0\0" gives "C:\dir\a.txt" and "C:\dir\b.txt"; with the folder
  // "C:\" the backslash is not doubled, giving "C:\a.txt".
  for (size_t i = 1; i < parts.size(); ++i) {
    if (IsAbsolute(parts[i])) {
      paths.push_back(parts[i]);
    } else if (!folder.empty() && folder.back() == L'\\') {
      paths.push_back(folder + parts[i]);
    } else {
      paths.push_back(folder + L"\\" + parts[i]);
    }
  }
  return paths;
}

std::wstring NormalizeFolder(std::wstring path) {
  // Only a two-character path is taken as a bare drive; "C:\Music" and the empty string pass
  // unchanged.
  if (path.size() == 2) path += L'\\';
  return path;
}

int SystemPrompts::MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
  // The system's function: inside this class MessageBoxW names this very
  // method (<windows.h> renames MessageBox), which would call itself forever.
  return ::MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

std::vector<std::wstring> SystemPrompts::OpenFiles(HWND owner, const FileDialogOptions& options) {
  std::vector<wchar_t> buffer;
  if (!RunFileDialog(owner, options, false, buffer)) return {};
  // Without OFN_ALLOWMULTISELECT the buffer holds exactly one full path.
  if (!options.multiSelect) return {std::wstring(buffer.data())};
  return ParseMultiSelect(buffer.data());
}

std::wstring SystemPrompts::SaveFile(HWND owner, const FileDialogOptions& options) {
  FileDialogOptions o = options;
  // Forced off so that the save dialog's answer is always one path.
  o.multiSelect = false;
  std::vector<wchar_t> buffer;
  if (!RunFileDialog(owner, o, true, buffer)) return {};
  return std::wstring(buffer.data());
}

std::wstring SystemPrompts::BrowseFolder(HWND owner, const std::wstring& caption) {
  // The shell's folder dialog needs COM on this thread; S_FALSE (already initialised) also counts
  // as success, so the CoUninitialize at the end balances this call either way.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::vector<HWND> disabled = DisableThreadWindows(nullptr);
  BROWSEINFOW bi{};
  bi.hwndOwner = owner;
  bi.lpszTitle = caption.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  // The windows DisableThreadWindows returned are enabled again once the dialog closes, however it
  // was closed.
  EnableWindows(disabled);
  // Activation goes back to the owner only after the windows are enabled again.
  if (owner) SetActiveWindow(owner);
  std::wstring result;
  if (pidl) {
    // A folder with no file-system path leaves result empty, just as a cancel does.
    std::vector<wchar_t> path(32768, L'\0');
    if (SHGetPathFromIDListEx(pidl, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT))
      result = path.data();
    // The returned ID list is the caller's to free, with COM's allocator.
    CoTaskMemFree(pidl);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  // An empty (cancelled) result stays empty rather than going through NormalizeFolder.
  return result.empty() ? result : NormalizeFolder(result);
}

int SystemPrompts::Choose(HWND owner, const ChoiceOptions& choice) {
  if (choice.buttons.empty()) throw std::invalid_argument("a choice needs a button");
  // The task dialog is a function of the common controls 6, which the
  // programs' manifest asks for; looked up rather than imported, so that no
  // program fails to start where another version is loaded.
  using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  HMODULE controls = LoadLibraryW(L"comctl32.dll");
  const auto taskDialog =
      controls ? reinterpret_cast<TaskDialogFunction>(reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")))
               : nullptr;
  if (!taskDialog) throw std::runtime_error("The task dialog of the common controls 6 is not available");
  // The last button is the dialog's cancel button: Esc and the close box
  // press it, whatever task dialog the system has.
  constexpr int kFirstId = 100;
  // Example with three buttons: last is 2 and the IDs are 100, 101 and IDCANCEL.
  const int last = static_cast<int>(choice.buttons.size()) - 1;
  const auto idOf = [&](int i) { return i == last ? IDCANCEL : kFirstId + i; };
  std::vector<TASKDIALOG_BUTTON> buttons;
  for (int i = 0; i <= last; ++i) buttons.push_back({idOf(i), choice.buttons[static_cast<std::size_t>(i)].c_str()});
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  // TDF_ALLOW_DIALOG_CANCELLATION makes Esc and the close box return IDCANCEL, the last button's
  // ID; command links show each answer as a large button.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_USE_COMMAND_LINKS | (owner ? TDF_POSITION_RELATIVE_TO_WINDOW : 0);
  config.pszWindowTitle = choice.caption.c_str();
  // Only the icon bits are compared; MB_ICONSTOP and MB_ICONHAND share MB_ICONERROR's value and
  // give the error icon too, and anything else gives the information icon.
  config.pszMainIcon = (choice.icon & MB_ICONMASK) == MB_ICONWARNING ? TD_WARNING_ICON
                       : (choice.icon & MB_ICONMASK) == MB_ICONERROR ? TD_ERROR_ICON
                                                                     : TD_INFORMATION_ICON;
  config.pszContent = choice.text.c_str();
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.data();
  // An out-of-range default is clamped: with three buttons, 5 becomes 2, the IDCANCEL button, and
  // -1 becomes 0.
  config.nDefaultButton = idOf(std::clamp(choice.defaultButton, 0, last));
  int pressed = 0;
  const HRESULT result = taskDialog(&config, &pressed, nullptr, nullptr);
  if (FAILED(result)) throw std::runtime_error("The task dialog failed (error " + std::to_string(result) + ")");
  // IDs from 100 up to 100 + last - 1 map back to their indexes; IDCANCEL, or any other ID, is the
  // last button. With three buttons, 101 gives 1 and IDCANCEL gives 2.
  return pressed >= kFirstId && pressed < kFirstId + last ? pressed - kFirstId : last;
}

}  // namespace lmv::win
