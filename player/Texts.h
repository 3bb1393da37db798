// Every text the player shows, in Russian and in English
// (common/TextTable.h): the password prompt and the player's messages.
//
// To add a text: its name before Count below, and its text in both tables of
// player/Texts.cpp, in the same place as here; the build stops when a table
// misses it or its %1 marks differ between the languages.
#pragma once

#include "common/Language.h"

namespace lmv {

enum class PlayerText {
  EnterPassword,     // the prompt's frame
  Accept,            // its button
  WrongPassword,     // the message after a wrong entry
  DamagedSlideshow,  // the message before the player ends on a damaged file
  ScreensaverSettings,  // what a screensaver says when Windows asks for its settings
  Count
};

// The text in the current language, or in `language`.
const wchar_t* Tr(PlayerText id);
const wchar_t* Tr(PlayerText id, Language language);

}  // namespace lmv
