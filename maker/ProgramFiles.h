// Where the maker finds its own files: the temporary-files folder, its
// program folder, and the resources built into lmv.exe (the player among them).
#pragma once

#include <string>
#include <string_view>

namespace lmv {

// The system's temporary-files folder, ending with a backslash.
std::wstring GetTempDir();
// The full path of this program.
std::wstring ExePath();
// The folder of this program, without a trailing backslash.
std::wstring GetExeDir();

// The bytes of a resource of this program; throws when it has none of that
// type and name (compared without case, as the system does).
std::string_view ResourceBytes(const std::wstring& type, const std::wstring& name);
// Writes the resource of this program with that type and name to a file
// (created, or replaced once it has been written whole).
void SaveResourceToFile(const std::wstring& type, const std::wstring& name, const std::wstring& path);

}  // namespace lmv
