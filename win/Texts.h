// The toolkit's own texts, in Russian and in English (common/TextTable.h):
// those of the standard error box. To add one: a name before Count here,
// and its text in both tables of win/Texts.cpp, in the same place.
#pragma once

#include "common/Language.h"

namespace lmv::win {

enum class WinText {
  OutOfMemory,      // a failure to allocate
  UnexpectedError,  // any other failure without a text for the user
  Count
};

// The text in the current language, or in `language`.
const wchar_t* Tr(WinText id);
const wchar_t* Tr(WinText id, Language language);

}  // namespace lmv::win
