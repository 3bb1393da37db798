// Building a slideshow program through the real main window: the player
// carried as a resource, the dialog, the package written after it, the
// messages, builds that fail, and slideshows with a password, whose pictures
// and music are sealed with the key of the password.
#include "maker/tests/MakerTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>

#include "common/Text.h"
#include "maker/Texts.h"
#include "crypto/PasswordRecord.h"
#include "maker/tests/SealedShow.h"
#include "package/FileIO.h"
#include "package/QuellorArchiver.h"
#include "testsupport/ProcessDriver.h"
#include "testsupport/ScriptedPrompts.h"
#include "win/Prompt.h"
#include "win/Text.h"

namespace lmv::test {
namespace {

using win::ScriptedPrompts;

const std::wstring kPlayer = driver::FromBuildPath(LMV_PLAYER_EXE).wstring();

std::string Bytes(const std::wstring& path) { return ReadWholeFile(Path(path)); }

// The names in a folder, sorted.
std::vector<std::wstring> Listing(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (found.cFileName[0] != L'.') names.push_back(found.cFileName);
  } while (FindNextFileW(h, &found));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

// The trailer of an archive at the end of a file.
struct Trailer {
  std::int32_t offset = -1, count = -1;
  std::string magic;
};

Trailer ReadTrailer(const std::string& file) {
  Trailer t;
  if (file.size() < 15) return t;
  const char* p = file.data() + file.size() - 15;
  std::memcpy(&t.offset, p, 4);
  std::memcpy(&t.count, p + 4, 4);
  t.magic.assign(p + 8, 7);
  return t;
}

struct Item {
  std::string name, bytes;
  bool operator==(const Item&) const = default;
};

std::vector<Item> Package(const std::wstring& file) {
  TQLAFile archive;
  archive.LoadFromFile(Path(file));
  std::vector<Item> items;
  for (int i = 0; i < archive.Count(); ++i) items.push_back({archive.Items(i).Name, archive.Items(i).Stream.Bytes()});
  return items;
}

// Bytes that look like compressed music: no piece of them turns up by chance.
std::string Noise(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(rng());
  return out;
}

// The save dialog of a build of the player, with its title, filter and
// extension; the other options are those of every such build.
void ExpectBuildDialog(const ScriptedPrompts::Call& call, const std::wstring& title, const std::wstring& filter,
                       const wchar_t* defaultExt) {
  EXPECT_EQ(call.kind, ScriptedPrompts::Kind::SaveFile);
  EXPECT_EQ(call.options.title, title);
  EXPECT_EQ(call.options.filter, filter);
  EXPECT_EQ(call.options.defaultExt, defaultExt);
  EXPECT_TRUE(call.options.hideReadOnly);
  EXPECT_TRUE(call.options.pathMustExist);
  EXPECT_TRUE(call.options.noDereferenceLinks);
  EXPECT_TRUE(call.options.resizable);
  EXPECT_FALSE(call.options.overwritePrompt);
  EXPECT_FALSE(call.options.multiSelect);
}

class BuildWindow : public ::testing::Test {
 protected:
  BuildWindow() : dir_(L"build"), temp_(L"build-temp") {
    // The settings entries pass through a folder of the test's own.
    k_.m().TempDir = temp_.path() + L"\\";
  }
  MainWindow& m() { return k_.m(); }

  // Runs a build command ("Создать слайдшоу" unless another is given)
  // through the menu with the dialog answered.
  void Build(ScriptedPrompts& prompts, const std::wstring& target, win::MenuItem* command = nullptr) {
    prompts.AnswerSaveFile(target);
    prompts.AnswerMessageBox(IDOK);
    Command(m(), command ? command : m().MakeEXE1);
  }

  // Sets the password through the options dialog, as the user does.
  void SetPassword(const std::wstring& password) {
    ASSERT_TRUE(WithDialog(k_, &MainWindow::ShowOptions, [&](OptionsDialog& f) {
      f.PageControl1.SetActivePage(2);
      Erase(f.pass);
      if (!password.empty()) Type(f.pass, password);
      f.ok.Click();
    }));
  }

  TempFolder dir_, temp_;
  Maker k_;
};

TEST_F(BuildWindow, TheMakerCarriesTheBuiltPlayer) {
  const std::string player = Bytes(kPlayer);
  ASSERT_GT(player.size(), 1000u);
  EXPECT_EQ(player.substr(0, 2), "MZ");
  EXPECT_TRUE(ResourceBytes(L"EXEFILE", L"DEMO") == player);
  EXPECT_TRUE(ResourceBytes(L"exefile", L"Demo") == player) << "names are compared without case";
  SaveResourceToFile(L"EXEFILE", L"Demo", dir_ / L"player.exe");
  EXPECT_TRUE(Bytes(dir_ / L"player.exe") == player);
  EXPECT_THROW(ResourceBytes(L"EXEFILE", L"NONE"), std::runtime_error);
}

TEST_F(BuildWindow, OnePictureWithDefaultSettings) {
  WriteJpeg(dir_ / L"one.jpg", 64, 48);
  m().ListBox1.Add(dir_ / L"one.jpg");
  const std::wstring target = dir_ / L"show.exe";
  ScriptedPrompts prompts;
  Build(prompts, target);
  ASSERT_EQ(prompts.Calls().size(), 2u);
  ExpectBuildDialog(prompts.Calls()[0], InLanguage(L"Укажите имя создаваемой презентации", L"Name the New Slideshow"),
                    InLanguage(L"Слайдшоу(*.exe)|*.exe", L"Slideshow (*.exe)|*.exe"), L"*.exe");
  const auto& done = prompts.Calls()[1];
  EXPECT_EQ(done.text, InLanguage(L"Слайдшоу успешно создано!", L"The slideshow was created successfully."));
  EXPECT_EQ(done.caption, InLanguage(L"Лумивер", L"Lumiver"));
  EXPECT_EQ(done.flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));

  const std::string player = Bytes(kPlayer);
  const std::string show = Bytes(target);
  EXPECT_TRUE(show.compare(0, player.size(), player) == 0) << "the player's bytes come first, unchanged";
  Trailer t = ReadTrailer(show);
  EXPECT_EQ(t.magic, "QLA_ARC");
  EXPECT_EQ(t.offset, static_cast<std::int32_t>(player.size()));
  EXPECT_EQ(t.count, 5);
  EXPECT_EQ(Package(target), (std::vector<Item>{{"one.jpg", Bytes(dir_ / L"one.jpg")},
                                                {"interval.txt", "3000"},
                                                {"regim.txt", "0"},
                                                {"timeeffect.txt", "5"},
                                                {"passtext.txt", ""}}));
  EXPECT_EQ(m().Archive.Count(), 0);
  EXPECT_TRUE(Listing(temp_.path()).empty()) << "no settings file is left behind";
  EXPECT_EQ(Listing(dir_.path()), (std::vector<std::wstring>{L"one.jpg", L"show.exe"}));
}

TEST_F(BuildWindow, MusicStandsBetweenThePicturesAndTheSettings) {
  WriteJpeg(dir_ / L"Фото \U0001F305.jpg", 40, 30, 1);
  WritePng(dir_ / L"b.PNG", 30, 40, 2);
  WriteText(dir_ / L"song.wav", "RIFF....WAVE");
  m().ListBox1.Add(dir_ / L"Фото \U0001F305.jpg");
  m().ListBox1.Add(dir_ / L"b.PNG");
  m().music = dir_ / L"song.wav";
  m().Memo1 = L"5000";
  m().Options()->regim.SetItemIndex(1);
  m().r = L"1";
  m().timeeffect = L"7";
  m().passtext = L"pbkdf2-sha256$600000$c2FsdA==$aGFzaA==";
  ScriptedPrompts prompts;
  Build(prompts, dir_ / L"music.exe");
  ASSERT_EQ(prompts.PendingAnswers(), 0u);
  const auto items = Package(dir_ / L"music.exe");
  ASSERT_EQ(items.size(), 7u);
  // A name the code page lacks is kept whole as UTF-8; the player looks only at its extension.
  EXPECT_EQ(items[0].name, win::ToAnsiOrUtf8(L"Фото \U0001F305.jpg"));
  EXPECT_EQ(items[1], (Item{"b.PNG", Bytes(dir_ / L"b.PNG")}));
  EXPECT_EQ(items[2], (Item{"song.wav", "RIFF....WAVE"}));
  EXPECT_EQ(items[3], (Item{"interval.txt", "5000"}));
  EXPECT_EQ(items[4], (Item{"regim.txt", "1"}));
  EXPECT_EQ(items[5], (Item{"timeeffect.txt", "7"}));
  EXPECT_EQ(items[6], (Item{"passtext.txt", "pbkdf2-sha256$600000$c2FsdA==$aGFzaA=="}));
  EXPECT_TRUE(Listing(temp_.path()).empty());
}

TEST_F(BuildWindow, TwoBuildsInARowAreIndependent) {
  WriteBmp(dir_ / L"1.bmp", 20, 20, 1);
  WriteBmp(dir_ / L"2.bmp", 20, 20, 2);
  m().ListBox1.Add(dir_ / L"1.bmp");
  m().ListBox1.Add(dir_ / L"2.bmp");
  ScriptedPrompts prompts;
  Build(prompts, dir_ / L"first.exe");
  m().ListBox1.Delete(0);
  m().timeeffect = L"9";
  Build(prompts, dir_ / L"second.exe");
  EXPECT_EQ(Package(dir_ / L"first.exe").size(), 6u);
  const auto second = Package(dir_ / L"second.exe");
  ASSERT_EQ(second.size(), 5u);
  EXPECT_EQ(second[0].name, "2.bmp");
  EXPECT_EQ(second[3].bytes, "9");
  // Built again over an existing slideshow, without a question.
  Build(prompts, dir_ / L"first.exe");
  EXPECT_EQ(Package(dir_ / L"first.exe"), second);
  EXPECT_EQ(prompts.Calls().size(), 6u);
  EXPECT_EQ(m().Archive.Count(), 0);
}

TEST_F(BuildWindow, NoPicturesOrCancelWriteNothing) {
  ScriptedPrompts prompts;
  prompts.AnswerMessageBox(IDOK);
  m().SpeedButton5.Click();
  ASSERT_EQ(prompts.Calls().size(), 1u) << "no dialog";
  EXPECT_EQ(prompts.Calls()[0].text, Tr(MakerText::NoPictures));
  EXPECT_EQ(prompts.Calls()[0].flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  WriteJpeg(dir_ / L"a.jpg", 16, 16);
  m().ListBox1.Add(dir_ / L"a.jpg");
  prompts.AnswerSaveFile(L"");
  m().BuildSlideshow();
  EXPECT_EQ(prompts.Calls().size(), 2u) << "no message after Cancel";
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::wstring>{L"a.jpg"});
}

// A password set in the options dialog brings the key with it: the build
// asks nothing more and seals the pictures and the music, and the player
// opens them with the key it derives from the password. The next build in
// the session seals with the same key; without the password the pictures
// go in plain again.
TEST_F(BuildWindow, APasswordSealsThePicturesAndTheMusic) {
  WriteJpeg(dir_ / L"a.jpg", 64, 48, 1);
  WritePng(dir_ / L"b.png", 40, 30, 2);
  WriteText(dir_ / L"song.mp3", Noise(5000, 7));
  m().ListBox1.Add(dir_ / L"a.jpg");
  m().ListBox1.Add(dir_ / L"b.png");
  m().music = dir_ / L"song.mp3";
  SetPassword(L"Secret пароль");
  const std::vector<std::string> plain = {Bytes(dir_ / L"a.jpg"), Bytes(dir_ / L"b.png"), Bytes(dir_ / L"song.mp3")};
  ScriptedPasswordPrompt asked;  // nothing queued: a question would fail the build
  ScriptedPrompts prompts;
  Build(prompts, dir_ / L"sealed.exe");
  ASSERT_EQ(prompts.Calls().size(), 2u);
  EXPECT_EQ(prompts.Calls()[1].text, Tr(MakerText::BuildDone));
  EXPECT_EQ(asked.Shown(), 0);
  const auto items = Package(dir_ / L"sealed.exe");
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0].name, "a.jpg");
  EXPECT_EQ(items[1].name, "b.png");
  EXPECT_EQ(items[2].name, "song.mp3");
  EXPECT_EQ(items[3], (Item{"interval.txt", "3000"}));
  EXPECT_EQ(items[4], (Item{"regim.txt", "0"}));
  EXPECT_EQ(items[5], (Item{"timeeffect.txt", "5"}));
  EXPECT_EQ(items[6], (Item{"passtext.txt", ToUtf8(m().passtext)}));
  EXPECT_TRUE(CheckPassword(items[6].bytes, u"sECRET пароль"));
  EXPECT_EQ(SealingFaults(dir_ / L"sealed.exe", u"SECRET пароль", plain), "");
  EXPECT_TRUE(Listing(temp_.path()).empty());

  Build(prompts, dir_ / L"again.exe");
  EXPECT_EQ(asked.Shown(), 0);
  EXPECT_EQ(SealingFaults(dir_ / L"again.exe", u"Secret пароль", plain), "");
  const auto firstKey = FirstItemSeal(dir_ / L"sealed.exe"), againKey = FirstItemSeal(dir_ / L"again.exe");
  ASSERT_TRUE(firstKey && againKey);
  EXPECT_EQ(againKey->salt, firstKey->salt) << "the session's key seals every build";

  SetPassword(L"");
  Build(prompts, dir_ / L"plain.exe");
  EXPECT_EQ(Package(dir_ / L"plain.exe"), (std::vector<Item>{{"a.jpg", plain[0]},
                                                             {"b.png", plain[1]},
                                                             {"song.mp3", plain[2]},
                                                             {"interval.txt", "3000"},
                                                             {"regim.txt", "0"},
                                                             {"timeeffect.txt", "5"},
                                                             {"passtext.txt", ""}}));
  EXPECT_EQ(prompts.PendingAnswers(), 0u);
}

// A project opened from a file brings the password's record but not its key:
// the build asks for the password before it asks for the name. A wrong one
// is refused with a message and asked again; Cancel builds nothing; the
// right one (the Latin letters' case aside) seals the build, and its key
// serves the next build too.
TEST_F(BuildWindow, AReopenedProjectAsksForThePasswordFirst) {
  WriteJpeg(dir_ / L"a.jpg", 48, 32);
  m().ListBox1.Add(dir_ / L"a.jpg");
  SetPassword(L"Secret");
  const std::wstring record = m().passtext, project = dir_ / L"show.lmv";
  {
    ScriptedPrompts prompts;
    prompts.AnswerSaveFile(project);
    m().SaveProject();
    prompts.AnswerOpenFiles({project});
    m().OpenProject();
  }
  ASSERT_EQ(m().passtext, record);
  EXPECT_FALSE(m().HasPackageKey()) << "the key stays behind when a project is opened";

  const std::wstring target = dir_ / L"show.exe";
  using Entry = std::optional<std::u16string>;
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::vector<bool> verdicts;  // of the entries checked
    bool built;
  } cases[] = {
      {"Cancel", {std::nullopt}, {}, false},
      {"a wrong one, then Cancel", {u"Sekret", std::nullopt}, {false}, false},
      {"nothing, Cyrillic letters like Latin ones, then the right one in other case",
       {u"", u"Ѕесret", u"sECRET"}, {false, false, true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPasswordPrompt asked;
    for (const Entry& e : c.entries) asked.Answer(e);
    ScriptedPrompts prompts;
    int refused = 0;
    for (bool v : c.verdicts) refused += !v;
    for (int i = 0; i < refused; ++i) prompts.AnswerMessageBox(IDOK);
    if (c.built) {
      prompts.AnswerSaveFile(target);
      prompts.AnswerMessageBox(IDOK);
    }
    Command(m(), m().MakeEXE1);
    EXPECT_EQ(asked.Shown(), 1) << "refused entries are asked again in the same question";
    EXPECT_EQ(asked.Verdicts(), c.verdicts);
    EXPECT_EQ(asked.PendingAnswers(), 0u);
    ASSERT_EQ(prompts.Calls().size(), static_cast<std::size_t>(refused) + (c.built ? 2 : 0));
    for (int i = 0; i < refused; ++i) {
      const auto& wrong = prompts.Calls()[static_cast<std::size_t>(i)];
      EXPECT_EQ(wrong.kind, ScriptedPrompts::Kind::MessageBox);
      EXPECT_EQ(wrong.text, InLanguage(L"Пароль введен неверно!\nВведите пароль, заданный в настройках слайдшоу. "
                                       L"Если вы его забыли, задайте там новый пароль.",
                                       L"The password is incorrect.\nEnter the password set in the slideshow "
                                       L"settings. If you have forgotten it, set a new password there."));
      EXPECT_EQ(wrong.caption, Tr(MakerText::Title));
      EXPECT_EQ(wrong.flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    }
    if (c.built) {
      EXPECT_EQ(prompts.Calls()[static_cast<std::size_t>(refused)].kind, ScriptedPrompts::Kind::SaveFile);
      EXPECT_EQ(prompts.Calls().back().text, Tr(MakerText::BuildDone));
    } else {
      EXPECT_EQ(Listing(dir_.path()), (std::vector<std::wstring>{L"a.jpg", L"show.lmv"})) << "nothing is written";
      EXPECT_FALSE(m().HasPackageKey());
    }
  }
  const auto items = Package(target);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[4], (Item{"passtext.txt", ToUtf8(record)}));
  EXPECT_EQ(SealingFaults(target, u"Secret", {Bytes(dir_ / L"a.jpg")}), "");
  EXPECT_TRUE(m().HasPackageKey());
  ScriptedPasswordPrompt notAsked;
  ScriptedPrompts prompts;
  Build(prompts, dir_ / L"again.exe");
  EXPECT_EQ(notAsked.Shown(), 0);
  EXPECT_EQ(SealingFaults(dir_ / L"again.exe", u"Secret", {Bytes(dir_ / L"a.jpg")}), "");
}

// A build that fails reports the error in the standard error box, says
// that the slideshow was not built and names the file at fault, writes no
// file, keeps an older slideshow of that name byte for byte, leaves nothing
// in the temporary-files folder and empties the container. Pictures that can
// no longer be used are found before the target is asked for.
TEST_F(BuildWindow, AFailedBuildLeavesNoFileAndKeepsTheOlderSlideshow) {
  WriteJpeg(dir_ / L"a.jpg", 32, 32);
  // Pictures once, replaced by text and by nothing after they were added.
  WriteText(dir_ / L"garbage.jpg", "Это уже не картинка.");
  WriteText(dir_ / L"emptied.png", "");
  const std::string older = "MZ an older slideshow";
  WriteText(dir_ / L"old.exe", older);
  const std::wstring folderTarget = dir_ / L"folder.exe";
  CreateDirectoryW(folderTarget.c_str(), nullptr);
  struct Case {
    const char* what;
    std::vector<std::wstring> pictures;
    std::wstring music, target;
    bool asked;  // for the target
    std::vector<std::wstring> says;
  } cases[] = {
      {"a picture has gone", {dir_ / L"a.jpg", dir_ / L"gone.jpg"}, L"", dir_ / L"old.exe", false,
       {InLanguage(L"Слайдшоу не создано: эту картинку из списка нельзя взять в слайдшоу:\n\n" + dir_ / L"gone.jpg" +
                       L" — файл не найден\n",
                   L"The slideshow was not created: this picture of the list cannot be used in a slideshow:\n\n" +
                       dir_ / L"gone.jpg" + L" — file not found\n"),
        InLanguage(L"Удалите её из списка или замените файл и создайте слайдшоу снова.",
                   L"Remove it from the list or replace the file, then create the slideshow again.")}},
      {"pictures became garbage and empty", {dir_ / L"garbage.jpg", dir_ / L"a.jpg", dir_ / L"emptied.png"}, L"",
       dir_ / L"old.exe", false,
       {InLanguage(L"Слайдшоу не создано: эти картинки из списка нельзя взять в слайдшоу:\n\n",
                   L"The slideshow was not created: these pictures of the list cannot be used in a slideshow:\n\n"),
        L"\n" + dir_ / L"garbage.jpg" + InLanguage(L" — это не картинка JPEG\n", L" — not a JPEG picture\n"),
        L"\n" + dir_ / L"emptied.png" + InLanguage(L" — файл пуст\n", L" — the file is empty\n"),
        InLanguage(L"Удалите их из списка или замените файлы и создайте слайдшоу снова.",
                   L"Remove them from the list or replace the files, then create the slideshow again.")}},
      {"the music has gone", {dir_ / L"a.jpg"}, dir_ / L"gone.mp3", dir_ / L"old.exe", true,
       {InLanguage(L"Слайдшоу не создано. Не удалось открыть файл «" + dir_ / L"gone.mp3" + L"»: файл не найден.",
                   L"The slideshow was not created. Could not open the file \"" + dir_ / L"gone.mp3" +
                       L"\": file not found.")}},
      {"the target's folder does not exist", {dir_ / L"a.jpg"}, L"", dir_ / L"no\\show.exe", true,
       {InLanguage(L"Слайдшоу не создано. Не удалось записать файл «" + dir_ / L"no\\show.exe" +
                       L"»: папка не найдена.",
                   L"The slideshow was not created. Could not write the file \"" + dir_ / L"no\\show.exe" +
                       L"\": folder not found.")}},
      {"the target is a folder", {dir_ / L"a.jpg"}, L"", folderTarget, true,
       {InLanguage(L"Слайдшоу не создано. Не удалось записать файл «" + folderTarget + L"»: нет доступа.",
                   L"The slideshow was not created. Could not write the file \"" + folderTarget +
                       L"\": access denied.")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m().ListBox1.Clear();
    for (const auto& p : c.pictures) m().ListBox1.Add(p);
    m().music = c.music;
    ScriptedPrompts prompts;
    if (c.asked) prompts.AnswerSaveFile(c.target);
    prompts.AnswerMessageBox(IDOK);
    Command(m(), m().MakeEXE1);
    ASSERT_EQ(prompts.Calls().size(), c.asked ? 2u : 1u);
    const auto& box = prompts.Calls().back();
    EXPECT_EQ(box.kind, ScriptedPrompts::Kind::MessageBox);
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_ICONSTOP)) << "the standard error box, not the success message";
    EXPECT_EQ(box.caption, Tr(MakerText::Title));
    EXPECT_EQ(box.text.rfind(c.says[0], 0), 0u) << ToUtf8(box.text);
    for (const auto& part : c.says) EXPECT_NE(box.text.find(part), std::wstring::npos) << ToUtf8(part);
    EXPECT_EQ(Bytes(dir_ / L"old.exe"), older);
    EXPECT_EQ(Listing(dir_.path()),
              (std::vector<std::wstring>{L"a.jpg", L"emptied.png", L"folder.exe", L"garbage.jpg", L"old.exe"}));
    EXPECT_TRUE(Listing(temp_.path()).empty());
    EXPECT_EQ(m().Archive.Count(), 0);
  }
}

// "Создать заставку": the slideshow program, player and package byte for
// byte, under a name ending in .scr chosen in a dialog of its own.
TEST_F(BuildWindow, AScreensaverIsTheSlideshowProgramSavedAsScr) {
  WriteBmp(dir_ / L"a.bmp", 24, 16, 1);
  WriteText(dir_ / L"song.wav", "RIFF....WAVE");
  m().ListBox1.Add(dir_ / L"a.bmp");
  m().music = dir_ / L"song.wav";
  const std::wstring scr = dir_ / L"Лето.scr", exe = dir_ / L"Лето.exe";
  ScriptedPrompts prompts;
  Build(prompts, scr, m().MakeScr1);
  ASSERT_EQ(prompts.Calls().size(), 2u);
  ExpectBuildDialog(prompts.Calls()[0], InLanguage(L"Укажите имя создаваемой заставки", L"Name the New Screensaver"),
                    InLanguage(L"Заставка (*.scr)|*.scr", L"Screensaver (*.scr)|*.scr"), L"*.scr");
  const auto& done = prompts.Calls()[1];
  EXPECT_EQ(done.text.rfind(InLanguage(L"Заставка успешно создана!", L"The screensaver was created successfully."), 0),
            0u)
      << ToUtf8(done.text);
  EXPECT_EQ(done.caption, InLanguage(L"Лумивер", L"Lumiver"));
  EXPECT_EQ(done.flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));

  Build(prompts, exe);
  const std::string player = Bytes(kPlayer), screensaver = Bytes(scr);
  EXPECT_TRUE(screensaver.compare(0, player.size(), player) == 0) << "the player's bytes come first, unchanged";
  EXPECT_EQ(Package(scr).size(), 6u);
  EXPECT_TRUE(screensaver == Bytes(exe)) << "the same player and package as the slideshow program";
  // Each dialog remembers its own name.
  EXPECT_EQ(m().SD_SCR.fileName, scr);
  EXPECT_EQ(m().SD_EXE.fileName, exe);
  EXPECT_TRUE(Listing(temp_.path()).empty());
}

// A screensaver cannot ask for a password: a slideshow with one is refused
// before any dialog, and nothing is written; without it the build goes on.
// A build that fails says that the screensaver was not built.
TEST_F(BuildWindow, AScreensaverWithAPasswordIsRefusedBeforeTheDialog) {
  // The messages are checked word for word in Russian.
  ScopedLanguage russian(Language::Russian);
  ScriptedPrompts none;
  none.AnswerMessageBox(IDOK);
  Command(m(), m().MakeScr1);
  ASSERT_EQ(none.Calls().size(), 1u) << "no dialog";
  EXPECT_EQ(none.Calls()[0].text, L"Пожалуйста выберите картинки!");

  WriteJpeg(dir_ / L"a.jpg", 16, 16);
  m().ListBox1.Add(dir_ / L"a.jpg");
  SetPassword(L"Secret");
  ASSERT_FALSE(m().passtext.empty());
  ScriptedPrompts refused;
  refused.AnswerMessageBox(IDOK);
  Command(m(), m().MakeScr1);
  ASSERT_EQ(refused.Calls().size(), 1u) << "no dialog and no password prompt";
  const auto& box = refused.Calls()[0];
  EXPECT_EQ(box.kind, ScriptedPrompts::Kind::MessageBox);
  EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  EXPECT_EQ(box.text.rfind(L"Заставку с паролем создать нельзя", 0), 0u) << ToUtf8(box.text);
  EXPECT_NE(box.text.find(L"Уберите пароль в настройках слайдшоу"), std::wstring::npos) << "what to do";
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::wstring>{L"a.jpg"});

  const std::wstring missing = dir_ / L"no\\show.scr";
  SetPassword(L"");
  ASSERT_TRUE(m().passtext.empty());
  ScriptedPrompts failed;
  Build(failed, missing, m().MakeScr1);
  ASSERT_EQ(failed.Calls().size(), 2u);
  EXPECT_EQ(failed.Calls()[1].flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
  const std::wstring says = L"Заставка не создана. Не удалось записать файл «" + missing + L"»: папка не найдена.";
  EXPECT_EQ(failed.Calls()[1].text.rfind(says, 0), 0u) << ToUtf8(failed.Calls()[1].text);

  ScriptedPrompts built;
  Build(built, dir_ / L"show.scr", m().MakeScr1);
  EXPECT_EQ(Listing(dir_.path()), (std::vector<std::wstring>{L"a.jpg", L"show.scr"}));
  EXPECT_EQ(Package(dir_ / L"show.scr").back(), (Item{"passtext.txt", ""}));
}

}  // namespace
}  // namespace lmv::test
