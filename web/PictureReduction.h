// Pictures made smaller for a web slideshow that has to fit in a mail: a
// camera's picture is reduced to a screen's size and written as a JPEG file.
// The files the pictures come from are only read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "codec/Picture.h"

namespace lmv::web {

// The quality of the JPEG files of reduced pictures: no loss an eye sees on
// a screen, about a third of the size of a camera's best quality.
inline constexpr int kReducedQuality = 90;

// `bytes`, a picture of `kind`, as a JPEG file (kReducedQuality) of the
// picture reduced so that its long side is `maxSide` pixels, its proportions
// kept (the size a slide view shows it at in a maxSide x maxSide square);
// nothing when its long side is not longer than that, and the picture keeps
// its bytes. The picture is decoded by the programs' decoder, upright (a
// JPEG's EXIF orientation applied, so the file needs none) and reduced by
// area averaging, as the player reduces pictures for the screen.
//
// A PNG's transparency cannot go into a JPEG file. Its pixels keep the
// colours they store, as the page shows them, except those that are wholly
// see-through: the page shows them as nothing on its black field, and the
// reduced picture has them black.
//
// Throws DecodeError for a picture the programs cannot decode and
// std::invalid_argument for a maxSide below 1.
std::optional<std::string> ReducedPicture(std::span<const std::uint8_t> bytes, PictureKind kind, int maxSide);

}  // namespace lmv::web
