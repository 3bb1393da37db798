#include "player/Texts.h"

#include "common/TextTable.h"

namespace lmv {

namespace {

using enum PlayerText;

constexpr TextEntry<PlayerText> kRussian[] = {
    {EnterPassword, L"Введите пароль!"},
    {Accept, L"Принять"},
    {WrongPassword, L"Пароль введен неверно!"},
    {DamagedSlideshow,
     L"Файл слайдшоу повреждён и не может быть показан. Попросите автора собрать слайдшоу заново."},
};

constexpr TextEntry<PlayerText> kEnglish[] = {
    {EnterPassword, L"Enter the password"},
    {Accept, L"OK"},
    {WrongPassword, L"The password is incorrect."},
    {DamagedSlideshow,
     L"The slideshow file is damaged and cannot be shown. Ask its author to create the slideshow again."},
};

static_assert(ListsEveryText(kRussian) && ListsEveryText(kEnglish), "every PlayerText needs a text in both tables");
static_assert(SamePlaceholders(kRussian, kEnglish), "a translation must use the same %1 marks");

}  // namespace

const wchar_t* Tr(PlayerText id, Language language) { return TextIn(kRussian, kEnglish, id, language); }
const wchar_t* Tr(PlayerText id) { return Tr(id, CurrentLanguage()); }

}  // namespace lmv
