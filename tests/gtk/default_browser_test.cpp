// Opening an address outside the program: through GIO's default handler for the address's
// scheme, here the recording browser registered for http and https (support/recording_browser.h).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <glib.h>

#include "platform/shell.h"
#include "platform/text.h"
#include "portal/portal_links.h"
#include "support/recording_browser.h"

namespace {

// Turns the main loop until `done` holds or `ms` have passed.
template <typename Done>
bool SpinUntil(Done done, int ms) {
  const gint64 end = g_get_monotonic_time() + gint64(ms) * 1000;
  while (!done() && g_get_monotonic_time() < end) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(5000);
  }
  return done();
}

TEST(DefaultBrowser, EachAddressReachesTheHandlerAsOneUnchangedArgument) {
  RecordingBrowser browser;
  const std::u16string dir(browser.Folder().begin(), browser.Folder().end());
  struct Case {
    std::u16string address;
    std::string arrives;
  };
  const std::string official(OfficialSiteAddress().begin(), OfficialSiteAddress().end());
  const Case cases[] = {
      {OfficialSiteAddress(), official},
      // Blanks, quotes, a command separator, command substitutions and a field code of the
      // Exec line: none of them may split the address, run anything or be replaced.
      {u"http://127.0.0.1:1/url/pay.php?server=1&account=a b;$(touch " + dir + u"/pwned)`x`'q'\"d\" %u \u73a9",
       "http://127.0.0.1:1/url/pay.php?server=1&account=a b;$(touch " + browser.Folder() +
           "/pwned)`x`'q'\"d\" %u \xe7\x8e\xa9"},
      {u"https://example.com/a?b=c&d=%20e#f", "https://example.com/a?b=c&d=%20e#f"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    OpenInDefaultBrowser(c.address);
    expected.push_back(c.arrives);
    // One at a time, so the order of the lines is the order of the calls.
    EXPECT_TRUE(SpinUntil([&] { return browser.Opened().size() >= expected.size(); }, 5000))
        << plat::ToUtf8(c.address);
  }
  EXPECT_EQ(browser.Opened(), expected);
  EXPECT_NE(access((browser.Folder() + "/pwned").c_str(), F_OK), 0) << "the address must never reach a shell";
}

TEST(DefaultBrowser, AMissingHandlerIsReportedOnStandardErrorAndNothingWaitsForIt) {
  RecordingBrowser browser;
  // No program handles this scheme (the recording browser takes only http and https).
  const std::u16string address = u"velmora-no-handler://host/page?account=secret";
  testing::internal::CaptureStderr();
  const gint64 before = g_get_monotonic_time();
  plat::OpenInDefaultHandler(address);
  const gint64 returned = g_get_monotonic_time() - before;
  // The report comes from the main loop, which goes on turning meanwhile.
  int turns = 0;
  guint tick = g_timeout_add(10, [](gpointer n) -> gboolean { ++*static_cast<int*>(n); return G_SOURCE_CONTINUE; }, &turns);
  std::string err;
  SpinUntil([&] { return turns >= 20; }, 5000);
  g_source_remove(tick);
  err = testing::internal::GetCapturedStderr();
  EXPECT_LT(returned, 1000000) << "the call must not wait for a handler";
  EXPECT_GE(turns, 20);
  EXPECT_NE(err.find("velmora: no program opened the velmora-no-handler address"), std::string::npos) << err;
  EXPECT_EQ(err.find("secret"), std::string::npos) << "the address itself stays out of the log: " << err;
  EXPECT_TRUE(browser.Opened().empty());
}

}  // namespace
