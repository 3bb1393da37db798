#include "tools/lmv-web/WebTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "crypto/ItemSeal.h"
#include "crypto/PasswordRecord.h"
#include "package/tests/TestFiles.h"
#include "web/tests/PageElements.h"

namespace lmv::web {
namespace {

namespace fs = std::filesystem;

using lmv::testing::ReadBytes;
using lmv::testing::ScratchDir;
using lmv::testing::WriteBytes;
using lmv::test::MusicElement;
using lmv::test::PagePasswordRecord;
using lmv::test::PictureElement;

void Put(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
// A 2 x 1 BMP of 24 bits: the smallest whole picture the decoders take.
std::string SmallBmp(std::uint8_t shade) {
  std::string s = "BM";
  Put(s, 14 + 40 + 8, 4);
  Put(s, 0, 4);
  Put(s, 14 + 40, 4);
  for (const std::uint32_t v : {40u, 2u, 1u}) Put(s, v, 4);
  Put(s, 1, 2);
  Put(s, 24, 2);
  for (const std::uint32_t v : {0u, 8u, 2835u, 2835u, 0u, 0u}) Put(s, v, 4);
  s += std::string{static_cast<char>(shade), 2, 3, 4, 5, 6, 0, 0};
  return s;
}

int RunTool(std::vector<std::string> args) { return Main(args); }

TEST(LmvWebArguments, TakesTheSettingsAndThePicturesInOrder) {
  const WebToolOptions o = ParseArguments({"--out", "Show.html", "b.JPG", "--interval", "1500", "--mode", "timer",
                                           "--step", "100", "a.png", "--max-side", "1920", "--", "--odd.bmp"});
  EXPECT_EQ(o.out, "Show.html");
  EXPECT_EQ(o.interval, 1500);
  EXPECT_EQ(o.mode, ShowMode::Timer);
  EXPECT_EQ(o.step, 100);
  EXPECT_EQ(o.maxSide, 1920);
  EXPECT_EQ(o.pictures, (std::vector<fs::path>{"b.JPG", "a.png", "--odd.bmp"}));

  // The maker's defaults: click mode, 3 seconds, step 5, the pictures as they are.
  const WebToolOptions d = ParseArguments({"--out", "x.html", "a.jpeg"});
  EXPECT_EQ(d.mode, ShowMode::Click);
  EXPECT_EQ(d.interval, 3000);
  EXPECT_EQ(d.step, 5);
  EXPECT_EQ(d.maxSide, 0);
}

TEST(LmvWebArguments, WrongUsageEndsWithCode2AndWritesNothing) {
  ScratchDir dir;
  const std::string out = (dir / "Show.html").string(), picture = (dir / "a.bmp").string();
  WriteBytes(picture, SmallBmp(1));
  const std::vector<std::vector<std::string>> cases = {
      {picture},                                         // no --out
      {"--out", out},                                    // no picture
      {"--out", out, "--interval", "0", picture},        // no interval
      {"--out", out, "--interval", "2s", picture},       // not a number
      {"--out", out, "--mode", "slow", picture},         // no such mode
      {"--out", out, "--step", "0", picture},            // step out of range
      {"--out", out, "--step", "101", picture},          //
      {"--out", out, "--step", picture},                 // the picture taken as the step
      {"--out", out, "--fast", picture},                 // no such option
      {"--out", out, (dir / "notes.txt").string()},      // not a picture
      {"--out", out, "--password", "", picture},        // an empty password
      {"--out", out, "--password", "\xff\xfe", picture},  // not UTF-8
      {"--out", out, "--music", "a.ogg", picture},       // music the player cannot play
      {"--out", out, "--max-side", "0", picture},        // no side to reduce to
      {"--out", out, "--max-side", "1920px", picture},   // not a number
      {"--out"},                                         // no value
  };
  for (const auto& args : cases) {
    std::string line;
    for (const auto& a : args) line += a + " ";
    EXPECT_EQ(RunTool(args), 2) << line;
    EXPECT_FALSE(fs::exists(out)) << line;
  }
}

TEST(LmvWeb, WritesTheSettingsAndEveryPictureIntoThePage) {
  ScratchDir dir;
  WriteBytes(dir / "one.bmp", SmallBmp(10));
  WriteBytes(dir / "two.BMP", SmallBmp(20));
  // Cut off inside its pixels: the programs cannot decode it (a browser
  // might still show part of such a file).
  WriteBytes(dir / "cut.bmp", SmallBmp(30).substr(0, 58));
  WebOptions o = ParseArguments({"--out", (dir / "Show.html").string(), "--mode", "timer", "--interval", "700",
                                 "--step", "7", (dir / "one.bmp").string(), (dir / "cut.bmp").string(),
                                 (dir / "two.BMP").string()});
  std::string page;
  const std::vector<std::string> warnings =
      WritePage("<title><!--LUMIVER-TITLE--></title>\n<!--LUMIVER-SHOW-->\n<script>engine</script>",
                "Лето <2024> & \"мы\"", o, [&](std::string_view part) { page += part; })
          .warnings;

  EXPECT_NE(page.find("<title>Лето &lt;2024&gt; &amp; &quot;мы&quot;</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("<script type=\"application/json\" id=\"lumiver-show\">"
                      "{\"mode\":\"timer\",\"interval\":700,\"step\":7,\"music\":false,\"pictures\":3}</script>"),
            std::string::npos);
  const auto one = PictureElement(page, 0), cut = PictureElement(page, 1), two = PictureElement(page, 2);
  ASSERT_TRUE(one && cut && two) << page;
  EXPECT_EQ(one->bytes, SmallBmp(10));
  EXPECT_EQ(one->type, "image/bmp");
  EXPECT_EQ(two->bytes, SmallBmp(20));
  // The damaged picture keeps its place, without bytes, and is named.
  EXPECT_EQ(cut->bytes, "");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("cut.bmp"), std::string::npos);
  // The rest of the template follows the show, whole.
  EXPECT_TRUE(page.ends_with("</script>\n\n<script>engine</script>"));
}

// The password given on the command line becomes the record and the key the
// page is sealed with; the password itself is nowhere in the page.
TEST(LmvWeb, WithAPasswordThePageCarriesTheRecordAndPicturesAndMusicSealedForTheirPositions) {
  ScratchDir dir;
  WriteBytes(dir / "one.bmp", SmallBmp(10));
  WriteBytes(dir / "two.bmp", SmallBmp(20));
  WriteBytes(dir / "song.wav", "RIFF music bytes");
  ASSERT_EQ(RunTool({"--out", (dir / "Show.html").string(), "--password", "Ключ key", "--music",
                     (dir / "song.wav").string(), (dir / "one.bmp").string(), (dir / "two.bmp").string()}),
            0);
  const std::string page = ReadBytes(dir / "Show.html");

  const std::string record = PagePasswordRecord(page);
  // The player's record: Latin letters folded, Cyrillic ones not.
  EXPECT_TRUE(CheckPassword(record, u"Ключ KEY"));
  EXPECT_FALSE(CheckPassword(record, u"ключ key"));
  EXPECT_EQ(page.find(SmallBmp(10)), std::string::npos);
  EXPECT_EQ(page.find("Ключ"), std::string::npos);

  const auto one = PictureElement(page, 0), two = PictureElement(page, 1);
  ASSERT_TRUE(one && two);
  const auto asBytes = [](const std::string& s) {
    return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  const std::optional<SealHeader> header = ReadSealHeader(asBytes(one->bytes));
  ASSERT_TRUE(header);
  const PackageKey key = PackageKey::Derive(u"Ключ key", header->salt, header->iterations);
  std::vector<std::uint8_t> plain;
  ASSERT_TRUE(UnsealItem(key, 0, asBytes(one->bytes), plain));
  EXPECT_EQ(std::string(plain.begin(), plain.end()), SmallBmp(10));
  ASSERT_TRUE(UnsealItem(key, 1, asBytes(two->bytes), plain));
  EXPECT_EQ(std::string(plain.begin(), plain.end()), SmallBmp(20));
  // Each sealed for its own position: swapped, neither opens.
  EXPECT_FALSE(UnsealItem(key, 1, asBytes(one->bytes), plain));

  // The music follows the pictures, as in the package.
  EXPECT_NE(page.find("\"music\":true"), std::string::npos);
  const auto music = MusicElement(page);
  ASSERT_TRUE(music);
  EXPECT_EQ(music->type, "audio/wav");
  ASSERT_TRUE(UnsealItem(key, 2, asBytes(music->bytes), plain));
  EXPECT_EQ(std::string(plain.begin(), plain.end()), "RIFF music bytes");
}

TEST(LmvWeb, AFailureLeavesNoPageAndAnOlderOneUntouched) {
  ScratchDir dir;
  WriteBytes(dir / "one.bmp", SmallBmp(1));
  WriteBytes(dir / "Show.html", "the older page");
  EXPECT_EQ(RunTool({"--out", (dir / "Show.html").string(), (dir / "one.bmp").string(), (dir / "missing.png").string()}),
            1);
  EXPECT_EQ(ReadBytes(dir / "Show.html"), "the older page");
  // Nothing is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2);

  // An output folder that does not exist.
  EXPECT_EQ(RunTool({"--out", (dir / "no" / "Show.html").string(), (dir / "one.bmp").string()}), 1);
}

TEST(LmvWeb, ThePageItCarriesHoldsThePlayerAndTheEngine) {
  ScratchDir dir;
  WriteBytes(dir / "one.bmp", SmallBmp(1));
  ASSERT_EQ(RunTool({"--out", (dir / "Лето.html").string(), (dir / "one.bmp").string()}), 0);
  const std::string page = ReadBytes(dir / "Лето.html");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(page.find("<title>Лето</title>"), std::string::npos);
  EXPECT_NE(page.find("LumiverEngine"), std::string::npos);
  EXPECT_NE(page.find("lumiver-picture-0"), std::string::npos);
  // Every place of the template is filled.
  EXPECT_EQ(page.find("LUMIVER-"), std::string::npos);
}

}  // namespace
}  // namespace lmv::web
