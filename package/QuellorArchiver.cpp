/*
 * Reads and writes an archive kept at the end of another file. Each item is a record: its name
 * length and data length as little-endian 32-bit values, then the name, then the data. After the
 * records comes a trailer with the offset where the records start, their count and a magic value.
 * AppendToFile writes the items after the file's current end. LoadFromFile reads every item into
 * memory, while OpenFromFile keeps the file open in a TQLASource that items share and read from
 * lazily under a mutex. An item is either in memory (its Stream) or a range of that source
 * (source_, offset_, size_), and OpenStream turns the second kind into the first.
 */
#include "package/QuellorArchiver.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#endif

namespace lmv {
namespace {

// Little-endian, lowest byte first: 0x01020304 is written as 04 03 02 01.
void PutInt32(std::string& out, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

std::int32_t GetInt32(const unsigned char* p) {
  // The top byte is widened to unsigned before the shift by 24, since as an int it could shift
  // into the sign bit.
  std::uint32_t u = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  return static_cast<std::int32_t>(u);
}

[[noreturn]] void ReadError(const Path& path, const std::string& why) {
  throw FileError(FileError::Kind::Read, "Read error in \"" + PathToUtf8(path) + "\": " + why, {}, path);
}

#ifdef _WIN32
// ANSI when the name converts without loss, otherwise UTF-8.
std::string ArchiveName(const std::wstring& name) {
  if (name.empty()) return {};
  // Each conversion first asks for the needed size with a null buffer, then fills a string of that
  // size; a failed call gives n of 0 and so an empty string.
  auto convert = [&](UINT cp, DWORD flags, BOOL* usedDefault) {
    int n = WideCharToMultiByte(cp, flags, name.data(), static_cast<int>(name.size()), nullptr, 0, nullptr,
                                usedDefault);
    std::string s(n > 0 ? n : 0, '\0');
    if (n > 0) {
      WideCharToMultiByte(cp, flags, name.data(), static_cast<int>(name.size()), s.data(), n, nullptr, usedDefault);
    }
    return s;
  };
  BOOL usedDefault = FALSE;
  // WC_NO_BEST_FIT_CHARS makes a character with no exact ANSI match set usedDefault instead of
  // becoming a look-alike. In that case, or when nothing converts, the name is taken as UTF-8,
  // which needs no flags and a null usedDefault.
  std::string ansi = convert(CP_ACP, WC_NO_BEST_FIT_CHARS, &usedDefault);
  if (!usedDefault && !ansi.empty()) return ansi;
  return convert(CP_UTF8, 0, nullptr);
}
#endif

}  // namespace

std::size_t TMemoryStream::Read(void* data, std::size_t size) {
  // Only what is left after position_ is copied, so a read at the end returns 0 and copies
  // nothing.
  std::size_t n = std::min(size, bytes_.size() - position_);
  if (n) std::memcpy(data, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

std::string TMemoryStream::ReadToEnd() {
  std::string rest = bytes_.substr(position_);
  position_ = bytes_.size();
  return rest;
}

class TQLASource {
 public:
  explicit TQLASource(File file) : file_(std::move(file)) {}
  // Reads exactly `size` bytes at `offset`; any thread.
  void ReadAt(std::int64_t offset, void* data, std::size_t size) {
    // The seek and the read happen under one lock because all threads share the file's single
    // position.
    Use([&](File& f) {
      f.Seek(offset);
      f.ReadExact(data, size);
    });
  }
  // No lock is taken here, since File::Map does not move the file position.
  MappedBytes Map(std::int64_t offset, std::size_t size) const { return file_.Map(offset, size); }
  template <class Action>
  void Use(Action&& action) {
    std::lock_guard<std::mutex> g(lock_);
    action(file_);
  }

 private:
  std::mutex lock_;
  File file_;
};

TItemView TQLAFileItem::View() const {
  TItemView v;
  if (source_) {
    // A source item is mapped from its range of the archive file. A memory item's view points into
    // its Stream, so it is only valid while those bytes stay unchanged.
    v.mapped_ = source_->Map(offset_, static_cast<std::size_t>(size_));
  } else {
    v.memory_ = reinterpret_cast<const std::uint8_t*>(Stream.Bytes().data());
    v.memorySize_ = Stream.Bytes().size();
  }
  return v;
}

TMemoryStream& TQLAFileItem::OpenStream() {
  if (source_) {
    // The bytes are read into memory once and the source is dropped, so later calls treat this as
    // a memory item.
    Stream.Bytes() = ReadBytes();
    source_.reset();
  }
  Stream.SetPosition(0);
  return Stream;
}

std::int64_t TQLAFileItem::Size() const { return source_ ? size_ : static_cast<std::int64_t>(Stream.Size()); }

std::string TQLAFileItem::ReadBytes() const {
  if (!source_) return Stream.Bytes();
  std::string bytes(static_cast<std::size_t>(size_), '\0');
  if (size_ > 0) source_->ReadAt(offset_, bytes.data(), bytes.size());
  return bytes;
}

std::string ItemNameOfPath(const Path& path) {
  const auto& s = path.native();
#ifdef _WIN32
  // The name is what follows the last backslash, slash or colon, so "C:a.txt" gives "a.txt". A
  // path that ends with a separator gives an empty name.
  auto cut = s.find_last_of(L"\\/:");
  return ArchiveName(cut == std::wstring::npos ? s : s.substr(cut + 1));
#else
  auto cut = s.find_last_of("\\/:");
  return cut == std::string::npos ? s : s.substr(cut + 1);
#endif
}

void TQLAFile::AddFile(const Path& path) {
  auto item = std::make_unique<TQLAFileItem>();
  item->Stream.Bytes() = ReadWholeFile(path);
  item->Name = ItemNameOfPath(path);
  items_.push_back(std::move(item));
}

void TQLAFile::AddItem(std::string name, std::string bytes) {
  auto item = std::make_unique<TQLAFileItem>();
  item->Name = std::move(name);
  item->Stream.Bytes() = std::move(bytes);
  items_.push_back(std::move(item));
}

TQLAFileItem& TQLAFile::Items(int index) {
  if (index < 0 || index >= Count()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  return *items_[index];
}

const TQLAFileItem& TQLAFile::Items(int index) const { return const_cast<TQLAFile*>(this)->Items(index); }

void TQLAFile::AppendToFile(const Path& path) const {
  File f = File::Open(path, File::Mode::ReadWriteExisting);
  std::int64_t base = f.Size();

  // Offsets and lengths are 32-bit signed values: a file that would grow past
  // them cannot carry an archive, and writing one would give a file whose
  // archive can never be read back. Refuse before writing anything.
  std::int64_t total = base + kTrailerSize;
  // Each record adds 8 bytes of lengths plus its name and data. With base 1000, the name "a.txt"
  // and 200 bytes of data, one item adds 213.
  for (const auto& item : items_) total += 8 + static_cast<std::int64_t>(item->Name.size()) + item->Size();
  if (total > std::numeric_limits<std::int32_t>::max()) {
    throw FileError(FileError::Kind::Write,
                    "Cannot append to \"" + PathToUtf8(path) + "\": the archive would make the file larger than 2 GB",
                    {}, path, kFileTooLarge);
  }

  f.Seek(base);
  std::string header;
  for (const auto& item : items_) {
    header.clear();
    // These int32 casts cannot wrap, because the check above bounds the whole file and so every
    // length.
    PutInt32(header, static_cast<std::int32_t>(item->Name.size()));
    PutInt32(header, static_cast<std::int32_t>(item->Size()));
    f.Write(header.data(), header.size());
    f.Write(item->Name.data(), item->Name.size());
    if (!item->source_) {
      f.Write(item->Stream.Bytes().data(), item->Stream.Size());
      continue;
    }
    // Bytes still in their own file are copied over in blocks.
    std::string block;
    for (std::int64_t done = 0; done < item->size_;) {
      // Data is copied in blocks of at most 1 MiB, so memory use stays bounded. For example, 2.5
      // MiB goes as 1 MiB, 1 MiB, then 0.5 MiB.
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(item->size_ - done, 1 << 20));
      block.resize(n);
      item->source_->ReadAt(item->offset_ + done, block.data(), n);
      f.Write(block.data(), n);
      done += static_cast<std::int64_t>(n);
    }
  }
  std::string trailer;
  // The trailer stores where the records start (the file's old end), so a reader can find them
  // from the file's last bytes.
  PutInt32(trailer, static_cast<std::int32_t>(base));
  PutInt32(trailer, static_cast<std::int32_t>(items_.size()));
  trailer.append(kMagic, sizeof kMagic);
  f.Write(trailer.data(), trailer.size());
  f.Close();
}

void TQLAFile::LoadFromFile(const Path& path) {
  File f = File::Open(path, File::Mode::Read);
  ReadRecords(f, path, nullptr);
}

void TQLAFile::OpenFromFile(const Path& path) {
  auto source = std::make_shared<TQLASource>(File::Open(path, File::Mode::ReadDenyWrite));
  // Records are read under the source's lock, through the same File that the items later read
  // from.
  source->Use([&](File& f) { ReadRecords(f, path, source); });
}

void TQLAFile::ReadRecords(File& f, const Path& path, const std::shared_ptr<TQLASource>& source) {
  const std::int64_t length = f.Size();
  if (length < kTrailerSize) ReadError(path, "the file is shorter than an archive trailer");

  unsigned char trailer[kTrailerSize];
  f.Seek(length - kTrailerSize);
  f.ReadExact(trailer, sizeof trailer);
  // A file without the magic is not an archive: nothing is added and no error is thrown.
  if (std::memcmp(trailer + 8, kMagic, sizeof kMagic) != 0) return;

  const std::int64_t offset = GetInt32(trailer);
  std::int32_t count = GetInt32(trailer + 4);
  if (offset < 0 || offset > length) ReadError(path, "the archive offset lies outside the file");

  // Every length is checked against what the file still holds before anything
  // is allocated, so a damaged record can never ask for more memory than the
  // file's own size.
  std::int64_t pos = offset;
  f.Seek(pos);
  // Items are added after any already in items_, and a negative count reads none.
  while (count > 0) {
    unsigned char lengths[8];
    if (length - pos < 8) ReadError(path, "a record runs past the end of the file");
    f.ReadExact(lengths, sizeof lengths);
    pos += 8;
    const std::int32_t n = GetInt32(lengths), d = GetInt32(lengths + 4);
    if (n < 0 || d < 0) ReadError(path, "a record has a negative length");
    // The sum is taken in 64 bits, so two lengths near the int32 maximum cannot wrap to a small
    // value and pass the check.
    if (static_cast<std::int64_t>(n) + d > length - pos) ReadError(path, "a record runs past the end of the file");

    auto item = std::make_unique<TQLAFileItem>();
    item->Name.resize(n);
    f.ReadExact(item->Name.data(), n);
    if (source) {
      item->source_ = source;
      // The data is not read here. The item keeps its position, just after the name, and the file
      // position skips past the data to the next record.
      item->offset_ = pos + n;
      item->size_ = d;
      f.Seek(pos + n + d);
    } else {
      item->Stream.Bytes().resize(d);
      f.ReadExact(item->Stream.Bytes().data(), d);
    }
    pos += static_cast<std::int64_t>(n) + d;
    items_.push_back(std::move(item));
    --count;
  }
}

}  // namespace lmv
