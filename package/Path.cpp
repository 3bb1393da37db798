#include "package/Path.h"

#include "common/Text.h"

namespace lmv {
namespace {

using Char = Path::value_type;
using View = std::basic_string_view<Char>;

bool IsSeparator(Char c) {
#ifdef _WIN32
  return c == L'\\' || c == L'/';
#else
  return c == '/';
#endif
}

// The drive of "C:..." (two characters), which no name of the path can hold.
std::size_t DriveLength(View s) {
#ifdef _WIN32
  if (s.size() >= 2 && s[1] == L':' && ((s[0] >= L'A' && s[0] <= L'Z') || (s[0] >= L'a' && s[0] <= L'z'))) return 2;
#endif
  return 0;
}

// Where the last name starts: after the last separator, or after the drive.
std::size_t LastNameStart(View s) {
  const std::size_t drive = DriveLength(s);
  std::size_t i = s.size();
  while (i > drive && !IsSeparator(s[i - 1])) --i;
  return i;
}

}  // namespace

#ifdef _WIN32
Path::Path(std::string_view utf8) : text_(FromUtf8(utf8)) {}
std::wstring Path::wstring() const { return text_; }
#else
Path::Path(std::wstring_view text) : text_(ToUtf8(text)) {}
std::wstring Path::wstring() const { return FromUtf8(text_); }
#endif

Path Path::filename() const {
  const View s = text_;
  return Path(s.substr(LastNameStart(s)));
}

Path Path::parent_path() const {
  const View s = text_;
  const std::size_t drive = DriveLength(s);
  std::size_t end = LastNameStart(s);
  if (end == drive) return Path(s.substr(0, drive));  // a bare name, or "C:name"
  // The separators before the last name go, but for the root's own.
  while (end > drive + 1 && IsSeparator(s[end - 2])) --end;
  if (end > drive + 1) --end;
  return Path(s.substr(0, end));
}

Path& Path::operator/=(const Path& name) {
  if (!text_.empty() && !IsSeparator(text_.back()) && text_.size() != DriveLength(text_)) text_ += kSeparator;
  text_ += name.text_;
  return *this;
}

}  // namespace lmv
