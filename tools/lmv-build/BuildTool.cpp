/*
 * Builds a slideshow program from the command line. ParseArguments turns the arguments into
 * BuildOptions and rejects bad values with a UsageError. BuildSlideshow then checks the pictures,
 * fills the slideshow settings as text and hands the player, pictures, music and settings to
 * WriteSlideshow, adding a sealer when a password is given. Main runs the two in that order; it
 * turns a UsageError into exit code 2 with the usage text, and any other exception into exit code
 * 1.
 */
#include "tools/lmv-build/BuildTool.h"

#include <charconv>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <system_error>

#include "common/Text.h"
#include "common/UserError.h"
#include "maker/PasswordProtection.h"
#include "maker/PictureCheck.h"
#include "package/FileIO.h"
#include "package/SlideshowPackage.h"

namespace lmv::build {
namespace {

namespace fs = std::filesystem;

// A whole decimal number from `low` to `high`.
bool ParseNumber(const std::string& text, long low, long high, long& out) {
  long v = 0;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, v);
  // from_chars must consume the whole text: "12ms", " 12" and "+12" all fail, as do an empty text
  // and a value outside [low, high]. On failure out is left unchanged.
  if (text.empty() || r.ec != std::errc() || r.ptr != end || v < low || v > high) return false;
  out = v;
  return true;
}

// A path named on the command line, as the tools' other file helpers take it.
std::wstring WideOf(const fs::path& path) { return FromUtf8(PathToUtf8(path)); }

// A folder of this run's own for the settings files that WriteSlideshow
// writes and deletes again, so that two builds at once do not meet there;
// removed with what is left in it when it goes.
class PrivateFolder {
 public:
  // Folder names are random numbers under the temporary folder. create_directory returns false for
  // a name that exists, so up to 100 names are tried before a FileError is thrown.
  PrivateFolder() {
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      const fs::path p = base / ("lmv-build-" + std::to_string(random()));
      std::error_code ec;
      if (fs::create_directory(p, ec)) {
        path_ = p;
        return;
      }
    }
    throw FileError(FileError::Kind::Write, "cannot create a folder in " + PathToUtf8(base), {}, base);
  }
  ~PrivateFolder() {
    // Errors while removing are ignored, so the destructor never throws.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

const char* const kUsage =
    "usage:\n"
    "  lmv-build --player LumiverPlayer.exe --out Show.exe [--interval MS] [--mode click|timer] [--step N]\n"
    "            [--password TEXT] [--music FILE] PICTURE...\n"
    "MS is 1000 to 10000 (default 3000), N is 1 to 10 (default 5), the mode is click unless given;\n"
    "PICTURE is a JPEG, PNG or BMP file, FILE an MP3, WAV or WMA file.\n";

BuildOptions ParseArguments(const std::vector<std::string>& args) {
  BuildOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // value() consumes the next argument, so a flag's value is never taken for a picture; a flag
    // at the very end throws.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    long n = 0;
    // A repeated flag keeps its last value.
    if (a == "--player") {
      o.player = value();
    } else if (a == "--out") {
      o.out = value();
    } else if (a == "--interval") {
      if (!ParseNumber(value(), 1000, 10000, n)) throw UsageError("--interval takes milliseconds from 1000 to 10000");
      o.interval = static_cast<std::uint32_t>(n);
    } else if (a == "--mode") {
      const std::string& mode = value();
      if (mode != "click" && mode != "timer") throw UsageError("--mode takes click or timer");
      o.timer = mode == "timer";
    } else if (a == "--step") {
      if (!ParseNumber(value(), 1, 10, n)) throw UsageError("--step takes a whole number from 1 to 10");
      o.step = static_cast<int>(n);
    } else if (a == "--password") {
      // The password must be valid UTF-8 and not empty. An empty text would later read as no
      // password at all.
      const std::optional<std::u16string> password = Utf16FromUtf8Strict(value());
      if (!password || password->empty()) throw UsageError("--password takes a text of UTF-8 characters");
      o.password = *password;
    } else if (a == "--music") {
      o.music = value();
      // Only the file's name is checked here, not its contents.
      if (MusicKindOfName(PathToUtf8(o.music.filename())) == MusicKind::None)
        throw UsageError("--music takes an MP3, WAV or WMA file");
    } else if (a.starts_with("--")) {
      throw UsageError("unknown argument " + a);
    } else {
      o.pictures.emplace_back(a);
    }
  }
  // The required options and picture names are checked only after all arguments are read, so the
  // arguments can come in any order.
  if (o.player.empty() || o.out.empty()) throw UsageError("--player and --out are required");
  if (o.pictures.empty()) throw UsageError("at least one picture is required");
  for (const fs::path& p : o.pictures)
    if (!IsPictureName(PathToUtf8(p.filename()))) throw UsageError(PathToUtf8(p) + " is not named as a JPEG, PNG or BMP picture");
  return o;
}

void BuildSlideshow(const BuildOptions& options) {
  // The maker builds only from pictures that pass its check.
  std::vector<std::wstring> paths;
  for (const fs::path& p : options.pictures) paths.push_back(WideOf(p));
  std::vector<PictureProblem> problems;
  // Every picture is checked before anything is written, and all problems go into one error, each
  // with its path and reason.
  CheckPictureFiles(paths, problems);
  if (!problems.empty()) {
    std::string names;
    for (const PictureProblem& p : problems) names += "\n  " + ToUtf8(p.path) + " — " + ToUtf8(p.reason);
    throw UserError("pictures that cannot be used:" + names, ToUtf8(NotBuiltMessage(problems)));
  }

  SlideshowSettings settings;
  settings.interval = std::to_string(options.interval);
  // Settings are stored as text: mode "1" means timer and "0" means click.
  settings.mode = options.timer ? "1" : "0";
  settings.step = std::to_string(options.step);
  // The player is read before the temporary folder is made, so a player that cannot be read leaves
  // no folder behind.
  const std::string player = ReadWholeFile(options.player);
  // The folder lives until this function returns, covering either WriteSlideshow call, and is
  // removed then, even when the call throws.
  const PrivateFolder temp;
  const std::vector<Path> pictures(options.pictures.begin(), options.pictures.end());
  if (options.password.empty()) {
    WriteSlideshow(player, pictures, options.music, settings, temp.path(), options.out);
    return;
  }
  // With a password, its record goes into the settings, and the sealer made from its key is handed
  // to WriteSlideshow.
  const PasswordProtection protection = ProtectWithPassword(options.password);
  settings.password = protection.record;
  const ItemSealer sealer = SealerFor(protection.key);
  WriteSlideshow(player, pictures, options.music, settings, temp.path(), options.out, &sealer);
}

int Main(const std::vector<std::string>& args) {
  try {
    // The password is not wiped here: it stands on the command line anyway.
    BuildSlideshow(ParseArguments(args));
    return 0;
  } catch (const UsageError& e) {
    // A usage error prints the usage text as well and exits with 2; any other failure exits with
    // 1.
    std::cerr << "lmv-build: " << e.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "lmv-build: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace lmv::build
