// Loads arbitrary bytes as a file with an appended archive, and reads the
// slideshow settings from whatever was loaded.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "package/FileIO.h"
#include "package/QuellorArchiver.h"
#include "package/SlideshowPackage.h"

namespace {

std::string ScratchFile() {
  // The process id in the path keeps fuzzers running side by side from sharing one file; the
  // static string is built once, so every input replaces the same file.
  static const std::string path = "/dev/shm/lmv-archive-fuzz-" + std::to_string(getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = ScratchFile();
  {
    // The braces end f before LoadFromFile opens the same path.
    lmv::File f = lmv::File::Open(path, lmv::File::Mode::CreateOrReplace);
    f.Write(data, size);
  }
  lmv::TQLAFile archive;
  try {
    // A failed load is ignored, so the settings and item loops below still run over whatever the
    // archive holds.
    archive.LoadFromFile(path);
  } catch (const lmv::FileError&) {
  }
  // A missing entry throws std::out_of_range, which skips the entries after it.
  try {
    for (auto entry : {lmv::SettingsEntry::Interval, lmv::SettingsEntry::Mode, lmv::SettingsEntry::Step,
                       lmv::SettingsEntry::Password}) {
      (void)lmv::SettingText(lmv::SettingsItem(archive, entry));
    }
  } catch (const std::out_of_range&) {
  }
  // Count bounds every index given to Items.
  for (int i = 0; i < archive.Count(); ++i) {
    (void)lmv::IsPictureName(archive.Items(i).Name);
    (void)lmv::MusicKindOfName(archive.Items(i).Name);
  }
  return 0;
}
