// A long preview: lmv.exe opens a project of 50 pictures (BMP, JPEG and PNG
// in turn), each listed 22 times, in timer mode with a short interval, and
// plays it to its end. Every transition that brings a new picture into the
// preview is counted from the preview's centre pixel (each picture is one
// flat colour, neighbours differ). The maker's memory and handle figures
// after the first 50 transitions and at the end must lie within 10 % of each
// other (each the median of the readings at the last 50 transitions up to
// there).
//
// Not part of the test run: scripts/soak.sh runs it (several minutes).
#include "player/tests/PlayerTestFiles.h"
#include "testsupport/ProcessDriver.h"
#include "testsupport/SoakWatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/TextTable.h"
#include "maker/Texts.h"
#include "win/Text.h"

#include <commctrl.h>

namespace lmv {
namespace {

namespace fs = std::filesystem;
using driver::Figures;
using driver::Process;

const fs::path kMaker = driver::FromBuildPath(LMV_MAKER_EXE);

constexpr int kPictures = 50;
constexpr int kRounds = 22;
// The options dialog offers steps up to 10: ten frames of each effect,
// about 400 ms, so the interval leaves time for each transition to end.
constexpr int kIntervalMs = 500;
constexpr int kStep = 10;

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(PreviewSoak, AThousandTransitionsLeaveMemoryAndHandlesAsTheyWere) {
  driver::Scratch scratch(L"lmv-soak-");
  const fs::path temp = scratch.path() / L"temp";
  fs::create_directories(temp);

  const std::vector<Pixel> colours = soak::Colours(kPictures);
  std::vector<fs::path> pictures;
  for (int i = 0; i < kPictures; ++i) {
    const Bitmap b(320, 240, colours[static_cast<std::size_t>(i)]);
    const std::wstring stem = L"p" + std::to_wstring(i);
    switch (i % 3) {
      case 0: pictures.push_back(scratch.path() / (stem + L".bmp")); WriteFile(pictures.back(), player_test::EncodeBmp(b)); break;
      case 1: pictures.push_back(scratch.path() / (stem + L".jpg")); WriteFile(pictures.back(), player_test::EncodeJpeg(b)); break;
      default: pictures.push_back(scratch.path() / (stem + L".png")); WriteFile(pictures.back(), player_test::EncodePng(b)); break;
    }
  }
  // The project: the list, the interval, timer mode, the step.
  std::string project;
  for (int round = 0; round < kRounds; ++round)
    for (const fs::path& p : pictures) project += win::ToAnsiOrUtf8(p.wstring()) + "\r\n";
  project += std::to_string(kIntervalMs) + "\r\n1\r\n" + std::to_string(kStep) + "\r\n";
  const fs::path projectFile = scratch.path() / L"soak.lmv";
  WriteFile(projectFile, project);

  Process maker(kMaker, temp);
  HWND main = maker.WaitForTitled(L"LmvForm", Tr(MakerText::Title));
  ASSERT_NE(main, nullptr) << "no main window";
  // The preview takes its step from the options dialog, whose interval
  // cannot go below a second: the step is set there first, and the short
  // interval then comes with the project.
  driver::PressKeys(main, {VK_CONTROL, 'P'});
  HWND options = maker.WaitForTitled(L"LmvForm", Tr(MakerText::OptionsTitle));
  ASSERT_NE(options, nullptr) << "no options dialog";
  HWND stepBar = nullptr;
  for (HWND h : driver::ChildrenOf(options))
    if (driver::ClassOf(h) == L"msctls_trackbar32" && SendMessageW(h, TBM_GETRANGEMAX, 0, 0) == 10) stepBar = h;
  ASSERT_NE(stepBar, nullptr) << "no step track bar";
  SendMessageW(stepBar, TBM_SETPOS, TRUE, kStep);
  HWND apply = driver::ChildWithText(options, Tr(MakerText::Apply));
  ASSERT_NE(apply, nullptr);
  PostMessageW(apply, BM_CLICK, 0, 0);
  ASSERT_TRUE(driver::WaitFor([&] { return !IsWindowVisible(options); }, 20000)) << "the options dialog stays open";

  driver::PressKeys(main, {VK_CONTROL, 'O'});
  HWND open = maker.WaitForTitled(L"#32770", Tr(MakerText::OpenProjectTitle));
  ASSERT_NE(open, nullptr) << "no project dialog";
  ASSERT_TRUE(driver::AnswerFileDialog(open, projectFile.wstring()));
  const int expected = kPictures * kRounds;
  const std::wstring count = FormatText(Tr(MakerText::PictureCount), {std::to_wstring(expected)});
  ASSERT_TRUE(driver::WaitFor([&] { return driver::ChildWithText(main, count) != nullptr; }, 20000))
      << "the project did not arrive";
  HWND view = driver::ChildOfClass(main, L"LumiverSlideView");
  ASSERT_NE(view, nullptr);
  RECT r;
  GetWindowRect(view, &r);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;

  driver::PressKeys(main, {VK_MENU, 'P'});  // "Проиграть!"
  soak::TransitionCounter counter(colours, [cx, cy] { return soak::ScreenPixel(cx, cy); });
  Figures early;
  soak::RecentMedian recent(kPictures);
  const DWORD limit = static_cast<DWORD>(expected * kIntervalMs * 3 + 60000);
  // The preview ends one interval after its last picture and returns to the
  // stopped state; the stop command is hidden again then.
  const ULONGLONG start = GetTickCount64();
  DWORD lastTransition = GetTickCount();
  driver::WaitFor(
      [&] {
        if (counter.Poll()) {
          lastTransition = GetTickCount();
          recent.Add(maker.Measure());
          if (counter.Transitions() == kPictures) early = recent.Median();
          if (counter.Transitions() % 250 == 0) {
            std::printf("[ figures  ] after %d transitions: %s\n", counter.Transitions(),
                        driver::Describe(recent.Median()).c_str());
            std::fflush(stdout);
          }
        }
        // Done when the last picture has come, or nothing has come for a while.
        return counter.Transitions() >= expected ||
               (counter.Transitions() > 0 && GetTickCount() - lastTransition > 10u * kIntervalMs + 5000) ||
               !maker.Running();
      },
      limit, 5);
  const Figures late = recent.Median();
  const double seconds = (GetTickCount64() - start) / 1000.0;
  ASSERT_TRUE(maker.Running()) << "the maker ended (exit code " << std::hex << maker.ExitCode() << ")";
  std::printf("[ figures  ] preview: %d transitions seen of %d slides in %.0f s\n", counter.Transitions(), expected,
              seconds);
  std::printf("[ figures  ] after %d transitions: %s\n", kPictures, driver::Describe(early).c_str());
  std::printf("[ figures  ] at the end:          %s\n", driver::Describe(late).c_str());
  EXPECT_GE(counter.Transitions(), 1000);
  soak::ExpectWithinTenPercent(early, late);
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(maker.WaitForExit());
  EXPECT_EQ(maker.ExitCode(), 0u);
}

}  // namespace
}  // namespace lmv
