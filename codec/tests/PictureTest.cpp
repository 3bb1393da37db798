// Picture kinds from names, and decoding through the kind.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codec/DecodeSupport.h"
#include "codec/Picture.h"
#include "codec/tests/TestPictures.h"

namespace lmv {
namespace {

// The extension is what follows the last full stop, and it must be exactly jpg, jpeg, bmp or png,
// in any Latin case. A trailing space, a shortened extension, a further extension after it, or a
// slash after it (as in "dir.png/file") all give None. A name that is only ".png" still counts as
// a PNG.
TEST(PictureKindOfName, ExtensionFromTheLastFullStopWithoutLatinCase) {
  struct Case {
    const char* name;
    PictureKind kind;
  };
  const Case cases[] = {
      {"photo.jpg", PictureKind::Jpeg},
      {"photo.JPG", PictureKind::Jpeg},
      {"photo.jpeg", PictureKind::Jpeg},
      {"Photo.JpEg", PictureKind::Jpeg},
      {"C:\\Pictures\\sea.bmp", PictureKind::Bmp},
      {"sea.BMP", PictureKind::Bmp},
      {"/home/u/icon.png", PictureKind::Png},
      {"icon.Png", PictureKind::Png},
      {".png", PictureKind::Png},
      {"archive.png.zip", PictureKind::None},
      {"photo.jpg.txt", PictureKind::None},
      {"music.mp3", PictureKind::None},
      {"interval.txt", PictureKind::None},
      {"jpg", PictureKind::None},
      {"photo.jpg ", PictureKind::None},
      {"photo.jp", PictureKind::None},
      {"photo.", PictureKind::None},
      {"", PictureKind::None},
      {"dir.png/file", PictureKind::None},
      // Only the Latin letters are compared without case: a Cyrillic "р" is no "p".
      {"photo.\xD1\x80ng", PictureKind::None},
  };
  // The name is printed in quotes so that a trailing space, as in "photo.jpg ", shows in a
  // failure.
  for (const Case& c : cases) EXPECT_EQ(PictureKindOfName(c.name), c.kind) << '"' << c.name << '"';
}

TEST(CopyMessage, CutsToTheBufferAndEndsWithAZero) {
  struct Case {
    const char* text;
    std::size_t size;
    const char* expected;
  } cases[] = {
      {"the file cannot be read", 64, "the file cannot be read"},
      {"12345678", 9, "12345678"},  // exactly fits with its zero
      {"123456789", 9, "12345678"},
      {"abc", 1, ""},
      {"", 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " into " + std::to_string(c.size));
    // The 80-byte buffer is larger than every case's size and is filled with '#' first, so
    // buffer[c.size] shows whether anything was written past the size given. For example,
    // "123456789" into 9 keeps eight characters and the zero at index 8, and index 9 stays '#'.
    char buffer[80];
    std::memset(buffer, '#', sizeof buffer);
    CopyMessage(buffer, c.size, c.text);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(buffer[c.size], '#') << "nothing is written past the buffer";
  }
}

// A one-pixel PNG decodes only when the caller names it a PNG. The bytes' own signature does not
// override the kind given: Jpeg, Bmp and even None all throw DecodeError.
TEST(DecodePicture, DecodesByKindAndRefusesTheWrongKind) {
  test::PngSource png;
  png.width = 1;
  png.height = 1;
  png.rows = {{10, 20, 30}};
  const test::Bytes bytes = test::EncodePng(png);
  EXPECT_EQ(DecodePicture(bytes, PictureKind::Png).PixelAt(0, 0), Rgb(10, 20, 30));
  EXPECT_THROW(DecodePicture(bytes, PictureKind::Jpeg), DecodeError);
  EXPECT_THROW(DecodePicture(bytes, PictureKind::Bmp), DecodeError);
  EXPECT_THROW(DecodePicture(bytes, PictureKind::None), DecodeError);
}

}  // namespace
}  // namespace lmv
