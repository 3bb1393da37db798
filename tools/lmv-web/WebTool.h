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

WebOptions ParseArguments(const std::vector<std::string>& args);

// The page of the web build, carried inside this program.
std::string_view EmbeddedPageTemplate();

// The whole program; returns the exit code: 0 done, 1 failed, 2 wrong usage.
int Main(const std::vector<std::string>& args);

}  // namespace lmv::web
