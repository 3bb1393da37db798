/*
 * Tests the prompt layer: converting file filters to the Win32 form and reading back a
 * multi-select buffer, folder normalization, ScriptedPrompts that answers queued prompts in order
 * and records each call, the error box that Application shows in each interface language, and
 * RecordingShell that records ShellOpen calls. A ScriptedPrompts or RecordingShell becomes the
 * current implementation while it lives, and ScriptedPrompts puts back the previous one when it
 * goes.
 */
#include "testsupport/ScriptedPrompts.h"
#include "testsupport/RecordingShell.h"
#include "win/Prompt.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "common/Language.h"
#include "common/UserError.h"
#include "win/Application.h"
#include "win/Shell.h"
#include "win/Texts.h"

namespace lmv::win {
namespace {

using lmv::UserError;

using namespace std::string_literals;

TEST(FilterToWin32, EveryBarBecomesNulAndTheListEndsWithTwo) {
  struct Case {
    // The expected strings use the s suffix so their embedded NULs stay in the std::wstring; a
    // plain literal would end at the first one.
    std::wstring in, out;
  } cases[] = {
      {L"", L"\0\0"s},
      {L"Lumiver Maker Project (*.lmv)|*.lmv", L"Lumiver Maker Project (*.lmv)\0*.lmv\0\0"s},
      {L"Слайдшоу(*.exe)|*.exe", L"Слайдшоу(*.exe)\0*.exe\0\0"s},
      // As the maker writes it: "*jpg" without a dot and the trailing ";|" kept.
      {L"All Supported (*.Jpg;*.Bmp;*.Png);|*jpg;*.jpeg;*.bmp;*.png;|BMP (*.bmp);|*.bmp",
       L"All Supported (*.Jpg;*.Bmp;*.Png);\0*jpg;*.jpeg;*.bmp;*.png;\0BMP (*.bmp);\0*.bmp\0\0"s},
      {L"Wav Files (*.wav)|*wav|Wma Files (*.wma)|*wma", L"Wav Files (*.wav)\0*wav\0Wma Files (*.wma)\0*wma\0\0"s},
  };
  for (const auto& c : cases) EXPECT_EQ(FilterToWin32(c.in), c.out) << std::string(c.in.begin(), c.in.end());
}

// One entry before the double NUL is a whole path; otherwise the first entry is the folder and
// each later name is joined to it in the order given, so b.jpg stays before a.jpg.
TEST(ParseMultiSelect, FolderAndNamesOrOneFullPath) {
  struct Case {
    std::wstring buffer;
    std::vector<std::wstring> paths;
  } cases[] = {
      {L"C:\\Pics\\a.jpg\0\0"s, {L"C:\\Pics\\a.jpg"}},
      {L"C:\\Pics\0b.jpg\0a.jpg\0c d.png\0\0"s, {L"C:\\Pics\\b.jpg", L"C:\\Pics\\a.jpg", L"C:\\Pics\\c d.png"}},
      // The root folder already ends with a backslash.
      {L"C:\\\0x.bmp\0y.bmp\0\0"s, {L"C:\\x.bmp", L"C:\\y.bmp"}},
      {L"\\\\server\\share\0Фото.jpg\0\0"s, {L"\\\\server\\share\\Фото.jpg"}},
      {L"\0\0"s, {}},
  };
  // Only c_str() is passed, so the parser finds the end of the list by the empty entry, not by the
  // string's length.
  for (const auto& c : cases) EXPECT_EQ(ParseMultiSelect(c.buffer.c_str()), c.paths);
}

// Only a bare drive changes; a folder path or a drive root comes back as it is.
TEST(NormalizeFolder, BareDriveGetsBackslash) {
  EXPECT_EQ(NormalizeFolder(L"C:"), L"C:\\");
  EXPECT_EQ(NormalizeFolder(L"C:\\Pics"), L"C:\\Pics");
  EXPECT_EQ(NormalizeFolder(L"D:\\"), L"D:\\");
}

// Each answer is queued by kind and taken by the next prompt in order; the folder answer "C:"
// comes back as "C:\\", the same form a bare drive gets above.
TEST(ScriptedPrompts, AnswersInOrderAndRecordsCalls) {
  ScriptedPrompts prompts;
  EXPECT_EQ(&CurrentPrompts(), &prompts);
  prompts.AnswerMessageBox(IDYES);
  prompts.AnswerOpenFiles({L"C:\\a.jpg", L"C:\\b.jpg"});
  prompts.AnswerSaveFile(L"");
  prompts.AnswerBrowseFolder(L"C:");
  prompts.AnswerChoice(1);

  EXPECT_EQ(CurrentPrompts().MessageBox(nullptr, L"Удалить?", L"Лумивер", MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(CurrentPrompts().OpenFiles(nullptr, {.filter = L"A|*.a", .multiSelect = true}),
            (std::vector<std::wstring>{L"C:\\a.jpg", L"C:\\b.jpg"}));
  EXPECT_EQ(CurrentPrompts().SaveFile(nullptr, {.title = L"Сохранить проект"}), L"");
  EXPECT_EQ(CurrentPrompts().BrowseFolder(nullptr, L"Выберите папку..."), L"C:\\");
  EXPECT_EQ(CurrentPrompts().Choose(nullptr, {.caption = L"Лумивер", .text = L"Уменьшить?",
                                              .buttons = {L"Да", L"Немного", L"Нет"}, .defaultButton = 2,
                                              .icon = MB_ICONWARNING}),
            1);

  // Every prompt is recorded in call order; BrowseFolder's prompt text lands in caption, and no
  // answers remain because each was taken once.
  ASSERT_EQ(prompts.Calls().size(), 5u);
  EXPECT_EQ(prompts.Calls()[0].text, L"Удалить?");
  EXPECT_EQ(prompts.Calls()[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_TRUE(prompts.Calls()[1].options.multiSelect);
  EXPECT_EQ(prompts.Calls()[2].options.title, L"Сохранить проект");
  EXPECT_EQ(prompts.Calls()[3].caption, L"Выберите папку...");
  const auto& choice = prompts.Calls()[4];
  EXPECT_EQ(choice.kind, ScriptedPrompts::Kind::Choice);
  EXPECT_EQ(choice.text, L"Уменьшить?");
  EXPECT_EQ(choice.caption, L"Лумивер");
  EXPECT_EQ(choice.buttons, (std::vector<std::wstring>{L"Да", L"Немного", L"Нет"}));
  EXPECT_EQ(choice.defaultButton, 2);
  EXPECT_EQ(choice.flags, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_EQ(prompts.PendingAnswers(), 0u);
}

// A script that answers with a button the question does not have, or a
// question without buttons, is a fault of the test or of the program.
TEST(ScriptedPrompts, AChoiceOutsideTheButtonsThrows) {
  ScriptedPrompts prompts;
  // Both indexes lie outside the two buttons: 2 is one past the last, -1 is below the first.
  for (const int wrong : {2, -1}) {
    prompts.AnswerChoice(wrong);
    // Each wrong answer is taken off the queue before the throw; otherwise three answers would be
    // left at the end, not one.
    EXPECT_THROW(CurrentPrompts().Choose(nullptr, {.text = L"?", .buttons = {L"Да", L"Нет"}}), std::logic_error);
  }
  prompts.AnswerChoice(0);
  // A question without buttons is refused before any answer is taken, so the queued 0 stays.
  EXPECT_THROW(CurrentPrompts().Choose(nullptr, {.text = L"?"}), std::invalid_argument);
  EXPECT_EQ(prompts.PendingAnswers(), 1u) << "nothing is taken for a question without buttons";
}

// A prompt of the wrong kind is still recorded and throws, and the queued SaveFile answer is left
// for a later prompt.
TEST(ScriptedPrompts, UnexpectedPromptIsRecordedAndThrows) {
  ScriptedPrompts prompts;
  prompts.AnswerSaveFile(L"C:\\x.exe");
  EXPECT_THROW(CurrentPrompts().MessageBox(nullptr, L"?", L"", MB_OK), std::logic_error);
  EXPECT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.PendingAnswers(), 1u);
}

// ScriptedPrompts nest like a stack: each one, when it goes, puts back whatever was current when
// it was made.
TEST(ScriptedPrompts, RestoresThePreviousPromptsWhenGone) {
  Prompts* before = &CurrentPrompts();
  {
    ScriptedPrompts outer;
    {
      ScriptedPrompts inner;
      EXPECT_EQ(&CurrentPrompts(), &inner);
    }
    EXPECT_EQ(&CurrentPrompts(), &outer);
  }
  EXPECT_EQ(&CurrentPrompts(), before);
}

// The error box speaks the interface's language: an error with a text for
// the user shows that text (or the program's own way of making it); any
// other failure a general text, never its English what().
TEST(ErrorBox, ShowsTheTextInTheLanguageWithStopIconAndTitle) {
  // This title is the caption expected on every box below, in both languages.
  Application::Instance().SetTitle(L"Лумивер");
  struct Expected {
    std::wstring general, memory;
  };
  const Expected russian{
      L"Произошла непредвиденная ошибка, действие не выполнено. Если ошибка повторяется, перезапустите программу.",
      L"Не хватает памяти. Закройте другие программы и повторите."};
  const Expected english{
      L"An unexpected error occurred, and the action was not completed. If the error happens again, restart the "
      L"program.",
      L"There is not enough memory. Close other programs and try again."};
  for (Language language : kLanguages) {
    SCOPED_TRACE(LanguageName(language));
    ScopedLanguage scope(language);
    const Expected& e = language == Language::Russian ? russian : english;
    // A UserError's second text is shown as it is in every language; a runtime_error, a thrown int
    // and bad_alloc each get the general or memory text of the language in force.
    struct Case {
      const char* what;
      std::function<void()> fail;
      std::wstring text;
    } cases[] = {
        {"an error with a user text",
         [] { throw UserError("Cannot create file", "Не удалось записать файл «C:\\x.exe»."); },
         L"Не удалось записать файл «C:\\x.exe»."},
        {"a plain runtime error", [] { throw std::runtime_error("Cannot create file \"C:\\x.exe\". Access denied"); },
         e.general},
        {"something that is no exception class", [] { throw 42; }, e.general},
        {"no memory", [] { throw std::bad_alloc(); }, e.memory},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      ScriptedPrompts prompts;
      prompts.AnswerMessageBox(IDOK);
      // catch (...) with current_exception lets even the thrown int reach HandleException.
      try {
        c.fail();
      } catch (...) {
        Application::HandleException(std::current_exception());
      }
      // Exactly one box, answered by the queued IDOK, with OK and the stop icon.
      ASSERT_EQ(prompts.Calls().size(), 1u);
      EXPECT_EQ(prompts.Calls()[0].text, c.text);
      EXPECT_EQ(prompts.Calls()[0].caption, L"Лумивер");
      EXPECT_EQ(prompts.Calls()[0].flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    }
  }
}

// A program that makes the texts of its errors itself gets them into the
// box; other failures keep the general text.
TEST(ErrorBox, AProgramMakesTheTextsOfItsUserErrors) {
  Application& app = Application::Instance();
  // The hook keeps the first four characters of what(); for UserError("file", "файл") that is all
  // of "file", giving "made: file".
  app.SetUserErrorText([](const UserError& e) { return L"made: " + std::wstring(e.what(), e.what() + 4); });
  const std::wstring made = Application::ExceptionText(std::make_exception_ptr(UserError("file", "файл")));
  const std::wstring other = Application::ExceptionText(std::make_exception_ptr(std::runtime_error("file")));
  // Cleared before the checks so the hook does not outlive this test; once it is cleared, a
  // UserError shows its own user text again.
  app.SetUserErrorText(nullptr);
  EXPECT_EQ(made, L"made: file");
  // Exceptions other than UserError ignore the hook and keep the general text.
  EXPECT_EQ(other, Tr(WinText::UnexpectedError));
  EXPECT_EQ(Application::ExceptionText(std::make_exception_ptr(UserError("file", "файл"))), L"файл");
}

// The one-argument ShellOpen records the verb "open"; an empty verb passed explicitly is recorded
// as empty.
TEST(RecordingShell, RecordsInsteadOfOpening) {
  RecordingShell shell;
  ShellOpen(L"mailto:support@example.com");
  ShellOpen(L"C:\\Help.chm", L"");
  ASSERT_EQ(shell.Calls().size(), 2u);
  EXPECT_EQ(shell.Calls()[0].target, L"mailto:support@example.com");
  EXPECT_EQ(shell.Calls()[0].verb, L"open");
  EXPECT_EQ(shell.Calls()[1].verb, L"");
}

}  // namespace
}  // namespace lmv::win
