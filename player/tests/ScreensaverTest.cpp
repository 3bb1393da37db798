/*
 * Tests three pieces of screensaver start-up: how a command line and the file kind choose a start
 * mode and a window number, which paths count as screensaver files, and when the mouse watch
 * reports movement. Each test walks a table of cases and names the current one with SCOPED_TRACE,
 * so a failure shows which input broke.
 */
#include "player/Screensaver.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace lmv {
namespace {

// Turns a mode into text so that EXPECT_EQ compares and prints readable names; "?" covers a value
// outside the enumerators.
const char* Name(StartMode mode) {
  switch (mode) {
    case StartMode::Show: return "Show";
    case StartMode::Screensaver: return "Screensaver";
    case StartMode::Preview: return "Preview";
    case StartMode::Configure: return "Configure";
    case StartMode::Nothing: return "Nothing";
  }
  return "?";
}

TEST(StartArguments, EachFormWindowsUsesAsksForItsMode) {
  struct Case {
    const wchar_t* arguments;
    StartMode mode;
    std::uint64_t window;
  } cases[] = {
      {L"/s", StartMode::Screensaver, 0},
      {L"/S", StartMode::Screensaver, 0},
      {L"-s", StartMode::Screensaver, 0},
      {L"  /s  ", StartMode::Screensaver, 0},
      {L"/s 123", StartMode::Screensaver, 0},
      {L"/p 123", StartMode::Preview, 123},
      {L"/p:123", StartMode::Preview, 123},
      {L"/P:123", StartMode::Preview, 123},
      {L"-p\t4294967295", StartMode::Preview, 4294967295u},
      {L"/p: 77", StartMode::Preview, 77},
      {L"/c", StartMode::Configure, 0},
      {L"/C", StartMode::Configure, 0},
      {L"/c:456", StartMode::Configure, 456},
      {L"/c 456", StartMode::Configure, 456},
      {L"/a", StartMode::Nothing, 0},
      {L"/a:99", StartMode::Nothing, 0},
      // A preview needs a window to draw in.
      {L"/p", StartMode::Nothing, 0},
      {L"/p abc", StartMode::Nothing, 0},
      {L"/p:12x", StartMode::Nothing, 0},
      {L"/p -5", StartMode::Nothing, 0},
      {L"/p:0", StartMode::Nothing, 0},
      {L"/p 99999999999999999999", StartMode::Nothing, 0},
      // A settings dialog without a usable window still gets its message.
      {L"/c:abc", StartMode::Configure, 0},
  };
  // Every argument string is parsed as both an .exe and a .scr launch, and the table expects the
  // same answer for both, so a recognised screensaver argument decides regardless of file kind.
  for (bool scr : {false, true}) {
    for (const Case& c : cases) {
      // Copies each wide character into a char, which keeps these ASCII inputs readable in the
      // trace.
      SCOPED_TRACE(std::string(scr ? "scr " : "exe ") + std::string(c.arguments, c.arguments + std::wcslen(c.arguments)));
      const StartRequest got = ParseStartArguments(c.arguments, scr);
      EXPECT_EQ(Name(got.mode), std::string(Name(c.mode)));
      // The window is checked on its own. For example, "/s 123" expects 0 because a screensaver
      // run drops the number, while "/p 123" expects 123.
      EXPECT_EQ(got.window, c.window);
    }
  }
}

// No argument, or none a screensaver knows: the .exe plays as it always did,
// the .scr is being configured.
TEST(StartArguments, WithoutAScreensaverArgumentTheFileNameDecides) {
  // Near-misses such as "/p1", "/scr" and a bare "/" are not switch forms, so they fall back to
  // the file-kind default like empty or path arguments.
  for (const wchar_t* arguments :
       {L"", L"   ", L"garbage", L"/x", L"/start", L"/scr", L"/p1", L"/", L"-", L"s", L"\"C:\\Pictures\\a.jpg\"",
        L"/home/user/show"}) {
    SCOPED_TRACE(std::string(arguments, arguments + std::wcslen(arguments)));
    EXPECT_EQ(Name(ParseStartArguments(arguments, false).mode), std::string("Show"));
    EXPECT_EQ(Name(ParseStartArguments(arguments, true).mode), std::string("Configure"));
    // The Configure reached by default carries no window.
    EXPECT_EQ(ParseStartArguments(arguments, true).window, 0u);
  }
}

// Only the final component's extension counts, in any letter case: "show.scr.exe" and a folder
// named "Shows.scr" are not screensaver files.
TEST(StartArguments, OnlyTheExtensionScrMakesAScreensaverFile) {
  struct Case {
    const wchar_t* path;
    bool scr;
  } cases[] = {
      {L"C:\\Windows\\System32\\Show.scr", true},
      {L"C:\\Shows\\SHOW.SCR", true},
      {L"show.Scr", true},
      {L"C:\\Shows\\show.exe", false},
      {L"C:\\Shows\\show.scr.exe", false},
      {L"C:\\Shows.scr\\show", false},
      {L"C:/a.scr/show", false},
      {L"C:\\Shows\\show.scrx", false},
      {L"C:\\Shows\\scr", false},
      {L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path, c.path + std::wcslen(c.path)));
    EXPECT_EQ(IsScreensaverFile(c.path), c.scr);
  }
}

// Each list of positions ends with the one the answer is about.
TEST(MouseWatch, OnlyAMoveBeyondTheSlackFromWhereTheMouseRestedCounts) {
  // A position exactly s away on an axis still counts as rest, and s + 1 counts as moved.
  constexpr int s = MouseWatch::kSlack;
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> positions;
    bool moved;
  } cases[] = {
      {"the first position, wherever it is", {{900, 700}}, false},
      {"the same position again", {{100, 100}, {100, 100}}, false},
      {"within the slack to the right", {{100, 100}, {100 + s, 100}}, false},
      {"within the slack up and left", {{100, 100}, {100 - s, 100 - s}}, false},
      {"one pixel beyond to the right", {{100, 100}, {101 + s, 100}}, true},
      {"one pixel beyond upwards", {{100, 100}, {100, 99 - s}}, true},
      {"one pixel beyond to the left", {{100, 100}, {99 - s, 100}}, true},
      {"small steps that drift away from the rest", {{100, 100}, {103, 100}, {106, 100}}, true},
      {"a tremor around the rest", {{100, 100}, {103, 98}, {97, 102}, {100, 104}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh watch per case, so the first position becomes the resting point.
    MouseWatch watch;
    bool moved = false;
    // Only the answer for the last position is kept. The drift case reaches 6 pixels from the rest
    // while the tremor stays within 4, so distance is measured from the first rest point, not from
    // the previous position.
    for (const auto& [x, y] : c.positions) moved = watch.MovedTo(x, y);
    EXPECT_EQ(moved, c.moved);
  }
}

}  // namespace
}  // namespace lmv
