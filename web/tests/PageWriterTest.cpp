// The page writer: pictures reduced for a page small enough to mail, and a
// page with a password written from its record and a sealer, never from the
// password itself.
#include "web/PageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codec/tests/TestPictures.h"
#include "crypto/ItemSeal.h"
#include "crypto/PasswordRecord.h"
#include "maker/PasswordProtection.h"
#include "package/tests/TestFiles.h"
#include "web/PictureReduction.h"
#include "web/tests/PageElements.h"

namespace lmv::web {
namespace {

using lmv::testing::ReadBytes;
using lmv::testing::ScratchDir;
using lmv::testing::WriteBytes;
using test::PictureElement;

std::span<const std::uint8_t> BytesOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
std::string Text(const test::Bytes& b) { return std::string(b.begin(), b.end()); }

// Four quarters of different colours, each a soft gradient: a picture turned
// or mirrored shows other colours in every quarter, and the coding keeps
// its smooth parts within a few levels.
Bitmap QuarterPicture(int width, int height) {
  Bitmap b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int shade = (x + y) * 40 / (width + height);
      const bool right = x >= width / 2, bottom = y >= height / 2;
      b.SetPixel(x, y, !bottom ? (right ? Rgb(30 + shade, 180, 40) : Rgb(200, 30 + shade, 30))
                               : (right ? Rgb(230, 200, 40 + shade) : Rgb(40, 60 + shade, 210)));
    }
  return b;
}

std::string JpegFile(const Bitmap& picture, int orientation = 1) {
  test::JpegSource s = test::RgbSource(picture);
  if (orientation != 1) s.app1.push_back(test::ExifBlock(false, orientation));
  return Text(test::EncodeJpeg(s));
}

// An RGBA PNG of `picture`'s colours with the opacity alpha(x, y).
std::string RgbaPng(const Bitmap& picture, const std::function<int(int, int)>& alpha) {
  test::PngSource s;
  s.width = picture.Width();
  s.height = picture.Height();
  s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int y = 0; y < s.height; ++y) {
    test::Bytes row;
    for (int x = 0; x < s.width; ++x) {
      const Pixel p = picture.PixelAt(x, y);
      row.insert(row.end(), {static_cast<std::uint8_t>(RedOf(p)), static_cast<std::uint8_t>(GreenOf(p)),
                             static_cast<std::uint8_t>(BlueOf(p)), static_cast<std::uint8_t>(alpha(x, y))});
    }
    s.rows.push_back(row);
  }
  return Text(test::EncodePng(s));
}

int ChannelDistance(Pixel a, Pixel b) {
  int worst = 0;
  for (const int shift : {0, 8, 16}) worst = std::max(worst, std::abs(static_cast<int>((a >> shift & 0xFF) - (b >> shift & 0xFF))));
  return worst;
}

// Empty when `actual` is `expected` within the loss of a JPEG coding: no
// channel further off than 40 levels (a turned or mirrored picture shows
// other quarters' colours, 100 levels and more off) except within 3 pixels
// of an edge between quarters, which the colour at half resolution smears.
std::string JpegLikeDifference(const Bitmap& actual, const Bitmap& expected) {
  if (const std::string size = test::Difference(actual, expected, 255); !size.empty()) return size;
  const int w = expected.Width(), h = expected.Height();
  const auto nearAnEdge = [&](int x, int y) {
    for (int v = std::max(0, y - 3); v <= std::min(h - 1, y + 3); ++v)
      for (int u = std::max(0, x - 3); u <= std::min(w - 1, x + 3); ++u)
        if (ChannelDistance(expected.PixelAt(u, v), expected.PixelAt(x, y)) > 40) return true;
    return false;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ChannelDistance(actual.PixelAt(x, y), expected.PixelAt(x, y)) > 40 && !nearAnEdge(x, y))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + test::Hex(actual.PixelAt(x, y)) +
               ", expected " + test::Hex(expected.PixelAt(x, y));
  return "";
}

// A picture longer than the limit comes out as a JPEG file of the picture
// the programs show, reduced to the limit on its long side and upright
// without an EXIF block; one within it keeps its bytes.
TEST(ReducedPicture, APictureLongerThanTheLimitComesOutReducedAndUpright) {
  const Bitmap landscape = QuarterPicture(300, 200), portrait = QuarterPicture(120, 300);
  struct Case {
    const char* what;
    std::string file;
    PictureKind kind;
    int maxSide;
    std::optional<PictureSize> reduced;  // nothing: the picture keeps its bytes
  } cases[] = {
      {"a landscape JPEG", JpegFile(landscape), PictureKind::Jpeg, 100, PictureSize{100, 67}},
      {"a portrait JPEG", JpegFile(portrait), PictureKind::Jpeg, 150, PictureSize{60, 150}},
      // Stored on its side: turned 90 degrees clockwise it is 300 x 120.
      {"a JPEG turned by its EXIF block", JpegFile(portrait, 6), PictureKind::Jpeg, 100, PictureSize{100, 40}},
      {"a JPEG mirrored and turned by its EXIF block", JpegFile(landscape, 7), PictureKind::Jpeg, 150,
       PictureSize{100, 150}},
      {"an opaque PNG with an alpha channel", RgbaPng(landscape, [](int, int) { return 255; }), PictureKind::Png, 120,
       PictureSize{120, 80}},
      {"a JPEG exactly as long as the limit", JpegFile(landscape), PictureKind::Jpeg, 300, std::nullopt},
      {"a JPEG turned by its EXIF block, within the limit", JpegFile(portrait, 8), PictureKind::Jpeg, 300, std::nullopt},
      {"a PNG within the limit", RgbaPng(portrait, [](int x, int) { return x; }), PictureKind::Png, 1920, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::string> reduced = ReducedPicture(BytesOf(c.file), c.kind, c.maxSide);
    ASSERT_EQ(reduced.has_value(), c.reduced.has_value());
    if (!reduced) continue;
    ASSERT_EQ(PictureKindOfBytes(BytesOf(*reduced)), PictureKind::Jpeg);
    EXPECT_EQ(reduced->find(std::string("Exif\0\0", 6)), std::string::npos) << "no orientation to apply twice";
    const Bitmap shown = DecodeJpeg(BytesOf(*reduced));
    EXPECT_EQ((PictureSize{shown.Width(), shown.Height()}), *c.reduced);
    // What the player shows of the file in a square of the limit's size.
    EXPECT_EQ(JpegLikeDifference(shown, DecodePictureForShow(BytesOf(c.file), c.kind, c.maxSide, c.maxSide)), "");
  }
}

// A PNG's wholly see-through pixels come out black, as the page shows them
// on its black field; those that are partly see-through keep their colours,
// as the page shows them too.
TEST(ReducedPicture, APngsSeeThroughPixelsComeOutBlack) {
  const Bitmap red(200, 100, Rgb(220, 30, 40));
  const std::string file = RgbaPng(red, [](int x, int) { return x < 100 ? 0 : 128; });
  const std::optional<std::string> reduced = ReducedPicture(BytesOf(file), PictureKind::Png, 50);
  ASSERT_TRUE(reduced);
  const Bitmap shown = DecodeJpeg(BytesOf(*reduced));
  ASSERT_EQ((PictureSize{shown.Width(), shown.Height()}), (PictureSize{50, 25}));
  Bitmap expected(50, 25);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 50; ++x) expected.SetPixel(x, y, x < 25 ? Rgb(0, 0, 0) : Rgb(220, 30, 40));
  // Away from the edge, where the coding blurs the two halves into each other.
  const auto inner = [](Bitmap b) {
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 20; x < 30; ++x) b.SetPixel(x, y, 0);
    return b;
  };
  EXPECT_EQ(test::Difference(inner(shown), inner(expected), 12), "");
}

TEST(ReducedPicture, APictureTheProgramsCannotDecodeIsRefused) {
  const std::string whole = JpegFile(QuarterPicture(300, 200));
  const struct {
    const char* what;
    std::string file;
    int maxSide;
  } cases[] = {
      {"cut off in its picture data", whole.substr(0, whole.size() / 2), 100},
      {"not a picture at all", "Это не картинка.", 100},
      // Refused even where it would keep its bytes: the header is read first.
      {"a damaged header", whole.substr(0, 20), 5000},
  };
  for (const auto& c : cases) EXPECT_THROW(ReducedPicture(BytesOf(c.file), PictureKind::Jpeg, c.maxSide), DecodeError) << c.what;
  EXPECT_THROW(ReducedPicture(BytesOf(whole), PictureKind::Jpeg, 0), std::invalid_argument);
}

// The writer with a limit: the long pictures go in reduced and counted, the
// others byte for byte, and the files themselves stay as they were.
TEST(PageWriter, ALimitReducesOnlyTheLongerPicturesAndLeavesTheFiles) {
  ScratchDir dir;
  const std::string large = JpegFile(QuarterPicture(400, 300), 6), small = JpegFile(QuarterPicture(80, 60));
  const std::string png = RgbaPng(QuarterPicture(160, 90), [](int, int) { return 255; });
  WriteBytes(dir / "large.jpg", large);
  WriteBytes(dir / "small.jpg", small);
  WriteBytes(dir / "wide.png", png);
  WriteBytes(dir / "damaged.jpg", large.substr(0, large.size() / 2));
  WebOptions o;
  o.pictures = {dir / "large.jpg", dir / "small.jpg", dir / "wide.png", dir / "damaged.jpg"};
  o.maxSide = 150;
  std::string page;
  const PageReport report = WritePage("<!--LUMIVER-TITLE--><!--LUMIVER-SHOW-->", "t", o,
                                      [&](std::string_view part) { page += part; });

  EXPECT_EQ(report.reducedPictures, 2);
  ASSERT_EQ(report.warnings.size(), 1u) << "the damaged picture is passed over";
  const auto first = PictureElement(page, 0), second = PictureElement(page, 1), third = PictureElement(page, 2),
             fourth = PictureElement(page, 3);
  ASSERT_TRUE(first && second && third && fourth);
  EXPECT_EQ(first->type, "image/jpeg");
  const Bitmap upright = DecodeJpeg(BytesOf(first->bytes));
  EXPECT_EQ((PictureSize{upright.Width(), upright.Height()}), (PictureSize{113, 150}));
  EXPECT_EQ(second->bytes, small);
  EXPECT_EQ(third->type, "image/jpeg") << "a reduced PNG is a JPEG picture";
  EXPECT_EQ(fourth->bytes, "");
  EXPECT_EQ(ReadBytes(dir / "large.jpg"), large);
  EXPECT_EQ(ReadBytes(dir / "wide.png"), png);
}

// A page with a password from the record and the sealer alone: the page
// carries that record, and every item, reduced ones too, sealed for its
// position, so that nothing of a picture stands in the page.
TEST(PageWriter, APasswordsRecordAndSealerMakeTheProtectedPage) {
  ScratchDir dir;
  const std::string large = JpegFile(QuarterPicture(400, 300)), small = JpegFile(QuarterPicture(80, 60));
  WriteBytes(dir / "large.jpg", large);
  WriteBytes(dir / "small.jpg", small);
  WriteBytes(dir / "song.mp3", "ID3 the music");
  const PasswordProtection protection = ProtectWithPassword(u"Ключ key", 1);
  const ItemSealer sealer = SealerFor(protection.key);
  WebOptions o;
  o.pictures = {dir / "large.jpg", dir / "small.jpg"};
  o.music = dir / "song.mp3";
  o.maxSide = 200;
  o.passwordRecord = protection.record;
  o.sealer = &sealer;
  std::string page;
  WritePage("<!--LUMIVER-TITLE--><!--LUMIVER-SHOW-->", "t", o, [&](std::string_view part) { page += part; });

  EXPECT_EQ(test::PagePasswordRecord(page), protection.record);
  std::vector<std::string> items;
  for (int i = 0; i < 2; ++i) {
    const auto element = PictureElement(page, i);
    ASSERT_TRUE(element);
    items.push_back(element->bytes);
  }
  const auto music = test::MusicElement(page);
  ASSERT_TRUE(music);
  items.push_back(music->bytes);
  std::vector<std::string> opened;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::vector<std::uint8_t> plain;
    ASSERT_TRUE(UnsealItem(protection.key, static_cast<std::uint32_t>(i), BytesOf(items[i]), plain)) << "item " << i;
    opened.emplace_back(plain.begin(), plain.end());
  }
  const Bitmap reduced = DecodeJpeg(BytesOf(opened[0]));
  EXPECT_EQ((PictureSize{reduced.Width(), reduced.Height()}), (PictureSize{200, 150}));
  EXPECT_EQ(opened[1], small);
  EXPECT_EQ(opened[2], "ID3 the music");
  for (const std::string& plain : {large, small, opened[0]})
    for (std::size_t at = 0; at + 64 <= plain.size(); at += 64)
      ASSERT_EQ(page.find(plain.substr(at, 64)), std::string::npos) << "plain bytes at " << at;
}

// Half a protection is refused before anything is written: a gate before
// plain pictures keeps nothing secret, and sealed ones without the record
// could never be opened.
TEST(PageWriter, ARecordWithoutASealerOrTheOtherWayRoundIsRefused) {
  ScratchDir dir;
  WriteBytes(dir / "one.jpg", JpegFile(QuarterPicture(40, 30)));
  const PasswordProtection protection = ProtectWithPassword(u"pass", 1);
  const ItemSealer sealer = SealerFor(protection.key);
  const struct {
    const char* what;
    std::string record;
    const ItemSealer* sealer;
  } cases[] = {
      {"a record alone", protection.record, nullptr},
      {"a sealer alone", "", &sealer},
      {"a sealer with a record that is not one", "pbkdf2-sha256$1$\"<script>", &sealer},
  };
  for (const auto& c : cases) {
    WebOptions o;
    o.pictures = {dir / "one.jpg"};
    o.passwordRecord = c.record;
    o.sealer = c.sealer;
    std::string page;
    EXPECT_THROW(WritePage("<!--LUMIVER-TITLE--><!--LUMIVER-SHOW-->", "t", o, [&](std::string_view p) { page += p; }),
                 std::invalid_argument)
        << c.what;
    EXPECT_EQ(page, "") << c.what;
  }
}

}  // namespace
}  // namespace lmv::web
