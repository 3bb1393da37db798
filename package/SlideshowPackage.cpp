/*
 * Builds slideshow packages in two ways. AddSlideshowItems fills a TQLAFile in memory.
 * WriteSlideshow streams the player and the same records straight into a temporary file beside the
 * target, writing the headers and trailer itself with PutInt32. Both reject a sealer without a
 * password first, place pictures and music before the four settings entries, and pass those
 * entries through files in tempDir that are then deleted. The remaining functions read a package
 * back: entries are found by their distance from the end, and items are classified by extension.
 */
#include "package/SlideshowPackage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "common/LatinCase.h"

namespace lmv {
namespace {

// Writes one settings entry to a file of its name, adds it and deletes the file.
void AddSettingsEntry(TQLAFile& archive, const Path& tempDir, const char* name, const std::string& text) {
  // The guard holds a reference to this local. Because it is declared after Open, a failed Open
  // removes nothing, while a throw from Write or AddFile still deletes the file.
  const Path file = tempDir / name;
  struct Remove {
    const Path& p;
    ~Remove() { RemovePath(p); }
  };
  {
    File f = File::Open(file, File::Mode::CreateOrReplace);
    Remove cleanup{file};
    f.Write(text.data(), text.size());
    // Closed before AddFile opens the same file to read it into the new item.
    f.Close();
    archive.AddFile(file);
  }
}

// Little-endian through the unsigned cast: 5 gives 05 00 00 00, -1 gives FF FF FF FF.
void PutInt32(std::string& out, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// One item to stream into the package: its name and the open file it comes from.
struct Source {
  std::string name;
  File file;
  // Taken when the file is opened; the header announces it and WriteRecord copies exactly this
  // many bytes.
  std::int64_t size;
};

Source OpenSource(const Path& path) {
  File f = File::Open(path, File::Mode::ReadDenyWrite);
  std::int64_t size = f.Size();
  return Source{ItemNameOfPath(path), std::move(f), size};
}

void WriteRecordHeader(File& out, const std::string& name, std::int64_t size) {
  std::string header;
  // These int32 casts fit because WriteSlideshow has already checked the whole program against
  // INT32_MAX. Example: "a.jpg" with 3 bytes gives 05 00 00 00 03 00 00 00 a.jpg.
  PutInt32(header, static_cast<std::int32_t>(name.size()));
  PutInt32(header, static_cast<std::int32_t>(size));
  header += name;
  out.Write(header.data(), header.size());
}

void WriteRecord(File& out, Source& s, std::string& buffer) {
  WriteRecordHeader(out, s.name, s.size);
  std::int64_t left = s.size;
  while (left > 0) {
    // At most one buffer per pass: 2.5 MiB with the 1 MiB buffer goes as 1 MiB, 1 MiB, 0.5 MiB.
    std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
    s.file.ReadExact(buffer.data(), chunk);
    out.Write(buffer.data(), chunk);
    left -= static_cast<std::int64_t>(chunk);
  }
}

// The item read whole, sealed for its position, and written.
void WriteSealedRecord(File& out, Source& s, std::uint32_t position, const ItemSealer& sealer) {
  std::vector<std::uint8_t> plain(static_cast<std::size_t>(s.size));
  s.file.ReadExact(plain.data(), plain.size());
  const std::vector<std::uint8_t> sealed = sealer.seal(position, plain);
  // The header takes the sealed length, which the ItemSealer contract makes the plain size plus
  // overhead, the amount the size check budgeted.
  WriteRecordHeader(out, s.name, static_cast<std::int64_t>(sealed.size()));
  out.Write(sealed.data(), sealed.size());
}

void RequirePasswordForSealer(const SlideshowSettings& settings, const ItemSealer* sealer) {
  if (sealer && settings.password.empty()) {
    throw std::invalid_argument("sealed items need a password record: without one they could never be opened");
  }
}

}  // namespace

void WriteSlideshow(std::string_view player, const std::vector<Path>& pictures, const Path& music,
                    const SlideshowSettings& settings, const Path& tempDir, const Path& target,
                    const ItemSealer* sealer) {
  RequirePasswordForSealer(settings, sealer);
  std::vector<Source> sources;
  for (const auto& p : pictures) sources.push_back(OpenSource(p));
  if (!music.empty()) sources.push_back(OpenSource(music));
  const std::string* texts[4] = {&settings.interval, &settings.mode, &settings.step, &settings.password};

  // Every byte is summed before the temporary file exists, so an oversized show writes nothing.
  // Example: a 1000-byte player and one plain 3-byte "a.jpg" with default settings give 1015 + 16
  // + 24 + 18 + 23 + 20 = 1116.
  std::int64_t total = static_cast<std::int64_t>(player.size()) + TQLAFile::kTrailerSize;
  const std::int64_t sealing = sealer ? static_cast<std::int64_t>(sealer->overhead) : 0;
  for (const auto& s : sources) total += 8 + static_cast<std::int64_t>(s.name.size()) + s.size + sealing;
  for (int i = 0; i < 4; ++i) total += 8 + std::strlen(kSettingsEntryNames[i]) + texts[i]->size();
  if (total > std::numeric_limits<std::int32_t>::max()) {
    throw FileError(FileError::Kind::Write,
                    "Cannot create file \"" + PathToUtf8(target) + "\": a slideshow must stay smaller than 2 GB", {},
                    target, kFileTooLarge);
  }

  // Failures to write the program are told about the target, not about the
  // temporary file the user never named.
  auto targetError = [&](const FileError& e) {
    return FileError(FileError::Kind::Write, "Cannot create file \"" + PathToUtf8(target) + "\". " + e.reason(),
                     e.reason(), target, e.code());
  };
  // Built in the target's folder so CommitReplacing can move it over the target; until then an
  // older target stays unchanged.
  const Path temporary = TemporaryPathBeside(target);
  try {
    // The open gets its own catch because its error need not be of Kind::Write, the only kind the
    // outer catch re-describes; this way it too names the target.
    File out = [&] {
      try {
        return File::Open(temporary, File::Mode::CreateOrReplace);
      } catch (const FileError& e) {
        throw targetError(e);
      }
    }();
    out.Write(player.data(), player.size());
    std::string buffer(1 << 20, '\0');
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (sealer) {
        // i is the item's index in the package, since pictures and music come first.
        WriteSealedRecord(out, sources[i], static_cast<std::uint32_t>(i), *sealer);
      } else {
        WriteRecord(out, sources[i], buffer);
      }
    }
    for (int i = 0; i < 4; ++i) {
      const Path file = tempDir / kSettingsEntryNames[i];
      // Declared before the file is created, so it is removed even when writing fails. entry is
      // declared later and is destroyed first.
      struct Remove {
        const Path& p;
        ~Remove() { RemovePath(p); }
      } cleanup{file};
      {
        File f = File::Open(file, File::Mode::CreateOrReplace);
        f.Write(texts[i]->data(), texts[i]->size());
      }
      Source entry = OpenSource(file);
      WriteRecord(out, entry, buffer);
    }
    std::string trailer;
    // The archive starts right after the player, so its offset is the player's length; the count
    // adds the four settings entries.
    PutInt32(trailer, static_cast<std::int32_t>(player.size()));
    PutInt32(trailer, static_cast<std::int32_t>(sources.size() + 4));
    trailer.append(TQLAFile::kMagic, sizeof TQLAFile::kMagic);
    out.Write(trailer.data(), trailer.size());
    CommitReplacing(out, temporary, target);
  } catch (const FileError& e) {
    RemovePath(temporary);
    // Only write failures are re-described against the target; a read failure of an input keeps
    // naming that input.
    if (e.kind() == FileError::Kind::Write) throw targetError(e);
    throw;
  } catch (...) {
    RemovePath(temporary);
    throw;
  }
}

void AddSlideshowItems(TQLAFile& archive, const std::vector<Path>& pictures, const Path& music,
                       const SlideshowSettings& settings, const Path& tempDir, const ItemSealer* sealer) {
  RequirePasswordForSealer(settings, sealer);
  std::vector<Path> files = pictures;
  if (!music.empty()) files.push_back(music);
  for (const auto& file : files) {
    if (!sealer) {
      archive.AddFile(file);
      continue;
    }
    // Sealed before it is added: an item that cannot be sealed is not added plain.
    const std::string plain = ReadWholeFile(file);
    // archive.Count() is the index this item is about to take, so items already in the archive
    // shift the position.
    const std::vector<std::uint8_t> sealed =
        sealer->seal(static_cast<std::uint32_t>(archive.Count()),
                     std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()));
    archive.AddItem(ItemNameOfPath(file), std::string(sealed.begin(), sealed.end()));
  }
  const std::string* texts[4] = {&settings.interval, &settings.mode, &settings.step, &settings.password};
  for (int i = 0; i < 4; ++i) AddSettingsEntry(archive, tempDir, kSettingsEntryNames[i], *texts[i]);
}

std::string_view ExtensionOf(std::string_view name) {
  auto dot = name.rfind('.');
  // From the last dot on: "a.tar.gz" gives ".gz", "photo." gives "." and "readme" gives an empty
  // view.
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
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
  // The enumerator is the distance from the end. With 7 items, Interval (4) is index 3 and
  // Password (1) is index 6. Fewer items give a negative index, which Items rejects.
  return archive.Items(archive.Count() - static_cast<int>(entry));
}

std::string SettingText(TQLAFileItem& item) {
  // OpenStream keeps the bytes in the item, so a lazily read entry is read from the file only
  // once.
  std::string raw = item.OpenStream().ReadToEnd();
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    // CR LF counts as one break and its LF is skipped: "a\rb\nc\r\nd" becomes "a\r\nb\r\nc\r\nd".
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
