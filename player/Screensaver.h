// The player as a screensaver: how the program was asked to start, read from
// its command line, and when the mouse says that the user has come back.
//
// Windows starts a screensaver with "/s" (run), "/p <window>" (draw the
// preview inside that window of the settings dialog) or "/c" or
// "/c:<window>" (configure), in either letter case, with "-" for "/", and
// the window number after a space or a colon. The same player runs as a
// slideshow's .exe and as its .scr: the arguments decide, and only when
// there are none does the program's own file name: an .scr started without
// arguments is being configured, an .exe is played as it always was.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lmv {

enum class StartMode {
  Show,         // the slideshow program: full screen, ends as the show says
  Screensaver,  // "/s": full screen over every monitor, in a loop, until the user comes back
  Preview,      // "/p <window>": small inside another program's window, in a loop
  Configure,    // "/c": a message that the settings are made in the maker
  Nothing,      // "/a", or a preview without a window: end at once
};

struct StartRequest {
  StartMode mode = StartMode::Show;
  // The window of "/p" and "/c"; 0 when none was given.
  std::uint64_t window = 0;
  friend bool operator==(const StartRequest&, const StartRequest&) = default;
};

// What the arguments after the program's name ask for. Arguments that mean
// nothing to a screensaver (a file dropped on the program) count as none.
// `screensaverFile`: the program's own file ends in ".scr".
StartRequest ParseStartArguments(std::wstring_view arguments, bool screensaverFile);

// Whether a path names an .scr file (the extension in any letter case).
bool IsScreensaverFile(std::wstring_view path);

// Mouse positions on the screen as a screensaver sees them. The first one is
// where the mouse rests: Windows sends it when the window appears, without
// the user doing anything. A position more than kSlack pixels from it, along
// either axis, is the user moving the mouse; a desk's tremor is not.
class MouseWatch {
 public:
  static constexpr int kSlack = 4;
  // True when the user has moved the mouse.
  bool MovedTo(int x, int y);

 private:
  struct Point {
    int x, y;
  };
  std::optional<Point> rest_;
};

}  // namespace lmv
