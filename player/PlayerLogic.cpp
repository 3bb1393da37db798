#include "player/PlayerLogic.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "common/Text.h"
#include "crypto/ItemSeal.h"
#include "crypto/PasswordRecord.h"

namespace lmv {
namespace {

constexpr int kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20, kVkNext = 0x22, kVkRight = 0x27, kVkDown = 0x28;

std::span<const std::uint8_t> BytesOf(const TItemView& view) { return {view.data(), view.size()}; }

// The item at C-5: the music, when its name has a music extension.
const TQLAFileItem& MusicItem(const TQLAFile& archive) { return archive.Items(archive.Count() - 5); }

}  // namespace

std::optional<SealHeader> FirstSealHeader(const TQLAFile& archive) {
  for (int i = 0; i + 4 < archive.Count(); ++i) {
    const TQLAFileItem& item = archive.Items(i);
    if (item.Size() < static_cast<std::int64_t>(kSealOverhead)) continue;
    try {
      if (auto header = ReadSealHeader(BytesOf(item.View()))) return header;
    } catch (const std::exception&) {
      // An item that cannot be read is looked at no further.
    }
  }
  return std::nullopt;
}

void PlayerLogic::StartUp() {
  const bool preview = Mode == StartMode::Preview;
  if (!preview && !host_.ClaimSingleInstance()) {
    host_.EndProcess();
    return;
  }
  try {
    const Path executable = host_.OwnExecutable();
    bool found = false;
    try {
      found = LoadPackage(executable);
    } catch (const std::exception&) {
      // The archive is there but does not hold a slideshow that can be shown.
      if (!preview) host_.ReportDamagedPackage();
      host_.EndProcess();
      return;
    }
    // A screensaver cannot wait for a password.
    if (!found || (Looping() && !passtext.empty())) {
      host_.EndProcess();
      return;
    }
    if (Looping()) r = "1";
    if (!preview) WriteMusicFile();

    if (!passtext.empty()) {
      host_.LayoutPasswordPrompt();
    } else {
      preview ? host_.LayoutPreview() : host_.LayoutFullScreenShow();
      StartShow();
    }
  } catch (const std::exception&) {
    // The window stays as far as the set-up had come; Esc closes it.
  }
}

bool PlayerLogic::LoadPackage(const Path& executable) {
  // Only the records' names and lengths are read now; each picture's bytes
  // are read when it is shown, so start-up does not grow with the package.
  // A record that runs past the end of the file, or an offset or item count
  // the file cannot hold, throws here.
  Archive.OpenFromFile(executable);
  if (Archive.Count() == 0) return false;
  // At least one picture and the four settings entries.
  if (Archive.Count() < 5) throw std::invalid_argument("the package has fewer items than a slideshow");
  passtext = SettingText(SettingsItem(Archive, SettingsEntry::Password));
  timeeffect = SettingText(SettingsItem(Archive, SettingsEntry::Step));
  const auto step = ParseDecimal(FromUtf8(timeeffect));
  if (!step) throw std::invalid_argument("the transition step is not a number");
  r = SettingText(SettingsItem(Archive, SettingsEntry::Mode));
  Memo1 = SettingText(SettingsItem(Archive, SettingsEntry::Interval));
  if (!ParseDecimal(FromUtf8(Memo1))) throw std::invalid_argument("the interval is not a number");
  bool anyPicture = false;
  for (int i = 0; i < Archive.Count() && !anyPicture; ++i) anyPicture = IsPictureItem(i);
  if (!anyPicture) throw std::invalid_argument("the package holds no picture");
  host_.SetTransitionStep(*step);
  SlideExtension = std::string(ExtensionOf(Archive.Items(0).Name));
  return true;
}

void PlayerLogic::WriteMusicFile() {
  // The music item stands in front of the settings; a package without music
  // has its last picture there instead, whose extension is no music one.
  const TQLAFileItem& music = MusicItem(Archive);
  const MusicKind kind = MusicKindOfName(music.Name);
  if (kind == MusicKind::None) return;
  try {
    const TItemView bytes = music.View();
    if (IsSealedItem(BytesOf(bytes))) return;  // opened by the password, if ever
    WriteMusicBytes(kind, BytesOf(bytes));
  } catch (const std::exception&) {
    // An item that cannot be read: the show runs without music.
  }
}

void PlayerLogic::WriteMusicBytes(MusicKind kind, std::span<const std::uint8_t> bytes) {
  try {
    MusicFile = host_.MusicFolder() / MusicFileNameFor(kind);
    File f = File::Open(MusicFile, File::Mode::CreateOrReplace);
    f.Write(bytes.data(), bytes.size());
    f.Close();
  } catch (const std::exception&) {
    // No temporary-files folder, a full disk: the show runs without music,
    // and what was written of it goes.
    DeleteMusicFile();
  }
}

void PlayerLogic::WriteSealedMusicFile() {
  const int position = Archive.Count() - 5;
  const TQLAFileItem& music = MusicItem(Archive);
  const MusicKind kind = MusicKindOfName(music.Name);
  if (kind == MusicKind::None || !key_ || !MusicFile.empty()) return;
  try {
    const TItemView sealed = music.View();
    if (!IsSealedItem(BytesOf(sealed))) return;
    std::vector<std::uint8_t> plain;
    if (UnsealItem(*key_, static_cast<std::uint32_t>(position), BytesOf(sealed), plain)) WriteMusicBytes(kind, plain);
  } catch (const std::exception&) {
    // An item that cannot be read: the show runs without music.
  }
}

bool PlayerLogic::Unlock(std::u16string_view entered) {
  try {
    const std::optional<SealHeader> header = FirstSealHeader(Archive);
    std::optional<PackageKey> key;
    auto derive = [&] {
      try {
        key.emplace(PackageKey::Derive(entered, header->salt, header->iterations));
      } catch (const std::exception&) {
        // Rounds out of range or a failure of the platform: no key, and the
        // sealed items are passed over.
      }
    };
    std::thread deriving;
    if (header) {
      try {
        deriving = std::thread(derive);
      } catch (const std::system_error&) {
        derive();  // no thread to spare: one after the other
      }
    }
    const bool correct = CheckPassword(passtext, entered);
    if (deriving.joinable()) deriving.join();
    if (!correct) return false;  // the key derived from a wrong entry is wiped here
    if (key) key_ = std::make_shared<const PackageKey>(std::move(*key));
    WriteSealedMusicFile();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void PlayerLogic::DeleteMusicFile() {
  if (MusicFile.empty()) return;
  RemovePath(MusicFile);
  RemovePath(MusicFile.parent_path());
  MusicFile.clear();
}

bool PlayerLogic::IsPictureItem(int index) { return IsPictureName(Archive.Items(index).Name); }

int PlayerLogic::ShowFrom(int index) {
  for (; index < Archive.Count() && IsPictureItem(index); ++index) {
    try {
      host_.ShowSlide(index);
      return index;
    } catch (const std::exception&) {
      // Cannot be decoded: the step goes on to the next item, and the picture
      // shown before stays on the screen until another one can be shown.
    }
  }
  return index;
}

int PlayerLogic::ShowInLoop(int index) {
  // The pictures come first in the package; past them, or past the last one
  // that can be decoded, the loop starts again. When none can be decoded the
  // next step tries them all again.
  const int shown = index < Archive.Count() ? ShowFrom(index) : index;
  if (shown < Archive.Count() && IsPictureItem(shown)) return shown;
  return index > 0 ? ShowFrom(0) : shown;
}

void PlayerLogic::StartMusic() {
  if (MusicOff || !host_.MusicFileExists()) return;
  try {
    host_.StartMusic();
  } catch (const std::exception&) {
    MusicOff = true;
  }
}

void PlayerLogic::StartShow() {
  if (r == "0") {
    ClickMode = true;
    if (IsPictureName(SlideExtension)) ClickIndex = ShowFrom(0);
    StartMusic();
  }
  if (r == "1") {
    StartMusic();
    if (IsPictureName(SlideExtension)) {
      const int first = ShowFrom(0);
      host_.ProcessMessages();
      // The first tick, a millisecond from now, shows the first slide again
      // and sets the real interval.
      SlideIndex = first - 1;
      host_.EnableSlideTimer();
    }
  }
}

void PlayerLogic::Tick() {
  try {
    if (SlideIndex > Archive.Count()) {
      host_.CloseWindow();
      return;
    }
    ++SlideIndex;
    auto interval = ParseDecimal(FromUtf8(Memo1));
    if (!interval) throw std::invalid_argument("the interval is not a number");
    host_.SetSlideTimerInterval(static_cast<std::uint32_t>(*interval));
    if (Looping()) {
      SlideIndex = ShowInLoop(SlideIndex);
      host_.ProcessMessages();
    } else {
      if (SlideIndex >= Archive.Count()) return;
      if (IsPictureItem(SlideIndex)) {
        SlideIndex = ShowFrom(SlideIndex);
        host_.ProcessMessages();
      }
    }
  } catch (const std::exception&) {
    // A damaged setting or package ends this tick; the show goes on.
  }
}

void PlayerLogic::Click() {
  if (!ClickMode) return;
  try {
    if (ClickIndex == Archive.Count()) {
      host_.CloseWindow();
      return;
    }
    ++ClickIndex;
    if (ClickIndex >= Archive.Count()) return;
    ClickIndex = ShowFrom(ClickIndex);
    if (ClickIndex < Archive.Count()) SlideExtension = std::string(ExtensionOf(Archive.Items(ClickIndex).Name));
  } catch (const std::exception&) {
    // A damaged package ends this click; the next one moves on.
  }
}

bool PlayerLogic::KeyDown(int key) {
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
      Click();
      return true;
    default:
      return false;
  }
}

}  // namespace lmv
