// The update check of the help menu: asks the vendor's server which release
// is current and offers the download when the answer is not exactly this
// release's number. The window implements UpdateCheckHost.
#pragma once

#include <string>

#include "maker/Addresses.h"

namespace lmv {

class UpdateCheckHost {
 public:
  virtual ~UpdateCheckHost() = default;
  // The body of the page as text; throws on any failure (no connection, an
  // error status, a refused certificate).
  virtual std::wstring HttpGet(const std::wstring& url) = 0;
  // The hidden field that holds the last answer.
  virtual void SetDownloadText(const std::wstring& text) = 0;
  virtual void ShowConnectionError() = 0;  // "Не могу подключиться к серверу обновлений!"
  virtual void ShowLatestVersion() = 0;    // "У вас установлена последняя версия программы"
  // "На сервере обновлений доступна новая версия.Скачать?" with Yes and No.
  virtual bool AskDownload() = 0;
  virtual void OpenUrl(const std::wstring& url) = 0;
};

// "Проверить наличие обновлений": `release` is the maker's own release number,
// compared as text.
void RunUpdateCheck(UpdateCheckHost& host, int release);

}  // namespace lmv
