// The language the programs speak: Russian, their own, on a Russian Windows,
// and English on a Windows of any other user-interface language. Every text
// a user sees comes from a table of texts with one entry per language
// (common/TextTable.h); the language is decided once, at start-up.
#pragma once

namespace lmv {

enum class Language { Russian, English };

// Both languages, for tests that look at every table and window in each.
inline constexpr Language kLanguages[] = {Language::Russian, Language::English};

// The language of the texts. The first call takes it from SystemLanguage(),
// unless SetLanguage chose one before; later calls give the same.
Language CurrentLanguage();
// Chooses the language from here on (tests show the windows in both).
void SetLanguage(Language language);

// Windows: Russian when the primary language of the user's interface
// language (GetUserDefaultUILanguage) is Russian, English for any other;
// wine takes it from LANG and LC_ALL. Elsewhere (the command-line tools and
// native tests): Russian.
Language SystemLanguage();

// The language's name for test output: "Russian", "English".
const char* LanguageName(Language language);

// Sets a language for as long as it lives, then the one before (tests).
class ScopedLanguage {
 public:
  explicit ScopedLanguage(Language language) : before_(CurrentLanguage()) { SetLanguage(language); }
  ~ScopedLanguage() { SetLanguage(before_); }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

 private:
  Language before_;
};

}  // namespace lmv
