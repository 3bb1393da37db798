/*
 * Decides whether a file can stand in the picture list and turns the problems into message text.
 * PictureFileProblem runs the cheap checks first: folder, extension, opening, size and the first
 * bytes. Only then does it hand the file to ProbePicture through FileByteSource, and it turns
 * FileError and DecodeError into reasons; empty text means the file is fine. CheckPictureFiles
 * runs it over a list, splitting good paths from PictureProblem entries, which NotAddedMessage and
 * NotBuiltMessage format through ProblemLines.
 */
#include "maker/PictureCheck.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "codec/Picture.h"
#include "common/Text.h"
#include "common/TextTable.h"
#include "maker/ErrorText.h"
#include "maker/Texts.h"
#include "package/FileIO.h"

namespace lmv {
namespace {

// The bytes of an open file, read where the probe asks.
class FileByteSource : public ByteSource {
 public:
  // The size is taken once, at construction; a read at or past it returns 0 bytes without seeking.
  explicit FileByteSource(File& file) : file_(file), size_(static_cast<std::uint64_t>(file.Size())) {}
  std::uint64_t Size() override { return size_; }
  std::size_t Read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (offset >= size_) return 0;
    file_.Seek(static_cast<std::int64_t>(offset));
    return file_.ReadSome(out.data(), out.size());
  }

 private:
  File& file_;
  std::uint64_t size_;
};

const wchar_t* KindName(PictureKind kind) {
  switch (kind) {
    case PictureKind::Jpeg: return L"JPEG";
    case PictureKind::Png: return L"PNG";
    case PictureKind::Bmp: return L"BMP";
    case PictureKind::None: break;
  }
  // PictureKind::None gives empty text; the callers here pass only kinds already known to be
  // something else.
  return L"";
}

std::wstring ReadProblem(const FileError& e) {
  const std::optional<MakerText> words = SystemErrorWords(e.code());
  // A missing file or folder is the whole reason. Other known system words go inside the
  // "unreadable because" text, and an error without words gives the bare unreadable text.
  if (words == MakerText::WordsFileNotFound || words == MakerText::WordsFolderNotFound) return Tr(*words);
  return words ? FormatText(Tr(MakerText::ReasonUnreadableWhy), {Tr(*words)}) : Tr(MakerText::ReasonUnreadable);
}

// The name of a file without its folder.
std::wstring FileName(const std::wstring& path) {
  const auto cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// One line per file, "name — reason", at most kProblemsListed of them.
std::wstring ProblemLines(const std::vector<PictureProblem>& problems, bool fullPaths) {
  std::wstring lines;
  // Past the limit, one line is kept for the count: with 12 problems and a limit of 10, nine files
  // are named and then "and 3 more", ten lines in all.
  const std::size_t listed = problems.size() > kProblemsListed ? kProblemsListed - 1 : problems.size();
  for (std::size_t i = 0; i < listed; ++i) {
    const PictureProblem& p = problems[i];
    lines += (fullPaths ? p.path : FileName(p.path)) + L" — " + p.reason + L"\n";
  }
  if (listed < problems.size()) {
    lines += FormatText(Tr(MakerText::AndMore), {std::to_wstring(problems.size() - listed)}) + L"\n";
  }
  return lines;
}

}  // namespace

std::wstring PictureFileProblem(const std::wstring& path) {
  const PictureKind named = PictureKindOfName(ToUtf8(path));
  const Path file = WidePath(path);
  std::error_code ec;
  // Checked before the extension, so a folder named like "x.jpg" gets the folder reason. If the
  // query itself fails, ec takes the error and the result is false, leaving the open below to
  // report the problem.
  if (std::filesystem::is_directory(file, ec)) return Tr(MakerText::ReasonFolder);
  if (named == PictureKind::None) return Tr(MakerText::ReasonNotPicture);
  try {
    File f = File::Open(file, File::Mode::Read);
    FileByteSource source(f);
    if (source.Size() == 0) return Tr(MakerText::ReasonEmpty);
    std::uint8_t head[8] = {};
    // Reads at most 8 bytes; a shorter file passes only the bytes it has to the kind check.
    const PictureKind found = PictureKindOfBytes(std::span(head, source.Read(0, head)));
    if (found == PictureKind::None) return FormatText(Tr(MakerText::ReasonNotKind), {KindName(named)});
    if (found != named) return FormatText(Tr(MakerText::ReasonOtherKind), {KindName(found), KindName(named)});
    ProbePicture(source, named);
  } catch (const FileError& e) {
    return ReadProblem(e);
  } catch (const DecodeError&) {
    return Tr(MakerText::ReasonDamaged);
  }
  return {};
}

std::vector<std::wstring> CheckPictureFiles(const std::vector<std::wstring>& paths,
                                            std::vector<PictureProblem>& problems) {
  std::vector<std::wstring> good;
  for (const std::wstring& path : paths) {
    std::wstring problem = PictureFileProblem(path);
    if (problem.empty()) {
      good.push_back(path);
    } else {
      // problems is appended to and never cleared here, so entries from earlier calls stay ahead
      // of these.
      problems.push_back({path, std::move(problem)});
    }
  }
  return good;
}

std::wstring NotAddedMessage(const std::vector<PictureProblem>& problems) {
  const bool one = problems.size() == 1;
  return std::wstring(Tr(one ? MakerText::NotAddedOne : MakerText::NotAddedMany)) + L"\n\n" +
         ProblemLines(problems, false) + L"\n" + Tr(MakerText::OnlyWholePictures) + L" " +
         Tr(one ? MakerText::CheckThisFile : MakerText::CheckTheseFiles);
}

std::wstring NotBuiltMessage(const std::vector<PictureProblem>& problems) {
  const bool one = problems.size() == 1;
  return std::wstring(Tr(one ? MakerText::NotBuiltOne : MakerText::NotBuiltMany)) + L"\n\n" +
         ProblemLines(problems, true) + L"\n" + Tr(one ? MakerText::RemoveIt : MakerText::RemoveThem);
}

}  // namespace lmv
