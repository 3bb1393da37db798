// lmv-web: writes a slideshow as one web page, Show.html, that plays in any
// modern browser as the player plays the slideshow: the page of the web
// build with the slideshow's settings and pictures put in.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lmv::web {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class ShowMode { Click, Timer };

struct WebOptions {
  std::filesystem::path out;
  int interval = 3000;  // milliseconds between slides in timer mode
  ShowMode mode = ShowMode::Click;
  int step = 5;  // transition step, percent of the transition per frame
  std::string password;
  std::filesystem::path music;
  std::vector<std::filesystem::path> pictures;
};

extern const char* const kUsage;

WebOptions ParseArguments(const std::vector<std::string>& args);

// One picture of the show as the page carries it: its bytes, empty for a
// picture the programs cannot decode (the page passes over it, as the player
// does), and its type ("image/jpeg", "image/png", "image/bmp").
struct PagePicture {
  std::string bytes;
  std::string type;
};

// Reads a picture file and checks it with the programs' decoder; a picture
// that does not decode comes back without bytes, with the reason in `why`.
// Throws when the file cannot be read.
PagePicture ReadPicture(const std::filesystem::path& path, std::string& why);

// The page, written piece by piece through `write`: `pageTemplate` with the
// title (plain text) and the show put in at its two places
// ("<!--LUMIVER-TITLE-->", "<!--LUMIVER-SHOW-->"). One picture is held in
// memory at a time. A picture passed over adds a line to `warnings`.
void WritePage(std::string_view pageTemplate, std::string_view title, const WebOptions& options,
               const std::function<void(std::string_view)>& write, std::vector<std::string>& warnings);

// Writes the page for `options` to options.out through a temporary file
// beside it: a failure leaves no page and an older one untouched.
void WriteWebSlideshow(const WebOptions& options, std::string_view pageTemplate, std::vector<std::string>& warnings);

// The page of the web build, carried inside this program.
std::string_view EmbeddedPageTemplate();

// The whole program; returns the exit code: 0 done, 1 failed, 2 wrong usage.
int Main(const std::vector<std::string>& args);

}  // namespace lmv::web
