#include "portal/portal_links.h"

#include <gtest/gtest.h>

#include "platform/fake/fake.h"
#include "platform/text.h"

namespace {

TEST(PortalLinks, AddressesAreTheBaseFollowedByTheirPaths) {
  const std::string base = plat::ToUtf8(PortalBaseAddress());
  ASSERT_FALSE(base.empty());
  EXPECT_NE(base.back(), '/');
  EXPECT_EQ(plat::ToUtf8(LandingPageAddress()), base + "/url/weiduan.php?gn=qzlt");
  EXPECT_EQ(plat::ToUtf8(PayPageAddress()), base + "/url/pay.php");
  EXPECT_EQ(plat::ToUtf8(ServicePageAddress()), base + "/url/service.php");
  EXPECT_EQ(plat::ToUtf8(OfficialSiteAddress()), base + "/url/guanwang.php?gn=qzlt");
}

TEST(PortalLinks, BuiltOnce) {
  EXPECT_EQ(&LandingPageAddress(), &LandingPageAddress());
  EXPECT_EQ(LandingPageAddress().data(), LandingPageAddress().data());
}

// Every call asks the shell again, with the address exactly as given.
TEST(PortalLinks, EachOpenAsksTheShell) {
  fake::Reset();
  for (int i = 0; i < 3; ++i) OpenInDefaultBrowser(OfficialSiteAddress());
  OpenInDefaultBrowser(u"http://x/pay.php?server=1&account=\u73a9");
  std::vector<std::string> expected(3, "OpenInDefaultHandler " + plat::ToUtf8(OfficialSiteAddress()));
  expected.push_back("OpenInDefaultHandler http://x/pay.php?server=1&account=\xe7\x8e\xa9");
  EXPECT_EQ(fake::Calls(), expected);
}

}  // namespace
