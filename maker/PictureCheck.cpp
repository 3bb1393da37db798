#include "maker/PictureCheck.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "codec/Picture.h"
#include "common/Text.h"
#include "package/FileIO.h"

namespace lmv {
namespace {

// The bytes of an open file, read where the probe asks.
class FileByteSource : public ByteSource {
 public:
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
  return L"";
}

std::wstring ReadProblem(const FileError& e) {
  const std::string words = e.code() ? SystemErrorTextRussian(e.code()) : std::string();
  if (words == "файл не найден" || words == "папка не найдена") return FromUtf8(words);
  return words.empty() ? L"файл не читается" : L"файл не читается: " + FromUtf8(words);
}

// The name of a file without its folder.
std::wstring FileName(const std::wstring& path) {
  const auto cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// One line per file, "name — reason", at most kProblemsListed of them.
std::wstring ProblemLines(const std::vector<PictureProblem>& problems, bool fullPaths) {
  std::wstring lines;
  const std::size_t listed = problems.size() > kProblemsListed ? kProblemsListed - 1 : problems.size();
  for (std::size_t i = 0; i < listed; ++i) {
    const PictureProblem& p = problems[i];
    lines += (fullPaths ? p.path : FileName(p.path)) + L" — " + p.reason + L"\n";
  }
  if (listed < problems.size()) lines += L"и ещё " + std::to_wstring(problems.size() - listed) + L"\n";
  return lines;
}

}  // namespace

std::wstring PictureFileProblem(const std::wstring& path) {
  const PictureKind named = PictureKindOfName(ToUtf8(path));
  const Path file = WidePath(path);
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return L"это папка, а не файл";
  if (named == PictureKind::None) return L"это не картинка JPEG, PNG или BMP";
  try {
    File f = File::Open(file, File::Mode::Read);
    FileByteSource source(f);
    if (source.Size() == 0) return L"файл пуст";
    std::uint8_t head[8] = {};
    const PictureKind found = PictureKindOfBytes(std::span(head, source.Read(0, head)));
    if (found == PictureKind::None) return std::wstring(L"это не картинка ") + KindName(named);
    if (found != named) {
      return std::wstring(L"это картинка ") + KindName(found) + L", а не " + KindName(named) +
             L": исправьте расширение в имени файла";
    }
    ProbePicture(source, named);
  } catch (const FileError& e) {
    return ReadProblem(e);
  } catch (const DecodeError&) {
    return L"картинка повреждена или её вид не поддерживается";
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
      problems.push_back({path, std::move(problem)});
    }
  }
  return good;
}

std::wstring NotAddedMessage(const std::vector<PictureProblem>& problems) {
  const bool one = problems.size() == 1;
  return std::wstring(one ? L"Этот файл не добавлен в список картинок:" : L"Эти файлы не добавлены в список картинок:") +
         L"\n\n" + ProblemLines(problems, false) + L"\nВ слайдшоу годятся только целые картинки JPEG, PNG и BMP. " +
         (one ? L"Проверьте этот файл или выберите другой." : L"Проверьте эти файлы или выберите другие.");
}

std::wstring NotBuiltMessage(const std::vector<PictureProblem>& problems) {
  const bool one = problems.size() == 1;
  return std::wstring(one ? L"Слайдшоу не создано: эту картинку из списка нельзя взять в слайдшоу:"
                          : L"Слайдшоу не создано: эти картинки из списка нельзя взять в слайдшоу:") +
         L"\n\n" + ProblemLines(problems, true) + L"\n" +
         (one ? L"Удалите её из списка или замените файл и создайте слайдшоу снова."
              : L"Удалите их из списка или замените файлы и создайте слайдшоу снова.");
}

}  // namespace lmv
