#include "maker/ProjectFile.h"

#include <utility>

#include "common/LatinCase.h"
#include "common/Text.h"

namespace lmv {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsMusicPath(std::wstring_view path) {
  return HasExtension(path, L".mp3") || HasExtension(path, L".wav") || HasExtension(path, L".wma");
}

// The line `k` places from the end (1 = the last), or a failure.
const std::wstring& FromEnd(const std::vector<std::wstring>& lines, std::size_t k) {
  if (k > lines.size()) throw ProjectFileError("the project file has too few lines");
  return lines[lines.size() - k];
}

void RemoveLast(std::vector<std::wstring>& lines, std::size_t n) {
  if (n > lines.size()) throw ProjectFileError("the project file has too few lines");
  lines.resize(lines.size() - n);
}

std::optional<std::int32_t> IntervalValue(const std::wstring& text) {
  auto v = ParseDecimal(text);
  if (!v || *v < 0) return std::nullopt;
  return v;
}

std::int32_t Interval(const std::wstring& text) {
  auto v = IntervalValue(text);
  if (!v) throw ProjectFileError("the interval line does not hold a number");
  return *v;
}

// Whether decoded file text can be a project's: no control characters but
// line breaks (binary data has them; paths and the password record never
// do), and nothing the decoder could not read (broken UTF-8 after the mark
// comes out as U+FFFD).
bool IsProjectText(std::wstring_view text) {
  for (wchar_t c : text) {
    const bool control = c < 0x20 && c != L'\r' && c != L'\n';
    if (control || c == 0xFFFD) return false;
  }
  return true;
}

// The settings lines of a file, checked from the end as the reader takes them.
ProjectFault CheckSettingsLines(const std::vector<std::wstring>& lines) {
  const bool password = !lines.empty() && !lines.back().empty() && lines.back()[0] == L'p';
  const std::size_t last = password ? 2 : 1;  // the step line, from the end
  if (lines.size() < last + 2) return ProjectFault::TooFewLines;
  const auto step = ParseDecimal(FromEnd(lines, last));
  const std::wstring& mode = FromEnd(lines, last + 1);
  if (!IntervalValue(FromEnd(lines, last + 2))) return ProjectFault::BadInterval;
  if (mode != L"0" && mode != L"1") return ProjectFault::BadMode;
  if (!step || *step < 1 || *step > 10) return ProjectFault::BadStep;
  return ProjectFault::None;
}

}  // namespace

std::vector<std::wstring> ProjectLines(const ProjectSettings& s) {
  std::vector<std::wstring> lines = s.pictures;
  if (!s.music.empty()) lines.push_back(s.music);
  lines.push_back(std::to_wstring(s.timerInterval));
  lines.push_back(s.mode);
  lines.push_back(s.step);
  if (!s.password.empty()) lines.push_back(L"p" + s.password);
  return lines;
}

std::string EncodeProjectFile(const std::vector<std::wstring>& lines, const AnsiCodePage& ansi) {
  std::string out;
  bool lossless = true;
  for (const auto& line : lines) {
    auto bytes = ansi.Encode(line);
    if (!bytes) {
      lossless = false;
      break;
    }
    out += *bytes;
    out += "\r\n";
  }
  if (lossless) return out;
  out.assign(kUtf8Mark);
  for (const auto& line : lines) {
    out += ToUtf8(line);
    out += "\r\n";
  }
  return out;
}

std::wstring DecodeProjectFile(std::string_view bytes, const AnsiCodePage& ansi) {
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) return FromUtf8(bytes.substr(kUtf8Mark.size()));
  return ansi.Decode(bytes);
}

std::vector<std::wstring> SplitLines(std::wstring_view text) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' || text[i] == L'\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

void ReadProjectLines(std::vector<std::wstring> lines, ProjectSettings& s,
                      const std::function<void(const std::wstring& mode)>& applyMode) {
  // The picture list shows the file's lines at once; the settings lines are
  // taken off its end step by step.
  auto& list = s.pictures;
  list = std::move(lines);
  const std::wstring last = FromEnd(list, 1);
  if (last.empty() || last[0] != L'p') {
    s.step = last;
    s.mode = FromEnd(list, 2);
    s.interval = FromEnd(list, 3);
    RemoveLast(list, 2);
    applyMode(s.mode);
    RemoveLast(list, 1);
    s.timerInterval = Interval(s.interval);
  } else {
    s.password = last.substr(1);
    s.step = FromEnd(list, 2);
    s.mode = FromEnd(list, 3);
    s.interval = FromEnd(list, 4);
    RemoveLast(list, 2);
    applyMode(s.mode);
    RemoveLast(list, 1);
    s.timerInterval = Interval(s.interval);
    RemoveLast(list, 1);
  }
  if (!list.empty() && IsMusicPath(list.back())) {
    s.music = list.back();
    list.pop_back();
  }
}

ProjectFault ReadProjectFile(std::string_view bytes, const AnsiCodePage& ansi, ProjectSettings& s) {
  const std::wstring text = DecodeProjectFile(bytes, ansi);
  if (!IsProjectText(text)) return ProjectFault::NotText;
  std::vector<std::wstring> lines = SplitLines(text);
  if (ProjectFault fault = CheckSettingsLines(lines); fault != ProjectFault::None) return fault;
  // A project replaces everything: a file without a music or password line
  // has no music and no password, whatever the project before had.
  ProjectSettings read;
  // The lines have been checked: the reader cannot fail on them.
  ReadProjectLines(std::move(lines), read, [](const std::wstring&) {});
  if (read.pictures.empty()) return ProjectFault::NoPictures;
  s = std::move(read);
  return ProjectFault::None;
}

std::wstring ProjectName(std::wstring_view path) {
  const auto cut = path.find_last_of(L"\\/");
  std::wstring_view name = cut == std::wstring_view::npos ? path : path.substr(cut + 1);
  constexpr std::wstring_view kExtension = L".lmv";
  if (name.size() > kExtension.size() && HasExtension(name, kExtension)) name.remove_suffix(kExtension.size());
  return std::wstring(name);
}

}  // namespace lmv
