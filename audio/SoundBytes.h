// Random access to a sound file's bytes. The layouts read a few headers from
// it, and the decoders read the sound itself a piece at a time while it
// plays, so that a long file is never held in memory whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "package/FileIO.h"

namespace lmv {

// A sound file that says it is of a kind but cannot be played as one: no
// format, no sound, a format that makes no sense. The text is for developers.
class SoundFileError : public std::runtime_error {
 public:
  explicit SoundFileError(const char* what) : std::runtime_error(what) {}
};

class SoundBytes {
 public:
  virtual ~SoundBytes() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads up to `size` bytes from `offset`; fewer only where the bytes end.
  // Throws when they cannot be read.
  virtual std::size_t ReadAt(std::uint64_t offset, std::uint8_t* data, std::size_t size) = 0;
};

// Bytes that stay with their owner.
class MemorySoundBytes final : public SoundBytes {
 public:
  explicit MemorySoundBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t offset, std::uint8_t* data, std::size_t size) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// A file opened for reading (others may read and write it meanwhile); it is
// let go when the object goes.
class FileSoundBytes final : public SoundBytes {
 public:
  explicit FileSoundBytes(const Path& path);  // throws FileError
  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, std::uint8_t* data, std::size_t size) override;

 private:
  File file_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
};

// Little- and big-endian numbers in a header.
inline std::uint32_t Le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
inline std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint32_t Be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

}  // namespace lmv
