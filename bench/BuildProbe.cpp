// Builds one slideshow program the way the maker does and tells how long it
// took and how much memory the process held at most:
//
//   build_probe OUT PLAYER FILE...
//
// writes OUT from the bytes of PLAYER and the pictures FILE... (default
// settings, no music) and prints one line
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
#include <vector>

#include "package/FileIO.h"
#include "package/SlideshowPackage.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: build_probe OUT PLAYER FILE...\n");
    return 2;
  }
  try {
    const lmv::Path target = argv[1];
    const std::string player = lmv::ReadWholeFile(argv[2]);
    std::vector<lmv::Path> pictures(argv + 3, argv + argc);
    lmv::Path tempDir = std::filesystem::absolute(target).parent_path();

    const auto start = std::chrono::steady_clock::now();
    lmv::WriteSlideshow(player, pictures, {}, lmv::SlideshowSettings{}, tempDir, target);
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
