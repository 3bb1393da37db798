// lmv-render: composes transition frames from two pictures exactly as the
// slide-view control does, and writes them as PNG files or as one labelled
// contact sheet of all effects.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/raster/Bitmap.h"

namespace lmv::render {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct PictureSize {
  int width = 0;
  int height = 0;
};

struct RenderOptions {
  bool sheet = false;
  std::string effect;  // a number 0..172 or a name
  std::string from, to;
  std::vector<int> progress;
  std::string out;
  std::optional<PictureSize> size;
  std::uint32_t seed = 0;
};

extern const char* const kUsage;

RenderOptions ParseArguments(const std::vector<std::string>& args);
// The number of an effect given by number or by name (first match, any case).
int ResolveEffect(std::string_view effect);

// The two pictures of a run: read or made, scaled to --size if given (nearest
// pixel), checked for equal sizes; the new one carries the seed as identity.
struct Pictures {
  Bitmap old, picture;
};
Pictures LoadPictures(const RenderOptions& options);

// File name of one frame: "e005-p030.png".
std::string FrameFileName(int style, int progress);
// Writes one PNG per progress value into options.out; returns their paths.
std::vector<std::filesystem::path> RenderFrames(const RenderOptions& options);
// All 172 effects, one labelled cell each with a frame per progress value.
Bitmap RenderSheet(const Pictures& pictures, const std::vector<int>& progress);

// The whole program; returns the exit code.
int Main(const std::vector<std::string>& args);

}  // namespace lmv::render
