// lmv-web: writes a slideshow as one web page, Show.html, that plays in any
// modern browser as the player plays the slideshow: the page of the web
// build with the slideshow's settings and pictures put in.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "web/PageWriter.h"

namespace lmv::web {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

extern const char* const kUsage;

// The page's options as the command line gives them, with the password
// itself, from which the program derives the record and the key.
struct WebToolOptions : WebOptions {
  std::string password;  // UTF-8; empty: none
};

WebToolOptions ParseArguments(const std::vector<std::string>& args);

// Writes the page: with a password, its record and package key are derived
// first (ProtectWithPassword) and the page is sealed with that key, as the
// maker seals it with the key it holds. Returns what WriteWebSlideshow did.
PageReport WriteToolPage(const WebToolOptions& options, std::string_view pageTemplate);

// The page of the web build, carried inside this program.
std::string_view EmbeddedPageTemplate();

// The whole program; returns the exit code: 0 done, 1 failed, 2 wrong usage.
int Main(const std::vector<std::string>& args);

}  // namespace lmv::web
