/*
 * Turns the maker's errors into the text a message box shows, in a chosen language. WordsOf finds
 * a system error code's table entry by matching the package's Russian words for that code against
 * each entry's Russian text. The entry gives the words to show and a meaning, which Advice turns
 * into a hint for the next step. FileErrorMessage puts the failed action, the file, the reason and
 * the advice together. UserErrorText uses it for file errors outside Russian and otherwise returns
 * the error's own text.
 */
#include "maker/ErrorText.h"

#include <string>

#include "codec/Picture.h"
#include "common/Text.h"
#include "common/TextTable.h"
#include "common/UserError.h"
#include "package/FileIO.h"

namespace lmv {

namespace {

// What a system error means for the user's next step.
enum class Meaning { Other, Missing, Denied, Busy, DiskFull, TooLarge };

// Pairs a text with the meaning that chooses its advice.
struct Words {
  MakerText text;
  Meaning meaning;
};

// Every text the package gives a system error code, with its meaning.
constexpr Words kWords[] = {
    {MakerText::WordsFileNotFound, Meaning::Missing},
    {MakerText::WordsFolderNotFound, Meaning::Missing},
    {MakerText::WordsDiskNotFound, Meaning::Missing},
    {MakerText::WordsAccessDenied, Meaning::Denied},
    {MakerText::WordsWriteProtected, Meaning::Denied},
    {MakerText::WordsFileBusy, Meaning::Busy},
    {MakerText::WordsDiskFull, Meaning::DiskFull},
    {MakerText::WordsTooLarge, Meaning::TooLarge},
    {MakerText::WordsNotReady, Meaning::Other},
    {MakerText::WordsBadName, Meaning::Other},
    {MakerText::WordsPathTooLong, Meaning::Other},
    {MakerText::WordsFileCut, Meaning::Other},
    {MakerText::WordsDamaged, Meaning::Other},
    {MakerText::WordsNetwork, Meaning::Other},
    {MakerText::WordsNoMemory, Meaning::Other},
    {MakerText::WordsDiskError, Meaning::Other},
    {MakerText::ReasonFolder, Meaning::Other},
};

// Returns null in three cases: code 0, a code with no Russian words, and words that match no
// entry. Entries are tried in table order and the first match wins.
const Words* WordsOf(int code) {
  if (!code) return nullptr;
  const std::wstring russian = FromUtf8(SystemErrorTextRussian(code));
  if (russian.empty()) return nullptr;
  for (const Words& w : kWords) {
    if (russian == Tr(w.text, Language::Russian)) return &w;
  }
  return nullptr;
}

// Missing and Denied pick their advice by direction. Other yields an empty string, which
// FileErrorMessage reads as "no advice".
std::wstring Advice(Meaning meaning, bool writing, Language language) {
  switch (meaning) {
    case Meaning::Missing: return Tr(writing ? MakerText::AdviceMissingWrite : MakerText::AdviceMissingRead, language);
    case Meaning::Denied: return Tr(writing ? MakerText::AdviceDeniedWrite : MakerText::AdviceDeniedRead, language);
    case Meaning::Busy: return Tr(MakerText::AdviceBusy, language);
    case Meaning::DiskFull: return Tr(MakerText::AdviceDiskFull, language);
    case Meaning::TooLarge: return Tr(MakerText::AdviceTooLarge, language);
    case Meaning::Other: break;
  }
  return {};
}

}  // namespace

std::optional<MakerText> SystemErrorWords(int code) {
  const Words* w = WordsOf(code);
  return w ? std::optional(w->text) : std::nullopt;
}

std::wstring FileErrorMessage(const FileError& error, Language language) {
  const std::wstring name = error.path().wstring();
  const FileError::Kind kind = error.kind();
  const int code = error.code();
  // No code: the file's content ended too early or does not fit together.
  if (kind == FileError::Kind::Read && !code) return FormatText(Tr(MakerText::FileDamaged, language), {name});
  // An unmatched code counts as Other, so it gets no advice.
  const Words* w = WordsOf(code);
  const Meaning meaning = w ? w->meaning : Meaning::Other;
  // A matched code gives its own words, an unknown nonzero code such as 1234 gives the generic
  // text filled with "1234", and code 0 gives no words.
  std::wstring words = w      ? std::wstring(Tr(w->text, language))
                       : code ? FormatText(Tr(MakerText::WordsSystemError, language), {std::to_wstring(code)})
                              : std::wstring();
  // Only Write counts as writing, so Open and Read both get the read-side advice.
  const bool writing = kind == FileError::Kind::Write;
  // A file being written is missing only when its folder is.
  if (writing && meaning == Meaning::Missing) words = Tr(MakerText::WordsFolderNotFound, language);
  const MakerText what = kind == FileError::Kind::Open ? MakerText::FileOpenFailed
                         : writing                     ? MakerText::FileWriteFailed
                                                       : MakerText::FileReadFailed;
  // Without words the sentence ends "name."; with them it ends "name: words.".
  std::wstring text = FormatText(Tr(what, language), {name}) + (words.empty() ? L"." : L": " + words + L".");
  const std::wstring advice = Advice(meaning, writing, language);
  return advice.empty() ? text : text + L" " + advice;
}

std::wstring UserErrorText(const UserError& error, Language language) {
  // In Russian every error keeps its own text.
  if (language != Language::Russian) {
    if (const auto* file = dynamic_cast<const FileError*>(&error)) return FileErrorMessage(*file, language);
    // Damaged pictures get one fixed text, without a file name.
    if (dynamic_cast<const DecodeError*>(&error)) return Tr(MakerText::PictureDamaged, language);
  }
  return FromUtf8(error.UserText());
}

std::wstring UserErrorText(const UserError& error) { return UserErrorText(error, CurrentLanguage()); }

}  // namespace lmv
