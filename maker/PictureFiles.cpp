/*
 * Reads picture files by the kind their extension names and decodes them whole or reduced for a
 * view. It also lists a folder's pictures through the Windows find functions, and splits a path
 * into the name and folder the list shows.
 */
#include "maker/PictureFiles.h"

#include <windows.h>

#include <cstdint>
#include <span>

#include "codec/Picture.h"
#include "common/Text.h"
#include "package/FileIO.h"

namespace lmv {

namespace {

// A picture file's kind, by its extension, and its bytes.
struct PictureFile {
  PictureKind kind;
  std::string bytes;
  std::span<const std::uint8_t> Span() const {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  }
};

PictureFile ReadPictureFile(const std::wstring& path) {
  PictureKind kind = PictureKindOfName(ToUtf8(path));
  // An unknown extension fails here, before any byte of the file is read.
  if (kind == PictureKind::None) throw DecodeError("not a picture file: " + ToUtf8(path));
  return {kind, ReadWholeFile(Path(path))};
}

}  // namespace

Bitmap LoadPictureFile(const std::wstring& path) {
  const PictureFile file = ReadPictureFile(path);
  // The span points into file.bytes, which stays alive until the decode returns.
  return DecodePicture(file.Span(), file.kind);
}

Bitmap LoadPictureFile(const std::wstring& path, int areaWidth, int areaHeight) {
  const PictureFile file = ReadPictureFile(path);
  return DecodePictureForShow(file.Span(), file.kind, areaWidth, areaHeight);
}

std::vector<std::wstring> FolderPictures(const std::wstring& folder) {
  // A drive root comes as "C:\": no second separator before the names.
  const std::wstring prefix = !folder.empty() && folder.back() == L'\\' ? folder : folder + L"\\";
  std::vector<std::wstring> paths;
  for (const wchar_t* mask : {L"*.jpg", L"*.jpeg", L"*.bmp", L"*.png"}) {
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileExW((prefix + mask).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    // A mask with no match, or a folder that cannot be searched, just moves on to the next mask.
    if (h == INVALID_HANDLE_VALUE) continue;
    do {
      if (found.cFileName[0] == L'.') continue;
      paths.push_back(prefix + found.cFileName);
    } while (FindNextFileW(h, &found));
    FindClose(h);
  }
  return paths;
}

win::ListBox::ItemDisplay PictureListDisplay(const std::wstring& path) {
  const auto cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return {path, {}};
  // A folder at a drive's root keeps its backslash ("C:\").
  const bool root = cut > 0 && path[cut - 1] == L':';
  // "C:\a.jpg" gives "a.jpg" and "C:\", while "C:\Pics\a.jpg" gives "a.jpg" and "C:\Pics"; a path
  // with no separator is all name, with an empty folder.
  return {path.substr(cut + 1), path.substr(0, root ? cut + 1 : cut)};
}

}  // namespace lmv
