#include "maker/UpdateCheck.h"

#include <exception>

namespace lmv {

void RunUpdateCheck(UpdateCheckHost& host, int release) {
  std::wstring answer;
  host.SetDownloadText(answer);
  try {
    answer = host.HttpGet(kUpdateFileUrl);
    host.SetDownloadText(answer);
  } catch (const std::exception&) {
    host.ShowConnectionError();
  }
  if (answer.empty()) return;
  // Exact text: " 4" or "4" followed by a line end count as another release.
  if (answer == std::to_wstring(release)) {
    host.ShowLatestVersion();
  } else if (host.AskDownload()) {
    host.OpenUrl(kDownloadUrl);
  }
}

}  // namespace lmv
