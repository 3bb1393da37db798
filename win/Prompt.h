// Message boxes and the file and folder dialogs, behind one interface so that
// tests can answer them. The programs call CurrentPrompts(); a test installs
// its own (testsupport/ScriptedPrompts.h records every call and returns the
// answers queued).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace lmv::win {

struct FileDialogOptions {
  std::wstring title;       // empty: the system's title
  std::wstring filter;      // "Description|pattern|Description|pattern"
  int filterIndex = 1;      // 1-based
  std::wstring defaultExt;  // appended to a name typed without one
  std::wstring fileName;    // initial name
  std::wstring initialDir;
  bool multiSelect = false;
  bool hideReadOnly = true;
  bool pathMustExist = false;
  bool fileMustExist = false;
  bool noDereferenceLinks = false;
  bool resizable = true;
  bool overwritePrompt = false;
};

// A question answered by choosing one of several buttons, each named by what
// it does.
struct ChoiceOptions {
  std::wstring caption;
  std::wstring text;                  // what happened and what can be done
  std::vector<std::wstring> buttons;  // the answers, in order; the last is also Esc's and the close box's
  int defaultButton = 0;              // the one Enter presses
  UINT icon = MB_ICONINFORMATION;     // MB_ICONINFORMATION, MB_ICONWARNING or MB_ICONERROR
};

class Prompts {
 public:
  virtual ~Prompts() = default;
  // MessageBoxW: flags are MB_* values, the result an ID* value.
  virtual int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) = 0;
  // The chosen files' full paths in the dialog's order; empty when cancelled.
  virtual std::vector<std::wstring> OpenFiles(HWND owner, const FileDialogOptions& options) = 0;
  // The chosen full path; empty when cancelled.
  virtual std::wstring SaveFile(HWND owner, const FileDialogOptions& options) = 0;
  // The folder-browse dialog (file-system folders only) with `caption` as its
  // instruction line; the other windows of the program are disabled while it
  // is open. A bare drive ("C:") gets a backslash; empty when cancelled.
  virtual std::wstring BrowseFolder(HWND owner, const std::wstring& caption) = 0;
  // Asks `choice` over `owner` (a task dialog, modal) and returns the index
  // of the button chosen. A choice without buttons is a fault:
  // std::invalid_argument.
  virtual int Choose(HWND owner, const ChoiceOptions& choice) = 0;
};

// The prompts in force: the system's unless a test installed others.
Prompts& CurrentPrompts();
// Installs prompts (null: the system's again) and returns those installed
// before (null for the system's).
Prompts* SetPrompts(Prompts* prompts);

class SystemPrompts : public Prompts {
 public:
  int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) override;
  std::vector<std::wstring> OpenFiles(HWND owner, const FileDialogOptions& options) override;
  std::wstring SaveFile(HWND owner, const FileDialogOptions& options) override;
  std::wstring BrowseFolder(HWND owner, const std::wstring& caption) override;
  int Choose(HWND owner, const ChoiceOptions& choice) override;
};

// "Desc|*.a|Desc2|*.b" -> "Desc\0*.a\0Desc2\0*.b\0\0": every bar becomes a NUL
// and the list ends with two NULs.
std::wstring FilterToWin32(std::wstring_view filter);
// The file dialog's multi-select answer: "folder\0name\0name\0\0", or one
// full path "path\0\0".
std::vector<std::wstring> ParseMultiSelect(const wchar_t* buffer);
// The folder dialog's path as the programs use it: "C:" becomes "C:\".
std::wstring NormalizeFolder(std::wstring path);

}  // namespace lmv::win
