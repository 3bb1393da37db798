// Project files through the real main window: the save and open commands,
// their dialogs and messages, the reader's rules on awkward files, text
// encodings, and a save that fails.
#include "maker/tests/MakerTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>

#include "common/Language.h"
#include "common/Text.h"
#include "common/TextTable.h"
#include "maker/Texts.h"
#include "package/FileIO.h"
#include "win/Application.h"
#include "testsupport/ScriptedPrompts.h"
#include "win/Prompt.h"
#include "win/Text.h"
#include "win/tests/TestUtil.h"

namespace lmv::test {
namespace {

using win::ScriptedPrompts;
using win::test::Pump;

std::string Bytes(const std::wstring& path) { return ReadWholeFile(Path(path)); }

// The window's state before an open, so that what the open keeps shows.
void SetState(MainWindow& m, const std::vector<std::wstring>& pictures) {
  m.ListBox1.Clear();
  for (const auto& p : pictures) m.ListBox1.Add(p);
  m.music = L"keep.mp3";
  m.passtext = L"REC";
  m.Memo1 = L"3000";
  m.timeeffect = L"5";
  m.Options()->regim.SetItemIndex(0);
  m.r = L"0";
  m.ClickMode = true;
  m.Timer1.SetInterval(3000);
  m.Timer2.SetEnabled(true);
  m.panelpic.SetCaption(CountCaption(pictures.size()));
}

std::vector<std::wstring> Items(MainWindow& m) { return m.ListBox1.Items(); }

TEST(ProjectWindow, RoundTripWithPasswordAndMusic) {
  TempFolder dir(L"project-roundtrip");
  Maker k;
  MainWindow& m = k.m();
  const std::vector<std::wstring> pictures = {dir / L"a.jpg", dir / L"b.PNG", L"D:\\Photos\\summer.bmp"};
  SetState(m, pictures);
  m.music = L"C:\\Music\\waltz.wav";
  m.passtext = L"pbkdf2-sha256$600000$c2FsdHNhbHRzYWx0c2FsdA==$aGFzaGhhc2g=";
  m.Options()->regim.SetItemIndex(1);
  m.r = L"1";
  m.ClickMode = false;
  m.timeeffect = L"8";
  m.Timer1.SetInterval(2500);
  const std::wstring file = dir / L"show.lmv";
  EXPECT_EQ(m.Save1->Caption(), Tr(MakerText::SaveAsCaption));
  {
    ScriptedPrompts prompts;
    prompts.AnswerSaveFile(file);
    Command(m, m.Save1);
    ASSERT_EQ(prompts.Calls().size(), 1u);
    const auto& dialog = prompts.Calls()[0].options;
    EXPECT_EQ(prompts.Calls()[0].kind, ScriptedPrompts::Kind::SaveFile);
    EXPECT_EQ(dialog.title, Tr(MakerText::SaveProjectTitle));
    EXPECT_EQ(dialog.filter, L"Lumiver Maker Project (*.lmv)|*.lmv");
    EXPECT_EQ(dialog.defaultExt, L"*.pcp");
    EXPECT_FALSE(dialog.overwritePrompt);
    EXPECT_TRUE(dialog.hideReadOnly);
    EXPECT_TRUE(dialog.resizable);
  }
  EXPECT_EQ(m.Save1->Caption(), Tr(MakerText::SaveCaption));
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
    prompts.AnswerMessageBox(IDNO);  // the list set here is not saved
    prompts.AnswerOpenFiles({file});
    Command(m, m.Open1);
    ASSERT_EQ(prompts.Calls().size(), 2u);
    const auto& dialog = prompts.Calls()[1].options;
    EXPECT_EQ(dialog.title, Tr(MakerText::OpenProjectTitle));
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
  EXPECT_EQ(m.Options()->regim.ItemIndex(), 1);
  EXPECT_TRUE(m.Options()->tbDisplayInterval.Enabled());
  EXPECT_EQ(m.timeeffect, L"8");
  EXPECT_TRUE(m.Timer2.Enabled());
  EXPECT_EQ(m.panelpic.Text(), CountCaption(3));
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
  MainWindow& m = k.m();
  SetState(m, {L"C:\\Photos\\a.jpg", L"C:\\Photos\\b.png"});
  m.music = L"C:\\Music\\song.mp3";
  m.passtext.clear();
  m.Options()->regim.SetItemIndex(1);
  m.r = L"1";
  m.timeeffect = L"7";
  m.Timer1.SetInterval(4000);
  ScriptedPrompts prompts;
  prompts.AnswerSaveFile(dir / L"example.lmv");
  m.SaveProject();
  EXPECT_EQ(Bytes(dir / L"example.lmv"),
            "C:\\Photos\\a.jpg\r\nC:\\Photos\\b.png\r\nC:\\Music\\song.mp3\r\n4000\r\n1\r\n7\r\n");
}

TEST(ProjectWindow, SaveWithoutPicturesWarnsAndCancelWritesNothing) {
  TempFolder dir(L"project-nothing");
  Maker k;
  MainWindow& m = k.m();
  ScriptedPrompts prompts;
  prompts.AnswerMessageBox(IDOK);
  m.SpeedButton3.Click();
  ASSERT_EQ(prompts.Calls().size(), 1u);
  EXPECT_EQ(prompts.Calls()[0].text, Tr(MakerText::NoPictures));
  EXPECT_EQ(prompts.Calls()[0].caption, Tr(MakerText::Title));
  EXPECT_EQ(prompts.Calls()[0].flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));

  m.ListBox1.Add(L"C:\\a.jpg");
  prompts.AnswerSaveFile(L"");
  m.SaveProject();
  EXPECT_EQ(m.Save1->Caption(), Tr(MakerText::SaveAsCaption));
  EXPECT_TRUE(m.savepr.fileName.empty());

  // A cancelled open changes nothing, Timer2 included.
  prompts.AnswerMessageBox(IDNO);  // the picture added is not saved
  prompts.AnswerOpenFiles({});
  m.OpenProject();
  EXPECT_EQ(Items(m), std::vector<std::wstring>{L"C:\\a.jpg"});
  EXPECT_TRUE(m.Timer2.Enabled());
  EXPECT_EQ(prompts.PendingAnswers(), 0u);
}

// The reader's rules on awkward files that are projects, opened through the
// window. Before each open the window holds one picture (not saved: the open
// asks first, answered No), music "keep.mp3", password "REC", interval 3000,
// click mode and step 5; a project without a music or password line leaves
// no music and no password of the one before.
TEST(ProjectWindow, ReaderRulesThroughTheWindow) {
  TempFolder dir(L"project-reader");
  Maker k;
  MainWindow& m = k.m();
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::wstring> pictures;
    std::wstring music, password, step, mode, interval;
    UINT timer;
  } cases[] = {
      {"a last line of just p is an empty password", "a.jpg\r\n3000\r\n1\r\n5\r\np\r\n", {L"a.jpg"}, L"",
       L"", L"5", L"1", L"3000", 3000},
      {"a list item ending in .MP3 becomes the music", "a.jpg\r\nsound.MP3\r\n2000\r\n0\r\n4\r\n", {L"a.jpg"},
       L"sound.MP3", L"", L"4", L"0", L"2000", 2000},
      {"music with another extension stays a picture", "a.jpg\r\nsong.ogg\r\n3000\r\n0\r\n5\r\n",
       {L"a.jpg", L"song.ogg"}, L"", L"", L"5", L"0", L"3000", 3000},
      {"lines ended by CR alone and LF alone", "a.jpg\rb.jpg\n2500\r1\n6", {L"a.jpg", L"b.jpg"}, L"", L"",
       L"6", L"1", L"2500", 2500},
      {"an empty line in the middle is an empty item", "a.jpg\r\n\r\nb.jpg\r\n3000\r\n0\r\n5\r\n",
       {L"a.jpg", L"", L"b.jpg"}, L"", L"", L"5", L"0", L"3000", 3000},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring file = dir / (L"case" + std::to_wstring(n++) + L".lmv");
    WriteText(file, c.bytes);
    SetState(m, {L"before.jpg"});
    m.savepr.fileName.clear();
    m.Save1->SetCaption(Tr(MakerText::SaveAsCaption));
    ScriptedPrompts prompts;
    prompts.AnswerMessageBox(IDNO);
    prompts.AnswerOpenFiles({file});
    Command(m, m.Open1);
    EXPECT_EQ(prompts.Calls().size(), 2u) << "the save question and the dialog, no message";
    EXPECT_EQ(Items(m), c.pictures);
    EXPECT_EQ(m.music, c.music);
    EXPECT_EQ(m.passtext, c.password);
    EXPECT_EQ(m.timeeffect, c.step);
    EXPECT_EQ(m.r, c.mode);
    EXPECT_EQ(m.Memo1, c.interval);
    EXPECT_EQ(m.Timer1.Interval(), c.timer);
    EXPECT_TRUE(m.Timer2.Enabled());
    EXPECT_EQ(m.savepr.fileName, file);
    EXPECT_EQ(m.Save1->Caption(), Tr(MakerText::SaveCaption));
    EXPECT_EQ(m.panelpic.Text(), CountCaption(c.pictures.size()));
  }
}

// Opening a file that is not a project (a random one once filled the list
// with its lines and the count said 2) warns, names the file and leaves the
// project exactly as it was: list, count, settings, music, password, file
// name, title and the mode timer.
TEST(ProjectWindow, AFileThatIsNotAProjectIsReportedAndChangesNothing) {
  TempFolder dir(L"project-not");
  Maker k;
  MainWindow& m = k.m();
  // The project open before: "Отпуск", then a picture added and not saved.
  const std::wstring current = dir / L"Отпуск.lmv";
  WriteText(current, "C:\\a.jpg\r\n4000\r\n1\r\n7\r\npREC\r\n");
  {
    ScriptedPrompts prompts;
    prompts.AnswerOpenFiles({current});
    Command(m, m.Open1);
  }
  m.ListBox1.Add(L"C:\\b.jpg");
  m.music = L"C:\\keep.mp3";
  const std::vector<std::wstring> before = {L"C:\\a.jpg", L"C:\\b.jpg"};
  m.panelpic.SetCaption(CountCaption(2));
  const std::wstring title = L"Отпуск - " + std::wstring(Tr(MakerText::Title));
  EXPECT_EQ(m.Text(), title);

  std::string random(2000, '\0');
  std::mt19937 rng(12345);
  for (char& b : random) b = static_cast<char>(rng() & 0xFF);
  WriteJpeg(dir / L"photo.jpg", 40, 30);
  const std::string jpeg = Bytes(dir / L"photo.jpg");
  const struct {
    const char* what;
    std::wstring name;
    std::string bytes;
  } cases[] = {
      {"random bytes", L"random.bin", random},
      {"a picture", L"photo.jpg", jpeg},
      {"a text of two lines", L"note.txt", "Dear friend,\r\nsee you soon.\r\n"},
      {"letters in the interval", L"interval.lmv", "a.jpg\r\nsoon\r\n1\r\n5\r\n"},
      {"mode 2", L"mode.lmv", "a.jpg\r\n3000\r\n2\r\n5\r\n"},
      {"step 0", L"step0.lmv", "a.jpg\r\n3000\r\n0\r\n0\r\n"},
      {"step 11", L"step11.lmv", "a.jpg\r\n3000\r\n0\r\n11\r\n"},
      {"letters in the step", L"steps.lmv", "a.jpg\r\n3000\r\n0\r\nfast\r\n"},
      {"one line", L"one.lmv", "C:\\only.jpg\r\n"},
      {"a password file with too few lines", L"short.lmv", "3\r\npREC2\r\n"},
      {"settings without a picture", L"bare.lmv", "3000\r\n0\r\n5\r\n"},
      {"an empty file", L"empty.lmv", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring file = dir / c.name;
    WriteText(file, c.bytes);
    ScriptedPrompts prompts;
    prompts.AnswerMessageBox(IDNO);  // the picture added is not saved
    prompts.AnswerOpenFiles({file});
    prompts.AnswerMessageBox(IDOK);
    Command(m, m.Open1);
    EXPECT_EQ(prompts.Calls().size(), 3u);
    const auto& warning = prompts.Calls().back();
    EXPECT_EQ(warning.text, FormatText(Tr(MakerText::NotAProject), {file}));
    EXPECT_EQ(warning.caption, Tr(MakerText::Title));
    EXPECT_EQ(warning.flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(Items(m), before);
    EXPECT_EQ(m.panelpic.Text(), CountCaption(2));
    EXPECT_EQ(m.music, L"C:\\keep.mp3");
    EXPECT_EQ(m.passtext, L"REC");
    EXPECT_EQ(m.Memo1, L"4000");
    EXPECT_EQ(m.Timer1.Interval(), 4000u);
    EXPECT_EQ(m.r, L"1");
    EXPECT_EQ(m.timeeffect, L"7");
    EXPECT_TRUE(m.Timer2.Enabled());
    EXPECT_EQ(m.savepr.fileName, current);
    EXPECT_EQ(m.Save1->Caption(), Tr(MakerText::SaveCaption));
    EXPECT_EQ(m.Text(), title);
  }
  // A file that cannot be read says so instead; nothing changes either.
  ScriptedPrompts prompts;
  prompts.AnswerMessageBox(IDNO);
  prompts.AnswerOpenFiles({dir / L"missing.lmv"});
  prompts.AnswerMessageBox(IDOK);
  Command(m, m.Open1);
  EXPECT_EQ(prompts.Calls().size(), 3u);
  EXPECT_EQ(prompts.Calls().back().text, FormatText(Tr(MakerText::ProjectUnreadable), {dir / L"missing.lmv"}));
  EXPECT_EQ(prompts.Calls().back().flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  EXPECT_EQ(Items(m), before);
  EXPECT_EQ(m.savepr.fileName, current);
  EXPECT_EQ(m.Text(), title);
  // The changes are still unsaved: closing asks about them.
  prompts.AnswerMessageBox(IDCANCEL);
  SendMessageW(m.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_EQ(prompts.Calls().size(), 4u);
  EXPECT_EQ(prompts.Calls()[3].text, FormatText(Tr(MakerText::AskSaveProject), {L"Отпуск"}));
}

// A project without music or password, opened after one with both, has
// neither: its slideshow must not ask for the other project's password, and
// saving it must not write the other's music and password into it.
TEST(ProjectWindow, AnOpenAfterOneWithMusicAndPasswordTakesNeither) {
  TempFolder dir(L"project-keep");
  Maker k;
  MainWindow& m = k.m();
  WriteText(dir / L"full.lmv", "a.jpg\r\nsong.wma\r\n3000\r\n0\r\n5\r\npRECORD\r\n");
  WriteText(dir / L"bare.lmv", "b.jpg\r\n6000\r\n1\r\n2\r\n");
  ScriptedPrompts prompts;
  prompts.AnswerOpenFiles({dir / L"full.lmv"});
  prompts.AnswerOpenFiles({dir / L"bare.lmv"});
  m.OpenProject();
  EXPECT_EQ(m.music, L"song.wma");
  EXPECT_EQ(m.passtext, L"RECORD");
  m.SpeedButton2.Click();
  EXPECT_EQ(Items(m), std::vector<std::wstring>{L"b.jpg"});
  EXPECT_EQ(m.music, L"");
  EXPECT_EQ(m.passtext, L"");
  EXPECT_EQ(m.Timer1.Interval(), 6000u);
  // The saved interval is the preview timer's.
  m.Timer1.SetInterval(2500);
  m.SpeedButton3.Click();
  EXPECT_EQ(Bytes(dir / L"bare.lmv"), "b.jpg\r\n2500\r\n1\r\n2\r\n");
}

TEST(ProjectWindow, CyrillicAndEmojiPathsRoundTripAsUtf8) {
  TempFolder dir(L"project-unicode");
  const std::wstring folder = dir / L"Отпуск \U0001F3D6";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring file = folder + L"\\Проект \U0001F305.lmv";
  const std::vector<std::wstring> pictures = {folder + L"\\море \U0001F30A.jpg", folder + L"\\горы.png"};
  Maker k;
  MainWindow& m = k.m();
  SetState(m, pictures);
  m.music = folder + L"\\песня \U0001F3B5.mp3";
  m.passtext.clear();
  ScriptedPrompts prompts;
  prompts.AnswerSaveFile(file);
  m.SaveProject();
  const std::string bytes = Bytes(file);
  EXPECT_EQ(bytes, "\xEF\xBB\xBF" + ToUtf8(pictures[0]) + "\r\n" + ToUtf8(pictures[1]) + "\r\n" + ToUtf8(m.music) +
                       "\r\n3000\r\n0\r\n5\r\n");
  const std::wstring music = m.music;
  SetState(m, {});
  prompts.AnswerOpenFiles({file});
  m.OpenProject();
  EXPECT_EQ(Items(m), pictures);
  EXPECT_EQ(m.music, music);
  EXPECT_EQ(m.savepr.fileName, file);
}

TEST(ProjectWindow, AnAnsiFileWrittenByHandOpens) {
  // A name in the system's code page, as an older maker wrote it: LF line
  // ends and no break after the last line.
  // The test command runs this case under both code pages (LMV_EXPECTED_ACP
  // names the one wanted), so that neither sample goes untried.
  if (const char* wanted = std::getenv("LMV_EXPECTED_ACP")) ASSERT_EQ(GetACP(), std::strtoul(wanted, nullptr, 10));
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
  MainWindow& m = k.m();
  ScriptedPrompts prompts;
  prompts.AnswerOpenFiles({dir / L"old.lmv"});
  m.OpenProject();
  EXPECT_EQ(Items(m), std::vector<std::wstring>{expected});
  // Saved again, it stays in the code page.
  m.SaveProject();
  EXPECT_EQ(Bytes(dir / L"old.lmv"), name + "\r\n3000\r\n0\r\n5\r\n");
}

// A save that cannot write leaves the older file byte for byte and says
// which file could not be written and why, in the interface's language, in
// the standard error box; the project file name and the caption stay as they
// were.
TEST(ProjectWindow, AFailedSaveKeepsTheOldFileAndSaysWhy) {
  TempFolder dir(L"project-fail");
  // The chosen name is a folder.
  const std::wstring folder = dir / L"folder.lmv";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::pair<Language, std::wstring> messages[] = {
      {Language::Russian, L"Не удалось записать файл «" + folder +
                              L"»: нет доступа. Выберите другую папку или другое имя файла."},
      {Language::English, L"Could not write the file \"" + folder +
                              L"\": access denied. Choose another folder or another file name."},
  };
  for (const auto& [language, message] : messages) {
    SCOPED_TRACE(LanguageName(language));
    ScopedLanguage scope(language);
    Maker k;
    MainWindow& m = k.m();
    SetState(m, {L"C:\\a.jpg"});
    ScriptedPrompts prompts;
    prompts.AnswerSaveFile(folder);
    prompts.AnswerMessageBox(IDOK);
    Command(m, m.Save1);
    ASSERT_EQ(prompts.Calls().size(), 2u);
    const auto& box = prompts.Calls()[1];
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(box.caption, Tr(MakerText::Title));
    EXPECT_EQ(box.text, message) << ToUtf8(box.text);
    EXPECT_TRUE(m.savepr.fileName.empty());
    EXPECT_EQ(m.Save1->Caption(), Tr(MakerText::SaveAsCaption));
  }
  Maker k;
  MainWindow& m = k.m();
  SetState(m, {L"C:\\a.jpg"});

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
    EXPECT_EQ(prompts.Calls()[0].text.rfind(FormatText(Tr(MakerText::FileWriteFailed), {file}) + L": ", 0), 0u)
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

// "Новый проект" once kept the open project's file name, so that the next
// save wrote the new project over the old one, and its password.
TEST(ProjectWindow, ANewProjectHasNoFileNoPasswordAndNoMusic) {
  TempFolder dir(L"project-new");
  Maker k;
  MainWindow& m = k.m();
  OptionsDialog& f = k.f();
  const std::wstring old = dir / L"Отпуск.lmv";
  const std::string oldBytes = "C:\\a.jpg\r\nC:\\song.mp3\r\n4000\r\n1\r\n7\r\npREC\r\n";
  WriteText(old, oldBytes);
  ScriptedPrompts prompts;
  prompts.AnswerOpenFiles({old});
  Command(m, m.Open1);
  EXPECT_EQ(m.Text(), L"Отпуск - " + std::wstring(Tr(MakerText::Title)));
  // The music tab shows the project's music: the box is ticked.
  ModalScript music(f, [&] { f.Close(); });
  Command(m, m.Music1);
  ASSERT_TRUE(music.Ran());
  ASSERT_TRUE(f.CheckBox1.Checked());

  prompts.AnswerMessageBox(IDYES);  // nothing unsaved: the plain question
  Command(m, m.NewProject1);
  ASSERT_EQ(prompts.Calls().size(), 2u);
  EXPECT_EQ(prompts.Calls()[1].text, Tr(MakerText::ConfirmNewProject));
  EXPECT_EQ(prompts.Calls()[1].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(m.ListBox1.Count(), 0);
  EXPECT_EQ(m.panelpic.Text(), CountCaption(0));
  EXPECT_EQ(m.passtext, L"");
  EXPECT_EQ(m.music, L"");
  EXPECT_FALSE(f.CheckBox1.Checked());
  EXPECT_EQ(f.Edit1.Text(), L"");
  EXPECT_EQ(m.savepr.fileName, L"");
  EXPECT_EQ(m.Save1->Caption(), Tr(MakerText::SaveAsCaption));
  EXPECT_EQ(m.Text(), Tr(MakerText::Title));
  // The display mode, the interval and the step are the user's: they stay.
  EXPECT_EQ(m.r, L"1");
  EXPECT_EQ(m.Memo1, L"4000");
  EXPECT_EQ(m.Timer1.Interval(), 4000u);
  EXPECT_EQ(m.timeeffect, L"7");
  // The options dialog opens without a password and with the music box unticked.
  std::wstring password = L"?";
  bool ticked = true;
  ModalScript look(f, [&] {
    password = f.pass.Text();
    ticked = f.CheckBox1.Checked();
    f.Close();
  });
  Command(m, m.Options1);
  ASSERT_TRUE(look.Ran());
  EXPECT_EQ(password, L"");
  EXPECT_FALSE(ticked);

  // The first save of the new project asks where; the old project stays as it was.
  m.ListBox1.Add(L"C:\\new.jpg");
  prompts.AnswerSaveFile(dir / L"Новый.lmv");
  Command(m, m.Save1);
  ASSERT_EQ(prompts.Calls().size(), 3u);
  EXPECT_EQ(prompts.Calls()[2].kind, ScriptedPrompts::Kind::SaveFile);
  EXPECT_EQ(Bytes(old), oldBytes);
  EXPECT_EQ(Bytes(dir / L"Новый.lmv"), "C:\\new.jpg\r\n4000\r\n1\r\n7\r\n");
  EXPECT_EQ(m.Text(), L"Новый - " + std::wstring(Tr(MakerText::Title)));
}

// With an empty list there is nothing to ask about, but a project name, a
// password or music left over are still forgotten.
TEST(ProjectWindow, ANewProjectOnAnEmptyListForgetsWhatIsLeft) {
  TempFolder dir(L"project-new-empty");
  WriteText(dir / L"Отпуск.lmv", "C:\\a.jpg\r\n3000\r\n0\r\n5\r\n");
  Maker k;
  MainWindow& m = k.m();
  ScriptedPrompts prompts;
  const struct {
    const char* what;
    std::function<void()> leave;
  } cases[] = {
      {"the name of a project whose pictures were all deleted",
       [&] {
         prompts.AnswerOpenFiles({dir / L"Отпуск.lmv"});
         Command(m, m.Open1);
         m.ListBox1.Clear();
       }},
      {"a password", [&] { m.passtext = L"REC"; }},
      {"music", [&] { m.music = L"C:\\song.mp3"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.leave();
    const std::size_t asked = prompts.Calls().size();
    Command(m, m.NewProject1);
    EXPECT_EQ(prompts.Calls().size(), asked) << "nothing to ask about";
    EXPECT_EQ(m.savepr.fileName, L"");
    EXPECT_EQ(m.Save1->Caption(), Tr(MakerText::SaveAsCaption));
    EXPECT_EQ(m.Text(), Tr(MakerText::Title));
    EXPECT_EQ(m.passtext, L"");
    EXPECT_EQ(m.music, L"");
  }
}

// The close box, "Выход", the end of the Windows session, "Новый проект"
// and "Открыть проект" with unsaved changes ask whether to save them, and
// each answer does what it says: Yes saves (through the dialog when the
// project has no file yet) and goes on unless the save did not happen, No
// goes on without saving, Cancel stops.
TEST(ProjectWindow, UnsavedChangesAreAskedAboutAndEachAnswerDoesWhatItSays) {
  enum class Cmd { CloseBox, Exit, SessionEnd, New, Open };
  const struct {
    const char* what;
    Cmd command;
    bool named;       // the project was opened from "Отпуск.lmv"
    int answer;
    bool saveChosen;  // a file is chosen in the save dialog (a project without a name)
    bool goesOn;
  } cases[] = {
      {"close box, Cancel", Cmd::CloseBox, false, IDCANCEL, false, false},
      {"close box, No", Cmd::CloseBox, false, IDNO, false, true},
      {"close box, Yes, the save dialog cancelled", Cmd::CloseBox, false, IDYES, false, false},
      {"close box, Yes, saved", Cmd::CloseBox, false, IDYES, true, true},
      {"close box, Yes, saved to the project's file", Cmd::CloseBox, true, IDYES, false, true},
      {"Выход, Cancel", Cmd::Exit, true, IDCANCEL, false, false},
      {"Выход, No", Cmd::Exit, true, IDNO, false, true},
      {"Выход, Yes, saved", Cmd::Exit, false, IDYES, true, true},
      {"session end, Cancel", Cmd::SessionEnd, false, IDCANCEL, false, false},
      {"session end, No", Cmd::SessionEnd, true, IDNO, false, true},
      {"session end, Yes, saved", Cmd::SessionEnd, true, IDYES, false, true},
      {"new project, Cancel", Cmd::New, true, IDCANCEL, false, false},
      {"new project, No", Cmd::New, false, IDNO, false, true},
      {"new project, Yes, the save dialog cancelled", Cmd::New, false, IDYES, false, false},
      {"new project, Yes, saved", Cmd::New, true, IDYES, false, true},
      {"open, Cancel", Cmd::Open, false, IDCANCEL, false, false},
      {"open, No", Cmd::Open, true, IDNO, false, true},
      {"open, Yes, the save dialog cancelled", Cmd::Open, false, IDYES, false, false},
      {"open, Yes, saved", Cmd::Open, false, IDYES, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir(L"project-ask");
    const std::wstring project = dir / L"Отпуск.lmv", chosen = dir / L"Новый.lmv", other = dir / L"Другой.lmv";
    WriteText(other, "C:\\other.jpg\r\n3000\r\n0\r\n5\r\n");
    Maker k;
    MainWindow& m = k.m();
    ScriptedPrompts prompts;
    if (c.named) {
      WriteText(project, "C:\\a.jpg\r\n3000\r\n0\r\n5\r\n");
      prompts.AnswerOpenFiles({project});
      Command(m, m.Open1);
    }
    m.ListBox1.Add(L"C:\\b.jpg");  // the change not saved
    const std::vector<std::wstring> list = Items(m);
    const std::wstring title = m.Text();
    const std::size_t before = prompts.Calls().size();
    prompts.AnswerMessageBox(c.answer);
    if (c.answer == IDYES && !c.named) prompts.AnswerSaveFile(c.saveChosen ? chosen : L"");
    if (c.command == Cmd::Open && c.goesOn) prompts.AnswerOpenFiles({other});
    const std::size_t answers = prompts.PendingAnswers();
    LRESULT result = 0;
    switch (c.command) {
      case Cmd::CloseBox: SendMessageW(m.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); break;
      case Cmd::Exit: Command(m, m.Exit1); break;
      case Cmd::SessionEnd: result = SendMessageW(m.hwnd(), WM_QUERYENDSESSION, 0, 0); break;
      case Cmd::New: Command(m, m.NewProject1); break;
      case Cmd::Open: Command(m, m.Open1); break;
    }
    Pump();
    ASSERT_EQ(prompts.Calls().size(), before + answers) << "each answer asked for, nothing more";
    const auto& question = prompts.Calls()[before];
    EXPECT_EQ(question.text, c.named ? FormatText(Tr(MakerText::AskSaveProject), {L"Отпуск"})
                                     : Tr(MakerText::AskSaveNewProject));
    EXPECT_EQ(question.caption, Tr(MakerText::Title));
    EXPECT_EQ(question.flags, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
    // Yes wrote the list to the project's file, or to the one chosen.
    const bool saved = c.answer == IDYES && (c.named || c.saveChosen);
    if (saved) {
      EXPECT_EQ(Bytes(c.named ? project : chosen), c.named ? "C:\\a.jpg\r\nC:\\b.jpg\r\n3000\r\n0\r\n5\r\n"
                                                           : "C:\\b.jpg\r\n3000\r\n0\r\n5\r\n");
    } else if (c.named) {
      EXPECT_EQ(Bytes(project), "C:\\a.jpg\r\n3000\r\n0\r\n5\r\n");
    } else {
      EXPECT_EQ(GetFileAttributesW(chosen.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    if (!c.goesOn) {
      EXPECT_TRUE(m.Visible());
      EXPECT_EQ(Items(m), list);
      EXPECT_EQ(m.Text(), title);
    }
    switch (c.command) {
      case Cmd::CloseBox:
      case Cmd::Exit:
        EXPECT_EQ(m.Visible(), !c.goesOn) << "closed";
        break;
      case Cmd::SessionEnd:
        EXPECT_EQ(result, c.goesOn ? TRUE : FALSE);
        EXPECT_TRUE(m.Visible()) << "the session ends the program, not the question";
        break;
      case Cmd::New:
        if (c.goesOn) {
          EXPECT_EQ(Items(m), std::vector<std::wstring>{});
          EXPECT_EQ(m.Text(), Tr(MakerText::Title));
        }
        break;
      case Cmd::Open:
        if (c.goesOn) {
          EXPECT_EQ(Items(m), std::vector<std::wstring>{L"C:\\other.jpg"});
          EXPECT_EQ(m.Text(), L"Другой - " + std::wstring(Tr(MakerText::Title)));
        }
        break;
    }
  }
}

// What counts as unsaved is what a save would write now against what was
// last saved or opened: a change undone is no change, and an empty list is
// nothing to save.
TEST(ProjectWindow, OnlyARealChangeIsAskedAbout) {
  const struct {
    const char* what;
    std::function<void(MainWindow&)> change;
    bool asked;
  } cases[] = {
      {"nothing changed", [](MainWindow&) {}, false},
      {"a picture added", [](MainWindow& m) { m.ListBox1.Add(L"C:\\c.jpg"); }, true},
      {"a picture added and deleted again",
       [](MainWindow& m) {
         m.ListBox1.Add(L"C:\\c.jpg");
         m.ListBox1.Delete(2);
       },
       false},
      {"two pictures swapped",
       [](MainWindow& m) {
         m.ListBox1.SetItemIndex(0);
         m.MovePictureDown();
       },
       true},
      {"music chosen", [](MainWindow& m) { m.music = L"C:\\song.mp3"; }, true},
      {"a password set", [](MainWindow& m) { m.passtext = L"REC"; }, true},
      {"the interval changed", [](MainWindow& m) { m.Timer1.SetInterval(5000); }, true},
      {"the interval changed and changed back",
       [](MainWindow& m) {
         m.Timer1.SetInterval(5000);
         m.Timer1.SetInterval(4000);
       },
       false},
      {"the mode changed in the options dialog",
       [](MainWindow& m) {
         m.Options()->regim.SetItemIndex(0);
         m.FollowDialogMode();
       },
       true},
      {"the step changed", [](MainWindow& m) { m.timeeffect = L"9"; }, true},
      {"every picture deleted: nothing to save", [](MainWindow& m) { m.ListBox1.Clear(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir(L"project-change");
    WriteText(dir / L"Отпуск.lmv", "C:\\a.jpg\r\nC:\\b.jpg\r\n4000\r\n1\r\n7\r\n");
    Maker k;
    MainWindow& m = k.m();
    ScriptedPrompts prompts;
    prompts.AnswerOpenFiles({dir / L"Отпуск.lmv"});
    Command(m, m.Open1);
    c.change(m);
    if (c.asked) prompts.AnswerMessageBox(IDCANCEL);
    SendMessageW(m.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    EXPECT_EQ(prompts.Calls().size(), c.asked ? 2u : 1u);
    EXPECT_EQ(m.Visible(), c.asked);
  }
  // A new maker has nothing to lose, and neither has a project just saved.
  TempFolder dir(L"project-saved");
  {
    Maker k;
    ScriptedPrompts prompts;
    SendMessageW(k.m().hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    EXPECT_TRUE(prompts.Calls().empty());
    EXPECT_FALSE(k.m().Visible());
  }
  Maker k;
  MainWindow& m = k.m();
  ScriptedPrompts prompts;
  m.ListBox1.Add(L"C:\\a.jpg");
  prompts.AnswerSaveFile(dir / L"saved.lmv");
  Command(m, m.Save1);
  Command(m, m.Exit1);
  EXPECT_EQ(prompts.Calls().size(), 1u);
  EXPECT_FALSE(m.Visible());
}

TEST(ProjectWindow, TheTitleShowsTheProjectsName) {
  TempFolder dir(L"project-title");
  WriteText(dir / L"Море.2024.LMV", "C:\\sea.jpg\r\n3000\r\n0\r\n5\r\n");
  Maker k;
  MainWindow& m = k.m();
  EXPECT_EQ(m.Text(), Tr(MakerText::Title));
  ScriptedPrompts prompts;
  m.ListBox1.Add(L"C:\\a.jpg");
  prompts.AnswerSaveFile(dir / L"Отпуск.lmv");
  Command(m, m.Save1);
  EXPECT_EQ(m.Text(), L"Отпуск - " + std::wstring(Tr(MakerText::Title)));
  prompts.AnswerOpenFiles({dir / L"Море.2024.LMV"});
  Command(m, m.Open1);
  EXPECT_EQ(m.Text(), L"Море.2024 - " + std::wstring(Tr(MakerText::Title)));
  prompts.AnswerMessageBox(IDYES);
  Command(m, m.NewProject1);
  EXPECT_EQ(m.Text(), Tr(MakerText::Title));
  // Message boxes keep the program's name as their caption.
  EXPECT_EQ(win::Application::Instance().Title(), Tr(MakerText::Title));
  EXPECT_EQ(prompts.Calls().back().caption, Tr(MakerText::Title));
}

}  // namespace
}  // namespace lmv::test
