/*
 * Reads back a written web slideshow with plain string searches. An item element is found by its
 * id followed directly by data-type, its type runs up to the next `">`, and its content runs up to
 * the next `</script>` and is then base64 decoded. The password record is searched for only inside
 * the settings element.
 */
#include "web/tests/PageElements.h"

#include <cstdint>

namespace lmv::test {
namespace {

// The data-type must come right after the id, as the writer puts it. Any other attribute order
// gives nothing.
std::optional<PageElement> ElementWithId(std::string_view page, std::string_view id) {
  const std::string start = "id=\"" + std::string(id) + "\" data-type=\"";
  const std::size_t at = page.find(start);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t typeAt = at + start.size(), typeEnd = page.find("\">", typeAt);
  if (typeEnd == std::string_view::npos) return std::nullopt;
  const std::size_t contentAt = typeEnd + 2, contentEnd = page.find("</script>", contentAt);
  if (contentEnd == std::string_view::npos) return std::nullopt;
  std::optional<std::string> bytes = FromBase64(page.substr(contentAt, contentEnd - contentAt));
  if (!bytes) return std::nullopt;
  return PageElement{std::string(page.substr(typeAt, typeEnd - typeAt)), std::move(*bytes)};
}

}  // namespace

std::optional<std::string> FromBase64(std::string_view text) {
  static constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Decoding stops at the first '=', so padding adds no bytes.
  if (text.size() % 4) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const std::size_t d = kDigits.find(c);
    if (d == std::string_view::npos) return std::nullopt;
    bits = bits << 6 | static_cast<std::uint32_t>(d);
    // Each digit adds 6 bits, and a byte is emitted whenever 8 or more bits are held. For "TWE=",
    // the digits give 6, then 12 (one byte, 4 bits left), then 10 bits (a second byte, 2 bits left
    // over and dropped).
    if ((count += 6) >= 8) out.push_back(static_cast<char>(bits >> (count -= 8)));
  }
  return out;
}

std::optional<PageElement> PictureElement(std::string_view page, int index) {
  return ElementWithId(page, "lumiver-picture-" + std::to_string(index));
}

std::optional<PageElement> MusicElement(std::string_view page) { return ElementWithId(page, "lumiver-music"); }

std::string PagePasswordRecord(std::string_view page) {
  constexpr std::string_view kField = "\"password\":\"";
  const std::size_t settings = page.find("id=\"lumiver-show\">");
  if (settings == std::string_view::npos) return "";
  const std::size_t end = page.find("</script>", settings);
  // The search is cut at the settings element's `</script>`, so a later element's text is never
  // taken for the record.
  const std::size_t at = page.substr(0, end).find(kField, settings);
  if (at == std::string_view::npos) return "";
  const std::size_t recordAt = at + kField.size();
  return std::string(page.substr(recordAt, page.find('"', recordAt) - recordAt));
}

}  // namespace lmv::test
