// Nothing lost when the maker dies: lmv.exe is killed (TerminateProcess, as
// a crash or the task manager would) at a random moment while it saves a
// project over an older one and while it builds a slideshow over an older
// one. Afterwards the file under the user's name must be the older file,
// byte for byte, or the new one, complete; never anything in between.
//
// Each round starts lmv.exe, opens a project through the system's dialog
// (Ctrl+O), adds one more picture (Ctrl+F), so that the new file differs
// from the old, and then saves (Ctrl+S, which writes to the opened project's
// name at once) or builds (Ctrl+E, the target typed into the build dialog).
// A project with a password is built too: the maker asks for the password
// first, and the pictures are sealed, under a key and nonces of their own in
// every round, so a complete new slideshow is recognised by its size and by
// its pictures opening with the password.
// A first round of each kind runs to its end: it gives the new file's bytes
// and how long the command and its writing take; the killed rounds then kill
// at random moments, most of them while the file is being written.
//
// LMV_KILL_ROUNDS sets the number of killed rounds of each kind (2 by
// default, for the test run; scripts/killtest.sh runs 100).
#include "player/tests/PlayerTestFiles.h"
#include "testsupport/ProcessDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "crypto/PasswordRecord.h"
#include "common/TextTable.h"
#include "maker/Texts.h"
#include "maker/tests/SealedShow.h"
#include "package/FileIO.h"
#include "win/Text.h"

namespace lmv {
namespace {

namespace fs = std::filesystem;
using driver::Process;

const fs::path kMaker = driver::FromBuildPath(LMV_MAKER_EXE);

// The maker's count of pictures, as its panel shows it.
std::wstring Count(int n) { return FormatText(Tr(MakerText::PictureCount), {std::to_wstring(n)}); }

int Rounds() {
  const char* text = std::getenv("LMV_KILL_ROUNDS");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 2;
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file's bytes; a moment's sharing violation (the system replacing the
// file) is waited out.
std::string Read(const fs::path& file) {
  for (int attempt = 0;; ++attempt) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return {};
    try {
      return ReadWholeFile(file);
    } catch (const FileError&) {
      if (attempt == 100) throw;
      Sleep(20);
    }
  }
}

// Files in `folder` other than the ones named; what a killed command left.
std::vector<fs::path> Leftovers(const fs::path& folder, const std::vector<fs::path>& known) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    bool isKnown = false;
    for (const fs::path& k : known) isKnown = isKnown || e.path().filename() == k.filename();
    if (!isKnown && e.is_regular_file()) out.push_back(e.path());
  }
  return out;
}

// The file system's identity of a file (its index on the volume), 0 when it
// cannot be read. A file written beside the target and renamed over it gives
// the target a new identity; writing into the target keeps the old one. The
// handle opens nothing for reading and shares everything, and lives only
// while it is read.
std::uint64_t FileIdentity(const fs::path& file) {
  HANDLE h = CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  return ok ? (std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow) : 0;
}

// Whether the file's size is other than `size`: the command has replaced the
// older file. Looked up by name, without opening the file.
bool SizeDiffers(const fs::path& file, std::uint64_t size) {
  WIN32_FILE_ATTRIBUTE_DATA a{};
  return GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &a) &&
         (std::uint64_t{a.nFileSizeHigh} << 32 | a.nFileSizeLow) != size;
}

// wchar_t is UTF-16 on Windows.
std::u16string U16(const std::wstring& text) { return {text.begin(), text.end()}; }

enum class Command { Save, Build };

struct Outcome {
  int old = 0, complete = 0, midWrite = 0;  // the last: a temporary file was left beside the target
};

// A command run to its end: the new file's bytes, and when (in milliseconds
// after the command was given) the temporary file beside the target appeared
// (0: it came and went between two looks) and the target was replaced.
struct Timed {
  std::string bytes;
  DWORD writing = 0, done = 0;
};

void Report(const char* what, int rounds, const Timed& run, const Outcome& o) {
  std::printf("[ figures  ] %s: the temporary file appears %u ms after the command, the target is replaced at %u ms; "
              "%d kills (three in four while it is written): old file kept %d, new file complete %d, "
              "killed while writing (a temporary file left beside it) %d\n",
              what, static_cast<unsigned>(run.writing), static_cast<unsigned>(run.done), rounds, o.old, o.complete,
              o.midWrite);
}

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = scratch_.path() / L"temp";
    fs::create_directories(temp_);
    extra_ = scratch_.path() / L"extra.bmp";
    WriteFile(extra_, player_test::EncodeBmp(Bitmap(64, 48, 0x3060C0)));
  }

  // Presses Ctrl and `key` until `dialog` finds the dialog it opens: on a
  // busy machine a key press now and then reaches the window before it
  // is ready for it.
  static HWND PressFor(HWND main, WORD key, const std::function<HWND(DWORD)>& dialog) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      driver::PressKeys(main, {VK_CONTROL, key});
      if (HWND h = dialog(10000)) return h;
    }
    return nullptr;
  }

  // Starts lmv.exe, opens `project` and adds the extra picture; the main
  // window, or null with a failure recorded.
  HWND StartWithProject(Process& maker, const fs::path& project, int listed) {
    HWND main = maker.WaitForTitled(L"LmvForm", Tr(MakerText::Title));
    if (!main) return Fail("no main window");
    HWND open = PressFor(main, 'O', [&](DWORD ms) { return maker.WaitForTitled(L"#32770", Tr(MakerText::OpenProjectTitle), ms); });
    if (!open) return Fail("no project dialog");
    if (!driver::AnswerFileDialog(open, project.wstring())) return Fail("the project dialog stays open");
    if (!driver::WaitFor([&] { return driver::ChildWithText(main, Count(listed)) != nullptr; },
                         60000))
      return Fail("the project did not arrive");
    HWND add = PressFor(main, 'F', [&](DWORD ms) { return maker.WaitForWindow(L"#32770", nullptr, ms); });
    if (!add) return Fail("no picture dialog");
    if (!driver::AnswerFileDialog(add, extra_.wstring())) return Fail("the picture dialog stays open");
    if (!driver::WaitFor(
            [&] { return driver::ChildWithText(main, Count(listed + 1)) != nullptr; }, 20000))
      return Fail("the picture did not arrive");
    return main;
  }

  // Gives the command; returns the tick at which the maker was told to write.
  ULONGLONG Give(Process& maker, HWND main, Command command, const fs::path& target) {
    if (command == Command::Save) {
      driver::PressKeys(main, {VK_CONTROL, 'S'});
      return GetTickCount64();
    }
    auto buildDialog = [&](DWORD ms) {
      return maker.WaitForTitled(L"#32770", Tr(MakerText::BuildTitle), ms);
    };
    HWND dialog = nullptr;
    if (password_.empty()) {
      dialog = PressFor(main, 'E', buildDialog);
    } else if (!AnswerPassword(maker, PressFor(main, 'E', [&](DWORD ms) {
                 return maker.WaitForWindow(
                     L"LmvForm", [](HWND h) { return driver::ChildWithText(h, Tr(MakerText::PasswordInstruction)) != nullptr; },
                     ms);
               }))) {
      Fail("no question for the password");
    } else {
      dialog = buildDialog(60000);
    }
    if (!dialog) {
      Fail("no build dialog");
      return 0;
    }
    // The name goes in, then OK: the build starts when the dialog has gone.
    if (!driver::AnswerFileDialog(dialog, target.wstring())) Fail("the build dialog stays open");
    return GetTickCount64();
  }

  // Runs one command to its end.
  Timed Complete(Command command, const fs::path& project, int listed, const fs::path& target, const std::string& old) {
    Timed run;
    Process maker(kMaker, temp_);
    HWND main = StartWithProject(maker, project, listed);
    if (!main) return run;
    const std::uint64_t oldIdentity = FileIdentity(target);
    EXPECT_NE(oldIdentity, 0u) << "the older file cannot be looked at";
    const ULONGLONG start = Give(maker, main, command, target);
    // Watched by names and sizes, without opening the files: an open handle
    // would keep the maker from replacing the target.
    bool writing = false;
    const bool changed = driver::WaitFor(
        [&] {
          const DWORD now = static_cast<DWORD>(GetTickCount64() - start);
          if (!writing && !Leftovers(target.parent_path(), known_).empty()) {
            writing = true;
            run.writing = now;
          }
          const bool replaced = SizeDiffers(target, old.size());
          if (replaced) run.done = now;
          return replaced;
        },
        120000, 1);
    EXPECT_TRUE(changed) << "the command did not finish";
    // Written beside the target and renamed over it, not written into it.
    // (Whether the temporary file is seen depends on how quickly it is
    // written: a figure, not a check.)
    EXPECT_NE(FileIdentity(target), oldIdentity) << "the target was written in place";
    if (command == Command::Build) {
      EXPECT_NE(maker.WaitForMessageBox(Tr(MakerText::Title), Tr(MakerText::BuildDone)), nullptr) << "no success message";
    }
    maker.Terminate();
    run.bytes = Read(target);
    return run;
  }

  // Kills the maker `rounds` times in the middle of the command, checking the target after each.
  // Most kills come while the file is being written: once the temporary
  // file beside the target has appeared, after a delay drawn evenly from the
  // time the writing took in the full run and a fifth more. One round in
  // four kills at a moment drawn evenly from the whole command instead.
  Outcome KillRounds(Command command, const fs::path& project, int listed, const fs::path& target,
                     const std::string& old, const Timed& complete, int rounds) {
    Outcome outcome;
    std::mt19937 rng(std::random_device{}());
    const DWORD writing = complete.done - complete.writing;
    std::uniform_int_distribution<DWORD> whileWriting(0, writing + writing / 5 + 1);
    std::uniform_int_distribution<DWORD> anyTime(0, complete.done + complete.done / 10);
    for (int round = 0; round < rounds && !HasFatalFailure(); ++round) {
      WriteFile(target, old);
      const bool duringWrite = round % 4 != 3;
      const DWORD wait = duringWrite ? whileWriting(rng) : anyTime(rng);
      {
        Process maker(kMaker, temp_);
        HWND main = StartWithProject(maker, project, listed);
        if (!main) return outcome;
        ULONGLONG start = Give(maker, main, command, target);
        if (duringWrite) {
          // Until the temporary file appears, or the command has already
          // ended when writing was too quick to be seen.
          driver::WaitFor(
              [&] { return !Leftovers(target.parent_path(), known_).empty() || SizeDiffers(target, old.size()); },
              60000, 1);
          start = GetTickCount64();
        }
        while (GetTickCount64() - start < wait) Sleep(0);
        maker.Terminate();
        EXPECT_FALSE(maker.Running());
      }
      driver::EndCrashDebuggers();
      const std::string now = Read(target);
      const std::vector<fs::path> left = Leftovers(target.parent_path(), known_);
      if (now == old) {
        ++outcome.old;
      } else if (IsComplete(now, complete, target)) {
        ++outcome.complete;
      } else {
        ADD_FAILURE() << "round " << round << ": after a kill " << wait << " ms into the "
                      << (duringWrite ? "writing" : "command") << " the file holds " << now.size()
                      << " bytes, neither the old " << old.size() << " nor the new " << complete.bytes.size();
      }
      if (!left.empty()) ++outcome.midWrite;
      for (const fs::path& p : left) fs::remove(p);
    }
    return outcome;
  }

  // Types the password into the maker's question and gives it.
  bool AnswerPassword(Process& maker, HWND question) {
    if (!question) return false;
    HWND entry = nullptr;
    for (HWND h : driver::ChildrenOf(question))
      if (driver::ClassOf(h) == L"Edit") entry = h;
    HWND accept = driver::ChildWithText(question, Tr(MakerText::Accept));
    if (!entry || !accept) return false;
    driver::TypeText(entry, password_);
    PostMessageW(accept, BM_CLICK, 0, 0);
    return true;
  }

  // Whether `now` is the complete new file: the full run's bytes, or for a
  // sealed slideshow its size and pictures that open with the password.
  bool IsComplete(const std::string& now, const Timed& complete, const fs::path& target) {
    if (password_.empty()) return now == complete.bytes;
    if (now.size() != complete.bytes.size()) return false;
    const std::string faults = test::SealingFaults(target, U16(password_), plain_);
    EXPECT_EQ(faults, "");
    return faults.empty();
  }

  HWND Fail(const char* what) {
    ADD_FAILURE() << what;
    return nullptr;
  }

  // Builds of a project of three large pictures (and the extra one), with
  // `password` (empty: none), killed while they write.
  void KillBuild(const std::wstring& password) {
    password_ = password;
    // Large pictures, so that writing takes a while.
    std::string project;
    for (int i = 0; i < 3; ++i) {
      const fs::path p = scratch_.path() / (L"large" + std::to_wstring(i) + L".bmp");
      WriteFile(p, player_test::EncodeBmp(Bitmap(2000, 1500, static_cast<Pixel>(0x204060 * (i + 1)))));
      project += win::ToAnsiOrUtf8(p.wstring()) + "\r\n";
      known_.push_back(p);
      plain_.push_back(ReadWholeFile(p));
    }
    plain_.push_back(ReadWholeFile(extra_));
    project += "3000\r\n1\r\n5\r\n";
    if (!password.empty()) project += "p" + MakePasswordRecord(U16(password)) + "\r\n";
    const fs::path projectFile = scratch_.path() / L"show.lmv";
    WriteFile(projectFile, project);
    const fs::path target = scratch_.path() / L"Шоу.exe";
    known_.insert(known_.end(), {projectFile, target, extra_, temp_});
    // The older slideshow: any complete file will do; this one is a player
    // stand-in with an empty package.
    const std::string old = std::string(100000, 'M') + std::string("\xA0\x86\x01\x00\x00\x00\x00\x00", 8) + "QLA_ARC";
    WriteFile(target, old);

    const Timed complete = Complete(Command::Build, projectFile, 3, target, old);
    ASSERT_FALSE(HasFailure());
    ASSERT_GT(complete.bytes.size(), 3u * 9000000u);
    if (!password.empty()) EXPECT_EQ(test::SealingFaults(target, U16(password), plain_), "");
    const int rounds = Rounds();
    const Outcome o = KillRounds(Command::Build, projectFile, 3, target, old, complete, rounds);
    Report(password.empty() ? "build" : "build with a password", rounds, complete, o);
  }

  driver::Scratch scratch_{L"lmv-kill-"};
  fs::path temp_, extra_;
  std::vector<fs::path> known_;
  // The build's password (empty: none) and its pictures' bytes in list order.
  std::wstring password_;
  std::vector<std::string> plain_;
};

TEST_F(KillTest, ASaveKilledLeavesTheOldProjectOrTheNewOneWhole) {
  // A long list (the files need not exist), so that writing takes a while.
  constexpr int kListed = 2000;
  std::string old;
  for (int i = 0; i < kListed; ++i) {
    old += "C:\\Pictures\\A long folder name for a long project file\\picture number " + std::to_string(i) +
           ".jpg\r\n";
  }
  old += "3000\r\n1\r\n5\r\n";
  const fs::path project = scratch_.path() / L"Проект.lmv";
  known_ = {project, extra_, temp_};
  WriteFile(project, old);

  const Timed complete = Complete(Command::Save, project, kListed, project, old);
  ASSERT_FALSE(HasFailure());
  ASSERT_GT(complete.bytes.size(), old.size());
  EXPECT_NE(complete.bytes.find(win::ToAnsiOrUtf8(extra_.wstring())), std::string::npos);
  const int rounds = Rounds();
  const Outcome o = KillRounds(Command::Save, project, kListed, project, old, complete, rounds);
  Report("save", rounds, complete, o);
}

TEST_F(KillTest, ABuildKilledLeavesTheOldSlideshowOrTheNewOneWhole) { KillBuild(L""); }

TEST_F(KillTest, ABuildWithAPasswordKilledLeavesTheOldSlideshowOrTheNewOneWhole) { KillBuild(L"Kill пароль"); }

}  // namespace
}  // namespace lmv
