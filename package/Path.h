// A file's path as the system spells it: UTF-16 on Windows, where the
// wide-character API takes it as it is, bytes (UTF-8) elsewhere.
//
// The archive, the slideshow package and the player use this rather than
// std::filesystem::path. That one's conversions go through the locale
// library, and a static MinGW program that uses it carries all of the
// library (facets for money, time and messages, streams, over 0.8 MB on
// i686): every slideshow would carry it inside its player. Only what those
// callers do with a path is here: join a name to a folder, take the last
// name or the folder above, compare. Code that has std::filesystem at hand
// (the maker, the tests, the tools) mixes the two freely: each converts to
// the other, and a path made of both is a std::filesystem::path. (In the
// player such a conversion would bring the locale library back;
// scripts/release.sh stops a player that grows past its size.)
#pragma once

#include <concepts>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace lmv {

class Path {
 public:
#ifdef _WIN32
  using value_type = wchar_t;
  static constexpr value_type kSeparator = L'\\';
#else
  using value_type = char;
  static constexpr value_type kSeparator = '/';
#endif
  using string_type = std::basic_string<value_type>;

  Path() = default;
  // The system's own text.
  Path(string_type text) : text_(std::move(text)) {}
  Path(const value_type* text) : text_(text) {}
  Path(std::basic_string_view<value_type> text) : text_(text) {}
#ifdef _WIN32
  // Narrow text is UTF-8 (the package's item names and settings names).
  Path(std::string_view utf8);
  Path(const char* utf8) : Path(std::string_view(utf8)) {}
  Path(const std::string& utf8) : Path(std::string_view(utf8)) {}
#else
  // Wide text is UTF-32 here, written as UTF-8 whatever the locale.
  Path(std::wstring_view text);
  Path(const wchar_t* text) : Path(std::wstring_view(text)) {}
  Path(const std::wstring& text) : Path(std::wstring_view(text)) {}
#endif
  Path(const std::filesystem::path& path) : text_(path.native()) {}
  operator std::filesystem::path() const { return StdPath(); }
  std::filesystem::path StdPath() const { return std::filesystem::path(text_); }

  const string_type& native() const { return text_; }
  const value_type* c_str() const { return text_.c_str(); }
  bool empty() const { return text_.empty(); }
  void clear() { text_.clear(); }
  // The path as wide text (UTF-16 on Windows, UTF-32 elsewhere).
  std::wstring wstring() const;

  // The last name ("" when the path ends with a separator).
  Path filename() const;
  // The folder above: the path up to its last separator, which stays when
  // it is the root ("C:\", "/"); "" for a bare name.
  Path parent_path() const;

  // `name` (a name or a relative path) inside this folder.
  Path& operator/=(const Path& name);
  friend Path operator/(Path folder, const Path& name) { return folder /= name; }
  // Text added to the last name, as in "show.exe" + ".tmp".
  Path& operator+=(const Path& text) {
    text_ += text.text_;
    return *this;
  }

  friend bool operator==(const Path& a, const Path& b) = default;
  friend auto operator<=>(const Path& a, const Path& b) = default;

  // With a std::filesystem::path on either side (that very type: text still
  // makes a Path), std::filesystem's rules.
  template <std::same_as<std::filesystem::path> StdPathType>
  friend StdPathType operator/(const StdPathType& folder, const Path& name) {
    return folder / name.StdPath();
  }
  template <std::same_as<std::filesystem::path> StdPathType>
  friend StdPathType operator/(const Path& folder, const StdPathType& name) {
    return folder.StdPath() / name;
  }
  template <std::same_as<std::filesystem::path> StdPathType>
  friend bool operator==(const Path& a, const StdPathType& b) {
    return a.StdPath() == b;
  }

 private:
  string_type text_;
};

}  // namespace lmv
