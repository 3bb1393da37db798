/*
 * Checks a built slideshow program against the files it was made from. Each item is taken from the
 * archive and its seal header is read. The key is derived from the password and that header's salt
 * and rounds, and the item is unsealed by its index and compared with the expected bytes. The
 * bytes after the player program are then searched for 64-byte pieces of each plain file.
 */
#include "maker/tests/SealedShow.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "package/FileIO.h"
#include "package/QuellorArchiver.h"

namespace lmv::test {
namespace {

constexpr std::size_t kMostPieces = 256;

std::span<const std::uint8_t> BytesOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

std::string SealingFaults(const std::filesystem::path& file, std::u16string_view password,
                          const std::vector<std::string>& plain) {
  std::string faults;
  TQLAFile archive;
  archive.LoadFromFile(file);
  // The package: what follows the player program, whose length the trailer's
  // first field gives.
  const std::string show = ReadWholeFile(file);
  std::uint32_t offset = 0;
  // The trailer's first four bytes are read from the highest down, so the first is the low byte:
  // 00 10 00 00 gives 0x1000, that is 4096. A file shorter than the trailer keeps offset 0, and
  // the whole file is searched.
  if (show.size() >= TQLAFile::kTrailerSize)
    for (int b = 3; b >= 0; --b)
      offset = offset << 8 | static_cast<std::uint8_t>(show[show.size() - TQLAFile::kTrailerSize + b]);
  // The clamp keeps substr from throwing when the offset lies past the end; the package is then
  // empty.
  const std::string package = show.substr(std::min<std::size_t>(offset, show.size()));
  std::optional<SealHeader> first;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const std::string item = "item " + std::to_string(i) + ": ";
    if (static_cast<int>(i) >= archive.Count()) {
      faults += item + "missing\n";
      continue;
    }
    const std::string sealed = archive.Items(static_cast<int>(i)).Stream.Bytes();
    const std::optional<SealHeader> header = ReadSealHeader(BytesOf(sealed));
    if (!header) {
      faults += item + "not sealed\n";
    } else {
      // The first item that has a header sets the salt and rounds the others must match; unsealed
      // items are not compared.
      if (!first) first = header;
      if (header->salt != first->salt || header->iterations != first->iterations)
        faults += item + "sealed with another key than the first item\n";
      const PackageKey key = PackageKey::Derive(password, header->salt, header->iterations);
      std::vector<std::uint8_t> opened;
      // The index is passed as the item's position, so an item that opens only in another slot is
      // reported here.
      if (!UnsealItem(key, static_cast<std::uint32_t>(i), BytesOf(sealed), opened)) {
        faults += item + "does not open with the key of the password for its position\n";
      } else if (std::string(opened.begin(), opened.end()) != plain[i]) {
        faults += item + "opens to other bytes than the file's\n";
      }
    }
    // Every piece of a small file, pieces spread over a large one.
    const std::size_t count = plain[i].size() / 64, step = std::max<std::size_t>(1, count / kMostPieces);
    std::size_t pieces = 0;
    for (std::size_t n = 0; n < count; n += step)
      pieces += package.find(std::string_view(plain[i]).substr(n * 64, 64)) != std::string::npos;
    // This is reported even for a missing or unsealed item.
    if (pieces > 0) faults += item + std::to_string(pieces) + " pieces of the plain bytes stand in the package\n";
  }
  return faults;
}

std::optional<SealHeader> FirstItemSeal(const std::filesystem::path& file) {
  TQLAFile archive;
  archive.LoadFromFile(file);
  // An empty archive has no first item, so there is no header to read.
  if (archive.Count() == 0) return std::nullopt;
  return ReadSealHeader(BytesOf(archive.Items(0).Stream.Bytes()));
}

}  // namespace lmv::test
