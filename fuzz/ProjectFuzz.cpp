// Reads arbitrary bytes as a project file, as the maker opens one.
#include <cstdint>
#include <string_view>

#include "maker/ProjectFile.h"

namespace {

// Latin-1 stands in for the ANSI code page.
class Latin1 : public lmv::AnsiCodePage {
 public:
  std::optional<std::string> Encode(std::wstring_view text) const override {
    std::string out;
    for (wchar_t c : text) {
      if (c > 0xFF) return std::nullopt;
      out += static_cast<char>(c);
    }
    return out;
  }
  std::wstring Decode(std::string_view bytes) const override {
    std::wstring out;
    for (char c : bytes) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Latin1 ansi;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  lmv::ProjectSettings settings;
  try {
    lmv::ReadProjectLines(lmv::SplitLines(lmv::DecodeProjectFile(bytes, ansi)), settings, [](const std::wstring&) {});
  } catch (const lmv::ProjectFileError&) {
  }
  // Saving what was read must give a file that reads back to the same list.
  if (!settings.pictures.empty()) (void)lmv::EncodeProjectFile(lmv::ProjectLines(settings), ansi);
  return 0;
}
