// lmv-build: writes a slideshow program from a list of pictures and the
// show's settings, as the maker's build writes it (the same package code:
// WriteSlideshow, the password record, the package key that seals the
// pictures and the music of a show with a password).
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace lmv::build {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct BuildOptions {
  std::filesystem::path player;  // the player program, LumiverPlayer.exe
  std::filesystem::path out;
  std::uint32_t interval = 3000;  // milliseconds
  bool timer = false;             // --mode timer: the interval advances; click otherwise
  int step = 5;
  std::u16string password;  // empty: no password
  std::filesystem::path music;
  std::vector<std::filesystem::path> pictures;
};

extern const char* const kUsage;

// Throws UsageError for anything the maker's options would not offer.
BuildOptions ParseArguments(const std::vector<std::string>& args);

// Writes the slideshow. Pictures that the maker would refuse to build with
// are named in the error (UserError); files that cannot be read or written
// throw FileError.
void BuildSlideshow(const BuildOptions& options);

// The whole program; returns the exit code: 0 done, 1 a file could not be
// read or written, 2 bad arguments.
int Main(const std::vector<std::string>& args);

}  // namespace lmv::build
