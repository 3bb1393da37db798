// Reads arbitrary bytes as a project file, as the maker opens one, and saves
// what it read again: the saved file must read back to the same project.
#include <cstdint>
#include <cstdlib>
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
  // The step-by-step reader must fail only with its own error, whatever the bytes.
  lmv::ProjectSettings partial;
  try {
    lmv::ReadProjectLines(lmv::SplitLines(lmv::DecodeProjectFile(bytes, ansi)), partial, [](const std::wstring&) {});
  } catch (const lmv::ProjectFileError&) {
  }
  // A file the maker takes as a project, saved again, reads back to the same
  // project: list, music, interval, mode, step and password.
  lmv::ProjectSettings read;
  if (lmv::ReadProjectFile(bytes, ansi, read) != lmv::ProjectFault::None) return 0;
  const std::string saved = lmv::EncodeProjectFile(lmv::ProjectLines(read), ansi);
  lmv::ProjectSettings again;
  if (lmv::ReadProjectFile(saved, ansi, again) != lmv::ProjectFault::None) std::abort();
  if (again.pictures != read.pictures || again.music != read.music || again.timerInterval != read.timerInterval ||
      again.mode != read.mode || again.step != read.step || again.password != read.password)
    std::abort();
  return 0;
}
