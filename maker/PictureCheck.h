// Whether a file can stand in the picture list, checked cheaply (the
// picture's header, not its pixels) when it is added and again before a
// build, and the messages that name the files that cannot.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lmv {

// A file that cannot be a picture of the list, and why, in words of the
// interface's language ("файл пуст", "the file is empty").
struct PictureProblem {
  std::wstring path;
  std::wstring reason;
};

// Why the file at `path` cannot be a picture of the list: it is missing, a
// folder, unreadable, empty, not named as a JPEG, PNG or BMP picture, not a
// picture of the kind its name says, or its header is damaged. Empty text
// when it can.
std::wstring PictureFileProblem(const std::wstring& path);

// Checks every path in order: the good ones come back, the others are
// appended to `problems`.
std::vector<std::wstring> CheckPictureFiles(const std::vector<std::wstring>& paths,
                                            std::vector<PictureProblem>& problems);

// How many files a message names before it says "и ещё N" ("and N more").
inline constexpr std::size_t kProblemsListed = 10;

// The message after adding files, for the files that were not added: their
// names and reasons, and what to do.
std::wstring NotAddedMessage(const std::vector<PictureProblem>& problems);

// The message of a build that found pictures of its list it cannot use:
// the slideshow was not built, their full paths and reasons, and what to do.
std::wstring NotBuiltMessage(const std::vector<PictureProblem>& problems);

}  // namespace lmv
