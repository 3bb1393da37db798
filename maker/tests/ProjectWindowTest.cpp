// Project files through the real main window: the save and open commands,
// their dialogs and messages, the reader's rules on awkward files, text
// encodings, and a save that fails.
#include "maker/tests/MakerTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/Text.h"
#include "package/FileIO.h"
#include "win/Prompt.h"
#include "win/Text.h"
#include "win/tests/TestUtil.h"

namespace lmv::test {
namespace {

using win::ScriptedPrompts;
using win::test::Pump;

std::string Bytes(const std::wstring& path) { return ReadWholeFile(Path(path)); }

// The window's state before an open, so that what the open keeps shows.
void SetState(TFrmMain& m, const std::vector<std::wstring>& pictures) {
  m.ListBox1.Clear();
  for (const auto& p : pictures) m.ListBox1.Add(p);
  m.music = L"keep.mp3";
  m.passtext = L"REC";
  m.Memo1 = L"3000";
  m.timeeffect = L"5";
  m.OptionsDialog()->regim.SetItemIndex(0);
  m.r = L"0";
  m.ClickMode = true;
  m.Timer1.SetInterval(3000);
  m.Timer2.SetEnabled(true);
  m.panelpic.SetCaption(L"Кол-во: " + std::to_wstring(pictures.size()));
}

std::vector<std::wstring> Items(TFrmMain& m) { return m.ListBox1.Items(); }

TEST(ProjectWindow, RoundTripWithPasswordAndMusic) {
  TempFolder dir(L"project-roundtrip");
  Maker k;
  TFrmMain& m = k.m();
  const std::vector<std::wstring> pictures = {dir / L"a.jpg", dir / L"b.PNG", L"D:\\Photos\\summer.bmp"};
  SetState(m, pictures);
  m.music = L"C:\\Music\\waltz.wav";
  m.passtext = L"pbkdf2-sha256$600000$c2FsdHNhbHRzYWx0c2FsdA==$aGFzaGhhc2g=";
  m.OptionsDialog()->regim.SetItemIndex(1);
  m.r = L"1";
  m.ClickMode = false;
  m.timeeffect = L"8";
  m.Timer1.SetInterval(2500);
  const std::wstring file = dir / L"show.lmv";
  EXPECT_EQ(m.Save1->Caption(), L"Сохранить проект как...");
  {
    ScriptedPrompts prompts;
    prompts.AnswerSaveFile(file);
    Command(m, m.Save1);
    ASSERT_EQ(prompts.Calls().size(), 1u);
    const auto& dialog = prompts.Calls()[0].options;
    EXPECT_EQ(prompts.Calls()[0].kind, ScriptedPrompts::Kind::SaveFile);
    EXPECT_EQ(dialog.title, L"Сохранить проект");
    EXPECT_EQ(dialog.filter, L"Lumiver Maker Project (*.lmv)|*.lmv");
    EXPECT_EQ(dialog.defaultExt, L"*.pcp");
    EXPECT_FALSE(dialog.overwritePrompt);
    EXPECT_TRUE(dialog.hideReadOnly);
    EXPECT_TRUE(dialog.resizable);
  }
  EXPECT_EQ(m.Save1->Caption(), L"Сохранить");
  EXPECT_EQ(m.savepr.fileName, file);
  // Every line converts to the code page: a plain ANSI file.
  const std::string written = Bytes(file);
  EXPECT_NE(written.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
  EXPECT_EQ(m.save.size(), 8u);

  SetState(m, {L"other.jpg"});
  m.music.clear();
  m.passtext.clear();
  {
    ScriptedPrompts prompts;
    prompts.AnswerOpenFiles({file});
    Command(m, m.Open1);
    ASSERT_EQ(prompts.Calls().size(), 1u);
    const auto& dialog = prompts.Calls()[0].options;
    EXPECT_EQ(dialog.title, L"Открыть проект");
    EXPECT_EQ(dialog.filter, L"Lumiver Maker Project (*.lmv)|*.lmv");
    EXPECT_EQ(dialog.defaultExt, L"*.pcp");
    EXPECT_FALSE(dialog.fileMustExist);
    EXPECT_FALSE(dialog.multiSelect);
  }
  EXPECT_EQ(Items(m), pictures);
  EXPECT_EQ(m.music, L"C:\\Music\\waltz.wav");
  EXPECT_EQ(m.passtext, L"pbkdf2-sha256$600000$c2FsdHNhbHRzYWx0c2FsdA==$aGFzaGhhc2g=");
  EXPECT_EQ(m.Memo1, L"2500");
  EXPECT_EQ(m.Timer1.Interval(), 2500u);
  EXPECT_EQ(m.r, L"1");
  EXPECT_FALSE(m.ClickMode);
  EXPECT_EQ(m.OptionsDialog()->regim.ItemIndex(), 1);
  EXPECT_TRUE(m.OptionsDialog()->tbDisplayInterval.Enabled());
  EXPECT_EQ(m.timeeffect, L"8");
  EXPECT_TRUE(m.Timer2.Enabled());
  EXPECT_EQ(m.panelpic.Text(), L"Кол-во: 3");
  EXPECT_EQ(m.savepr.fileName, file);

  // From now on both save commands write to the project file without a dialog.
  m.ListBox1.Add(L"C:\\added.jpg");
  {
    ScriptedPrompts prompts;
    m.SpeedButton3.Click();
    EXPECT_TRUE(prompts.Calls().empty());
  }
  EXPECT_NE(Bytes(file).find("C:\\added.jpg\r\nC:\\Music\\waltz.wav\r\n2500\r\n1\r\n8\r\np"), std::string::npos);
}

TEST(ProjectWindow, TheWorkedExampleByteForByte) {
  TempFolder dir(L"project-example");
  Maker k;
  TFrmMain& m = k.m();
  SetState(m, {L"C:\\Photos\\a.jpg", L"C:\\Photos\\b.png"});
  m.music = L"C:\\Music\\song.mp3";
  m.passtext.clear();
  m.OptionsDialog()->regim.SetItemIndex(1);
  m.r = L"1";
  m.timeeffect = L"7";
  m.Timer1.SetInterval(4000);
  ScriptedPrompts prompts;
  prompts.AnswerSaveFile(dir / L"example.lmv");
  m.Save1Click();
  EXPECT_EQ(Bytes(dir / L"example.lmv"),
            "C:\\Photos\\a.jpg\r\nC:\\Photos\\b.png\r\nC:\\Music\\song.mp3\r\n4000\r\n1\r\n7\r\n");
}

TEST(ProjectWindow, SaveWithoutPicturesWarnsAndCancelWritesNothing) {
  TempFolder dir(L"project-nothing");
  Maker k;
  TFrmMain& m = k.m();
  ScriptedPrompts prompts;
  prompts.AnswerMessageBox(IDOK);
  m.SpeedButton3Click();
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].text, L"Пожалуйста выберите картинки!");
  EXPECT_EQ(prompts.Calls()[0].caption, L"Лумивер");
  EXPECT_EQ(prompts.Calls()[0].flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));

  m.ListBox1.Add(L"C:\\a.jpg");
  prompts.AnswerSaveFile(L"");
  m.Save1Click();
  EXPECT_EQ(m.Save1->Caption(), L"Сохранить проект как...");
  EXPECT_TRUE(m.savepr.fileName.empty());

  // A cancelled open changes nothing, Timer2 included.
  prompts.AnswerOpenFiles({});
  m.Open1Click();
  EXPECT_EQ(Items(m), std::vector<std::wstring>{L"C:\\a.jpg"});
  EXPECT_TRUE(m.Timer2.Enabled());
  EXPECT_EQ(prompts.PendingAnswers(), 0u);
}

// The reader's rules on awkward files, opened through the window. Before
// each open the window holds one picture, music "keep.mp3", password "REC",
// interval 3000, click mode and step 5.
TEST(ProjectWindow, ReaderRulesThroughTheWindow) {
  TempFolder dir(L"project-reader");
  Maker k;
  TFrmMain& m = k.m();
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::wstring> pictures;
    std::wstring music, password, step, mode, interval;
    UINT timer;
    bool opened;        // the file name, the caption and the count were taken over
    bool timer2;        // Timer2 runs again afterwards
  } cases[] = {
      {"a last line of just p is an empty password", "a.jpg\r\n3000\r\n1\r\n5\r\np\r\n", {L"a.jpg"}, L"keep.mp3",
       L"", L"5", L"1", L"3000", 3000, true, true},
      {"a list item ending in .MP3 becomes the music", "a.jpg\r\nsound.MP3\r\n2000\r\n0\r\n4\r\n", {L"a.jpg"},
       L"sound.MP3", L"REC", L"4", L"0", L"2000", 2000, true, true},
      {"music with another extension stays a picture", "a.jpg\r\nsong.ogg\r\n3000\r\n0\r\n5\r\n",
       {L"a.jpg", L"song.ogg"}, L"keep.mp3", L"REC", L"5", L"0", L"3000", 3000, true, true},
      {"lines ended by CR alone and LF alone", "a.jpg\rb.jpg\n2500\r1\n6", {L"a.jpg", L"b.jpg"}, L"keep.mp3", L"REC",
       L"6", L"1", L"2500", 2500, true, true},
      {"an empty line in the middle is an empty item", "a.jpg\r\n\r\nb.jpg\r\n3000\r\n0\r\n5\r\n",
       {L"a.jpg", L"", L"b.jpg"}, L"keep.mp3", L"REC", L"5", L"0", L"3000", 3000, true, true},
      {"a mode that is neither 0 nor 1 leaves Timer2 off", "a.jpg\r\n3000\r\n2\r\n5\r\n", {L"a.jpg"}, L"keep.mp3",
       L"REC", L"5", L"2", L"3000", 3000, true, false},
      {"one line: the list shows it and the step takes it", "C:\\only.jpg\r\n", {L"C:\\only.jpg"}, L"keep.mp3",
       L"REC", L"C:\\only.jpg", L"0", L"3000", 3000, false, false},
      {"two lines: the step and the mode are taken, then it fails", "x\r\ny\r\n", {L"x", L"y"}, L"keep.mp3", L"REC",
       L"y", L"x", L"3000", 3000, false, false},
      {"letters in the interval line: the mode was applied, the interval is not",
       "a.jpg\r\nsoon\r\n1\r\n5\r\n", {L"a.jpg"}, L"keep.mp3", L"REC", L"5", L"1", L"soon", 3000, false, true},
      {"a password file with too few lines", "3\r\npREC2\r\n", {L"3", L"pREC2"}, L"keep.mp3", L"REC2", L"3", L"0",
       L"3000", 3000, false, false},
      {"an empty file", "", {}, L"keep.mp3", L"REC", L"5", L"0", L"3000", 3000, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring file = dir / (L"case" + std::to_wstring(n++) + L".lmv");
    WriteText(file, c.bytes);
    SetState(m, {L"before.jpg"});
    m.savepr.fileName.clear();
    m.Save1->SetCaption(L"Сохранить проект как...");
    ScriptedPrompts prompts;
    prompts.AnswerOpenFiles({file});
    Command(m, m.Open1);
    EXPECT_TRUE(prompts.Calls().size() == 1) << "no message, whatever happened";
    EXPECT_EQ(Items(m), c.pictures);
    EXPECT_EQ(m.music, c.music);
    EXPECT_EQ(m.passtext, c.password);
    EXPECT_EQ(m.timeeffect, c.step);
    EXPECT_EQ(m.r, c.mode);
    EXPECT_EQ(m.Memo1, c.interval);
    EXPECT_EQ(m.Timer1.Interval(), c.timer);
    EXPECT_EQ(m.Timer2.Enabled(), c.timer2);
    EXPECT_EQ(m.savepr.fileName, c.opened ? file : L"");
    EXPECT_EQ(m.Save1->Caption(), c.opened ? L"Сохранить" : L"Сохранить проект как...");
    EXPECT_EQ(m.panelpic.Text(), c.opened ? L"Кол-во: " + std::to_wstring(c.pictures.size()) : L"Кол-во: 1");
  }
  // A file that cannot be read leaves everything as it was.
  SetState(m, {L"before.jpg"});
  ScriptedPrompts prompts;
  prompts.AnswerOpenFiles({dir / L"missing.lmv"});
  m.Open1Click();
  EXPECT_EQ(Items(m), std::vector<std::wstring>{L"before.jpg"});
  EXPECT_EQ(m.timeeffect, L"5");
}

TEST(ProjectWindow, AnOpenAfterOneWithMusicAndPasswordKeepsThem) {
  TempFolder dir(L"project-keep");
  Maker k;
  TFrmMain& m = k.m();
  WriteText(dir / L"full.lmv", "a.jpg\r\nsong.wma\r\n3000\r\n0\r\n5\r\npRECORD\r\n");
  WriteText(dir / L"bare.lmv", "b.jpg\r\n6000\r\n1\r\n2\r\n");
  ScriptedPrompts prompts;
  prompts.AnswerOpenFiles({dir / L"full.lmv"});
  prompts.AnswerOpenFiles({dir / L"bare.lmv"});
  m.Open1Click();
  m.SpeedButton2Click();
  EXPECT_EQ(Items(m), std::vector<std::wstring>{L"b.jpg"});
  EXPECT_EQ(m.music, L"song.wma");
  EXPECT_EQ(m.passtext, L"RECORD");
  EXPECT_EQ(m.Timer1.Interval(), 6000u);
  // The saved interval is the preview timer's.
  m.Timer1.SetInterval(2500);
  m.SpeedButton3Click();
  EXPECT_EQ(Bytes(dir / L"bare.lmv"), "b.jpg\r\nsong.wma\r\n2500\r\n1\r\n2\r\npRECORD\r\n");
}

TEST(ProjectWindow, CyrillicAndEmojiPathsRoundTripAsUtf8) {
  TempFolder dir(L"project-unicode");
  const std::wstring folder = dir / L"Отпуск \U0001F3D6";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring file = folder + L"\\Проект \U0001F305.lmv";
  const std::vector<std::wstring> pictures = {folder + L"\\море \U0001F30A.jpg", folder + L"\\горы.png"};
  Maker k;
  TFrmMain& m = k.m();
  SetState(m, pictures);
  m.music = folder + L"\\песня \U0001F3B5.mp3";
  m.passtext.clear();
  ScriptedPrompts prompts;
  prompts.AnswerSaveFile(file);
  m.Save1Click();
  const std::string bytes = Bytes(file);
  EXPECT_EQ(bytes, "\xEF\xBB\xBF" + ToUtf8(pictures[0]) + "\r\n" + ToUtf8(pictures[1]) + "\r\n" + ToUtf8(m.music) +
                       "\r\n3000\r\n0\r\n5\r\n");
  const std::wstring music = m.music;
  SetState(m, {});
  prompts.AnswerOpenFiles({file});
  m.Open1Click();
  EXPECT_EQ(Items(m), pictures);
  EXPECT_EQ(m.music, music);
  EXPECT_EQ(m.savepr.fileName, file);
}

TEST(ProjectWindow, AnAnsiFileWrittenByHandOpens) {
  // A name in the system's code page, as an older maker wrote it: LF line
  // ends and no break after the last line.
  std::string name;
  std::wstring expected;
  switch (GetACP()) {
    case 1251:
      name = "C:\\\xD4\xEE\xF2\xEE\\\xEA\xEE\xF2.jpg";
      expected = L"C:\\Фото\\кот.jpg";
      break;
    case 1252:
      name = "C:\\Caf\xE9\\cr\xE8me br\xFBl\xE9\x65.jpg";
      expected = L"C:\\Café\\crème brûlée.jpg";
      break;
    default:
      GTEST_SKIP() << "no hand-written sample for code page " << GetACP();
  }
  TempFolder dir(L"project-ansi");
  WriteText(dir / L"old.lmv", name + "\n3000\n0\n5");
  Maker k;
  TFrmMain& m = k.m();
  ScriptedPrompts prompts;
  prompts.AnswerOpenFiles({dir / L"old.lmv"});
  m.Open1Click();
  EXPECT_EQ(Items(m), std::vector<std::wstring>{expected});
  // Saved again, it stays in the code page.
  m.Save1Click();
  EXPECT_EQ(Bytes(dir / L"old.lmv"), name + "\r\n3000\r\n0\r\n5\r\n");
}

// A save that cannot write leaves the older file byte for byte and says in
// Russian which file could not be written and why, in the standard error box;
// the project file name and the caption stay as they were.
TEST(ProjectWindow, AFailedSaveKeepsTheOldFileAndSaysWhy) {
  TempFolder dir(L"project-fail");
  Maker k;
  TFrmMain& m = k.m();
  SetState(m, {L"C:\\a.jpg"});

  // The chosen name is a folder.
  const std::wstring folder = dir / L"folder.lmv";
  CreateDirectoryW(folder.c_str(), nullptr);
  {
    ScriptedPrompts prompts;
    prompts.AnswerSaveFile(folder);
    prompts.AnswerMessageBox(IDOK);
    Command(m, m.Save1);
    ASSERT_EQ(prompts.Calls().size(), 2u);
    const auto& box = prompts.Calls()[1];
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(box.caption, L"Лумивер");
    EXPECT_EQ(box.text, L"Не удалось записать файл «" + folder +
                            L"»: нет доступа. Выберите другую папку или другое имя файла.")
        << ToUtf8(box.text);
  }
  EXPECT_TRUE(m.savepr.fileName.empty());
  EXPECT_EQ(m.Save1->Caption(), L"Сохранить проект как...");

  // Another program holds the project file open and lets nobody replace it.
  const std::wstring file = dir / L"old.lmv";
  const std::string old = "C:\\old.jpg\r\n3000\r\n0\r\n5\r\n";
  WriteText(file, old);
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  m.savepr.fileName = file;
  {
    ScriptedPrompts prompts;
    prompts.AnswerMessageBox(IDOK);
    ClickWindow(m.SpeedButton3.hwnd());
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(prompts.Calls()[0].text.rfind(L"Не удалось записать файл «" + file + L"»: ", 0), 0u)
        << ToUtf8(prompts.Calls()[0].text);
  }
  CloseHandle(held);
  EXPECT_EQ(Bytes(file), old);
  // Nothing else is left in the folder: no temporary file.
  WIN32_FIND_DATAW found{};
  HANDLE h = FindFirstFileW((dir / L"*").c_str(), &found);
  std::vector<std::wstring> names;
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (found.cFileName[0] != L'.') names.push_back(found.cFileName);
    } while (FindNextFileW(h, &found));
    FindClose(h);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"folder.lmv", L"old.lmv"}));
}

}  // namespace
}  // namespace lmv::test
