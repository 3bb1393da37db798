/*
 * Turns command-line arguments into transition frames. ParseArguments fills RenderOptions and
 * checks them before any picture is touched. ResolveEffect maps a number or a name to an effect,
 * and LoadPictures reads or draws the two pictures at one size. RenderFrames then writes one PNG
 * per progress value through ComposeStillFrame, while RenderSheet lays every effect out as a
 * labelled grid in a single bitmap. Main runs these steps and turns UsageError into exit code 2
 * with the usage text, and any other exception into exit code 1.
 */
#include "tools/lmv-render/RenderTool.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>

#include "engine/EffectTable.h"
#include "engine/raster/Blit.h"
#include "tools/lmv-render/ImageFiles.h"
#include "tools/lmv-render/TinyFont.h"

namespace lmv::render {
namespace {

// Patterns take these sizes when no --size is given.
constexpr int kDefaultPatternWidth = 320;
constexpr int kDefaultPatternHeight = 240;

template <class T>
bool ParseNumber(std::string_view text, T& value, int base = 10) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value, base);
  return ec == std::errc() && p == end && !text.empty();
}

// Splits on commas; each part must be 0..100. For example "0,50,100" gives {0, 50, 100}, while
// "5,,6" fails on the empty part.
std::vector<int> ParseProgress(std::string_view text) {
  std::vector<int> out;
  while (true) {
    const std::size_t comma = text.find(',');
    int value = 0;
    // When there is no comma, substr(0, npos) takes the rest of the text as the last value.
    if (!ParseNumber(text.substr(0, comma), value) || value < 0 || value > 100)
      throw UsageError("--progress takes whole numbers from 0 to 100, separated by commas");
    out.push_back(value);
    if (comma == std::string_view::npos) return out;
    text.remove_prefix(comma + 1);
  }
}

PictureSize ParseSize(std::string_view text) {
  // Either 'x' or 'X' separates the two numbers; "64" has neither and is refused.
  const std::size_t x = text.find_first_of("xX");
  PictureSize s;
  if (x == std::string_view::npos || !ParseNumber(text.substr(0, x), s.width) ||
      !ParseNumber(text.substr(x + 1), s.height) || s.width < 1 || s.height < 1 || s.width > Bitmap::kMaxSide ||
      s.height > Bitmap::kMaxSide)
    throw UsageError("--size takes WIDTHxHEIGHT, for example 320x240");
  return s;
}

// Patterns are drawn at the requested size. Files are read at their own size and scaled only if
// they differ from --size.
Bitmap Load(const std::string& input, const std::optional<PictureSize>& size) {
  if (IsPattern(input))
    return MakePattern(input, size ? size->width : kDefaultPatternWidth, size ? size->height : kDefaultPatternHeight);
  Bitmap b = ReadImage(input);
  if (size && (b.Width() != size->width || b.Height() != size->height)) {
    Bitmap scaled(size->width, size->height);
    StretchCopy(scaled, 0, 0, size->width, size->height, b, 0, 0, b.Width(), b.Height());
    return scaled;
  }
  return b;
}

// Pads with zeros on the left to the given number of digits: Padded(5, 3) is "005", while longer
// numbers such as 1000 stay as they are.
std::string Padded(int value, int digits) {
  std::string s = std::to_string(value);
  return std::string(s.size() < static_cast<std::size_t>(digits) ? digits - s.size() : 0, '0') + s;
}

}  // namespace

const char* const kUsage =
    "usage:\n"
    "  lmv-render --effect N|NAME --from OLD --to NEW --progress P[,P...] --out DIR [--size WxH] [--seed S]\n"
    "  lmv-render --sheet --from OLD --to NEW --progress P[,P...] --size WxH --out FILE.png [--seed S]\n"
    "OLD and NEW are PNG or BMP files, or pattern:grid, pattern:gradient, pattern:checker, pattern:solid:RRGGBB,\n"
    "pattern:meadow, pattern:sunset.\n";

// Options may come in any order. A repeated option replaces its earlier value, so the last
// --progress wins.
RenderOptions ParseArguments(const std::vector<std::string>& args) {
  RenderOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances i past the value it returns, so the loop does not read the value again as an
    // option.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--sheet") {
      o.sheet = true;
    } else if (a == "--effect") {
      o.effect = value();
    } else if (a == "--from") {
      o.from = value();
    } else if (a == "--to") {
      o.to = value();
    } else if (a == "--progress") {
      o.progress = ParseProgress(value());
    } else if (a == "--out") {
      o.out = value();
    } else if (a == "--size") {
      o.size = ParseSize(value());
    } else if (a == "--seed") {
      const std::string& v = value();
      const bool hex = v.starts_with("0x") || v.starts_with("0X");
      // "0x" is stripped before parsing in base 16; "0x" on its own leaves empty text and is
      // refused.
      if (!ParseNumber(hex ? std::string_view(v).substr(2) : std::string_view(v), o.seed, hex ? 16 : 10))
        throw UsageError("--seed takes a 32-bit number (decimal or 0x...)");
    } else {
      throw UsageError("unknown argument " + a);
    }
  }
  // The cross-checks run after the loop, so an option may appear before or after the options it
  // depends on.
  if (o.from.empty() || o.to.empty() || o.progress.empty() || o.out.empty())
    throw UsageError("--from, --to, --progress and --out are required");
  if (o.sheet && !o.size) throw UsageError("--sheet needs --size");
  if (o.sheet && !o.effect.empty()) throw UsageError("--sheet and --effect exclude each other");
  if (!o.sheet && o.effect.empty()) throw UsageError("--effect or --sheet is required");
  return o;
}

// Text that parses as a number is taken as a number; any other text is looked up by name through
// FindEffect, which returns -1 when nothing matches.
int ResolveEffect(std::string_view effect) {
  int n = -1;
  if (ParseNumber(effect, n)) {
    // Numbers 0 through kEffectCount are accepted, both ends included.
    if (n < 0 || n > kEffectCount) throw UsageError("effect numbers run from 0 to 172");
    return n;
  }
  n = FindEffect(effect);
  if (n < 0) throw UsageError("no effect is named \"" + std::string(effect) + "\"");
  return n;
}

Pictures LoadPictures(const RenderOptions& options) {
  // Both pictures go through Load with the same size, so giving --size makes any two inputs match.
  Pictures p{Load(options.from, options.size), Load(options.to, options.size)};
  if (p.old.Width() != p.picture.Width() || p.old.Height() != p.picture.Height())
    throw UsageError("the two pictures differ in size (" + std::to_string(p.old.Width()) + "x" +
                     std::to_string(p.old.Height()) + " and " + std::to_string(p.picture.Width()) + "x" +
                     std::to_string(p.picture.Height()) + "); give --size");
  // Only the new picture gets the seed, through SetIdentity.
  p.picture.SetIdentity(options.seed);
  return p;
}

// For example style 5 at progress 30 gives "e005-p030.png".
std::string FrameFileName(int style, int progress) {
  return "e" + Padded(style, 3) + "-p" + Padded(progress, 3) + ".png";
}

std::vector<std::filesystem::path> RenderFrames(const RenderOptions& options) {
  // The effect is resolved before any picture is loaded, so a bad name fails before any file is
  // read or created.
  const int style = ResolveEffect(options.effect);
  const Pictures pictures = LoadPictures(options);
  // The output folder and any missing parents are made first, so the file writes below can
  // succeed.
  std::filesystem::create_directories(options.out);
  std::vector<std::filesystem::path> written;
  for (int progress : options.progress) {
    const std::filesystem::path path = std::filesystem::path(options.out) / FrameFileName(style, progress);
    WritePng(path, ComposeStillFrame(pictures.old, pictures.picture, style, progress));
    written.push_back(path);
  }
  return written;
}

Bitmap RenderSheet(const Pictures& pictures, const std::vector<int>& progress) {
  constexpr int kGap = 2, kMargin = 8, kLabel = kGlyphHeight + 4;
  const int W = pictures.old.Width(), H = pictures.old.Height();
  const int frames = static_cast<int>(progress.size());
  // 64-bit arithmetic lets large sizes reach the size check below without int overflow. With 16 by
  // 12 pictures and 2 frames, cellW = 2 * 16 + 1 * 2 = 34 and cellH = 11 + 12 = 23.
  const std::int64_t cellW = std::int64_t{frames} * W + std::int64_t{frames - 1} * kGap;
  const std::int64_t cellH = kLabel + std::int64_t{H};
  // Columns chosen so that the sheet comes out about 4:3.
  const int columns = std::clamp(
      static_cast<int>(std::ceil(std::sqrt(kEffectCount * 4.0 * (cellH + kMargin) / (3.0 * (cellW + kMargin))))), 1,
      kEffectCount);
  // Rounds up: 172 cells in 14 columns need 13 rows, giving a sheet of 14 * 42 + 8 = 596 by 13 *
  // 31 + 8 = 411 pixels.
  const int rows = (kEffectCount + columns - 1) / columns;
  const std::int64_t sheetW = columns * (cellW + kMargin) + kMargin;
  const std::int64_t sheetH = rows * (cellH + kMargin) + kMargin;
  // The limits are checked before the bitmap is made, so an oversized request fails as a usage
  // error.
  if (sheetW > Bitmap::kMaxSide || sheetH > Bitmap::kMaxSide || sheetW * sheetH > Bitmap::kMaxPixels)
    throw UsageError("the sheet would be too large; give a smaller --size or fewer progress values");
  Bitmap sheet(static_cast<int>(sheetW), static_cast<int>(sheetH), Rgb(48, 48, 48));
  // A label is cut to the cell width; 34 / 6 leaves 5 characters.
  const std::size_t maxChars = static_cast<std::size_t>(cellW / kGlyphAdvance);
  // Effects are numbered from 1 here, so effect 0 has no cell on the sheet.
  for (int n = 1; n <= kEffectCount; ++n) {
    const int column = (n - 1) % columns, row = (n - 1) / columns;
    const int x0 = static_cast<int>(kMargin + column * (cellW + kMargin));
    const int y0 = static_cast<int>(kMargin + row * (cellH + kMargin));
    std::string label = std::to_string(n) + " " + Effects[n].Name;
    if (label.size() > maxChars) label.resize(maxChars);
    DrawText(sheet, x0, y0, label, Rgb(240, 240, 240));
    for (int i = 0; i < frames; ++i) {
      const Bitmap frame = ComposeStillFrame(pictures.old, pictures.picture, n, progress[i]);
      // Frames sit side by side below the label, each W + kGap further to the right.
      BlockCopy(sheet, x0 + i * (W + kGap), y0 + kLabel, W, H, frame, 0, 0);
    }
  }
  return sheet;
}

int Main(const std::vector<std::string>& args) {
  try {
    const RenderOptions options = ParseArguments(args);
    if (options.sheet) {
      const Pictures pictures = LoadPictures(options);
      WritePng(options.out, RenderSheet(pictures, options.progress));
    } else {
      RenderFrames(options);
    }
    return 0;
  } catch (const UsageError& e) {
    std::cerr << "lmv-render: " << e.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "lmv-render: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace lmv::render
