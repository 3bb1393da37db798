/*
 * Implements the HTTPS GET behind the HttpClient seam. CurrentHttpClient hands out the client
 * installed with SetHttpClient, or else one static WinHttpClient. Get splits the URL into host and
 * path, then opens a session, a connection and a request whose handles are closed by
 * UniqueResource on every way out. It sends a GET, checks for a 2xx status, reads the body in
 * chunks up to 1 MiB, drops a UTF-8 byte-order mark and returns wide text. Each failure is thrown
 * as HttpError.
 */
#include "win/Http.h"

#include <windows.h>
#include <winhttp.h>

#include <string>

#include "win/Handles.h"
#include "win/Text.h"

namespace lmv::win {
namespace {

// Not owned: whoever installs a client must keep it alive until it is replaced or cleared with
// null.
HttpClient* g_client = nullptr;

// Gives WinHTTP handles the scope-bound closing of UniqueResource; null is the only empty value.
struct InternetTraits {
  using Handle = HINTERNET;
  static constexpr bool kImplicit = false;
  static bool IsValid(HINTERNET h) { return h != nullptr; }
  static void Release(HINTERNET h) { WinHttpCloseHandle(h); }
};
using Handle = UniqueResource<InternetTraits>;

// Appends GetLastError's code to the message, so call it straight after the failing WinHTTP call.
[[noreturn]] void Fail(const char* what) {
  throw HttpError(std::string(what) + " (error " + std::to_string(GetLastError()) + ")");
}

}  // namespace

HttpClient& CurrentHttpClient() {
  // Built on first use and used whenever no client is installed.
  static WinHttpClient system;
  return g_client ? *g_client : system;
}

void SetHttpClient(HttpClient* client) { g_client = client; }

std::wstring WinHttpClient::Get(const std::wstring& url) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  wchar_t host[256] = {}, path[2048] = {};
  parts.lpszHostName = host;
  parts.dwHostNameLength = static_cast<DWORD>(std::size(host));
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = static_cast<DWORD>(std::size(path));
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) Fail("not a URL");
  if (parts.nScheme != INTERNET_SCHEME_HTTPS) throw HttpError("only https:// addresses are requested");

  // The request headers the update server has always been sent.
  Handle session(WinHttpOpen(L"Mozilla/3.0 (compatible; Indy Library)", WINHTTP_ACCESS_TYPE_NO_PROXY,
                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) Fail("cannot start WinHTTP");
  // The request runs on the window thread: bound how long it can block it.
  WinHttpSetTimeouts(session.get(), 10000, 15000, 15000, 30000);
  Handle connection(WinHttpConnect(session.get(), host, parts.nPort, 0));
  if (!connection) Fail("cannot connect");
  Handle request(WinHttpOpenRequest(connection.get(), L"GET", path, nullptr, WINHTTP_NO_REFERER,
                                    WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
  if (!request) Fail("cannot open the request");
  const wchar_t* headers = L"Content-Type: text/html\r\nAccept: text/html, */*\r\n";
  // A length of -1 tells WinHTTP that the header string ends at its null terminator.
  if (!WinHttpSendRequest(request.get(), headers, static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(request.get(), nullptr)) {
    Fail("the request failed");
  }
  DWORD status = 0, size = sizeof status;
  // With WINHTTP_QUERY_FLAG_NUMBER the status arrives as a DWORD in `status`; `size` gives its
  // size in bytes.
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    Fail("no status");
  }
  if (status < 200 || status >= 300) throw HttpError("the server answered " + std::to_string(status));

  std::string body;
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request.get(), &available)) Fail("reading the answer failed");
    if (available == 0) break;
    // Checked before growing, so the body never passes 1048576 bytes.
    if (body.size() + available > (1u << 20)) throw HttpError("the answer is too long");
    const std::size_t at = body.size();
    body.resize(at + available);
    DWORD read = 0;
    if (!WinHttpReadData(request.get(), body.data() + at, available, &read)) Fail("reading the answer failed");
    // Shrinks to what was actually read, which can be less than `available`.
    body.resize(at + read);
  }
  // rfind at position 0 tests for a prefix only.
  if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);
  return ToWide(body);
}

}  // namespace lmv::win
