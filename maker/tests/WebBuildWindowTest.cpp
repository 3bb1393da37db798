// "Создать веб-слайдшоу" through the real main window: the page carried as a
// resource, the dialog, the page written from the list and the settings, the
// messages, and builds that are refused or fail.
#include "maker/tests/MakerTestUtil.h"

#include "maker/Texts.h"

#include <gtest/gtest.h>

#include <tuple>

#include "common/Base64.h"
#include "common/Text.h"
#include "package/FileIO.h"
#include "testsupport/ScriptedPrompts.h"
#include "win/Prompt.h"

namespace lmv::test {
namespace {

using win::ScriptedPrompts;

std::string Bytes(const std::wstring& path) { return ReadWholeFile(Path(path)); }
std::string Base64Of(const std::string& bytes) {
  std::string out;
  AppendBase64(out, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return out;
}

class WebBuildWindow : public ::testing::Test {
 protected:
  WebBuildWindow() : dir_(L"webbuild") {}
  MainWindow& m() { return k_.m(); }
  TempFolder dir_;
  Maker k_;
};

TEST_F(WebBuildWindow, ThePageHoldsTheListAndTheSettings) {
  const std::string page = std::string(ResourceBytes(L"HTMLPAGE", L"SHOW"));
  ASSERT_NE(page.find("<!--LUMIVER-SHOW-->"), std::string::npos) << "the maker carries the web build's page";
  ASSERT_NE(page.find("LumiverEngine"), std::string::npos);

  WriteJpeg(dir_ / L"one.jpg", 64, 48);
  WriteJpeg(dir_ / L"two.jpg", 32, 24, 80);
  m().ListBox1.Add(dir_ / L"one.jpg");
  m().ListBox1.Add(dir_ / L"two.jpg");
  m().Memo1 = L"4000";
  m().r = L"1";
  m().timeeffect = L"7";
  const std::wstring target = dir_ / L"Лето.html";
  WriteText(target, "an older page");
  ScriptedPrompts prompts;
  prompts.AnswerSaveFile(target);
  prompts.AnswerMessageBox(IDOK);
  Command(m(), m().MakeWeb1);

  ASSERT_EQ(prompts.Calls().size(), 2u);
  const auto& dialog = prompts.Calls()[0];
  EXPECT_EQ(dialog.kind, ScriptedPrompts::Kind::SaveFile);
  EXPECT_EQ(dialog.options.title, Tr(MakerText::WebBuildTitle));
  EXPECT_EQ(dialog.options.filter, Tr(MakerText::WebBuildFilter));
  EXPECT_EQ(dialog.options.defaultExt, L"*.html");
  const auto& done = prompts.Calls()[1];
  EXPECT_EQ(done.text.rfind(Tr(MakerText::WebBuildDone), 0), 0u) << ToUtf8(done.text);
  EXPECT_EQ(done.flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));

  const std::string written = Bytes(target);
  EXPECT_NE(written.find("<title>Лето</title>"), std::string::npos);
  EXPECT_NE(written.find("{\"mode\":\"timer\",\"interval\":4000,\"step\":7,\"music\":false,\"pictures\":2}"),
            std::string::npos);
  EXPECT_NE(written.find(Base64Of(Bytes(dir_ / L"one.jpg"))), std::string::npos);
  EXPECT_NE(written.find(Base64Of(Bytes(dir_ / L"two.jpg"))), std::string::npos);
  // The same dialog remembers the name for the next build.
  EXPECT_EQ(m().SD_HTML.fileName, target);
}

// A page above 25 MB is built, and the message says that mail services will
// not take it; a smaller one is not warned about.
TEST_F(WebBuildWindow, APageAboveTwentyFiveMegabytesIsReported) {
  // 2900 x 2900 pixels of 24 bits: about 25.2 MB of BMP, a third more in the page.
  WriteBmp(dir_ / L"large.bmp", 2900, 2900);
  WriteBmp(dir_ / L"small.bmp", 64, 48);
  const std::wstring large = dir_ / L"large.html", small = dir_ / L"small.html";
  for (const auto& [picture, target, warned] : {std::tuple{L"large.bmp", large, true}, {L"small.bmp", small, false}}) {
    m().ListBox1.Clear();
    m().ListBox1.Add(dir_ / picture);
    ScriptedPrompts prompts;
    prompts.AnswerSaveFile(target);
    prompts.AnswerMessageBox(IDOK);
    Command(m(), m().MakeWeb1);
    ASSERT_EQ(prompts.Calls().size(), 2u);
    const std::wstring& text = prompts.Calls()[1].text;
    EXPECT_EQ(text.rfind(Tr(MakerText::WebBuildDone), 0), 0u);
    EXPECT_EQ(text.find(Tr(MakerText::WebTooLarge)) != std::wstring::npos, warned)
        << ToUtf8(text);
  }
  EXPECT_GT(ReadWholeFile(Path(large)).size(), 25u * 1024 * 1024);
}

// Refused before a name is asked for: no pictures, or a password (the
// project keeps only its record, and the page needs the password itself to
// seal the pictures). A target that cannot be written is named in the message.
TEST_F(WebBuildWindow, RefusedAndFailedBuildsWriteNothing) {
  ScriptedPrompts prompts;
  prompts.AnswerMessageBox(IDOK);
  Command(m(), m().MakeWeb1);
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].text, Tr(MakerText::NoPictures));

  WriteJpeg(dir_ / L"a.jpg", 16, 16);
  m().ListBox1.Add(dir_ / L"a.jpg");
  m().passtext = L"pbkdf2-sha256$1$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
  ScriptedPrompts refused;
  refused.AnswerMessageBox(IDOK);
  Command(m(), m().MakeWeb1);
  ASSERT_EQ(refused.Calls().size(), 1u) << "no dialog";
  EXPECT_EQ(refused.Calls()[0].text, Tr(MakerText::WebNeedsPassword));
  m().passtext.clear();

  const std::wstring missing = dir_ / L"no\\show.html";
  ScriptedPrompts failed;
  failed.AnswerSaveFile(missing);
  failed.AnswerMessageBox(IDOK);
  Command(m(), m().MakeWeb1);
  ASSERT_EQ(failed.Calls().size(), 2u);
  EXPECT_EQ(failed.Calls()[1].flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
  const std::wstring says =
      InLanguage(L"Веб-слайдшоу не создано. Не удалось записать файл «" + missing + L"»: папка не найдена.",
                 L"The web slideshow was not created. Could not write the file \"" + missing +
                     L"\": folder not found.");
  EXPECT_EQ(failed.Calls()[1].text.rfind(says, 0), 0u) << ToUtf8(failed.Calls()[1].text);
}

}  // namespace
}  // namespace lmv::test
