// HTTP GET over HTTPS through WinHTTP, behind a seam so that tests can answer
// for the server.
#pragma once

#include <stdexcept>
#include <string>

namespace lmv::win {

class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // The body of the resource at `url` as text (UTF-8 decoded; a byte-order
  // mark is kept out). Throws HttpError for a URL that is not https://, a
  // failed connection or certificate check, and a status other than 2xx.
  virtual std::wstring Get(const std::wstring& url) = 0;
};

HttpClient& CurrentHttpClient();
void SetHttpClient(HttpClient* client);  // null: the system's

class WinHttpClient : public HttpClient {
 public:
  std::wstring Get(const std::wstring& url) override;
};

}  // namespace lmv::win
