// The page of the web build (build/web/web/lumiver-page.html), carried inside
// the program so that lmv-web is one file that needs nothing beside it. The
// build names the file in LMV_WEB_PAGE and rebuilds this object when it
// changes.
#include <string_view>

#include "tools/lmv-web/WebTool.h"

extern "C" const char lmv_web_page_start[];
extern "C" const char lmv_web_page_end[];

asm(".section .rodata\n"
    ".balign 16\n"
    ".global lmv_web_page_start\n"
    "lmv_web_page_start:\n"
    ".incbin \"" LMV_WEB_PAGE "\"\n"
    ".global lmv_web_page_end\n"
    "lmv_web_page_end:\n"
    ".byte 0\n"
    ".previous\n");

namespace lmv::web {

std::string_view EmbeddedPageTemplate() {
  return std::string_view(lmv_web_page_start, static_cast<std::size_t>(lmv_web_page_end - lmv_web_page_start));
}

}  // namespace lmv::web
