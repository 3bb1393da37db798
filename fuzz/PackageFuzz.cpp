// The player reading its own slideshow file: the archive at the end of the
// fuzzed bytes, the settings entries, the music item written out, then a
// short show over the items, each picture decoded as the player's window
// decodes it. The player's own logic runs; a host of ours stands in for the
// window, the timers and the media player.
//
// A password prompt is as far as a protected package goes: checking an entry
// would run up to ten million hash rounds per input (the record's parser has
// its own target).
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "codec/Picture.h"
#include "crypto/PasswordRecord.h"
#include "package/FileIO.h"
#include "player/PlayerLogic.h"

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
  fs::path OwnExecutable() override { return file_; }
  fs::path MusicFolder() override {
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
  void ReportDamagedPackage() override {}
  void ShowSlide(int index) override {
    // As the player does: the item's bytes read in place from the file and
    // decoded at the size a small screen shows them.
    lmv::TQLAFileItem& item = logic.Archive.Items(index);
    const lmv::TItemView view = item.View();
    lmv::Bitmap picture = lmv::DecodePictureForShow(std::span(view.data(), view.size()),
                                                    lmv::PictureKindOfName(item.Name), 64, 48);
    (void)picture;
  }
  void ProcessMessages() override {}
  void CloseWindow() override { closed = true; }
  void EnableSlideTimer() override { slideTimer = true; }
  void SetSlideTimerInterval(std::uint32_t) override {}
  void EnableMusicTimer() override {}
  void StartMusic() override {}
  bool MusicFileExists() override {
    std::error_code ec;
    return !logic.MusicFile.empty() && fs::exists(logic.MusicFile, ec);
  }
  bool MusicAtEnd() override { return true; }

 private:
  fs::path file_;
};

// Ticks or clicks enough to walk a small package to its end and close.
constexpr int kMaxSteps = 40;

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
  if (!window.ended && !window.prompt) {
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
