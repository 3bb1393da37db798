// "Создать веб-слайдшоу" through the real main window: the page carried as a
// resource, the dialog, the page written from the list and the settings, a
// page with a password, the offer to reduce the pictures of a page too large
// to mail, the messages, and builds that are refused or fail.
#include "maker/tests/MakerTestUtil.h"

#include "maker/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "codec/Picture.h"
#include "common/Base64.h"
#include "common/Language.h"
#include "common/Text.h"
#include "crypto/ItemSeal.h"
#include "crypto/PasswordRecord.h"
#include "package/FileIO.h"
#include "testsupport/ScriptedPrompts.h"
#include "web/tests/PageElements.h"
#include "win/Prompt.h"
#include "win/Text.h"

namespace lmv::test {
namespace {

using win::ScriptedPrompts;

std::string Bytes(const std::wstring& path) { return ReadWholeFile(Path(path)); }
std::string Base64Of(const std::string& bytes) {
  std::string out;
  AppendBase64(out, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return out;
}

// How many runs of 64 bytes of `plain` stand in the page as they are or in
// base64 (each run from a multiple of 48 bytes, as an item's base64 starts).
int PlainRuns(const std::string& page, const std::string& plain) {
  int runs = 0;
  for (std::size_t at = 0; at + 64 <= plain.size(); at += 16) {
    runs += page.find(plain.substr(at, 64)) != std::string::npos;
    if (at % 48 == 0) runs += page.find(Base64Of(plain.substr(at, 48))) != std::string::npos;
  }
  return runs;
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

// A page above 25 MB is built, and the maker says so and offers to write it
// again with the pictures reduced to 1920 or 2560 pixels on their long side.
// Reduced, the pictures longer than that go in as JPEG pictures, the others
// byte for byte, the picture files stay as they were, and the message gives
// the new size; kept, the page stays and the message says mail will refuse
// it. A page that is still too large is said to be. A smaller page brings no
// question.
TEST_F(WebBuildWindow, APageAboveTwentyFiveMegabytesOffersSmallerPictures) {
  // The messages are checked word for word in Russian.
  ScopedLanguage russian(Language::Russian);
  // 2900 x 2900 pixels of 24 bits: about 25.2 MB of BMP, a third more in the
  // page; 1900 x 1900 twice, pictures within 1920, make a page of 29 MB.
  WriteBmp(dir_ / L"large.bmp", 2900, 2900);
  WriteBmp(dir_ / L"within.bmp", 1900, 1900);
  WriteJpeg(dir_ / L"small.jpg", 64, 48);
  const std::string large = Bytes(dir_ / L"large.bmp"), within = Bytes(dir_ / L"within.bmp");
  const std::string small = Bytes(dir_ / L"small.jpg");
  const std::wstring offered = L"Веб-слайдшоу создано, но файл занимает ";
  const std::vector<std::wstring> answers = {L"Уменьшить до 1920 пикселей", L"Уменьшить до 2560 пикселей",
                                             L"Оставить как есть"};
  struct Case {
    const char* what;
    std::vector<std::wstring> pictures;
    int answer;  // -1: no question
    int side;    // of the first picture in the page; 0: its file's bytes
    std::vector<std::wstring> says, saysNot;
  } cases[] = {
      {"reduced to 1920", {L"large.bmp", L"small.jpg"}, 0, 1920,
       {L"\n\nКартинки, которые были больше 1920 пикселей по длинной стороне, уменьшены (их 1). Теперь файл "
        L"занимает "},
       {L"25 МБ"}},
      {"reduced to 2560", {L"large.bmp", L"small.jpg"}, 1, 2560,
       {L"\n\nКартинки, которые были больше 2560 пикселей по длинной стороне, уменьшены (их 1). Теперь файл занимает"},
       {L"25 МБ"}},
      {"kept", {L"large.bmp", L"small.jpg"}, 2, 0,
       {L"\n\nФайл больше 25 МБ: почтовые службы не примут его как вложение. Передайте его через облачное хранилище "
        L"или уменьшите число картинок."},
       {L"уменьшены"}},
      {"nothing to reduce", {L"within.bmp", L"within.bmp", L"small.jpg"}, 0, 0,
       {L"\n\nКартинок больше 1920 пикселей по длинной стороне в слайдшоу нет, уменьшать было нечего. Файл занимает ",
        L"\n\nФайл всё ещё больше 25 МБ: почтовые службы не примут его как вложение."},
       {}},
      {"a page within 25 MB", {L"small.jpg"}, -1, 0, {}, {L"25 МБ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m().ListBox1.Clear();
    for (const std::wstring& p : c.pictures) m().ListBox1.Add(dir_ / p);
    const std::wstring target = dir_ / L"show.html";
    ScriptedPrompts prompts;
    prompts.AnswerSaveFile(target);
    if (c.answer >= 0) prompts.AnswerChoice(c.answer);
    prompts.AnswerMessageBox(IDOK);
    Command(m(), m().MakeWeb1);

    ASSERT_EQ(prompts.Calls().size(), c.answer >= 0 ? 3u : 2u);
    if (c.answer >= 0) {
      const auto& question = prompts.Calls()[1];
      EXPECT_EQ(question.kind, ScriptedPrompts::Kind::Choice);
      EXPECT_EQ(question.caption, L"Лумивер");
      EXPECT_EQ(question.text.rfind(offered, 0), 0u) << ToUtf8(question.text);
      EXPECT_NE(question.text.find(L" МБ — больше 25 МБ, и почтовые службы не примут его как вложение."), std::wstring::npos);
      EXPECT_NE(question.text.find(L"Сами файлы картинок не изменятся."), std::wstring::npos);
      EXPECT_EQ(question.buttons, answers);
      EXPECT_EQ(question.flags, static_cast<UINT>(MB_ICONWARNING));
    }
    const std::wstring& done = prompts.Calls().back().text;
    EXPECT_EQ(done.rfind(L"Веб-слайдшоу успешно создано! Его можно открыть в любом современном браузере.", 0), 0u);
    for (const std::wstring& text : c.says) EXPECT_NE(done.find(text), std::wstring::npos) << ToUtf8(done);
    for (const std::wstring& text : c.saysNot) EXPECT_EQ(done.find(text), std::wstring::npos) << ToUtf8(done);

    const std::string page = Bytes(target);
    if (c.answer == 0 || c.answer == 1) {
      // The size the message gives is the page's, in megabytes with one decimal.
      const std::size_t at = done.find(L"файл занимает ") != std::wstring::npos ? done.find(L"файл занимает ")
                                                                                  : done.find(L"Файл занимает ");
      ASSERT_NE(at, std::wstring::npos) << ToUtf8(done);
      std::wstring number = done.substr(at + 14, done.find(L" МБ.", at) - at - 14);
      std::replace(number.begin(), number.end(), L',', L'.');
      const double said = std::stod(number), megabytes = static_cast<double>(page.size()) / (1024 * 1024);
      EXPECT_TRUE(said >= megabytes && said < megabytes + 0.1) << ToUtf8(done) << " for " << page.size() << " bytes";
    }
    const auto first = test::PictureElement(page, 0), last = test::PictureElement(page, static_cast<int>(c.pictures.size()) - 1);
    ASSERT_TRUE(first && last);
    if (c.side) {
      ASSERT_EQ(first->type, "image/jpeg");
      const Bitmap reduced = DecodeJpeg(std::span(reinterpret_cast<const std::uint8_t*>(first->bytes.data()), first->bytes.size()));
      EXPECT_EQ(reduced.Width(), c.side);
      EXPECT_EQ(reduced.Height(), c.side);
      EXPECT_LT(page.size(), 25u * 1024 * 1024);
    } else {
      EXPECT_TRUE(first->bytes == Bytes(dir_ / c.pictures[0])) << "the first picture keeps its bytes";
    }
    EXPECT_EQ(last->bytes, small) << "a small picture keeps its bytes";
  }
  EXPECT_TRUE(Bytes(dir_ / L"large.bmp") == large) << "the picture files are never changed";
  EXPECT_TRUE(Bytes(dir_ / L"within.bmp") == within);
}

// A slideshow with a password: the project holds only the record, so the
// maker asks for the password (a wrong one is refused) and writes the page
// sealed with the key it derives: the page carries the record and the
// pictures and the music sealed for their positions, opening with the key
// of that password, and neither the password nor any run of a picture's
// bytes. The key is kept: the next page asks nothing. Cancel writes nothing.
TEST_F(WebBuildWindow, APageWithAPasswordIsSealedWithTheKeyOfThePassword) {
  // The messages are checked word for word in Russian.
  ScopedLanguage russian(Language::Russian);
  WriteJpeg(dir_ / L"a.jpg", 200, 150, 1);
  WritePng(dir_ / L"b.png", 120, 90, 2);
  WriteText(dir_ / L"song.mp3", std::string(3000, 'm') + "the music");
  m().ListBox1.Add(dir_ / L"a.jpg");
  m().ListBox1.Add(dir_ / L"b.png");
  m().music = dir_ / L"song.mp3";
  const std::string record = MakePasswordRecord(u"Zebra тюльпан", 1000);
  m().passtext = win::ToWide(record);
  const std::vector<std::string> plain = {Bytes(dir_ / L"a.jpg"), Bytes(dir_ / L"b.png"), Bytes(dir_ / L"song.mp3")};

  {
    ScriptedPasswordPrompt asked;
    asked.Answer(std::nullopt);
    ScriptedPrompts prompts;
    Command(m(), m().MakeWeb1);
    EXPECT_EQ(asked.Shown(), 1);
    EXPECT_TRUE(prompts.Calls().empty()) << "no dialog after Cancel";
    EXPECT_FALSE(std::filesystem::exists(Path(dir_ / L"sealed.html")));
  }
  ScriptedPasswordPrompt asked;
  asked.Answer(u"Zebra");
  asked.Answer(u"ZEBRA тюльпан");
  ScriptedPrompts prompts;
  prompts.AnswerMessageBox(IDOK);
  prompts.AnswerSaveFile(dir_ / L"sealed.html");
  prompts.AnswerMessageBox(IDOK);
  Command(m(), m().MakeWeb1);
  EXPECT_EQ(asked.Verdicts(), (std::vector<bool>{false, true}));
  ASSERT_EQ(prompts.Calls().size(), 3u);
  EXPECT_EQ(prompts.Calls()[0].text.rfind(L"Пароль введен неверно!", 0), 0u);
  EXPECT_EQ(prompts.Calls()[2].text.rfind(L"Веб-слайдшоу успешно создано!", 0), 0u);

  const std::string page = Bytes(dir_ / L"sealed.html");
  EXPECT_EQ(test::PagePasswordRecord(page), record);
  for (const std::string& typed : {std::string("Zebra"), std::string("ZEBRA"), ToUtf8(L"тюльпан")})
    EXPECT_EQ(page.find(typed), std::string::npos) << "the password is not in the page";
  std::vector<std::string> items;
  for (int i = 0; i < 2; ++i) items.push_back(test::PictureElement(page, i).value_or(test::PageElement{}).bytes);
  items.push_back(test::MusicElement(page).value_or(test::PageElement{}).bytes);
  const auto sealed = [](const std::string& s) { return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
  const std::optional<SealHeader> header = ReadSealHeader(sealed(items[0]));
  ASSERT_TRUE(header) << "the first picture is sealed";
  const PackageKey key = PackageKey::Derive(u"zebra тюльпан", header->salt, header->iterations);
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::vector<std::uint8_t> opened;
    ASSERT_TRUE(UnsealItem(key, static_cast<std::uint32_t>(i), sealed(items[i]), opened)) << "item " << i;
    EXPECT_TRUE(std::string(opened.begin(), opened.end()) == plain[i]) << "item " << i;
    EXPECT_EQ(PlainRuns(page, plain[i]), 0) << "item " << i;
  }

  ScriptedPasswordPrompt notAsked;
  ScriptedPrompts again;
  again.AnswerSaveFile(dir_ / L"again.html");
  again.AnswerMessageBox(IDOK);
  Command(m(), m().MakeWeb1);
  EXPECT_EQ(notAsked.Shown(), 0);
  EXPECT_TRUE(ReadSealHeader(sealed(test::PictureElement(Bytes(dir_ / L"again.html"), 0).value_or(test::PageElement{}).bytes)));
}

// Refused before a name is asked for: no pictures. A target that cannot be
// written is named in the message.
TEST_F(WebBuildWindow, RefusedAndFailedBuildsWriteNothing) {
  ScriptedPrompts prompts;
  prompts.AnswerMessageBox(IDOK);
  Command(m(), m().MakeWeb1);
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].text, Tr(MakerText::NoPictures));

  WriteJpeg(dir_ / L"a.jpg", 16, 16);
  m().ListBox1.Add(dir_ / L"a.jpg");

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
