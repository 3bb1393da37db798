/*
 * Tests of the maker's texts and error messages. They check that each language table holds text in
 * its own language and that filter patterns survive translation. The Russian file-error messages
 * must equal the package's own text for every code, and the English ones must equal exact
 * sentences. UserErrorText must choose the right text for each kind of error and follow the
 * current language.
 */
#include "maker/Texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "codec/Picture.h"
#include "common/Language.h"
#include "common/Text.h"
#include "common/UserError.h"
#include "maker/ErrorText.h"
#include "package/FileIO.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace lmv {
namespace {

// Any one character in the Cyrillic block U+0400–U+04FF is enough.
bool HasCyrillic(std::wstring_view text) {
  for (wchar_t c : text) {
    if (c >= 0x0400 && c <= 0x04FF) return true;
  }
  return false;
}

// A text copied into the wrong table, or left untranslated, is caught here:
// every Russian text has Russian words, no English one has.
TEST(MakerTexts, EachTableHoldsItsOwnLanguage) {
  // Every id below Count is checked, so a new text fails here until both tables have it.
  for (int i = 0; i < static_cast<int>(MakerText::Count); ++i) {
    const auto id = static_cast<MakerText>(i);
    EXPECT_TRUE(HasCyrillic(Tr(id, Language::Russian))) << "text " << i << ": " << ToUtf8(Tr(id, Language::Russian));
    EXPECT_FALSE(HasCyrillic(Tr(id, Language::English))) << "text " << i << ": " << ToUtf8(Tr(id, Language::English));
  }
}

// The file dialogs' filters are "name|pattern" pairs: a translation changes
// the names only.
TEST(MakerTexts, FiltersKeepTheirPatterns) {
  for (MakerText filter : {MakerText::BuildFilter, MakerText::WebBuildFilter}) {
    const std::wstring russian = Tr(filter, Language::Russian), english = Tr(filter, Language::English);
    // Only the part from the first '|' onward is compared: "Программы|*.exe" and "Programs|*.exe"
    // both give "|*.exe".
    EXPECT_EQ(russian.substr(russian.find(L'|')), english.substr(english.find(L'|'))) << ToUtf8(english);
  }
}

// Only kind and code vary. The path has Cyrillic folder and file names, so every message is
// checked with non-ASCII text in it.
FileError ErrorOf(FileError::Kind kind, int code) {
  return FileError(kind, "technical", "the system's words", Path(L"C:\\Фото\\Море.jpg"), code);
}

constexpr FileError::Kind kKinds[] = {FileError::Kind::Open, FileError::Kind::Read, FileError::Kind::Write};

// Every system error code the package has words for is known to the maker,
// and the Russian message it makes from the error's parts is the package's
// own, character for character: so the English one, made the same way, says
// the same.
TEST(FileErrorMessage, RussianIsThePackagesOwnTextForEveryCode) {
  int known = 0;
  // Codes 0 to 19999 are scanned. A code the package words in Russian must have the maker's words
  // with the same text, and a code it does not word must have none.
  for (int code = 0; code < 20000; ++code) {
    const std::string words = SystemErrorTextRussian(code);
    if (!words.empty()) {
      ++known;
      const auto ours = SystemErrorWords(code);
      ASSERT_TRUE(ours.has_value()) << "no words for code " << code << ": " << words;
      EXPECT_EQ(ToUtf8(Tr(*ours, Language::Russian)), words) << code;
    } else {
      EXPECT_FALSE(SystemErrorWords(code).has_value()) << code;
    }
    for (FileError::Kind kind : kKinds) {
      const FileError e = ErrorOf(kind, code);
      // ASSERT stops the test at the first differing message instead of reporting each of the
      // 60000 cases.
      ASSERT_EQ(ToUtf8(FileErrorMessage(e, Language::Russian)), e.UserText()) << code;
    }
  }
  // This guards against a scan that passes only because the package words no code at all.
  EXPECT_GT(known, 10) << "the package gives words to the common codes";
}

#ifdef _WIN32
// The same cases are named by Windows error codes or by errno values. kNoWords is a code with no
// words of its own, so the message falls back to "system error N".
constexpr int kNotFound = ERROR_FILE_NOT_FOUND, kDenied = ERROR_ACCESS_DENIED, kBusy = ERROR_SHARING_VIOLATION,
              kFull = ERROR_DISK_FULL, kLong = ERROR_FILENAME_EXCED_RANGE, kNoWords = ERROR_INVALID_FUNCTION;
#else
constexpr int kNotFound = ENOENT, kDenied = EACCES, kBusy = ETXTBSY, kFull = ENOSPC, kLong = ENAMETOOLONG,
              kNoWords = EINTR;
#endif

// The expected text depends on the kind as well as the code. Not-found reads "folder not found"
// for Write, and code 0 for Read means a damaged or cut-short file.
TEST(FileErrorMessage, EnglishSaysWhatHappenedWhyAndWhatToDo) {
  const std::wstring file = L"\"C:\\Фото\\Море.jpg\"";
  struct Case {
    FileError::Kind kind;
    int code;
    std::wstring expected;
  } cases[] = {
      {FileError::Kind::Open, kNotFound,
       L"Could not open the file " + file + L": file not found. Check that it has not been deleted or moved."},
      {FileError::Kind::Write, kNotFound,
       L"Could not write the file " + file + L": folder not found. Choose another folder."},
      {FileError::Kind::Read, kDenied,
       L"Could not read the file " + file + L": access denied. Check your access rights to the file."},
      {FileError::Kind::Write, kDenied,
       L"Could not write the file " + file + L": access denied. Choose another folder or another file name."},
      {FileError::Kind::Open, kBusy,
       L"Could not open the file " + file +
           L": the file is in use by another program. Close the program that is using it and try again."},
      {FileError::Kind::Write, kFull,
       L"Could not write the file " + file +
           L": not enough space on the disk. Free some space on the disk or choose another disk."},
      {FileError::Kind::Open, kLong, L"Could not open the file " + file + L": the path is too long."},
      {FileError::Kind::Write, kFileTooLarge,
       L"Could not write the file " + file +
           L": the file would be larger than 2 GB. Remove some of the pictures or choose shorter music."},
      {FileError::Kind::Open, kNoWords,
       L"Could not open the file " + file + L": system error " + std::to_wstring(kNoWords) + L"."},
      {FileError::Kind::Read, 0, L"The file " + file + L" is damaged or cut short and cannot be read."},
      {FileError::Kind::Write, 0, L"Could not write the file " + file + L"."},
  };
  for (const Case& c : cases) {
    const FileError e = ErrorOf(c.kind, c.code);
    EXPECT_EQ(ToUtf8(FileErrorMessage(e, Language::English)), ToUtf8(c.expected));
    // UserErrorText must give the same English text as FileErrorMessage.
    EXPECT_EQ(UserErrorText(e, Language::English), c.expected);
  }
}

TEST(UserErrorText, RussianKeepsEveryTextAndEnglishMakesItsOwnForFilesAndPictures) {
  const FileError file = ErrorOf(FileError::Kind::Open, kNotFound);
  const DecodeError picture("bad huffman table");
  const UserError own("pictures", "made in the language already");
  // In Russian, each error's own UserText is returned unchanged.
  EXPECT_EQ(ToUtf8(UserErrorText(file, Language::Russian)), file.UserText());
  EXPECT_EQ(ToUtf8(UserErrorText(picture, Language::Russian)), picture.UserText());
  EXPECT_EQ(ToUtf8(UserErrorText(picture, Language::Russian)), "Картинка повреждена или её формат не поддерживается.");
  EXPECT_EQ(UserErrorText(picture, Language::English), L"The picture is damaged or its format is not supported.");
  for (Language language : kLanguages) {
    // A plain UserError's text is returned as it is, whatever the language.
    EXPECT_EQ(UserErrorText(own, language), L"made in the language already");
    // The scope sets the current language for this pass, which the one-argument UserErrorText must
    // follow.
    ScopedLanguage scope(language);
    EXPECT_EQ(UserErrorText(file), UserErrorText(file, language)) << "the current language";
  }
}

}  // namespace
}  // namespace lmv
