/*
 * Checks the HTTP client: addresses that are not https, and a connection that fails, throw
 * HttpError, and a client set through SetHttpClient answers in place of the real one until it is
 * cleared.
 */
#include "win/Http.h"

#include <gtest/gtest.h>

namespace lmv::win {
namespace {

TEST(Http, OnlyHttpsAddressesAreRequested) {
  WinHttpClient client;
  const wchar_t* refused[] = {L"http://127.0.0.1:9/upgrade/lmv.upgrade", L"ftp://example.org/x", L"not a url", L""};
  // The address's length goes into each failure message, so the empty address is still told apart.
  for (const wchar_t* url : refused) EXPECT_THROW(client.Get(url), HttpError) << std::wstring(url).size();
}

TEST(Http, AConnectionThatFailsIsAnError) {
  // Nothing listens on port 9 of this machine.
  WinHttpClient client;
  EXPECT_THROW(client.Get(L"https://127.0.0.1:9/upgrade/lmv.upgrade"), HttpError);
}

TEST(Http, TestsCanAnswerForTheServer) {
  struct Answer : HttpClient {
    std::wstring Get(const std::wstring& url) override { return L"answer for " + url; }
  } answer;
  SetHttpClient(&answer);
  EXPECT_EQ(CurrentHttpClient().Get(L"https://x/y"), L"answer for https://x/y");
  // Once cleared, the http address below throws HttpError and never reaches Answer.
  SetHttpClient(nullptr);
  EXPECT_THROW(CurrentHttpClient().Get(L"http://x/y"), HttpError);
}

}  // namespace
}  // namespace lmv::win
