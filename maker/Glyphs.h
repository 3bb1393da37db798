// The maker's pictures: tool button glyphs, tab images and the program icon,
// drawn as vector shapes at the pixel size asked for.
#pragma once

#include "maker/VectorCanvas.h"

namespace lmv {

enum class GlyphKind {
  OpenProject,  // open folder
  SaveProject,  // floppy disk
  Play,         // green disc with a triangle
  Stop,         // red disc with a square
  BuildShow,    // photos with a play badge
  Options,      // gear
  Music,        // two beamed notes
  Web,          // globe
  Help,         // question mark in a disc
  About,        // "i" in a disc
  ChooseFile,   // small folder (the music file button)
  TabSlide,     // landscape picture
  TabMusic,     // note
  TabMore,      // padlock (the password page)
  AppIcon,      // the program's icon
};

inline constexpr GlyphKind kAllGlyphs[] = {
    GlyphKind::OpenProject, GlyphKind::SaveProject, GlyphKind::Play,     GlyphKind::Stop,     GlyphKind::BuildShow,
    GlyphKind::Options,     GlyphKind::Music,       GlyphKind::Web,      GlyphKind::Help,     GlyphKind::About,
    GlyphKind::ChooseFile,  GlyphKind::TabSlide,    GlyphKind::TabMusic, GlyphKind::TabMore,  GlyphKind::AppIcon,
};

// The glyph drawn on a size x size canvas (premultiplied pixels).
GlyphImage DrawGlyph(GlyphKind kind, int size);

}  // namespace lmv
