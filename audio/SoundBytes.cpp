/*
 * Reads byte ranges from a span in memory or from an open file; the file reader keeps its own
 * position so that reads in sequence need no seek.
 */
#include "audio/SoundBytes.h"

#include <algorithm>
#include <cstring>

namespace lmv {

std::size_t MemorySoundBytes::ReadAt(std::uint64_t offset, std::uint8_t* data, std::size_t size) {
  if (offset >= bytes_.size() || size == 0) return 0;
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_.size() - offset));
  std::memcpy(data, bytes_.data() + offset, n);
  return n;
}

FileSoundBytes::FileSoundBytes(const Path& path)
    : file_(File::Open(path, File::Mode::Read)), size_(static_cast<std::uint64_t>(file_.Size())) {}

std::size_t FileSoundBytes::ReadAt(std::uint64_t offset, std::uint8_t* data, std::size_t size) {
  if (offset >= size_) return 0;
  // Seeks only when this read does not continue where the last one ended.
  if (offset != position_) file_.Seek(static_cast<std::int64_t>(offset));
  position_ = offset;
  std::size_t done = 0;
  while (done < size) {
    const std::size_t n = file_.ReadSome(data + done, size - done);
    // ReadSome may give less than asked; a 0 ends the loop at the file's end.
    if (n == 0) break;
    done += n;
  }
  position_ += done;
  return done;
}

}  // namespace lmv
