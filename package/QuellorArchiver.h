// The archive container: an ordered list of named byte blobs that is appended
// to the end of an existing file (an executable stays runnable) and read back
// from the end of a file.
//
// Layout of the appended part, all integers 32-bit signed little-endian:
//
//   B          item records, one after another, no padding:
//                NameLength n | DataLength d | n name bytes | d data bytes
//   L - 15     ArchiveOffset  (B: the file's length before the append)
//   L - 11     ItemCount
//   L - 7      "QLA_ARC"      (7 bytes, no terminator)
//
// L is the file's length after the append. Only the last 15 bytes are used to
// find the archive, so of two archives appended to one file only the second
// is found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "package/FileIO.h"

namespace lmv {

// An item's bytes with a read position.
class TMemoryStream {
 public:
  std::size_t Size() const { return bytes_.size(); }
  std::size_t Position() const { return position_; }
  void SetPosition(std::size_t p) { position_ = p < bytes_.size() ? p : bytes_.size(); }
  // Reads up to `size` bytes from the position on; returns how many.
  std::size_t Read(void* data, std::size_t size);
  // The remaining bytes from the position on, and the position moved to the end.
  std::string ReadToEnd();

  const std::string& Bytes() const { return bytes_; }
  std::string& Bytes() { return bytes_; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

// The file a lazily read archive came from, kept open for reading (others
// may read it too, nobody may write it) while any of its items exists.
class TQLASource;

// An item's bytes to read in place: mapped from the archive's file while
// they are still there, else the item's stream's own bytes. Valid while the
// item lives and its stream does not change.
class TItemView {
 public:
  const std::uint8_t* data() const { return mapped_.size() ? mapped_.data() : memory_; }
  std::size_t size() const { return mapped_.size() ? mapped_.size() : memorySize_; }

 private:
  friend class TQLAFileItem;
  MappedBytes mapped_;
  const std::uint8_t* memory_ = nullptr;
  std::size_t memorySize_ = 0;
};

class TQLAFileItem {
 public:
  // The item's name: a file name without its directory, in the system's ANSI
  // code page (UTF-8 when the name has characters that code page lacks).
  std::string Name;
  // The item's bytes. An item read by OpenFromFile holds them here only once
  // OpenStream has read them; until then its bytes are in the file.
  TMemoryStream Stream;

  // Rewinds the item's stream and returns it; the item keeps owning it. An
  // item whose bytes are still in the file reads them into the stream first
  // (throws FileError when they cannot be read) and keeps them.
  TMemoryStream& OpenStream();

  // The number of data bytes.
  std::int64_t Size() const;
  // A copy of the item's bytes, read from the file when they are still there.
  // Leaves the item as it is, so that any thread may call it while the
  // container lives; only adding, clearing and OpenStream change items.
  std::string ReadBytes() const;
  // The same bytes without a copy, mapped from the file when they are still
  // there (throws FileError when they cannot be). Any thread, as ReadBytes.
  TItemView View() const;

 private:
  friend class TQLAFile;
  std::shared_ptr<TQLASource> source_;  // set while the bytes are in the file
  std::int64_t offset_ = 0;             // where they start in it
  std::int64_t size_ = 0;
};

class TQLAFile {
 public:
  static constexpr char kMagic[7] = {'Q', 'L', 'A', '_', 'A', 'R', 'C'};
  static constexpr int kTrailerSize = 15;

  TQLAFile() = default;
  TQLAFile(const TQLAFile&) = delete;
  TQLAFile& operator=(const TQLAFile&) = delete;
  ~TQLAFile() { Clear(); }

  // Reads the whole file into a new item named after the file and adds it at
  // the end. A file that cannot be opened or read adds nothing.
  void AddFile(const Path& path);
  // Adds an item from memory.
  void AddItem(std::string name, std::string bytes);

  // Appends the archive of the current list to the existing file at `path`.
  void AppendToFile(const Path& path) const;

  // Reads the archive at the end of the file and adds its items after the ones
  // already held. A file without the magic adds nothing and is not an error. A
  // damaged record is a read error; the items read before it stay.
  void LoadFromFile(const Path& path);
  // The same, but reads only the records' names and lengths: each item's
  // bytes stay in the file until they are asked for (OpenStream, ReadBytes),
  // so the time and memory this takes do not grow with the items' sizes. The
  // file stays open for reading, closed to writers, while any of these items
  // exists. Damaged records are found here, as LoadFromFile finds them.
  void OpenFromFile(const Path& path);

  int Count() const { return static_cast<int>(items_.size()); }
  // The item at a 0-based index; an index outside 0 .. Count - 1 throws std::out_of_range.
  TQLAFileItem& Items(int index);
  const TQLAFileItem& Items(int index) const;
  void Clear() { items_.clear(); }

 private:
  // Reads the archive's records from `f` (opened on `path`); with `source`
  // the items refer to it instead of holding their bytes.
  void ReadRecords(File& f, const Path& path, const std::shared_ptr<TQLASource>& source);

  std::vector<std::unique_ptr<TQLAFileItem>> items_;
};

// The archive name of a file: the part of its path after the last separator
// (backslash, colon, or the platform's own), converted for the archive.
std::string ItemNameOfPath(const Path& path);

}  // namespace lmv
