// What a user reads when a file cannot be opened, read or written: Russian,
// naming the file, saying why in words and, where it can, what to do.
#include "package/FileIO.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "package/QuellorArchiver.h"
#include "package/tests/TestFiles.h"

namespace lmv {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

// Messages show paths between « and » as UTF-8, so the expected texts are built the same way.
std::string Quoted(const Path& p) { return "«" + PathToUtf8(p) + "»"; }

TEST(FileError, TellsTheUserInRussianWhatFailedAndWhatToDo) {
  ScratchDir dir;
  // After "MZ" come one record, whose data length exceeds the bytes left before the trailer, and a
  // trailer counting one item.
  WriteBytes(dir / "cut.exe", "MZ" + std::string("\x05\0\0\0\x40\0\0\0a.jpg", 13) + "abc" +
                                  std::string("\x02\0\0\0\x01\0\0\0", 8) + "QLA_ARC");
  struct Case {
    const char* what;
    std::function<void()> fail;
    std::string text;
  } cases[] = {
      {"a picture that is gone", [&] { ReadWholeFile(dir / "gone.jpg"); },
       "Не удалось открыть файл " + Quoted(dir / "gone.jpg") +
           ": файл не найден. Проверьте, не удалён ли он и не перемещён ли."},
      {"a target in a folder that does not exist", [&] { WriteFileReplacing(dir / "no" / "show.lmv", "x"); },
       "Не удалось записать файл " + Quoted(dir / "no" / "show.lmv") + ": папка не найдена. Выберите другую папку."},
      {"an archive whose record runs past its end",
       [&] {
         TQLAFile archive;
         archive.LoadFromFile(dir / "cut.exe");
       },
       "Файл " + Quoted(dir / "cut.exe") + " повреждён или обрезан, его нельзя прочитать."},
      {"a slideshow that would pass 2 GB",
       [&] { throw FileError(FileError::Kind::Write, "too large", {}, dir / "big.exe", kFileTooLarge); },
       "Не удалось записать файл " + Quoted(dir / "big.exe") +
           ": файл получился бы больше 2 ГБ. Уберите часть картинок или выберите музыку короче."},
      {"a system error without words of ours",
       [&] { throw FileError(FileError::Kind::Read, "odd", {}, dir / "a.jpg", 987654); },
       "Не удалось прочитать файл " + Quoted(dir / "a.jpg") + ": системная ошибка 987654."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.fail();
      // Reached only when the case threw nothing; an exception other than FileError ends the test.
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      // The whole sentence is compared, so wording, file name and advice must all match. The last
      // two cases show that kFileTooLarge selects its own advice, while an unknown code is shown
      // as its number.
      EXPECT_EQ(e.UserText(), c.text);
    }
  }
}

}  // namespace
}  // namespace lmv
