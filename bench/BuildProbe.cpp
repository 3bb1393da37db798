// Builds one slideshow program the way the maker does and tells how long it
// took and how much memory the process held at most:
//
//   build_probe [--password TEXT] OUT PLAYER FILE...
//
// writes OUT from the bytes of PLAYER and the pictures FILE... (default
// settings, no music; with a password, the pictures sealed as the maker
// seals them) and prints one line
//
//   build_ms=<float> peak_rss_mb=<float> bytes=<integer>
//
// The time runs from the call of WriteSlideshow to its return, which includes
// flushing the file to disk; the peak is the process's maximum resident set.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Text.h"
#include "crypto/ItemSeal.h"
#include "crypto/PasswordRecord.h"
#include "package/FileIO.h"
#include "package/SlideshowPackage.h"

int main(int argc, char** argv) {
  int arg = 1;
  std::optional<std::u16string> password;
  if (argc > 2 && std::string_view(argv[1]) == "--password") {
    password = lmv::Utf16FromUtf8Strict(argv[2]);
    arg = 3;
  }
  if (argc < arg + 3 || (password && password->empty())) {
    std::fprintf(stderr, "usage: build_probe [--password TEXT] OUT PLAYER FILE...\n");
    return 2;
  }
  try {
    const lmv::Path target = argv[arg];
    const std::string player = lmv::ReadWholeFile(argv[arg + 1]);
    std::vector<lmv::Path> pictures(argv + arg + 2, argv + argc);
    lmv::Path tempDir = std::filesystem::absolute(target).parent_path();
    lmv::SlideshowSettings settings;
    std::optional<lmv::PackageKey> key;
    std::optional<lmv::ItemSealer> sealer;
    if (password) {
      // Made when the password is set in the options dialog, before a build.
      settings.password = lmv::MakePasswordRecord(*password);
      key.emplace(lmv::PackageKey::Create(*password));
      sealer.emplace(lmv::ItemSealer{lmv::kSealOverhead, std::bind_front(&lmv::SealItem, std::cref(*key))});
    }

    const auto start = std::chrono::steady_clock::now();
    lmv::WriteSlideshow(player, pictures, {}, settings, tempDir, target, sealer ? &*sealer : nullptr);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("build_ms=%.1f peak_rss_mb=%.1f bytes=%llu\n", ms, static_cast<double>(usage.ru_maxrss) / 1024.0,
                static_cast<unsigned long long>(std::filesystem::file_size(target)));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "build_probe: %s\n", e.what());
    return 1;
  }
}
