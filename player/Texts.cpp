/*
 * Keeps every player text in two constant tables, one per language, each pairing a PlayerText with
 * its wide string. Tr passes both tables, the id and a language to TextIn, and compile-time checks
 * stop the build when the tables disagree.
 */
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
    {ScreensaverSettings,
     L"У этой заставки нет своих настроек: картинки, музыка и интервал задаются в программе Лумивер. Откройте там "
     L"проект слайдшоу, измените его и создайте заставку заново (Операции → Создать заставку)."},
};

constexpr TextEntry<PlayerText> kEnglish[] = {
    {EnterPassword, L"Enter the password"},
    {Accept, L"OK"},
    {WrongPassword, L"The password is incorrect."},
    {DamagedSlideshow,
     L"The slideshow file is damaged and cannot be shown. Ask its author to create the slideshow again."},
    {ScreensaverSettings,
     L"This screensaver has no settings of its own: its pictures, music and interval are set in Lumiver. Open the "
     L"slideshow's project there, change it and create the screensaver again (Slideshow → Create Screensaver)."},
};

// Checked while compiling, so a PlayerText added to the enum without an entry in both tables never
// reaches a running player.
static_assert(ListsEveryText(kRussian) && ListsEveryText(kEnglish), "every PlayerText needs a text in both tables");
static_assert(SamePlaceholders(kRussian, kEnglish), "a translation must use the same %1 marks");

}  // namespace

// Both tables go to TextIn whatever the language asked for; choosing between them is left to it.
const wchar_t* Tr(PlayerText id, Language language) { return TextIn(kRussian, kEnglish, id, language); }
// Reads CurrentLanguage on every call, not once, then takes the same path as the two-argument
// form.
const wchar_t* Tr(PlayerText id) { return Tr(id, CurrentLanguage()); }

}  // namespace lmv
