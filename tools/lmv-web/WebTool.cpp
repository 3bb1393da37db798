/*
 * Turns the lmv-web command line into one slideshow page. ParseArguments reads the arguments into
 * WebToolOptions and throws UsageError at the first bad one. WriteToolPage then hands the options
 * to WriteWebSlideshow, first deriving a password record and a sealer when a password was given.
 * Main runs the two in that order with the embedded template, prints the report's warnings, and
 * maps failures to exit codes: 2 with the usage text for a UsageError, 1 for any other exception.
 */
#include "tools/lmv-web/WebTool.h"

#include <charconv>
#include <iostream>
#include <optional>
#include <system_error>

#include "codec/Picture.h"
#include "common/Text.h"
#include "maker/PasswordProtection.h"
#include "package/SlideshowPackage.h"

namespace lmv::web {
namespace {

// True only when the whole text is a decimal int: "1500" gives 1500, while "2s" stops at 's', and
// "" or a number past int's range fails. A leading '-' is accepted, so callers check the range
// themselves.
bool ParseWhole(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && p == end && !text.empty();
}

}  // namespace

const char* const kUsage =
    "usage:\n"
    "  lmv-web --out Show.html [--interval MS] [--mode click|timer] [--step N] [--password TEXT]\n"
    "          [--music FILE] [--max-side N] PICTURE...\n"
    "PICTURE: .jpg, .jpeg, .png or .bmp files, shown in the order given.\n"
    "--interval  milliseconds between slides in timer mode (default 3000)\n"
    "--mode      click: a click or a key moves on (default); timer: the interval does\n"
    "--step      percent of a transition per frame, 1 to 100 (default 5)\n"
    "--password  the page asks for it and keeps the pictures sealed until it is given\n"
    "--music     an MP3 or WAV file the page plays in a loop from the start of the show\n"
    "--max-side  pictures longer than N pixels on their long side go in reduced to N,\n"
    "            as JPEG files (e.g. 1920 or 2560, for a page small enough to mail)\n";

WebToolOptions ParseArguments(const std::vector<std::string>& args) {
  WebToolOptions o;
  bool optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as this option's value and moves i past it, so the value is not read
    // again as an argument of its own. An option at the end has no value and throws. The value is
    // not inspected, so "--step a.bmp" takes the picture's name as the step.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    // After "--", and for anything not starting with "--", the argument is a picture, judged by
    // its name alone and kept in command-line order; a repeated option keeps its last value.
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
      // Checked here so a bad password is wrong usage, exit 2, before any page is written.
      if (o.password.empty()) throw UsageError("--password needs a password that is not empty");
      if (!Utf16FromUtf8Strict(o.password)) throw UsageError("--password takes a text of UTF-8 characters");
    } else if (a == "--music") {
      o.music = value();
      if (MusicKindOfName(o.music.filename().string()) == MusicKind::None)
        throw UsageError("--music takes an MP3, WAV or WMA file");
    } else if (a == "--max-side") {
      if (!ParseWhole(value(), o.maxSide) || o.maxSide < 1)
        throw UsageError("--max-side takes a whole number of pixels, 1 or more");
    } else {
      throw UsageError("unknown argument " + a);
    }
  }
  if (o.out.empty()) throw UsageError("--out is required");
  if (o.pictures.empty()) throw UsageError("give at least one picture");
  return o;
}

PageReport WriteToolPage(const WebToolOptions& options, std::string_view pageTemplate) {
  if (options.password.empty()) return WriteWebSlideshow(options, pageTemplate);
  const std::optional<std::u16string> password = Utf16FromUtf8Strict(options.password);
  if (!password) throw std::invalid_argument("the password is not a text of UTF-8 characters");
  const PasswordProtection protection = ProtectWithPassword(*password);
  const ItemSealer sealer = SealerFor(protection.key);
  // The copy keeps only the WebOptions part; sealer points at the local above, which lives until
  // WriteWebSlideshow returns.
  WebOptions sealed = options;
  sealed.passwordRecord = protection.record;
  sealed.sealer = &sealer;
  return WriteWebSlideshow(sealed, pageTemplate);
}

int Main(const std::vector<std::string>& args) {
  try {
    const WebToolOptions options = ParseArguments(args);
    const PageReport report = WriteToolPage(options, EmbeddedPageTemplate());
    for (const std::string& w : report.warnings) std::cerr << "lmv-web: warning: " << w << "\n";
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
