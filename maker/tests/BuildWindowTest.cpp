// Building a slideshow program through the real main window: the player
// carried as a resource, the dialog, the package written after it, the
// messages, and builds that fail.
#include "maker/tests/MakerTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/Text.h"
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

class BuildWindow : public ::testing::Test {
 protected:
  BuildWindow() : dir_(L"build"), temp_(L"build-temp") {
    // The settings entries pass through a folder of the test's own.
    k_.m().TempDir = temp_.path() + L"\\";
  }
  MainWindow& m() { return k_.m(); }

  // Runs the build command through the menu with the dialog answered.
  void Build(ScriptedPrompts& prompts, const std::wstring& target) {
    prompts.AnswerSaveFile(target);
    prompts.AnswerMessageBox(IDOK);
    Command(m(), m().MakeEXE1);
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
  const auto& dialog = prompts.Calls()[0];
  EXPECT_EQ(dialog.kind, ScriptedPrompts::Kind::SaveFile);
  EXPECT_EQ(dialog.options.title, L"Укажите имя создаваемой презентации");
  EXPECT_EQ(dialog.options.filter, L"Слайдшоу(*.exe)|*.exe");
  EXPECT_EQ(dialog.options.defaultExt, L"*.exe");
  EXPECT_TRUE(dialog.options.hideReadOnly);
  EXPECT_TRUE(dialog.options.pathMustExist);
  EXPECT_TRUE(dialog.options.noDereferenceLinks);
  EXPECT_TRUE(dialog.options.resizable);
  EXPECT_FALSE(dialog.options.overwritePrompt);
  EXPECT_FALSE(dialog.options.multiSelect);
  const auto& done = prompts.Calls()[1];
  EXPECT_EQ(done.text, L"Слайдшоу успешно создано!");
  EXPECT_EQ(done.caption, L"Лумивер");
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
  EXPECT_EQ(prompts.Calls()[0].text, L"Пожалуйста выберите картинки!");
  EXPECT_EQ(prompts.Calls()[0].flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  WriteJpeg(dir_ / L"a.jpg", 16, 16);
  m().ListBox1.Add(dir_ / L"a.jpg");
  prompts.AnswerSaveFile(L"");
  m().BuildSlideshow();
  EXPECT_EQ(prompts.Calls().size(), 2u) << "no message after Cancel";
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::wstring>{L"a.jpg"});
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
       {L"Слайдшоу не создано: эту картинку из списка нельзя взять в слайдшоу:\n\n" + dir_ / L"gone.jpg" +
            L" — файл не найден\n",
        L"Удалите её из списка или замените файл и создайте слайдшоу снова."}},
      {"pictures became garbage and empty", {dir_ / L"garbage.jpg", dir_ / L"a.jpg", dir_ / L"emptied.png"}, L"",
       dir_ / L"old.exe", false,
       {L"Слайдшоу не создано: эти картинки из списка нельзя взять в слайдшоу:\n\n",
        L"\n" + dir_ / L"garbage.jpg" + L" — это не картинка JPEG\n", L"\n" + dir_ / L"emptied.png" + L" — файл пуст\n",
        L"Удалите их из списка или замените файлы и создайте слайдшоу снова."}},
      {"the music has gone", {dir_ / L"a.jpg"}, dir_ / L"gone.mp3", dir_ / L"old.exe", true,
       {L"Слайдшоу не создано. Не удалось открыть файл «" + dir_ / L"gone.mp3" + L"»: файл не найден."}},
      {"the target's folder does not exist", {dir_ / L"a.jpg"}, L"", dir_ / L"no\\show.exe", true,
       {L"Слайдшоу не создано. Не удалось записать файл «" + dir_ / L"no\\show.exe" + L"»: папка не найдена."}},
      {"the target is a folder", {dir_ / L"a.jpg"}, L"", folderTarget, true,
       {L"Слайдшоу не создано. Не удалось записать файл «" + folderTarget + L"»: нет доступа."}},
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
    EXPECT_EQ(box.caption, L"Лумивер");
    EXPECT_EQ(box.text.rfind(c.says[0], 0), 0u) << ToUtf8(box.text);
    for (const auto& part : c.says) EXPECT_NE(box.text.find(part), std::wstring::npos) << ToUtf8(part);
    EXPECT_EQ(Bytes(dir_ / L"old.exe"), older);
    EXPECT_EQ(Listing(dir_.path()),
              (std::vector<std::wstring>{L"a.jpg", L"emptied.png", L"folder.exe", L"garbage.jpg", L"old.exe"}));
    EXPECT_TRUE(Listing(temp_.path()).empty());
    EXPECT_EQ(m().Archive.Count(), 0);
  }
}

}  // namespace
}  // namespace lmv::test
