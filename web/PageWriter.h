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

#include "package/SlideshowPackage.h"

namespace lmv::web {

enum class ShowMode { Click, Timer };

struct WebOptions {
  std::filesystem::path out;
  int interval = 3000;  // milliseconds between slides in timer mode
  ShowMode mode = ShowMode::Click;
  int step = 5;  // transition step, percent of the transition per frame
  std::filesystem::path music;
  std::vector<std::filesystem::path> pictures;
  // A slideshow with a password: the player's password record, which the
  // page checks, and the sealer of the pictures and the music, which seals
  // them as a slideshow package with that record does (SealerFor with the
  // package key of the password). Both or neither: the page is written from
  // them and never needs the password itself.
  std::string passwordRecord;
  const ItemSealer* sealer = nullptr;
  // Above 0: pictures whose long side is longer go in reduced to this many
  // pixels (ReducedPicture); the others keep their bytes.
  int maxSide = 0;
};

// One picture of the show as the page carries it: its bytes, empty for a
// picture the programs cannot decode (the page passes over it, as the player
// does), and its type ("image/jpeg", "image/png", "image/bmp").
struct PagePicture {
  std::string bytes;
  std::string type;
  bool reduced = false;  // the bytes are a reduced copy of the file's picture
};

// Reads a picture file and checks it with the programs' decoder; a picture
// that does not decode comes back without bytes, with the reason in `why`.
// With a maxSide above 0, a picture longer than that comes back reduced
// (ReducedPicture), a JPEG picture. Throws when the file cannot be read.
PagePicture ReadPicture(const std::filesystem::path& path, int maxSide, std::string& why);

// What the writing of a page has to tell.
struct PageReport {
  // A line for each picture passed over and for music browsers do not play.
  std::vector<std::string> warnings;
  // How many pictures went in reduced.
  int reducedPictures = 0;
};

// The page, written piece by piece through `write`: `pageTemplate` with the
// title (plain text) and the show put in at its two places
// ("<!--LUMIVER-TITLE-->", "<!--LUMIVER-SHOW-->"). One picture is held in
// memory at a time. A record without a sealer, a sealer without a record or
// a record that is not one is refused (std::invalid_argument) before
// anything is written.
PageReport WritePage(std::string_view pageTemplate, std::string_view title, const WebOptions& options,
                     const std::function<void(std::string_view)>& write);

// Writes the page for `options` to options.out through a temporary file
// beside it: a failure leaves no page and an older one untouched.
PageReport WriteWebSlideshow(const WebOptions& options, std::string_view pageTemplate);

}  // namespace lmv::web
