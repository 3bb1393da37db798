/*
 * Finds the program's own path, its folder and the temporary folder through Windows calls that
 * fill growing buffers. It also reads resources built into the program, which SaveResourceToFile
 * writes out to a file.
 */
#include "maker/ProgramFiles.h"

#include <windows.h>

#include <stdexcept>

#include "common/Text.h"
#include "package/FileIO.h"

namespace lmv {

std::wstring ExePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the path was cut, so the buffer doubles: 260, 520,
    // 1040 characters.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring GetTempDir() {
  std::wstring path(1024, L'\0');
  for (;;) {
    DWORD n = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    // When the buffer is too small, the call returns the length it needs, and the next pass tries
    // again with a buffer of that size.
    path.resize(n + 1);
  }
}

std::wstring GetExeDir() {
  std::wstring path = ExePath();
  auto cut = path.find_last_of(L"\\/");
  // Empty when ExePath failed or the path holds no separator.
  return cut == std::wstring::npos ? std::wstring{} : path.substr(0, cut);
}

std::string_view ResourceBytes(const std::wstring& type, const std::wstring& name) {
  HRSRC found = FindResourceW(nullptr, name.c_str(), type.c_str());
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) throw std::runtime_error("Resource " + ToUtf8(name) + " not found");
  // The view points at the resource in the loaded program's memory.
  return {static_cast<const char*>(bytes), SizeofResource(nullptr, found)};
}

void SaveResourceToFile(const std::wstring& type, const std::wstring& name, const std::wstring& path) {
  WriteFileReplacing(Path(path), ResourceBytes(type, name));
}

}  // namespace lmv
