// The question for the password before a build: the dialog's controls, its
// keys, entries refused and asked again, and the entry wiped after each try.
#include "maker/tests/MakerTestUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/Language.h"
#include "win/tests/TestUtil.h"

namespace lmv::test {
namespace {

using win::test::Pump;
using win::test::WaitUntil;

// The dialog's texts as a user reads them in each language, standing whole
// at 100 % and 150 %.
TEST(PasswordDialog, ControlsAsDesignedAndTheTextsFitInEachLanguage) {
  struct Texts {
    Language language;
    const wchar_t *title, *instruction, *accept, *cancel;
  } const languages[] = {
      {Language::Russian, L"Лумивер", L"Введите пароль слайдшоу, чтобы защитить его картинки:", L"Принять",
       L"Отмена"},
      {Language::English, L"Lumiver", L"Enter the slideshow's password to protect its pictures:", L"OK", L"Cancel"},
  };
  for (const Texts& e : languages) {
    SCOPED_TRACE(LanguageName(e.language));
    ScopedLanguage language(e.language);
    Maker k;
    PasswordDialog d(k.m());
    EXPECT_EQ(d.Text(), e.title);
    EXPECT_EQ(d.Label1.Text(), e.instruction);
    EXPECT_EQ(d.ok.Text(), e.accept);
    EXPECT_EQ(d.otmena.Text(), e.cancel);
    EXPECT_EQ(SendMessageW(d.passedit.hwnd(), EM_GETPASSWORDCHAR, 0, 0), L'*');
    EXPECT_EQ(GetWindow(d.hwnd(), GW_OWNER), k.m().hwnd());
    const LONG_PTR style = GetWindowLongPtrW(d.hwnd(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    for (int dpi : {96, 144}) {
      SCOPED_TRACE(dpi);
      if (dpi != 96) d.ApplyDpi(dpi);
      const RECT client = d.ClientRectPx(), label = d.Label1.BoundsPx(), edit = d.passedit.BoundsPx();
      EXPECT_LE(label.right, client.right - MulDiv(4, dpi, 96)) << "the instruction is cut off";
      EXPECT_TRUE(TextStandsWhole(d.Label1, TextRoom::Label));
      EXPECT_TRUE(TextStandsWhole(d.ok, TextRoom::Button));
      EXPECT_TRUE(TextStandsWhole(d.otmena, TextRoom::Button));
      EXPECT_LE(label.bottom, edit.top);
      EXPECT_LE(edit.bottom, d.ok.BoundsPx().top);
      EXPECT_LE(d.ok.BoundsPx().right, d.otmena.BoundsPx().left);
      EXPECT_LE(d.otmena.BoundsPx().bottom, client.bottom);
      ModalScript script(d, [&] {
        Type(d.passedit, L"secret");
        Pump();
        const std::wstring name = std::wstring(L"password-") + (e.language == Language::Russian ? L"" : L"en-") +
                                  (dpi == 96 ? L"100.png" : L"150.png");
        SaveScreenshot(d.hwnd(), name);
        d.otmena.Click();
      });
      EXPECT_FALSE(d.Ask([](HWND, std::u16string_view) { return true; }));
      EXPECT_TRUE(script.Ran());
    }
  }
}

// Enter gives the entry to the check; a refused one leaves the dialog open,
// emptied and focused for the next; a taken one closes it. The entry is
// wiped each time.
TEST(PasswordDialog, RefusedEntriesAreAskedAgainUntilOneIsTaken) {
  Maker k;
  PasswordDialog d(k.m());
  std::vector<std::u16string> checked;
  std::vector<HWND> owners;
  std::wstring leftAfterRefusal = L"?";
  bool focusedAfterRefusal = false, openAfterRefusal = false;
  ModalScript script(d, [&] {
    Type(d.passedit, L"Wrong");
    // Enter is a key of the dialog, handled where the messages are taken.
    PostMessageW(d.passedit.hwnd(), WM_KEYDOWN, VK_RETURN, 0);
    WaitUntil([&] { return checked.size() == 1; }, 5000);
    Pump();
    leftAfterRefusal = d.passedit.Text();
    focusedAfterRefusal = GetFocus() == d.passedit.hwnd();
    openAfterRefusal = d.Visible();
    Type(d.passedit, L"Пароль");
    PostMessageW(d.passedit.hwnd(), WM_KEYDOWN, VK_RETURN, 0);
  });
  const bool taken = d.Ask([&](HWND prompt, std::u16string_view typed) {
    checked.emplace_back(typed);
    owners.push_back(prompt);
    return typed == u"Пароль";
  });
  EXPECT_TRUE(taken);
  EXPECT_FALSE(script.ClosedByWatchdog());
  EXPECT_EQ(checked, (std::vector<std::u16string>{u"Wrong", u"Пароль"}));
  EXPECT_EQ(owners, (std::vector<HWND>{d.hwnd(), d.hwnd()})) << "messages about an entry belong over the dialog";
  EXPECT_EQ(leftAfterRefusal, L"");
  EXPECT_TRUE(focusedAfterRefusal);
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_FALSE(d.Visible());
  EXPECT_EQ(d.passedit.Text(), L"");
}

TEST(PasswordDialog, EscCancelOrTheCloseBoxEndTheQuestionUnchecked) {
  Maker k;
  PasswordDialog d(k.m());
  struct Case {
    const char* what;
    std::function<void()> end;
  } cases[] = {
      {"Esc", [&] { PostMessageW(d.passedit.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"Отмена", [&] { d.otmena.Click(); }},
      {"the close box", [&] { PostMessageW(d.hwnd(), WM_CLOSE, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int checks = 0;
    ModalScript script(d, [&] {
      Type(d.passedit, L"typed");
      c.end();
    });
    EXPECT_FALSE(d.Ask([&](HWND, std::u16string_view) { return ++checks, true; }));
    EXPECT_TRUE(script.Ran());
    EXPECT_FALSE(script.ClosedByWatchdog());
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(d.passedit.Text(), L"") << "the typed text is wiped";
  }
}

// A failure of the check (the platform's cryptography) is no answer: the
// question ends and the asker gets the failure.
TEST(PasswordDialog, ACheckThatFailsEndsTheQuestionWithItsFailure) {
  Maker k;
  PasswordDialog d(k.m());
  ModalScript script(d, [&] {
    Type(d.passedit, L"typed");
    d.ok.Click();
  });
  EXPECT_THROW(d.Ask([](HWND, std::u16string_view) -> bool { throw std::runtime_error("no PBKDF2"); }),
               std::runtime_error);
  EXPECT_FALSE(script.ClosedByWatchdog());
  EXPECT_FALSE(d.Visible());
  EXPECT_EQ(d.passedit.Text(), L"");
}

}  // namespace
}  // namespace lmv::test
