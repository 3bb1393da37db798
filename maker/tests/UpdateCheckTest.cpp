/*
 * Checks RunUpdateCheck against a scripted host, with 4 as the running version. FakeServer records
 * each host call in `log`, returns `body` or throws when it is empty, and answers the download
 * question with `yes`. Each case sets these, runs the check and compares the whole call sequence.
 * Only the exact text "4" counts as current, so a padded answer or one ending in a line break
 * still asks. An empty answer does nothing after the fetch, and a failed connection shows the
 * error.
 */
#include "maker/UpdateCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace lmv {
namespace {

class FakeServer : public UpdateCheckHost {
 public:
  std::optional<std::wstring> body;  // none: the connection fails
  bool yes = true;
  std::vector<std::wstring> log;
  // Starts non-empty so the test can see that SetDownloadText ran: after every case it must equal
  // the body, or be empty when the connection failed.
  std::wstring download = L"old answer";

  std::wstring HttpGet(const std::wstring& url) override {
    log.push_back(L"get " + url);
    if (!body) throw std::runtime_error("connection refused");
    return *body;
  }
  void SetDownloadText(const std::wstring& text) override { download = text; }
  void ShowConnectionError() override { log.push_back(L"error"); }
  void ShowLatestVersion() override { log.push_back(L"latest"); }
  bool AskDownload() override {
    log.push_back(L"ask");
    return yes;
  }
  void OpenUrl(const std::wstring& url) override { log.push_back(L"open " + url); }
};

const std::wstring kGet = std::wstring(L"get ") + kUpdateFileUrl;
const std::wstring kOpen = std::wstring(L"open ") + kDownloadUrl;

TEST(UpdateCheck, AnswersByExactText) {
  struct Case {
    std::optional<std::wstring> body;
    bool yes;
    std::vector<std::wstring> log;
  } cases[] = {
      {L"4", true, {kGet, L"latest"}},
      {L"5", true, {kGet, L"ask", kOpen}},
      {L"3", true, {kGet, L"ask", kOpen}},
      {L" 4", true, {kGet, L"ask", kOpen}},
      {L"4\r\n", true, {kGet, L"ask", kOpen}},
      {L"5", false, {kGet, L"ask"}},
      {L"", true, {kGet}},
      {std::nullopt, true, {kGet, L"error"}},
  };
  for (const auto& c : cases) {
    FakeServer server;
    server.body = c.body;
    server.yes = c.yes;
    RunUpdateCheck(server, 4);
    EXPECT_EQ(server.log, c.log);
    EXPECT_EQ(server.download, c.body.value_or(L"")) << "the field holds the last answer, or nothing";
  }
}

TEST(UpdateCheck, AddressesAreHttps) {
  EXPECT_EQ(std::wstring(kUpdateFileUrl).rfind(L"https://", 0), 0u);
  EXPECT_EQ(std::wstring(kDownloadUrl).rfind(L"https://", 0), 0u);
}

}  // namespace
}  // namespace lmv
