// The web slideshow as one HTML file: the page of the web build with a
// slideshow's settings, pictures and music put in, sealed under its password
// as the slideshow package seals them. Shared by lmv-web and the maker's
// "Создать веб-слайдшоу".
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lmv::web {

enum class ShowMode { Click, Timer };

struct WebOptions {
  std::filesystem::path out;
  int interval = 3000;  // milliseconds between slides in timer mode
  ShowMode mode = ShowMode::Click;
  int step = 5;  // transition step, percent of the transition per frame
  std::string password;  // UTF-8; empty: none
  std::filesystem::path music;
  std::vector<std::filesystem::path> pictures;
};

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

}  // namespace lmv::web
