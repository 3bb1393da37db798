// The texts of the failures the maker shows, in the interface's language.
//
// The errors of files (package/FileIO.h) and of pictures (codec/Picture.h)
// carry their text for the user in Russian. The maker makes the English one
// from the error's parts: its kind, its file and the system's error code,
// whose meaning it takes from the package's Russian words for that code
// (SystemErrorTextRussian), found in the maker's table of texts.
#pragma once

#include <optional>
#include <string>

#include "common/Language.h"
#include "maker/Texts.h"

namespace lmv {

class FileError;
class UserError;

// What a message box shows for `error`: in Russian its UserText(); in
// English the message made from the parts of an error of a file or a
// picture, and the UserText() of the maker's own errors, which are made in
// the interface's language already.
std::wstring UserErrorText(const UserError& error);
std::wstring UserErrorText(const UserError& error, Language language);

// The message of an error of a file, made from its kind, its file and its
// code: what could not be done with which file, why, and what to do. In
// Russian it is the package's own text, character for character.
std::wstring FileErrorMessage(const FileError& error, Language language);

// The words for a system error code ("файл не найден", "file not found"):
// nothing for 0 and for codes that have no words of their own.
std::optional<MakerText> SystemErrorWords(int code);

}  // namespace lmv
