// The few file operations the archive needs, opened by path. On Windows files
// are opened through the wide-character API, so any file name works; elsewhere
// through POSIX calls. Failures throw FileError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <string_view>

#include "common/UserError.h"
#include "package/Path.h"

namespace lmv {

class FileError : public UserError {
 public:
  enum class Kind { Open, Read, Write };
  // `code` is the system's error code (GetLastError() on Windows, errno
  // elsewhere), 0 when the failure lies in the file's content (it ends too
  // early, its records do not fit); `path` is the file the user knows of.
  FileError(Kind kind, const std::string& what, std::string reason = {}, Path path = {}, int code = 0)
      : UserError(what, FileErrorUserText(kind, path, code)),
        kind_(kind),
        reason_(std::move(reason)),
        path_(std::move(path)),
        code_(code) {}
  Kind kind() const { return kind_; }
  // The system's reason alone ("Access is denied."), when there is one.
  const std::string& reason() const { return reason_; }
  const Path& path() const { return path_; }
  int code() const { return code_; }

  // The Russian text for a failure of this kind on `path` with the system's
  // error `code`: what happened and what to do.
  static std::string FileErrorUserText(Kind kind, const Path& path, int code);

 private:
  Kind kind_;
  std::string reason_;
  Path path_;
  int code_;
};

// Part of a file mapped into memory, read-only; unmapped when destroyed.
class MappedBytes {
 public:
  MappedBytes() = default;
  MappedBytes(MappedBytes&& other) noexcept;
  MappedBytes& operator=(MappedBytes&& other) noexcept;
  MappedBytes(const MappedBytes&) = delete;
  MappedBytes& operator=(const MappedBytes&) = delete;
  ~MappedBytes();

  const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(base_) + skip_; }
  std::size_t size() const { return size_; }

 private:
  friend class File;
  void Release();
  void* base_ = nullptr;     // the mapped block, from an aligned offset
  std::size_t length_ = 0;   // its length
  std::size_t skip_ = 0;     // where the asked-for bytes start in it
  std::size_t size_ = 0;
};

class File {
 public:
  enum class Mode {
    Read,               // read; other processes may keep the file open for reading and writing
    ReadDenyWrite,      // read; no other process may write while it is open
    ReadWriteExisting,  // read and write an existing file; no sharing
    CreateOrReplace,    // write; created, or truncated when it exists; no sharing
  };

  static File Open(const Path& path, Mode mode);  // throws FileError(Open)

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  std::int64_t Size() const;
  void Seek(std::int64_t offset);
  // Reads up to `size` bytes; returns how many were read (0 at the end).
  std::size_t ReadSome(void* data, std::size_t size);
  // Reads exactly `size` bytes or throws FileError(Read).
  void ReadExact(void* data, std::size_t size);
  // Writes all bytes or throws FileError(Write).
  void Write(const void* data, std::size_t size);
  // Maps `size` bytes from `offset` into memory, read-only, without moving
  // the file position, so any thread may call it. A range that runs past
  // the end of the file, or that the system cannot map, throws
  // FileError(Read). The bytes must not be cut off the file while mapped.
  MappedBytes Map(std::int64_t offset, std::size_t size) const;
  void Close();
  // Forces written data to the disk.
  void Flush();

  const Path& path() const { return path_; }

 private:
  File(const Path& path, std::intptr_t handle) : path_(path), handle_(handle) {}
  FileError Error(FileError::Kind kind, const char* action) const;

  Path path_;
  std::intptr_t handle_ = -1;
};

// Writes a file so that it is either wholly replaced or left as it was: the
// bytes go to a temporary file beside it, which is flushed to disk and then
// moved over the target. On failure the temporary file is removed and
// FileError(Open/Write) is thrown; an older file of that name is untouched.
void WriteFileReplacing(const Path& target, std::string_view bytes);

// A new, empty temporary file beside `target` (same folder, so that it can be
// moved over the target), for writers that stream their output.
Path TemporaryPathBeside(const Path& target);
// Flushes `file` and moves it over `target`, replacing it in one step.
void CommitReplacing(File& file, const Path& temporary, const Path& target);

// The whole content of a file (opened with other writers excluded while it is read).
std::string ReadWholeFile(const Path& path);

// Removes a file, or a folder when it is empty; false when it cannot (it is
// missing, in use, not empty).
bool RemovePath(const Path& path) noexcept;

// A path as UTF-8 text, for messages.
std::string PathToUtf8(const Path& path);
// A path from wide text (UTF-16 on Windows, UTF-32 elsewhere), whatever the
// locale.
inline Path WidePath(std::wstring_view text) { return Path(text); }

// The last system error's code (GetLastError() on Windows, errno elsewhere).
int LastSystemErrorCode();
// The system's own text for an error code, and for the last error.
std::string SystemErrorText(int code);
std::string LastSystemErrorText();
// The error code for "the file would be too large" (ERROR_FILE_TOO_LARGE on
// Windows, EFBIG elsewhere), for files that would outgrow what can be read back.
extern const int kFileTooLarge;
// A system error code in Russian words ("файл не найден"); empty for codes
// that have no such words here.
std::string SystemErrorTextRussian(int code);

}  // namespace lmv
