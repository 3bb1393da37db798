// The player reading its own slideshow file: the archive at the end of the
// fuzzed bytes, the settings entries, the music item written out, then a
// short show over the items, each picture decoded as the player's window
// decodes it. The player's own logic runs; a host of ours stands in for the
// window, the timers and the media player.
//
// A password prompt is answered with the fuzzer's own password, "fuzz", when
// that is cheap: when the record and the first sealed item ask for at most
// kCheapRounds rounds, as the seeds with sealed items do. Then the key is
// derived, the sealed music opened and the show walked with the sealed
// pictures opened as the player opens them. Any other prompt is as far as
// the package goes: checking an entry could run up to ten million rounds.
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "crypto/PasswordRecord.h"
#include "package/FileIO.h"
#include "player/PlayerLogic.h"
#include "player/SlideSource.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Scratch() {
  static const fs::path path = fs::path("/dev/shm") / ("lmv-package-fuzz-" + std::to_string(getpid()));
  return path;
}

class FakeWindow : public lmv::PlayerHost {
 public:
  explicit FakeWindow(fs::path file) : file_(std::move(file)) {}

  lmv::PlayerLogic logic{*this};
  bool ended = false, closed = false, prompt = false, slideTimer = false;

  bool ClaimSingleInstance() override { return true; }
  void EndProcess() override { ended = true; }
  lmv::Path OwnExecutable() override { return file_; }
  lmv::Path MusicFolder() override {
    const fs::path folder = Scratch() / "music";
    fs::create_directories(folder);
    return folder;
  }
  void SetTransitionStep(int) override {}
  void LayoutPasswordPrompt() override {
    prompt = true;
    (void)lmv::IsPasswordRecord(logic.passtext);
  }
  void LayoutFullScreenShow() override {}
  void LayoutPreview() override {}
  void ReportDamagedPackage() override {}
  void ShowSlide(int index) override {
    // As the player does: the item's bytes read in place from the file, a
    // sealed one opened with the key, and decoded at the size a small
    // screen shows them.
    lmv::Bitmap picture = lmv::DecodeItemForShow(logic.Archive.Items(index), index, logic.Key().get(), 64, 48);
    (void)picture;
  }
  void ProcessMessages() override {}
  void CloseWindow() override { closed = true; }
  void EnableSlideTimer() override { slideTimer = true; }
  void SetSlideTimerInterval(std::uint32_t) override {}
  void StartMusic() override {}
  bool MusicFileExists() override {
    std::error_code ec;
    return !logic.MusicFile.empty() && fs::exists(logic.MusicFile, ec);
  }

 private:
  fs::path file_;
};

// Ticks or clicks enough to walk a small package to its end and close.
constexpr int kMaxSteps = 40;

constexpr std::uint32_t kCheapRounds = 16;

// The rounds a password record asks for ("pbkdf2-sha256$<rounds>$..."); 0
// when it is no record.
std::uint32_t RecordRounds(const std::string& record) {
  const auto first = record.find('$'), second = record.find('$', first + 1);
  if (first == std::string::npos || second == std::string::npos) return 0;
  std::uint32_t rounds = 0;
  const char* begin = record.data() + first + 1;
  const auto [end, ec] = std::from_chars(begin, record.data() + second, rounds);
  return ec == std::errc() && end == record.data() + second ? rounds : 0;
}

// Whether the fuzzer's password can be tried at the price of a few rounds.
bool CheapToUnlock(const lmv::PlayerLogic& logic) {
  const std::uint32_t rounds = RecordRounds(logic.passtext);
  if (rounds == 0 || rounds > kCheapRounds) return false;
  const auto header = lmv::FirstSealHeader(logic.Archive);
  return !header || header->iterations <= kCheapRounds || header->iterations > lmv::kMaxPasswordIterations;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fs::create_directories(Scratch());
  const fs::path file = Scratch() / "show.exe";
  {
    lmv::File f = lmv::File::Open(file, lmv::File::Mode::CreateOrReplace);
    f.Write(data, size);
  }
  FakeWindow window(file);
  lmv::PlayerLogic& logic = window.logic;
  logic.StartUp();
  bool showing = !window.ended && !window.prompt;
  if (window.prompt && CheapToUnlock(logic) && logic.Unlock(u"fuzz")) {
    logic.StartShow();
    showing = true;
  }
  if (showing) {
    for (int i = 0; i < kMaxSteps && !window.closed; ++i) {
      if (window.slideTimer) {
        logic.Tick();
      } else if (logic.ClickMode) {
        // A click, or one of the keys that advance like one.
        if (i % 2) {
          logic.Click();
        } else {
          (void)logic.KeyDown(0x22);  // Page Down
        }
      } else {
        break;  // no show started: the window waits for Esc
      }
    }
  }
  (void)logic.KeyDown(0x1B);  // Esc
  logic.DeleteMusicFile();
  return 0;
}
