// What the tests read of a written web slideshow: the items its elements
// carry (base64 decoded) and the password record of its settings. Plain
// searches rather than regular expressions, which would recurse once per
// character through the many megabytes of a large page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lmv::test {

// The bytes of base64 text; nothing when it is not base64.
std::optional<std::string> FromBase64(std::string_view text);

struct PageElement {
  std::string type;   // its data-type
  std::string bytes;  // its content, base64 decoded
};

// Picture element `index` ("lumiver-picture-N") or the music element
// ("lumiver-music") of a page; nothing when the page has no such element or
// its content is not base64.
std::optional<PageElement> PictureElement(std::string_view page, int index);
std::optional<PageElement> MusicElement(std::string_view page);

// The password record in the page's settings; empty when there is none.
std::string PagePasswordRecord(std::string_view page);

}  // namespace lmv::test
