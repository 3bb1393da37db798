#include "common/Language.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#endif

namespace lmv {

namespace {

// -1 until the language is decided; then the Language's value.
std::atomic<int> g_language{-1};

}  // namespace

Language SystemLanguage() {
#ifdef _WIN32
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN ? Language::Russian : Language::English;
#else
  return Language::Russian;
#endif
}

Language CurrentLanguage() {
  int language = g_language.load();
  if (language < 0) {
    int decided = static_cast<int>(SystemLanguage());
    // A SetLanguage on another thread meanwhile wins.
    g_language.compare_exchange_strong(language, decided);
    language = g_language.load();
  }
  return static_cast<Language>(language);
}

void SetLanguage(Language language) { g_language.store(static_cast<int>(language)); }

const char* LanguageName(Language language) { return language == Language::Russian ? "Russian" : "English"; }

}  // namespace lmv
