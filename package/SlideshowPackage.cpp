#include "package/SlideshowPackage.h"

#include <system_error>

namespace lmv {
namespace {

char LowerLatin(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Writes one settings entry to a file of its name, adds it and deletes the file.
void AddSettingsEntry(TQLAFile& archive, const Path& tempDir, const char* name, const std::string& text) {
  const Path file = tempDir / name;
  struct Remove {
    const Path& p;
    ~Remove() {
      std::error_code ec;
      std::filesystem::remove(p, ec);
    }
  };
  {
    File f = File::Open(file, File::Mode::CreateOrReplace);
    Remove cleanup{file};
    f.Write(text.data(), text.size());
    f.Close();
    archive.AddFile(file);
  }
}

}  // namespace

void AddSlideshowItems(TQLAFile& archive, const std::vector<Path>& pictures, const Path& music,
                       const SlideshowSettings& settings, const Path& tempDir) {
  for (const auto& picture : pictures) archive.AddFile(picture);
  if (!music.empty()) archive.AddFile(music);
  const std::string* texts[4] = {&settings.interval, &settings.mode, &settings.step, &settings.password};
  for (int i = 0; i < 4; ++i) AddSettingsEntry(archive, tempDir, kSettingsEntryNames[i], *texts[i]);
}

std::string_view ExtensionOf(std::string_view name) {
  auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

bool HasExtension(std::string_view name, std::string_view ext) {
  std::string_view e = ExtensionOf(name);
  if (e.size() != ext.size()) return false;
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (LowerLatin(e[i]) != LowerLatin(ext[i])) return false;
  }
  return true;
}

MusicKind MusicKindOfName(std::string_view name) {
  if (HasExtension(name, ".mp3")) return MusicKind::Mp3;
  if (HasExtension(name, ".wav")) return MusicKind::Wav;
  if (HasExtension(name, ".wma")) return MusicKind::Wma;
  return MusicKind::None;
}

const char* MusicFileNameFor(MusicKind kind) {
  switch (kind) {
    case MusicKind::Mp3: return "music.mp3";
    case MusicKind::Wav: return "music.wav";
    case MusicKind::Wma: return "music.wma";
    case MusicKind::None: break;
  }
  return "";
}

bool IsPictureName(std::string_view name) {
  return HasExtension(name, ".jpg") || HasExtension(name, ".jpeg") || HasExtension(name, ".bmp") ||
         HasExtension(name, ".png");
}

TQLAFileItem& SettingsItem(TQLAFile& archive, SettingsEntry entry) {
  return archive.Items(archive.Count() - static_cast<int>(entry));
}

std::string SettingText(TQLAFileItem& item) {
  std::string raw = item.OpenStream().ReadToEnd();
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\r') {
      text += "\r\n";
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      text += "\r\n";
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace lmv
