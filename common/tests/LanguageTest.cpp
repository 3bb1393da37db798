#include "common/Language.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lmv {
namespace {

TEST(Language, ChosenLanguageHoldsUntilChangedAndAScopeRestoresIt) {
  const Language start = CurrentLanguage();
  EXPECT_EQ(CurrentLanguage(), start) << "decided once";
  for (Language outer : kLanguages) {
    SetLanguage(outer);
    for (Language inner : kLanguages) {
      {
        ScopedLanguage scope(inner);
        EXPECT_EQ(CurrentLanguage(), inner);
      }
      EXPECT_EQ(CurrentLanguage(), outer);
    }
  }
  SetLanguage(start);
}

// The test command runs this case under Russian, English and German locales
// (LMV_EXPECTED_LANGUAGE names the language wanted): under wine the user's
// interface language follows the locale. Without the variable the case
// only checks that the choice is stable.
TEST(Language, SystemLanguageFollowsTheUserInterfaceLanguage) {
  const Language system = SystemLanguage();
  EXPECT_EQ(SystemLanguage(), system);
  if (const char* wanted = std::getenv("LMV_EXPECTED_LANGUAGE")) {
    EXPECT_STREQ(LanguageName(system), wanted);
  }
#ifndef _WIN32
  EXPECT_EQ(system, Language::Russian) << "the native tools speak Russian";
#endif
}

}  // namespace
}  // namespace lmv
