// Project files (.lmv): plain text, one line each, CR LF after every line:
//
//   picture paths, one per line, in list order
//   the music file path             (only when music is set)
//   the interval in milliseconds    (the preview timer's)
//   the display mode                ("0" click, "1" interval)
//   the transition step
//   "p" + the password record        (only when a password is set)
//
// The reader finds the optional lines only by their looks: the password line
// by its leading "p" in the last line, the music line by its extension in the
// line that remains last once the settings are taken away.
//
// Text encoding: the ANSI code page when every line converts without loss,
// otherwise UTF-8 with a byte-order mark. A file with that mark is read as
// UTF-8, any other as ANSI, so old ANSI projects open unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lmv {

// The system's single-byte code page.
class AnsiCodePage {
 public:
  virtual ~AnsiCodePage() = default;
  // nullopt when some character has no exact equivalent.
  virtual std::optional<std::string> Encode(std::wstring_view text) const = 0;
  virtual std::wstring Decode(std::string_view bytes) const = 0;
};

// What a project file holds, as the main window keeps it.
struct ProjectSettings {
  std::vector<std::wstring> pictures;  // the picture list
  std::wstring music;                  // `music`
  std::wstring interval;               // `Memo1`
  std::wstring mode;                   // `r`
  std::wstring step;                   // `timeeffect`
  std::wstring password;               // `passtext`: the password record
  std::int32_t timerInterval = 3000;   // the preview timer's interval

  friend bool operator==(const ProjectSettings&, const ProjectSettings&) = default;
};

// The lines a save writes, in order.
std::vector<std::wstring> ProjectLines(const ProjectSettings& s);
// The bytes of a project file with those lines.
std::string EncodeProjectFile(const std::vector<std::wstring>& lines, const AnsiCodePage& ansi);

// The text of a project file: UTF-8 after a byte-order mark, else ANSI.
std::wstring DecodeProjectFile(std::string_view bytes, const AnsiCodePage& ansi);
// Lines ended by CR LF, CR or LF; a break at the very end adds no empty line.
std::vector<std::wstring> SplitLines(std::wstring_view text);

// A failure while reading a project: the steps before it stay done.
class ProjectFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads an opened project's lines into `s` step by step: the picture list
// first, then the settings from the end, the mode (handed to `applyMode`
// with the new `mode` text), the timer interval and the music. On damaged
// input it throws ProjectFileError at the step that fails, leaving what was
// assigned before. ReadProjectFile runs it only on lines it has checked.
void ReadProjectLines(std::vector<std::wstring> lines, ProjectSettings& s,
                      const std::function<void(const std::wstring& mode)>& applyMode);

// Why a file is not a project.
enum class ProjectFault {
  None,         // it is one
  NotText,      // control characters other than line breaks, or broken UTF-8 after the mark
  TooFewLines,  // fewer lines than the settings take
  BadInterval,  // the interval line is not a decimal number of milliseconds
  BadMode,      // the mode line is neither "0" nor "1"
  BadStep,      // the step line is not a number from 1 to 10
  NoPictures,   // no picture line is left once the settings and the music are taken away
};

// Reads a whole project file into `s`, or nothing of it: the bytes are
// checked first, and on any fault `s` stays exactly as it was. A project
// that reads replaces all of `s`: without a music or password line it has
// no music and no password (ReadProjectLines, step by step, keeps them).
ProjectFault ReadProjectFile(std::string_view bytes, const AnsiCodePage& ansi, ProjectSettings& s);

// The name a project goes by in the window's title and questions: its file
// name without the folder and without the extension ".lmv".
std::wstring ProjectName(std::wstring_view path);

}  // namespace lmv
