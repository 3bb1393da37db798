// The items of a slideshow package and their order:
//
//   0 .. N-1   the pictures, named by their file names, bytes unchanged
//   N          the music file (MP3, WAV or WMA), only when there is music
//   C-4        "interval.txt"   interval in milliseconds, decimal
//   C-3        "regim.txt"      "0": a click advances, "1": the interval does
//   C-2        "timeeffect.txt" transition step, decimal
//   C-1        "passtext.txt"   password record, empty for no password
//
// C is the item count. The reader finds the settings by their position from
// the end and the music by the extension of item C-5; the settings entries'
// names are written but never consulted.
//
// A slideshow with a password may hold its pictures and music sealed
// (encrypted) instead of unchanged; the names and the settings entries stay
// as they are. How an item is sealed is the sealer's business (the package
// key's, crypto/ItemSeal.h): this code only hands each item's bytes over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package/QuellorArchiver.h"

namespace lmv {

// The settings entries in package order, counted from the end.
enum class SettingsEntry { Interval = 4, Mode = 3, Step = 2, Password = 1 };

inline constexpr const char* kSettingsEntryNames[4] = {"interval.txt", "regim.txt", "timeeffect.txt", "passtext.txt"};

struct SlideshowSettings {
  std::string interval = "3000";
  std::string mode = "0";
  std::string step = "5";
  std::string password;  // the password record; empty for no password
};

// Turns the plain bytes of a picture or of the music into the sealed bytes
// the package holds for them. `position` is the item's index among the
// archive's items; what `seal` gives is exactly `overhead` bytes longer than
// what it was given. Throws when it cannot seal.
struct ItemSealer {
  std::size_t overhead = 0;
  std::function<std::vector<std::uint8_t>(std::uint32_t position, std::span<const std::uint8_t> plain)> seal;
};

// Adds a slideshow's items to `archive` in package order: the pictures, the
// music when `music` is not empty, then the four settings entries. Each entry
// is written to `tempDir` under its entry name, added from there and the file
// deleted again (also when adding fails). With a `sealer` the pictures and
// the music are added sealed; a sealer needs a password record in `settings`
// (sealed items of a slideshow without a password could never be opened),
// else std::invalid_argument is thrown before anything is added.
void AddSlideshowItems(TQLAFile& archive, const std::vector<Path>& pictures, const Path& music,
                       const SlideshowSettings& settings, const Path& tempDir, const ItemSealer* sealer = nullptr);

// Writes a slideshow executable: `player` (the player program's bytes)
// followed by the package of `pictures`, `music` (empty for none) and
// `settings`, byte for byte what AddSlideshowItems + AppendToFile give.
//
// Every input file is opened before anything is written, and the file is
// built under a temporary name beside `target` and moved over it only once
// complete: a missing picture or a failed write leaves no partial program
// and an older `target` unchanged. Pictures and music are copied in blocks,
// never held in memory whole. The settings entries pass through files in
// `tempDir`, which are deleted again.
//
// With a `sealer` (which needs a password record, as for AddSlideshowItems)
// each picture and the music are read whole, one at a time, sealed for their
// positions and written; everything else is as without.
void WriteSlideshow(std::string_view player, const std::vector<Path>& pictures, const Path& music,
                    const SlideshowSettings& settings, const Path& tempDir, const Path& target,
                    const ItemSealer* sealer = nullptr);

// The part of a name from its last full stop on ("" when it has none).
std::string_view ExtensionOf(std::string_view name);

enum class MusicKind { None, Mp3, Wav, Wma };
// The music kind by extension, tested in the order ".mp3", ".wav", ".wma".
MusicKind MusicKindOfName(std::string_view name);
// "music.mp3", "music.wav", "music.wma", or "" for None.
const char* MusicFileNameFor(MusicKind kind);

// A picture item: ".jpg", ".jpeg", ".bmp" or ".png", without regard to case.
bool IsPictureName(std::string_view name);

// The settings entry at its position from the end; throws std::out_of_range
// when the archive has too few items.
TQLAFileItem& SettingsItem(TQLAFile& archive, SettingsEntry entry);

// The text of a settings entry as a text field holds it: every lone carriage
// return or line feed becomes CR LF.
std::string SettingText(TQLAFileItem& item);

}  // namespace lmv
