#include "player/PlayerLogic.h"

#include <exception>
#include <stdexcept>
#include <system_error>

#include "common/Text.h"

namespace lmv {
namespace {

constexpr int kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20, kVkNext = 0x22, kVkRight = 0x27, kVkDown = 0x28;

}  // namespace

void PlayerLogic::FormCreate() {
  if (!host_.ClaimSingleInstance()) {
    host_.EndProcess();
    return;
  }
  try {
    // Only the records' names and lengths are read now; each picture's bytes
    // are read when it is shown, so start-up does not grow with the package.
    Archive.OpenFromFile(host_.OwnExecutable());
    if (Archive.Count() == 0) {
      host_.EndProcess();
      return;
    }
    passtext = SettingText(SettingsItem(Archive, SettingsEntry::Password));
    timeeffect = SettingText(SettingsItem(Archive, SettingsEntry::Step));
    auto step = ParseDecimal(FromUtf8(timeeffect));
    if (!step) throw std::invalid_argument("the transition step is not a number");
    host_.SetTransitionStep(*step);
    r = SettingText(SettingsItem(Archive, SettingsEntry::Mode));

    // The music item stands in front of the settings; a package without music
    // has its last picture there instead, whose extension is no music one.
    TQLAFileItem& music = Archive.Items(Archive.Count() - 5);
    SlideExtension = std::string(ExtensionOf(Archive.Items(0).Name));
    if (MusicKind kind = MusicKindOfName(music.Name); kind != MusicKind::None) {
      MusicFile = host_.MusicFolder() / MusicFileNameFor(kind);
      File f = File::Open(MusicFile, File::Mode::CreateOrReplace);
      const std::string bytes = music.ReadBytes();
      f.Write(bytes.data(), bytes.size());
      f.Close();
    }
    Memo1 = SettingText(SettingsItem(Archive, SettingsEntry::Interval));

    if (!passtext.empty()) {
      host_.LayoutPasswordPrompt();
    } else {
      host_.LayoutFullScreenShow();
      StartShow();
    }
  } catch (const std::exception&) {
    // The window stays as far as the set-up had come; Esc closes it.
  }
}

void PlayerLogic::DeleteMusicFile() {
  if (MusicFile.empty()) return;
  std::error_code ec;
  std::filesystem::remove(MusicFile, ec);
  std::filesystem::remove(MusicFile.parent_path(), ec);
  MusicFile.clear();
}

bool PlayerLogic::IsPictureItem(int index) { return IsPictureName(Archive.Items(index).Name); }

void PlayerLogic::StartShow() {
  if (r == "0") {
    ClickMode = true;
    if (IsPictureName(SlideExtension)) {
      host_.ShowSlide(0);
      host_.EnableMusicTimer();
      ClickIndex = 0;
    }
    if (host_.MusicFileExists()) host_.StartMusic();
  }
  if (r == "1") {
    if (host_.MusicFileExists()) host_.StartMusic();
    if (IsPictureName(SlideExtension)) {
      host_.ShowSlide(0);
      host_.ProcessMessages();
      SlideIndex = -1;
      host_.EnableSlideTimer();
    }
  }
}

void PlayerLogic::Timer1Timer() {
  try {
    if (SlideIndex > Archive.Count()) {
      host_.CloseWindow();
      return;
    }
    ++SlideIndex;
    auto interval = ParseDecimal(FromUtf8(Memo1));
    if (!interval) throw std::invalid_argument("the interval is not a number");
    host_.SetSlideTimerInterval(static_cast<std::uint32_t>(*interval));
    if (SlideIndex >= Archive.Count()) return;
    if (IsPictureItem(SlideIndex)) {
      host_.ShowSlide(SlideIndex);
      host_.ProcessMessages();
    }
    MusicCheck();
  } catch (const std::exception&) {
    // A damaged picture item or setting ends this tick; the show goes on.
  }
}

void PlayerLogic::quorvexClick() {
  if (!ClickMode) return;
  try {
    if (ClickIndex == Archive.Count()) {
      host_.CloseWindow();
      return;
    }
    ++ClickIndex;
    if (ClickIndex >= Archive.Count()) return;
    SlideExtension = std::string(ExtensionOf(Archive.Items(ClickIndex).Name));
    if (IsPictureName(SlideExtension)) host_.ShowSlide(ClickIndex);
  } catch (const std::exception&) {
    // A picture that cannot be decoded: the next click moves on.
  }
}

bool PlayerLogic::FormKeyDown(int key) {
  switch (key) {
    case kVkEscape:
      host_.CloseWindow();
      return true;
    case kVkRight:
    case kVkDown:
    case kVkNext:
    case kVkSpace:
    case kVkReturn:
      // Outside the click show these keys belong to the password entry.
      if (!ClickMode) return false;
      quorvexClick();
      return true;
    default:
      return false;
  }
}

void PlayerLogic::MusicCheck() {
  try {
    if (host_.MusicFileExists() && host_.MusicAtEnd()) host_.StartMusic();
  } catch (const std::exception&) {
    // Tried again at the next check.
  }
}

}  // namespace lmv
