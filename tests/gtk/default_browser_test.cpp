// Opening an address outside the program, with a recording xdg-open first on PATH.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <glib.h>

#include "portal/portal_links.h"
#include "support/scoped_env.h"

namespace {

std::string WaitForFile(const std::string& path, int lines) {
  for (int i = 0; i < 200; ++i) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    int n = 0;
    for (char c : text) n += c == '\n';
    if (n >= lines) return text;
    g_usleep(20000);
  }
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DefaultBrowser, AddressReachesXdgOpenAsOneArgument) {
  char pattern[] = "/tmp/velmora-xdg-XXXXXX";
  std::string dir = mkdtemp(pattern);
  std::string log = dir + "/calls";
  {
    std::ofstream script(dir + "/xdg-open");
    // One line per call: the number of arguments, then each argument in brackets.
    script << "#!/bin/sh\n{ printf '%s' \"$#\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; } >> '"
           << log << "'\n";
  }
  ASSERT_EQ(chmod((dir + "/xdg-open").c_str(), 0755), 0);
  ScopedEnv path("PATH", dir + ":" + (getenv("PATH") ? getenv("PATH") : ""));

  OpenInDefaultBrowser(OfficialSiteAddress());
  WaitForFile(log, 1);
  OpenInDefaultBrowser(u"http://127.0.0.1:1/url/pay.php?server=1&account=a b;$(touch " + 
                       std::u16string(dir.begin(), dir.end()) + u"/pwned)`x`\u73a9");
  std::string text = WaitForFile(log, 2);

  std::string official(OfficialSiteAddress().begin(), OfficialSiteAddress().end());
  EXPECT_EQ(text, "1 [" + official + "]\n1 [http://127.0.0.1:1/url/pay.php?server=1&account=a b;$(touch " +
                      dir + "/pwned)`x`\xe7\x8e\xa9]\n");
  EXPECT_NE(access((dir + "/pwned").c_str(), F_OK), 0) << "the address must never reach a shell";
  std::string command = "rm -rf '" + dir + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
