/*
 * Returns the toolkit's error-box texts from a Russian and an English table keyed by WinText; the
 * static_asserts turn a missing entry or differing placeholders into a compile error.
 */
#include "win/Texts.h"

#include "common/TextTable.h"

namespace lmv::win {

namespace {

using enum WinText;

constexpr TextEntry<WinText> kRussian[] = {
    {OutOfMemory, L"Не хватает памяти. Закройте другие программы и повторите."},
    {UnexpectedError,
     L"Произошла непредвиденная ошибка, действие не выполнено. Если ошибка повторяется, перезапустите программу."},
};

constexpr TextEntry<WinText> kEnglish[] = {
    {OutOfMemory, L"There is not enough memory. Close other programs and try again."},
    {UnexpectedError,
     L"An unexpected error occurred, and the action was not completed. If the error happens again, restart the "
     L"program."},
};

static_assert(ListsEveryText(kRussian) && ListsEveryText(kEnglish), "every WinText needs a text in both tables");
static_assert(SamePlaceholders(kRussian, kEnglish));

}  // namespace

const wchar_t* Tr(WinText id, Language language) { return TextIn(kRussian, kEnglish, id, language); }
// The language is read on each call, so a switch takes effect at the next text.
const wchar_t* Tr(WinText id) { return Tr(id, CurrentLanguage()); }

}  // namespace lmv::win
