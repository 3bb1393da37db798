/*
 * Tests PictureFileProblem's reason for each kind of bad file in both languages, and
 * CheckPictureFiles, which keeps the good paths in order and appends the others with their
 * reasons. It also checks the texts of NotAddedMessage and NotBuiltMessage, including the cap on
 * how many files are named. The files are built in memory (PNG and JPEG through the test encoders,
 * BMP byte by byte) and written into a Folder under the temporary directory.
 */
#include "maker/PictureCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codec/tests/TestPictures.h"
#include "common/Language.h"
#include "common/Text.h"
#include "common/TextTable.h"
#include "package/FileIO.h"

namespace lmv {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// A fresh folder under the system's temporary folder, removed at the end.
class Folder {
 public:
  // The folder name carries the test run's random seed, and anything left under that name is
  // removed before the folder is made again.
  Folder()
      : path_(fs::temp_directory_path() /
              ("lmv-picture-check-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Writes the bytes as given, so an empty Bytes makes a zero-byte file, and returns the file's
  // full path.
  std::wstring Write(const std::wstring& name, const Bytes& bytes) const {
    std::ofstream out(path_ / WidePath(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return *this / name;
  }
  // The full path goes through UTF-8 and back into a wide string, the form in which paths are
  // compared with what the checks return.
  std::wstring operator/(const std::wstring& name) const { return FromUtf8(PathToUtf8(path_ / WidePath(name))); }

 private:
  fs::path path_;
};

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Two rows of 9 bytes each, one per line of the 3×2 picture.
Bytes SmallPng() {
  test::PngSource s;
  s.width = 3;
  s.height = 2;
  s.rows = {Bytes(9, 0x40), Bytes(9, 0x80)};
  return test::EncodePng(s);
}

Bytes SmallJpeg() {
  test::JpegSource s;
  s.width = 16;
  s.height = 8;
  // 16 × 8 pixels × 3 samples = 384 samples, all of the same value.
  s.samples.assign(16 * 8 * 3, 0x70);
  return test::EncodeJpeg(s);
}

Bytes SmallBmp() {
  test::ByteWriter w;
  // The file header is 14 bytes, the info header 40 and the pixels 8, so the file is 62 bytes long
  // and its pixels start at 54.
  w.text("BM").u32(14 + 40 + 8).u32(0).u32(14 + 40);
  // Info header: size 40, 2 × 1 pixels, 1 plane, 24 bits, no compression, 8 bytes of pixels, since
  // one 6-byte row is padded to 4 bytes.
  w.u32(40).u32(2).u32(1).u16(1).u16(24).u32(0).u32(8).u32(0).u32(0).u32(0).u32(0);
  for (int i = 0; i < 8; ++i) w.u8(0x33);
  return w.take();
}

// Each reason in both languages: [0] Russian, [1] English.
using Both = std::wstring[2];

// Any language but Russian takes the English text.
const std::wstring& In(const Both& texts, Language language) { return texts[language == Language::Russian ? 0 : 1]; }

TEST(PictureFileProblem, WhatEachFileIsRefusedFor) {
  Folder dir;
  const Bytes png = SmallPng();
  struct Case {
    std::wstring name;
    Bytes bytes;  // not written when the name is to stay missing or is a folder
    Both problem;
  } cases[] = {
      {L"good.jpg", SmallJpeg(), {L"", L""}},
      {L"good.PNG", png, {L"", L""}},
      {L"good.bmp", SmallBmp(), {L"", L""}},
      {L"Фото лето.jpeg", SmallJpeg(), {L"", L""}},
      {L"empty.jpg", {}, {L"файл пуст", L"the file is empty"}},
      {L"notes.jpg", Text("Shopping list: bread, milk.\r\n"), {L"это не картинка JPEG", L"not a JPEG picture"}},
      {L"notes.bmp", Text("B"), {L"это не картинка BMP", L"not a BMP picture"}},
      {L"notes.txt", Text("Shopping list"), {L"это не картинка JPEG, PNG или BMP", L"not a JPEG, PNG or BMP picture"}},
      {L"picture.gif", Text("GIF89a"), {L"это не картинка JPEG, PNG или BMP", L"not a JPEG, PNG or BMP picture"}},
      {L"renamed.jpg",
       png,
       {L"это картинка PNG, а не JPEG: исправьте расширение в имени файла",
        L"a PNG picture, not JPEG: correct the extension in the file name"}},
      {L"cut.png",
       Bytes(png.begin(), png.begin() + 20),
       {L"картинка повреждена или её вид не поддерживается",
        L"the picture is damaged or of a kind that is not supported"}},
  };
  // Every case is written, empty.jpg included as a zero-byte file.
  for (const Case& c : cases) dir.Write(c.name, c.bytes);
  // A folder with a picture's name must be refused as a folder, not as a missing file.
  fs::create_directory(WidePath(dir / L"album.jpg"));
  const Both missing = {L"файл не найден", L"file not found"};
  const Both folder = {L"это папка, а не файл", L"a folder, not a file"};
  for (Language language : kLanguages) {
    SCOPED_TRACE(LanguageName(language));
    ScopedLanguage scope(language);
    for (const Case& c : cases) {
      // Compared as UTF-8 so that a failure prints both texts readably.
      EXPECT_EQ(ToUtf8(PictureFileProblem(dir / c.name)), ToUtf8(In(c.problem, language))) << ToUtf8(c.name);
    }
    EXPECT_EQ(PictureFileProblem(dir / L"missing.png"), In(missing, language));
    EXPECT_EQ(PictureFileProblem(dir / L"album.jpg"), In(folder, language));

    // The good ones pass in their order; the others come with their reasons.
    std::vector<PictureProblem> problems = {{L"earlier", L"kept"}};
    // The entry already in `problems` must stay first: new reasons are appended, hence three
    // entries with the new ones at 1 and 2.
    const std::vector<std::wstring> good =
        CheckPictureFiles({dir / L"good.jpg", dir / L"empty.jpg", dir / L"good.bmp", dir / L"missing.png"}, problems);
    EXPECT_EQ(good, (std::vector<std::wstring>{dir / L"good.jpg", dir / L"good.bmp"}));
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[1].path, dir / L"empty.jpg");
    // cases[4] is empty.jpg.
    EXPECT_EQ(problems[1].reason, In(cases[4].problem, language));
    EXPECT_EQ(problems[2].path, dir / L"missing.png");
  }
}

// Builds n problems with the paths C:\Фото\1.jpg to C:\Фото\n.jpg, all with the same reason.
std::vector<PictureProblem> Problems(int n) {
  std::vector<PictureProblem> v;
  for (int i = 1; i <= n; ++i) v.push_back({L"C:\\Фото\\" + std::to_wstring(i) + L".jpg", L"файл пуст"});
  return v;
}

TEST(PictureProblemMessages, NameEachFileAndCapALongList) {
  struct Case {
    const char* what;
    int files;
    bool build;
    Both expected;
  } cases[] = {
      {"one not added", 1, false,
       {L"Этот файл не добавлен в список картинок:\n\n1.jpg — файл пуст\n\n"
        L"В слайдшоу годятся только целые картинки JPEG, PNG и BMP. Проверьте этот файл или выберите другой.",
        L"This file was not added to the picture list:\n\n1.jpg — файл пуст\n\n"
        L"A slideshow takes only whole JPEG, PNG and BMP pictures. Check this file or choose another one."}},
      {"two not added", 2, false,
       {L"Эти файлы не добавлены в список картинок:\n\n1.jpg — файл пуст\n2.jpg — файл пуст\n\n"
        L"В слайдшоу годятся только целые картинки JPEG, PNG и BMP. Проверьте эти файлы или выберите другие.",
        L"These files were not added to the picture list:\n\n1.jpg — файл пуст\n2.jpg — файл пуст\n\n"
        L"A slideshow takes only whole JPEG, PNG and BMP pictures. Check these files or choose others."}},
      {"one not built", 1, true,
       {L"Слайдшоу не создано: эту картинку из списка нельзя взять в слайдшоу:\n\nC:\\Фото\\1.jpg — файл пуст\n\n"
        L"Удалите её из списка или замените файл и создайте слайдшоу снова.",
        L"The slideshow was not created: this picture of the list cannot be used in a slideshow:\n\n"
        L"C:\\Фото\\1.jpg — файл пуст\n\nRemove it from the list or replace the file, then create the slideshow "
        L"again."}},
  };
  const Both more = {L"\nи ещё %1\n", L"\nand %1 more\n"};
  const Both removeThem = {L"Удалите их из списка или замените файлы",
                          L"Remove them from the list or replace the files"};
  for (Language language : kLanguages) {
    SCOPED_TRACE(LanguageName(language));
    ScopedLanguage scope(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const auto problems = Problems(c.files);
      // The expected texts show that NotAddedMessage names only the file while NotBuiltMessage
      // gives the full path.
      EXPECT_EQ(ToUtf8(c.build ? NotBuiltMessage(problems) : NotAddedMessage(problems)),
                ToUtf8(In(c.expected, language)));
    }
    // Ten names fit; from eleven on the tenth line says how many more there are.
    for (int n : {10, 11, 25}) {
      SCOPED_TRACE(n);
      const std::wstring text = NotAddedMessage(Problems(n));
      // With ten listed, 10 files are all named, 11 gives 9 names and "2 more", and 25 gives 9
      // names and "16 more".
      const bool capped = n > static_cast<int>(kProblemsListed);
      const int named = capped ? static_cast<int>(kProblemsListed) - 1 : n;
      for (int i = 1; i <= n; ++i) {
        // The leading newline keeps "1.jpg" from matching inside "11.jpg" or "21.jpg".
        EXPECT_EQ(text.find(L"\n" + std::to_wstring(i) + L".jpg — ") != std::wstring::npos, i <= named) << i;
      }
      EXPECT_EQ(text.find(FormatText(In(more, language), {std::to_wstring(n - named)})) != std::wstring::npos, capped);
      // With more than one file the build message asks to remove "them".
      EXPECT_NE(NotBuiltMessage(Problems(n)).find(In(removeThem, language)), std::wstring::npos);
    }
  }
}

}  // namespace
}  // namespace lmv
