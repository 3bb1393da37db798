#include "tools/lmv-web/WebTool.h"

#include <charconv>
#include <iostream>
#include <system_error>

#include "codec/Picture.h"
#include "common/Text.h"
#include "package/SlideshowPackage.h"

namespace lmv::web {
namespace {

bool ParseWhole(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && p == end && !text.empty();
}

}  // namespace

const char* const kUsage =
    "usage:\n"
    "  lmv-web --out Show.html [--interval MS] [--mode click|timer] [--step N] [--password TEXT]\n"
    "          [--music FILE] PICTURE...\n"
    "PICTURE: .jpg, .jpeg, .png or .bmp files, shown in the order given.\n"
    "--interval  milliseconds between slides in timer mode (default 3000)\n"
    "--mode      click: a click or a key moves on (default); timer: the interval does\n"
    "--step      percent of a transition per frame, 1 to 100 (default 5)\n"
    "--password  the page asks for it and keeps the pictures sealed until it is given\n"
    "--music     an MP3 or WAV file the page plays in a loop from the start of the show\n";

WebOptions ParseArguments(const std::vector<std::string>& args) {
  WebOptions o;
  bool optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (optionsEnd || !a.starts_with("--")) {
      if (PictureKindOfName(a) == PictureKind::None)
        throw UsageError(a + " is not a picture: a slideshow takes .jpg, .jpeg, .png and .bmp files");
      o.pictures.emplace_back(a);
    } else if (a == "--") {
      optionsEnd = true;
    } else if (a == "--out") {
      o.out = value();
    } else if (a == "--interval") {
      if (!ParseWhole(value(), o.interval) || o.interval < 1)
        throw UsageError("--interval takes a whole number of milliseconds, 1 or more");
    } else if (a == "--mode") {
      const std::string& m = value();
      if (m == "click")
        o.mode = ShowMode::Click;
      else if (m == "timer")
        o.mode = ShowMode::Timer;
      else
        throw UsageError("--mode takes click or timer");
    } else if (a == "--step") {
      if (!ParseWhole(value(), o.step) || o.step < 1 || o.step > 100)
        throw UsageError("--step takes a whole number from 1 to 100");
    } else if (a == "--password") {
      o.password = value();
      if (o.password.empty()) throw UsageError("--password needs a password that is not empty");
      if (!Utf16FromUtf8Strict(o.password)) throw UsageError("--password takes a text of UTF-8 characters");
    } else if (a == "--music") {
      o.music = value();
      if (MusicKindOfName(o.music.filename().string()) == MusicKind::None)
        throw UsageError("--music takes an MP3, WAV or WMA file");
    } else {
      throw UsageError("unknown argument " + a);
    }
  }
  if (o.out.empty()) throw UsageError("--out is required");
  if (o.pictures.empty()) throw UsageError("give at least one picture");
  return o;
}

int Main(const std::vector<std::string>& args) {
  try {
    const WebOptions options = ParseArguments(args);
    std::vector<std::string> warnings;
    WriteWebSlideshow(options, EmbeddedPageTemplate(), warnings);
    for (const std::string& w : warnings) std::cerr << "lmv-web: warning: " << w << "\n";
    return 0;
  } catch (const UsageError& e) {
    std::cerr << "lmv-web: " << e.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "lmv-web: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace lmv::web
