// The password stays secret from end to end: typed into lmv.exe's options
// dialog (a fresh one each run, so that no copy of it comes from a program
// file), and again into the maker's question for it before the build of the
// reopened project, it must not be found afterwards in the maker's memory,
// in the project file, in the slideshows, in the temporary folder; nor, once
// typed into the slideshow's prompt and accepted, in the player's memory.
// Each form a program could keep is looked for: the text as typed and with
// its Latin letters folded to capitals, in UTF-16 and in 8-bit characters.
// Nor is the package key that sealed a slideshow's pictures left whole in
// the maker's memory once it has built: the test derives it from the
// password and the salt in the slideshow's first item and looks for its 32
// bytes. (Under wine, whose CNG frees its own copies of a key unwiped, the
// first build's key right after that build is a figure; both keys are
// checked after the second build.)
#include "player/tests/PlayerTestFiles.h"
#include "testsupport/ProcessDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "crypto/PackageKey.h"
#include "common/TextTable.h"
#include "maker/Texts.h"
#include "maker/tests/SealedShow.h"
#include "package/FileIO.h"
#include "player/Texts.h"

namespace lmv {
namespace {

namespace fs = std::filesystem;
using driver::Process;

const fs::path kMaker = driver::FromBuildPath(LMV_MAKER_EXE);

using player_test::FreshPassword;
using Form = player_test::PasswordForm;

// The package key that sealed the slideshow's pictures, derived as a player
// derives it from the password.
Form KeyOf(const fs::path& show, const std::wstring& password) {
  const std::optional<SealHeader> header = test::FirstItemSeal(show);
  if (!header) {
    ADD_FAILURE() << "the pictures of " << PathToUtf8(show) << " are not sealed";
    return {"the package key", {}};
  }
  const PackageKey key =
      PackageKey::Derive(std::u16string(password.begin(), password.end()), header->salt, header->iterations);
  Form form{"the package key", {}};
  key.WithKey([&](std::span<const std::uint8_t, kAesKeySize> k) { form.bytes.assign(k.begin(), k.end()); });
  return form;
}

// Whether this runs under wine, whose CNG frees its own copies of a key (the
// last block of a PBKDF2 derivation, a symmetric key's secret) unwiped.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

void ExpectNotInMemory(const Process& p, const std::vector<Form>& forms, const char* when) {
  for (const Form& f : forms) {
    const std::vector<std::uintptr_t> at = driver::FindInMemory(p.handle(), f.bytes);
    std::string where;
    for (std::uintptr_t a : at) where += " " + std::to_string(a);
    EXPECT_TRUE(at.empty()) << when << ": " << f.name << " is in memory at" << where;
  }
}

// The look works: while the password stands in an edit field, it is found.
void ExpectTypedTextFound(const Process& p, const std::vector<Form>& forms) {
  EXPECT_FALSE(driver::FindInMemory(p.handle(), forms.front().bytes).empty())
      << "the typed password is not found while it stands in the field: the memory is not looked at";
}

void ExpectNotInFile(const fs::path& file, const std::vector<Form>& forms) {
  const std::string bytes = ReadWholeFile(file);
  for (const Form& f : forms)
    EXPECT_EQ(bytes.find(f.bytes), std::string::npos) << f.name << " is in " << PathToUtf8(file);
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

HWND PasswordEdit(HWND window) {
  for (HWND h : driver::ChildrenOf(window))
    if (driver::ClassOf(h) == L"Edit" && (GetWindowLongPtrW(h, GWL_STYLE) & ES_PASSWORD)) return h;
  return nullptr;
}

// Types the password key by key into a prompt's entry, makes sure the look
// finds it there, and presses the button `accept` ("Принять").
void AnswerPrompt(const Process& p, HWND prompt, const std::wstring& password, const std::vector<Form>& forms,
                  const std::wstring& accept) {
  HWND entry = PasswordEdit(prompt);
  HWND button = driver::ChildWithText(prompt, accept);
  ASSERT_NE(entry, nullptr) << "no password entry";
  ASSERT_NE(button, nullptr);
  driver::TypeText(entry, password);
  ExpectTypedTextFound(p, forms);
  PostMessageW(button, BM_CLICK, 0, 0);
}

bool IsFullScreen(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return !(GetWindowLongPtrW(h, GWL_STYLE) & WS_CAPTION) && r.left == 0 && r.top == 0 &&
         r.right == GetSystemMetrics(SM_CXSCREEN) && r.bottom == GetSystemMetrics(SM_CYSCREEN);
}

TEST(Secrets, ThePasswordIsInNoFileAndInNoMemoryOnceItHasBeenUsed) {
  driver::Scratch scratch(L"lmv-secret-");
  const fs::path temp = scratch.path() / L"temp";
  fs::create_directories(temp);
  const fs::path picture = scratch.path() / L"a.bmp";
  WriteFile(picture, player_test::EncodeBmp(Bitmap(64, 48, 0x3060C0)));
  const fs::path project = scratch.path() / L"secret.lmv", show = scratch.path() / L"secret.exe",
                 reopened = scratch.path() / L"reopened.exe";
  const std::wstring password = FreshPassword();
  const std::vector<Form> forms = player_test::PasswordForms(password);
  {
    Process maker(kMaker, temp);
    HWND main = maker.WaitForTitled(L"LmvForm", Tr(MakerText::Title));
    ASSERT_NE(main, nullptr) << "no main window";
    driver::PressKeys(main, {VK_CONTROL, 'F'});
    HWND add = maker.WaitForWindow(L"#32770");
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(driver::AnswerFileDialog(add, picture.wstring()));
    ASSERT_TRUE(driver::WaitFor([&] { return driver::ChildWithText(main, FormatText(Tr(MakerText::PictureCount), {L"1"})) != nullptr; }, 10000));

    // Typed key by key into the options dialog, then applied.
    driver::PressKeys(main, {VK_CONTROL, 'P'});
    HWND options = maker.WaitForTitled(L"LmvForm", Tr(MakerText::OptionsTitle));
    ASSERT_NE(options, nullptr) << "no options dialog";
    HWND pass = PasswordEdit(options);
    ASSERT_NE(pass, nullptr) << "no password field";
    SendMessageW(pass, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    driver::TypeText(pass, password);
    ExpectTypedTextFound(maker, forms);
    HWND apply = driver::ChildWithText(options, Tr(MakerText::Apply));
    ASSERT_NE(apply, nullptr);
    PostMessageW(apply, BM_CLICK, 0, 0);
    ASSERT_TRUE(driver::WaitFor([&] { return !IsWindowVisible(options); }, 30000)) << "the dialog stays open";
    ExpectNotInMemory(maker, forms, "after the options dialog closed");

    // Saved and built.
    driver::PressKeys(main, {VK_CONTROL, 'S'});
    HWND save = maker.WaitForTitled(L"#32770", Tr(MakerText::SaveProjectTitle));
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(driver::AnswerFileDialog(save, project.wstring()));
    ASSERT_TRUE(driver::WaitFor([&] { return fs::exists(project); }, 10000));
    driver::PressKeys(main, {VK_CONTROL, 'E'});
    HWND build = maker.WaitForTitled(L"#32770", Tr(MakerText::BuildTitle));
    ASSERT_NE(build, nullptr);
    ASSERT_TRUE(driver::AnswerFileDialog(build, show.wstring()));
    HWND done = maker.WaitForMessageBox(Tr(MakerText::Title), Tr(MakerText::BuildDone), 60000);
    ASSERT_NE(done, nullptr) << "no success message";
    PostMessageW(done, WM_COMMAND, IDOK, 0);
    const Form key = KeyOf(show, password);
    ExpectNotInMemory(maker, forms, "after the save and the build");
    if (UnderWine()) {
      // Right after the first derivation and build, wine's CNG may not have
      // reused its freed copies yet: a figure here, checked at the end.
      std::printf("[ figures  ] after the first build the package key stands at %zu place(s) in memory\n",
                  driver::FindInMemory(maker.handle(), key.bytes).size());
    } else {
      ExpectNotInMemory(maker, {key}, "after the build");
    }

    // The project opened again holds only the record: the build asks for
    // the password, typed key by key into the question.
    driver::PressKeys(main, {VK_CONTROL, 'O'});
    HWND open = maker.WaitForTitled(L"#32770", Tr(MakerText::OpenProjectTitle));
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(driver::AnswerFileDialog(open, project.wstring()));
    ASSERT_TRUE(driver::WaitFor([&] { return driver::TextOf(main) == L"secret - " + std::wstring(Tr(MakerText::Title)); }, 10000));
    driver::PressKeys(main, {VK_CONTROL, 'E'});
    HWND question = maker.WaitForWindow(
        L"LmvForm", [](HWND h) { return driver::ChildWithText(h, Tr(MakerText::PasswordInstruction)) != nullptr; });
    ASSERT_NE(question, nullptr) << "no question for the password";
    ASSERT_NO_FATAL_FAILURE(AnswerPrompt(maker, question, password, forms, Tr(MakerText::Accept)));
    HWND rebuild = maker.WaitForTitled(L"#32770", Tr(MakerText::BuildTitle), 60000);
    ASSERT_NE(rebuild, nullptr) << "the password was not taken";
    ASSERT_TRUE(driver::AnswerFileDialog(rebuild, reopened.wstring()));
    done = maker.WaitForMessageBox(Tr(MakerText::Title), Tr(MakerText::BuildDone), 60000);
    ASSERT_NE(done, nullptr) << "no success message";
    PostMessageW(done, WM_COMMAND, IDOK, 0);
    ExpectNotInMemory(maker, forms, "after the question and the build");
    ExpectNotInMemory(maker, {key, KeyOf(reopened, password)}, "after the build of the reopened project");
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(maker.WaitForExit());
  }
  ExpectNotInFile(project, forms);
  ExpectNotInFile(show, forms);
  ExpectNotInFile(reopened, forms);
  for (const auto& e : fs::recursive_directory_iterator(temp))
    if (e.is_regular_file()) ExpectNotInFile(e.path(), forms);

  // The slideshow asks for it; typed in and accepted, it is gone from memory.
  Process player(show, temp);
  HWND prompt = player.WaitForTitled(L"LmvForm", L"LumiverPlayer");
  ASSERT_NE(prompt, nullptr) << "no password prompt";
  ASSERT_NO_FATAL_FAILURE(AnswerPrompt(player, prompt, password, forms, Tr(PlayerText::Accept)));
  ASSERT_TRUE(driver::WaitFor([&] { return IsFullScreen(prompt); })) << "the show did not start";
  ExpectNotInMemory(player, forms, "after the password was accepted");
  driver::PostKey(prompt, VK_ESCAPE);
  EXPECT_TRUE(player.WaitForExit(10000));
}

}  // namespace
}  // namespace lmv
