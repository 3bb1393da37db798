#include "web/PageWriter.h"

#include <optional>
#include <span>
#include <stdexcept>

#include "codec/Picture.h"
#include "common/Base64.h"
#include "common/Text.h"
#include "crypto/PasswordRecord.h"
#include "package/FileIO.h"
#include "package/SlideshowPackage.h"
#include "web/PictureReduction.h"

namespace lmv::web {
namespace {

constexpr std::string_view kTitlePlace = "<!--LUMIVER-TITLE-->";
constexpr std::string_view kShowPlace = "<!--LUMIVER-SHOW-->";

// The players decode pictures for the screen; a common screen's size is
// what the check decodes for, so that a JPEG is read at a reduced scale, as
// the player reads it, and the check stays quick for camera pictures.
constexpr int kCheckWidth = 1920, kCheckHeight = 1080;


const char* TypeOf(PictureKind kind) {
  switch (kind) {
    case PictureKind::Jpeg: return "image/jpeg";
    case PictureKind::Png: return "image/png";
    case PictureKind::Bmp: return "image/bmp";
    case PictureKind::None: break;
  }
  return "";
}

std::string HtmlText(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The password record is base64 and '$' only: it needs no escaping in JSON
// nor in the script element.
std::string SettingsJson(const WebOptions& o, std::string_view passwordRecord) {
  std::string json = std::string("{\"mode\":\"") + (o.mode == ShowMode::Click ? "click" : "timer") +
                     "\",\"interval\":" + std::to_string(o.interval) + ",\"step\":" + std::to_string(o.step) +
                     ",\"music\":" + (o.music.empty() ? "false" : "true") + ",\"pictures\":" + std::to_string(o.pictures.size());
  if (!passwordRecord.empty()) json += ",\"password\":\"" + std::string(passwordRecord) + "\"";
  return json + "}";
}

// An item's bytes in base64, sealed for its position when the show has a
// password; an empty item stays empty (a picture the page passes over).
void AppendItem(std::string& element, const WebOptions& options, std::size_t position, std::string_view bytes) {
  const std::span plain(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (options.sealer && !plain.empty())
    AppendBase64(element, options.sealer->seal(static_cast<std::uint32_t>(position), plain));
  else
    AppendBase64(element, plain);
}

}  // namespace

PagePicture ReadPicture(const std::filesystem::path& path, int maxSide, std::string& why) {
  const PictureKind kind = PictureKindOfName(PathToUtf8(path.filename()));
  PagePicture picture{ReadWholeFile(path), TypeOf(kind)};
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(picture.bytes.data()), picture.bytes.size());
  why.clear();
  try {
    // A reduced picture was decoded whole on the way: it needs no check.
    if (maxSide > 0) {
      if (std::optional<std::string> reduced = ReducedPicture(bytes, kind, maxSide)) {
        return {std::move(*reduced), TypeOf(PictureKind::Jpeg), true};
      }
    }
    DecodePictureForShow(bytes, kind, kCheckWidth, kCheckHeight);
  } catch (const DecodeError& e) {
    why = e.what();
    picture.bytes.clear();
  }
  return picture;
}

PageReport WritePage(std::string_view pageTemplate, std::string_view title, const WebOptions& options,
                     const std::function<void(std::string_view)>& write) {
  const std::size_t titleAt = pageTemplate.find(kTitlePlace);
  const std::size_t showAt = pageTemplate.find(kShowPlace);
  if (titleAt == std::string_view::npos || showAt == std::string_view::npos || showAt < titleAt)
    throw std::runtime_error("the page template has no place for the title or the show");
  // With a password the page carries the record the player checks and the
  // pictures sealed as the slideshow package seals them, each for its
  // position among the package's items (the pictures in order), so the page
  // opens them as the player does. Pictures in plain under a password gate
  // would be no secret, and sealed ones without the record could never open.
  if (!options.passwordRecord.empty() != (options.sealer != nullptr))
    throw std::invalid_argument("a page with a password needs both its record and its sealer");
  // The record goes into the page unescaped: base64 and '$' only.
  if (!options.passwordRecord.empty() && !IsPasswordRecord(options.passwordRecord))
    throw std::invalid_argument("the password record is not one");
  PageReport report;
  write(pageTemplate.substr(0, titleAt));
  write(HtmlText(title));
  write(pageTemplate.substr(titleAt + kTitlePlace.size(), showAt - titleAt - kTitlePlace.size()));
  write("<script type=\"application/json\" id=\"lumiver-show\">" + SettingsJson(options, options.passwordRecord) +
        "</script>\n");
  for (std::size_t i = 0; i < options.pictures.size(); ++i) {
    std::string why;
    const PagePicture picture = ReadPicture(options.pictures[i], options.maxSide, why);
    if (!why.empty())
      report.warnings.push_back(PathToUtf8(options.pictures[i]) + " cannot be decoded (" + why +
                                "); the show passes over it");
    report.reducedPictures += picture.reduced;
    std::string element = "<script type=\"application/octet-stream\" id=\"lumiver-picture-" + std::to_string(i) +
                          "\" data-type=\"" + picture.type + "\">";
    AppendItem(element, options, i, picture.bytes);
    element += "</script>\n";
    write(element);
  }
  if (!options.music.empty()) {
    // The music follows the pictures, as in the package.
    const MusicKind kind = MusicKindOfName(PathToUtf8(options.music.filename()));
    if (kind == MusicKind::Wma)
      report.warnings.push_back(PathToUtf8(options.music) + " is WMA music, which browsers do not play; the page is silent");
    std::string element = std::string("<script type=\"application/octet-stream\" id=\"lumiver-music\" data-type=\"") +
                          (kind == MusicKind::Mp3 ? "audio/mpeg" : kind == MusicKind::Wav ? "audio/wav" : "audio/x-ms-wma") +
                          "\">";
    AppendItem(element, options, options.pictures.size(), ReadWholeFile(options.music));
    element += "</script>\n";
    write(element);
  }
  write(pageTemplate.substr(showAt + kShowPlace.size()));
  return report;
}

PageReport WriteWebSlideshow(const WebOptions& options, std::string_view pageTemplate) {
  const Path temporary = TemporaryPathBeside(options.out);
  try {
    // A target that cannot be written is told about by its own name, not by
    // the temporary file's the user never gave.
    File file = [&] {
      try {
        return File::Open(temporary, File::Mode::CreateOrReplace);
      } catch (const FileError& e) {
        throw FileError(FileError::Kind::Write, "Cannot create file \"" + PathToUtf8(options.out) + "\". " + e.reason(),
                        e.reason(), options.out, e.code());
      }
    }();
    std::string title = PathToUtf8(options.out.stem());
    if (title.empty()) title = "Слайдшоу";
    PageReport report =
        WritePage(pageTemplate, title, options, [&](std::string_view part) { file.Write(part.data(), part.size()); });
    CommitReplacing(file, temporary, options.out);
    return report;
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
    throw;
  }
}

}  // namespace lmv::web
