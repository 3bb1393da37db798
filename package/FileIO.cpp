/*
 * Wraps platform files for the package code. File opens in one of four modes, then reads, writes,
 * seeks, flushes and maps ranges read-only into MappedBytes. System failures become a FileError
 * carrying the code, its system text and the path. The Windows and POSIX halves define the same
 * functions, one over HANDLEs and one over descriptors, both kept as an intptr_t with -1 for
 * closed. WriteFileReplacing writes a uniquely named temporary beside the target, flushes and
 * closes it, and renames it over the target. FileErrorUserText turns a kind, path and code into a
 * Russian message with advice, using RussianReasonOf.
 */
#include "package/FileIO.h"

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <limits>
#include <utility>

#include "common/Text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lmv {

namespace {

// What a system error means for the user, whatever its code on this system.
enum class Reason { Other, Missing, Denied, Busy, DiskFull, TooLarge };

// User-facing words plus the category that picks the advice in FileErrorUserText; a default value
// means the code has no entry.
struct RussianReason {
  std::string words;  // "файл не найден"; empty for codes without words here
  Reason reason = Reason::Other;
};

// The meaning of a system error code, defined for each system below.
RussianReason RussianReasonOf(int code);

}  // namespace

#ifdef _WIN32

namespace {
// File keeps its handle as an integer; this turns it back into a HANDLE.
HANDLE H(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
}  // namespace

int LastSystemErrorCode() { return static_cast<int>(GetLastError()); }

// ReadWholeFile uses this so that a too-large file gets the TooLarge advice on either system.
const int kFileTooLarge = ERROR_FILE_TOO_LARGE;

namespace {
// Several codes share the same words, and only Missing, Denied, Busy, DiskFull and TooLarge add
// advice. Unlisted codes return empty words, which FileErrorUserText replaces with the number.
RussianReason RussianReasonOf(int code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return {"файл не найден", Reason::Missing};
    case ERROR_PATH_NOT_FOUND: return {"папка не найдена", Reason::Missing};
    case ERROR_INVALID_DRIVE: return {"диск не найден", Reason::Missing};
    case ERROR_ACCESS_DENIED: return {"нет доступа", Reason::Denied};
    case ERROR_WRITE_PROTECT: return {"диск защищён от записи", Reason::Denied};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return {"файл занят другой программой", Reason::Busy};
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return {"на диске не хватает места", Reason::DiskFull};
    case ERROR_FILE_TOO_LARGE: return {"файл получился бы больше 2 ГБ", Reason::TooLarge};
    case ERROR_NOT_READY: return {"устройство не готово", Reason::Other};
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY: return {"недопустимое имя файла или папки", Reason::Other};
    case ERROR_FILENAME_EXCED_RANGE: return {"слишком длинный путь", Reason::Other};
    case ERROR_HANDLE_EOF: return {"файл обрезан", Reason::Other};
    case ERROR_FILE_CORRUPT:
    case ERROR_CRC: return {"файл или диск повреждён", Reason::Other};
    case ERROR_BAD_NETPATH:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR: return {"сетевая папка недоступна", Reason::Other};
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return {"не хватает памяти", Reason::Other};
    default: return {};
  }
}
}  // namespace

std::string SystemErrorText(int errorCode) {
  const DWORD code = static_cast<DWORD>(errorCode);
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, hence the
  // cast of &buffer and the LocalFree below.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (n && buffer) {
    while (n && (buffer[n - 1] == L'\r' || buffer[n - 1] == L'\n' || buffer[n - 1] == L' ')) --n;
    // The first call measures the UTF-8 length; the second converts into a string of that size.
    int len = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    text.resize(len);
    WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(n), text.data(), len, nullptr, nullptr);
  } else {
    // A code with no system text still gets one, e.g. "error 1234".
    text = "error " + std::to_string(code);
  }
  if (buffer) LocalFree(buffer);
  return text;
}

std::string LastSystemErrorText() { return SystemErrorText(LastSystemErrorCode()); }

File File::Open(const Path& path, Mode mode) {
  // Defaults: read access to an existing file with no sharing, which ReadWriteExisting and
  // CreateOrReplace keep.
  DWORD access = GENERIC_READ, share = 0, disposition = OPEN_EXISTING;
  switch (mode) {
    // Read lets others read, write and delete meanwhile. ReadDenyWrite lets others only read, so
    // the file cannot change while it is open.
    case Mode::Read: share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE; break;
    case Mode::ReadDenyWrite: share = FILE_SHARE_READ; break;
    case Mode::ReadWriteExisting: access = GENERIC_READ | GENERIC_WRITE; break;
    // CREATE_ALWAYS creates the file or truncates an existing one.
    case Mode::CreateOrReplace: access = GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
  }
  HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // The code is fetched straight after the failure, before SystemErrorText's own calls can
    // change it.
    const int code = LastSystemErrorCode();
    const std::string reason = SystemErrorText(code);
    throw FileError(FileError::Kind::Open, "Cannot open file \"" + PathToUtf8(path) + "\". " + reason, reason, path,
                    code);
  }
  return File(path, reinterpret_cast<std::intptr_t>(h));
}

File::~File() { Close(); }

void File::Close() {
  // Close sets the handle to -1, so a second Close, or the destructor after Close, does nothing.
  if (handle_ != -1) {
    CloseHandle(H(handle_));
    handle_ = -1;
  }
}

std::int64_t File::Size() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(H(handle_), &size)) throw Error(FileError::Kind::Read, "size");
  return size.QuadPart;
}

void File::Seek(std::int64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  if (!SetFilePointerEx(H(handle_), to, nullptr, FILE_BEGIN)) throw Error(FileError::Kind::Read, "seek");
}

std::size_t File::ReadSome(void* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // ReadFile takes a 32-bit count, so large requests are split into chunks of at most 1 GiB.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(H(handle_), static_cast<char*>(data) + done, chunk, &got, nullptr)) {
      throw Error(FileError::Kind::Read, "read");
    }
    // Zero bytes means end of file. The loop stops and returns a short count, which ReadExact and
    // ReadWholeFile check.
    if (got == 0) break;
    done += got;
  }
  return done;
}

void File::Write(const void* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    DWORD put = 0;
    // A write reporting zero bytes counts as a failure, so the loop cannot spin without progress.
    if (!WriteFile(H(handle_), static_cast<const char*>(data) + done, chunk, &put, nullptr) || put == 0) {
      throw Error(FileError::Kind::Write, "write");
    }
    done += put;
  }
}

void File::Flush() {
  // CommitReplacing calls this before the rename, so the data is on disk before the target is
  // replaced.
  if (!FlushFileBuffers(H(handle_))) throw Error(FileError::Kind::Write, "write");
}

namespace {
void MoveReplacing(const Path& from, const Path& to) {
  // REPLACE_EXISTING lets the move overwrite the target; WRITE_THROUGH returns only once the move
  // has reached the disk.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const int code = LastSystemErrorCode();
    const std::string reason = SystemErrorText(code);
    throw FileError(FileError::Kind::Write, "Cannot create file \"" + PathToUtf8(to) + "\". " + reason, reason, to,
                    code);
  }
}
std::uint32_t ProcessId() { return GetCurrentProcessId(); }
}  // namespace

bool RemovePath(const Path& path) noexcept {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A missing path returns false. Directories need RemoveDirectoryW, which removes only empty
  // ones.
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
}

// Windows paths are UTF-16 and are converted; the POSIX version returns the native bytes as they
// are.
std::string PathToUtf8(const Path& path) { return ToUtf8(path.native()); }

MappedBytes File::Map(std::int64_t offset, std::size_t size) const {
  MappedBytes m;
  // An empty range maps nothing and returns an empty MappedBytes.
  if (size == 0) return m;
  // A range past the end is refused up front, with the sum done in 64 bits. With no code attached,
  // FileErrorUserText reports the file as damaged or cut short.
  if (offset < 0 || static_cast<std::uint64_t>(offset) + size > static_cast<std::uint64_t>(Size())) {
    throw FileError(FileError::Kind::Read, "Read error: \"" + PathToUtf8(path_) + "\" ends too early", {}, path_);
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  // A view must start on the allocation granularity. With 65536 and offset 70000 the view starts
  // at 65536, and skip is 4464 bytes hidden before the data.
  const std::int64_t aligned = offset - offset % info.dwAllocationGranularity;
  const std::size_t skip = static_cast<std::size_t>(offset - aligned);
  // Sizes 0, 0 make the mapping cover the whole file; the view below picks the range.
  HANDLE mapping = CreateFileMappingW(H(handle_), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!mapping) throw Error(FileError::Kind::Read, "map");
  void* base = MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(static_cast<std::uint64_t>(aligned) >> 32),
                             static_cast<DWORD>(aligned & 0xFFFFFFFF), skip + size);
  // The error is saved before CloseHandle can overwrite it, then restored so Error reports the
  // mapping failure.
  const DWORD error = GetLastError();
  CloseHandle(mapping);  // the view keeps the mapping alive
  if (!base) {
    SetLastError(error);
    throw Error(FileError::Kind::Read, "map");
  }
  m.base_ = base;
  m.length_ = skip + size;
  m.skip_ = skip;
  m.size_ = size;
  return m;
}

void MappedBytes::Release() {
  if (base_) UnmapViewOfFile(base_);
  base_ = nullptr;
}

#else

// The POSIX half reads errno, which must still hold the failed call's value.
int LastSystemErrorCode() { return errno; }

const int kFileTooLarge = EFBIG;

namespace {
// As on Windows: unlisted codes give empty words, and only the first five categories add advice.
RussianReason RussianReasonOf(int code) {
  switch (code) {
    case ENOENT: return {"файл не найден", Reason::Missing};
    case ENOTDIR: return {"папка не найдена", Reason::Missing};
    case EACCES:
    case EPERM: return {"нет доступа", Reason::Denied};
    case EROFS: return {"диск защищён от записи", Reason::Denied};
    case EBUSY:
    case ETXTBSY: return {"файл занят другой программой", Reason::Busy};
    case ENOSPC:
    case EDQUOT: return {"на диске не хватает места", Reason::DiskFull};
    case EFBIG: return {"файл получился бы больше 2 ГБ", Reason::TooLarge};
    case EISDIR: return {"это папка, а не файл", Reason::Other};
    case ENAMETOOLONG: return {"слишком длинный путь", Reason::Other};
    case EIO: return {"ошибка чтения или записи на диске", Reason::Other};
    case ENOMEM: return {"не хватает памяти", Reason::Other};
    default: return {};
  }
}
}  // namespace

std::string SystemErrorText(int code) { return std::strerror(code); }

std::string LastSystemErrorText() { return SystemErrorText(LastSystemErrorCode()); }

File File::Open(const Path& path, Mode mode) {
  // POSIX has no share modes, so ReadDenyWrite opens exactly like Read.
  int flags = O_RDONLY;
  switch (mode) {
    case Mode::Read:
    case Mode::ReadDenyWrite: flags = O_RDONLY; break;
    case Mode::ReadWriteExisting: flags = O_RDWR; break;
    case Mode::CreateOrReplace: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
  }
  // O_CLOEXEC keeps the descriptor out of child processes; 0644 applies only when O_CREAT creates
  // the file.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int code = LastSystemErrorCode();
    const std::string reason = SystemErrorText(code);
    throw FileError(FileError::Kind::Open, "Cannot open file \"" + PathToUtf8(path) + "\". " + reason, reason, path,
                    code);
  }
  struct stat st;
  // open can succeed read-only on a directory, so directories are refused here with EISDIR, which
  // RussianReasonOf words as a folder.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw FileError(FileError::Kind::Open, "Cannot open file \"" + PathToUtf8(path) + "\". Is a directory",
                    SystemErrorText(EISDIR), path, EISDIR);
  }
  return File(path, fd);
}

File::~File() { Close(); }

void File::Close() {
  if (handle_ != -1) {
    ::close(static_cast<int>(handle_));
    handle_ = -1;
  }
}

std::int64_t File::Size() const {
  struct stat st;
  if (fstat(static_cast<int>(handle_), &st) != 0) throw Error(FileError::Kind::Read, "size");
  return st.st_size;
}

void File::Seek(std::int64_t offset) {
  if (lseek(static_cast<int>(handle_), offset, SEEK_SET) < 0) throw Error(FileError::Kind::Read, "seek");
}

std::size_t File::ReadSome(void* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = ::read(static_cast<int>(handle_), static_cast<char*>(data) + done, size - done);
    if (got < 0) {
      // EINTR means a signal interrupted the call before any data moved, so it is retried.
      if (errno == EINTR) continue;
      throw Error(FileError::Kind::Read, "read");
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void File::Write(const void* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t put = ::write(static_cast<int>(handle_), static_cast<const char*>(data) + done, size - done);
    if (put < 0) {
      // An interrupted write is retried; any other error throws with errno still set for Error.
      if (errno == EINTR) continue;
      throw Error(FileError::Kind::Write, "write");
    }
    done += static_cast<std::size_t>(put);
  }
}

void File::Flush() {
  // fsync pushes the data to disk before CommitReplacing renames the file.
  if (fsync(static_cast<int>(handle_)) != 0) throw Error(FileError::Kind::Write, "write");
}

namespace {
void MoveReplacing(const Path& from, const Path& to) {
  // rename replaces an existing target in one step when both paths are on the same file system;
  // TemporaryPathBeside puts the temporary in the target's folder.
  if (::rename(from.c_str(), to.c_str()) != 0) {
    const int code = LastSystemErrorCode();
    const std::string reason = SystemErrorText(code);
    throw FileError(FileError::Kind::Write, "Cannot create file \"" + PathToUtf8(to) + "\". " + reason, reason, to,
                    code);
  }
}
std::uint32_t ProcessId() { return static_cast<std::uint32_t>(getpid()); }
}  // namespace

// std::remove deletes a file or an empty directory and returns 0 on success.
bool RemovePath(const Path& path) noexcept { return std::remove(path.c_str()) == 0; }

std::string PathToUtf8(const Path& path) { return path.native(); }

MappedBytes File::Map(std::int64_t offset, std::size_t size) const {
  MappedBytes m;
  if (size == 0) return m;
  if (offset < 0 || static_cast<std::uint64_t>(offset) + size > static_cast<std::uint64_t>(Size())) {
    throw FileError(FileError::Kind::Read, "Read error: \"" + PathToUtf8(path_) + "\" ends too early", {}, path_);
  }
  // mmap offsets must be page-aligned. With 4096-byte pages and offset 5000 the map starts at
  // 4096, and skip is 904.
  const std::int64_t page = sysconf(_SC_PAGESIZE);
  const std::int64_t aligned = offset - offset % page;
  const std::size_t skip = static_cast<std::size_t>(offset - aligned);
  // The length includes the skipped lead-in, so the requested bytes start skip bytes into the map.
  void* base = mmap(nullptr, skip + size, PROT_READ, MAP_PRIVATE, static_cast<int>(handle_), aligned);
  if (base == MAP_FAILED) throw Error(FileError::Kind::Read, "map");
  m.base_ = base;
  m.length_ = skip + size;
  m.skip_ = skip;
  m.size_ = size;
  return m;
}

void MappedBytes::Release() {
  // munmap needs the full mapped length, not the visible size.
  if (base_) munmap(base_, length_);
  base_ = nullptr;
}

#endif

// The source loses base_ and size_, so only one owner ever unmaps the view.
MappedBytes::MappedBytes(MappedBytes&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      length_(other.length_),
      skip_(other.skip_),
      size_(std::exchange(other.size_, 0)) {}

MappedBytes& MappedBytes::operator=(MappedBytes&& other) noexcept {
  if (this != &other) {
    // The current view is released before this object takes over the other's.
    Release();
    base_ = std::exchange(other.base_, nullptr);
    length_ = other.length_;
    skip_ = other.skip_;
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedBytes::~MappedBytes() { Release(); }

// The source's handle becomes -1, so its destructor closes nothing.
File::File(File&& other) noexcept : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, -1)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

void File::ReadExact(void* data, std::size_t size) {
  // ReadSome returns short only at end of file, so a short count means the file is truncated; no
  // system code is attached.
  if (ReadSome(data, size) != size) {
    throw FileError(FileError::Kind::Read, "Read error: \"" + PathToUtf8(path_) + "\" ends too early", {}, path_);
  }
}

FileError File::Error(FileError::Kind kind, const char* action) const {
  // Must run right after the failing system call, since it reads the last error code.
  const int code = LastSystemErrorCode();
  const std::string reason = SystemErrorText(code);
  return FileError(kind, std::string("Cannot ") + action + " \"" + PathToUtf8(path_) + "\". " + reason, reason, path_,
                   code);
}

std::string ReadWholeFile(const Path& path) {
  // ReadDenyWrite keeps writers out between taking the size and reading the bytes.
  File f = File::Open(path, File::Mode::ReadDenyWrite);
  std::int64_t size = f.Size();
  // Sizes above half of size_t are refused with kFileTooLarge; on a 32-bit build that limit is
  // about 2 GiB.
  if (static_cast<std::uint64_t>(size) > std::numeric_limits<std::size_t>::max() / 2) {
    throw FileError(FileError::Kind::Read, "File \"" + PathToUtf8(path) + "\" is too large", {}, path, kFileTooLarge);
  }
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t got = f.ReadSome(bytes.data(), bytes.size());
  // Trimmed to what was actually read, in case the file ended early.
  bytes.resize(got);
  return bytes;
}

}  // namespace lmv

namespace lmv {

Path TemporaryPathBeside(const Path& target) {
  // The process id plus a per-process counter give a fresh name for each call and process:
  // show.html becomes show.html.1234.0.tmp, then show.html.1234.1.tmp.
  static std::atomic<std::uint32_t> counter{0};
  // std::to_string, as snprintf would bring MinGW's printf into the player.
  Path name = target.filename();
  name += "." + std::to_string(static_cast<unsigned>(ProcessId())) + "-" +
          std::to_string(static_cast<unsigned>(counter++)) + ".tmp";
  // The temporary sits in the target's own folder, so the final rename stays on one volume.
  return target.parent_path() / name;
}

void CommitReplacing(File& file, const Path& temporary, const Path& target) {
  // The order matters: flush, close, then rename, so the target is only replaced by a complete,
  // closed file.
  file.Flush();
  file.Close();
  MoveReplacing(temporary, target);
}

void WriteFileReplacing(const Path& target, std::string_view bytes) {
  const Path temporary = TemporaryPathBeside(target);
  // A FileError from open, write or commit removes the temporary and is rethrown as a write error
  // naming the target, with the same reason and code. The target is only touched by the final
  // rename.
  try {
    File f = File::Open(temporary, File::Mode::CreateOrReplace);
    f.Write(bytes.data(), bytes.size());
    CommitReplacing(f, temporary, target);
  } catch (const FileError& e) {
    RemovePath(temporary);
    throw FileError(FileError::Kind::Write, "Cannot create file \"" + PathToUtf8(target) + "\". " + e.reason(),
                    e.reason(), target, e.code());
  }
}

// Empty for codes that RussianReasonOf has no words for.
std::string SystemErrorTextRussian(int code) { return RussianReasonOf(code).words; }

std::string FileError::FileErrorUserText(Kind kind, const Path& path, int code) {
  const std::string name = "«" + PathToUtf8(path) + "»";
  // Code 0 on a read means the data itself was bad, such as a short read or a range past the end,
  // not a system failure.
  if (kind == Kind::Read && !code) return "Файл " + name + " повреждён или обрезан, его нельзя прочитать.";
  RussianReason r = code ? RussianReasonOf(code) : RussianReason{};
  // Unknown non-zero codes are shown by number, e.g. "системная ошибка 87".
  if (code && r.words.empty()) r.words = "системная ошибка " + std::to_string(code);
  const bool writing = kind == Kind::Write;
  // A file being written is missing only when its folder is (POSIX says ENOENT).
  if (writing && r.reason == Reason::Missing) r.words = "папка не найдена";
  // Example: Write with ERROR_PATH_NOT_FOUND on «D:\no\show.html» gives "Не удалось записать файл
  // «D:\no\show.html»: папка не найдена. Выберите другую папку."
  std::string text = (kind == Kind::Open ? "Не удалось открыть файл " : writing ? "Не удалось записать файл "
                                                                              : "Не удалось прочитать файл ") +
                     name + (r.words.empty() ? "." : ": " + r.words + ".");
  // The advice differs between writing and reading only for Missing and Denied; Other adds none.
  switch (r.reason) {
    case Reason::Missing:
      return text + (writing ? " Выберите другую папку." : " Проверьте, не удалён ли он и не перемещён ли.");
    case Reason::Denied:
      return text + (writing ? " Выберите другую папку или другое имя файла." : " Проверьте права доступа к файлу.");
    case Reason::Busy: return text + " Закройте программу, которая его использует, и повторите.";
    case Reason::DiskFull: return text + " Освободите место на диске или выберите другой диск.";
    case Reason::TooLarge: return text + " Уберите часть картинок или выберите музыку короче.";
    case Reason::Other: break;
  }
  return text;
}

}  // namespace lmv
