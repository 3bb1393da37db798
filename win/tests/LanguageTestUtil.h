// Helpers of the window tests in both languages: whether a control's text
// stands whole in it (the English texts and the Russian ones differ in
// length), and whether a run got the language it was started for.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/Language.h"
#include "common/Text.h"
#include "win/Handles.h"
#include "win/Window.h"

namespace lmv::win::test {

// How much room a control's text needs beside it within the control's width:
// a push button's edges, a check or radio box with its gap, a group box's
// frame on both sides of its caption, nothing for a plain label.
enum class TextRoom { Label, Button, CheckBox, GroupBox };

// Whether the control's text, in its font at its DPI, stands whole on one
// line within its width, `room` taken into account; a failure names the
// text and by how many pixels it is cut.
inline ::testing::AssertionResult TextStandsWhole(const Window& control, TextRoom room) {
  const std::wstring text = control.Text();
  WindowDc dc(control.hwnd());
  SelectObjectScope font(dc, control.FontHandleForDpi());
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  const int dpi = control.DpiValue();
  int needed = extent.cx;
  switch (room) {
    case TextRoom::Label: break;
    case TextRoom::Button: needed += 2 * MulDiv(4, dpi, 96); break;
    case TextRoom::CheckBox: needed += MulDiv(13 + 5, dpi, 96); break;  // the box and the gap after it
    case TextRoom::GroupBox: needed += 2 * MulDiv(8, dpi, 96); break;
  }
  const RECT bounds = control.BoundsPx();
  const int width = bounds.right - bounds.left;
  if (needed <= width) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << ToUtf8(text) << "\" needs " << needed << " px, its control is "
                                       << width << " px wide";
}

// A run started by lmv_language_test names its language in
// LMV_EXPECTED_LANGUAGE: it fails when wine gave the program's interface
// another one (say, the locale is missing), rather than test the other
// language twice.
inline ::testing::AssertionResult LanguageAsAsked() {
  const char* wanted = std::getenv("LMV_EXPECTED_LANGUAGE");
  const char* given = LanguageName(SystemLanguage());
  if (!wanted || std::string(wanted) == given) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the run asks for " << wanted << ", wine gives " << given;
}

}  // namespace lmv::win::test
