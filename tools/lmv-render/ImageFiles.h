// Reading and writing the pictures lmv-render works with: PNG, BMP and JPEG
// in, PNG out, plus built-in test patterns.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/raster/Bitmap.h"

namespace lmv::render {

struct ImageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A PNG, BMP or JPEG file, told apart by its first bytes, decoded as the
// programs decode pictures.
Bitmap ReadImage(const std::filesystem::path& path);
Bitmap DecodeImageBytes(std::string_view bytes);
void WritePng(const std::filesystem::path& path, const Bitmap& bitmap);

// "pattern:grid", "pattern:gradient", "pattern:checker",
// "pattern:solid:RRGGBB", or one of the two scenes "pattern:sunset" and
// "pattern:meadow", at the given size.
bool IsPattern(std::string_view input);
Bitmap MakePattern(std::string_view input, int width, int height);

}  // namespace lmv::render
