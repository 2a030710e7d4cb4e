// Which addresses belong to the publisher: the portal's host and its subdomains, and the game
// hosts of the build-time list; everything else, however it is spelt, does not.
#include "portal/publisher_hosts.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

struct HostCase {
  const char* name;
  std::u16string address;
  bool publisher;
};

// Portal https://www.example.com, game hosts "game.example.net" and ".cdn.example.org".
const HostCase kHostCases[] = {
    {"portal host", u"https://www.example.com/url/weiduan.php?uid=1", true},
    {"portal host over http", u"http://www.example.com/p", false},
    {"portal host with another port", u"https://www.example.com:8443/p", false},
    {"portal host with its own port", u"https://www.example.com:443/p", true},
    {"portal host with its own port, leading zeros", u"https://www.example.com:0443/p", true},
    {"subdomain over http", u"http://s12.www.example.com/p", false},
    {"listed game host over http", u"http://game.example.net/start?uid=1", false},
    {"portal host in capitals", u"HTTPS://WWW.Example.COM/p", true},
    {"portal host with a final dot", u"https://www.example.com./p", true},
    {"portal host, query only", u"https://www.example.com?uid=1", true},
    {"portal host, fragment only", u"https://www.example.com#uid=1", true},
    {"subdomain of the portal", u"https://s12.www.example.com/p", true},
    {"deeper subdomain of the portal", u"https://a.b.www.example.com/p", true},
    {"listed game host", u"https://game.example.net/start?uid=1", true},
    {"subdomain of a listed host without a dot", u"https://x.game.example.net/p", false},
    {"listed domain with a dot", u"https://cdn.example.org/p", true},
    {"subdomain of a listed domain with a dot", u"https://s3.cdn.example.org/p", true},
    {"parent of the portal host", u"https://example.com/p", false},
    {"sibling of the portal host", u"https://ads.example.com/p", false},
    {"portal host as a prefix", u"https://www.example.com.evil.test/p", false},
    {"portal host glued to another", u"https://evilwww.example.com/p", false},
    {"portal host in the path", u"https://evil.test/www.example.com?uid=1", false},
    {"portal host in the query", u"https://evil.test/?h=https://www.example.com", false},
    {"portal host as user information", u"https://www.example.com@evil.test/p", false},
    {"user information before the portal host", u"https://evil.test@www.example.com/p", false},
    {"portal host as user information with a port", u"https://www.example.com:443@evil.test/p", false},
    {"user information with a password before the portal host", u"https://evil.test:x@www.example.com/p", false},
    {"backslash after the host", u"https://evil.test\\@www.example.com/p", false},
    {"percent-encoded host", u"https://www%2eexample.com/p", false},
    {"non-ASCII host", u"https://www.ex\u0430mple.com/p", false},
    {"port that is no number", u"https://www.example.com:x@evil.test/p", false},
    {"no slashes after the scheme", u"https:www.example.com/p", false},
    {"data address", u"data:text/html,https://www.example.com/?uid=1", false},
    {"script address", u"javascript:location='https://www.example.com/?uid=1'", false},
    {"file address", u"file:///www.example.com/p?uid=1", false},
    {"about address with a query", u"about:blank?uid=1&token=2&sid=3&isclient=1", false},
    {"ftp on the portal host", u"ftp://www.example.com/p", false},
    {"scheme-relative", u"//www.example.com/p", false},
    {"empty host", u"https:///p", false},
    {"empty", u"", false},
};

TEST(PublisherHosts, OnlyThePortalItsSubdomainsAndTheListedHosts) {
  const std::vector<std::u16string> hosts = ParseHostList(u"game.example.net; .cdn.example.org");
  for (const HostCase& c : kHostCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPublisherAddress(c.address, u"https://www.example.com", hosts), c.publisher)
        << plat::ToUtf8(c.address);
  }
}

// A portal on an IP address has no subdomains: "1.127.0.0.1" is another name entirely.
TEST(PublisherHosts, APortalOnAnAddressHasNoSubdomains) {
  const struct {
    std::u16string address;
    bool publisher;
  } cases[] = {
      {u"http://127.0.0.1:18080/p", true},
      {u"http://127.0.0.1/p", false},        // another port: another server
      {u"http://127.0.0.1:18081/p", false},
      {u"https://127.0.0.1:18080/p", false},  // another scheme on the portal's own port
      {u"http://127.0.0.1:18080@localhost/p", false},  // user information
      {u"http://localhost@127.0.0.1:18080/p", false},
      {u"http://localhost:18080@127.0.0.1:18080/p", false},
      {u"http://1.127.0.0.1:18080/p", false},
      {u"http://127.0.0.2:18080/p", false},
      {u"http://localhost:18080/p", false},
      {u"http://[::1]:18080/p", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsPublisherAddress(c.address, u"http://127.0.0.1:18080", {}), c.publisher) << plat::ToUtf8(c.address);
  EXPECT_TRUE(IsPublisherAddress(u"http://[::1]:18080/p", u"http://[::1]:18080", {}));
  EXPECT_FALSE(IsPublisherAddress(u"http://[::1]:8/p", u"http://[::1]:18080", {}));
  // A portal without a port is on its scheme's own.
  EXPECT_TRUE(IsPublisherAddress(u"http://127.0.0.1:80/p", u"http://127.0.0.1", {}));
  EXPECT_FALSE(IsPublisherAddress(u"http://127.0.0.1:8080/p", u"http://127.0.0.1", {}));
}

TEST(PublisherHosts, TheListIsSplitAtCommasAndSemicolons) {
  const struct {
    std::u16string list;
    std::vector<std::u16string> hosts;
  } cases[] = {
      {u"", {}},
      {u"a.example", {u"a.example"}},
      {u"a.example,b.example", {u"a.example", u"b.example"}},
      {u"a.example;b.example", {u"a.example", u"b.example"}},
      {u" A.Example , ;.b.example ", {u"a.example", u".b.example"}},
      {u",,;", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHostList(c.list), c.hosts) << plat::ToUtf8(c.list);
}

TEST(PublisherHosts, WebAddressesAreHttpAndHttpsWithAPlainHost) {
  std::u16string scheme, host;
  ASSERT_TRUE(SplitWebAddress(u"HTTPS://Game.Example.com:443/x", &scheme, &host));
  EXPECT_EQ(scheme, u"https");
  EXPECT_EQ(host, u"game.example.com");
  const struct {
    std::u16string address;
    bool web;
  } cases[] = {
      {u"http://a.example/", true},   {u"https://a.example", true},        {u"mailto:x@a.example", false},
      {u"file:///etc/passwd", false}, {u"javascript:alert(1)", false},     {u"data:text/plain,x", false},
      {u"about:blank", false},        {u"ms-settings:privacy", false},     {u"http://u:p@a.example/", false},
      {u"velmora:retry", false},      {u"https://a.example:99999x/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.web) << plat::ToUtf8(c.address);
}

// The pages a view may show: the publisher's and the page hosts, with the same scheme rule. A
// page host never starts the game.
TEST(PublisherHosts, PageHostsFillAViewButStartNoGame) {
  const std::vector<std::u16string> game = ParseHostList(u"game.example.net");
  const std::vector<std::u16string> pages = ParseHostList(u"login.partner.test, .sso.example.org");
  const struct {
    std::u16string address;
    bool page;
    bool publisher;
  } cases[] = {
      {u"https://www.example.com/servers.html", true, true},
      {u"https://game.example.net/start", true, true},
      {u"https://login.partner.test/oauth?x=1", true, false},
      {u"https://sso.example.org/", true, false},
      {u"https://a.sso.example.org/", true, false},
      {u"http://login.partner.test/oauth", false, false},  // an https portal takes only https
      {u"https://x.login.partner.test/", false, false},
      {u"https://login.partner.test@ads.example/", false, false},
      {u"https://ads.example/", false, false},
      {u"about:blank", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPageAddress(c.address, u"https://www.example.com", game, pages), c.page) << plat::ToUtf8(c.address);
    EXPECT_EQ(IsPublisherAddress(c.address, u"https://www.example.com", game), c.publisher) << plat::ToUtf8(c.address);
  }
  // An http portal's other hosts may be on https.
  EXPECT_TRUE(IsPageAddress(u"https://login.partner.test/", u"http://www.example.com", game, pages));
  EXPECT_TRUE(IsPublisherAddress(u"https://s1.www.example.com/", u"http://www.example.com", game));
}

// The hosts an engine is given to stop a page's request before it is sent describe the same
// pages as the rule itself, for each kind of portal.
TEST(PublisherHosts, PageHostRulesTakeWhatThePageRuleTakes) {
  auto onARule = [](const std::u16string& address, const std::vector<PageHostRule>& rules) {
    std::u16string scheme, host, port;
    if (!SplitWebAddress(address, &scheme, &host, &port)) return false;
    for (const PageHostRule& rule : rules) {
      if ((!rule.scheme.empty() && rule.scheme != scheme) || (!rule.port.empty() && rule.port != port)) continue;
      std::u16string tail = u"." + rule.host;
      bool sub = host.size() > tail.size() && host.compare(host.size() - tail.size(), tail.size(), tail) == 0;
      if (rule.subdomains ? sub : host == rule.host) return true;
    }
    return false;
  };
  const std::vector<std::u16string> game = ParseHostList(u"game.example.net, .cdn.example.org");
  const std::vector<std::u16string> pages = ParseHostList(u"login.partner.test, .sso.example.org");
  std::vector<std::u16string> addresses;
  for (const HostCase& c : kHostCases) addresses.push_back(c.address);
  for (const char16_t* more :
       {u"http://www.example.com/", u"http://www.example.com:8080/p", u"https://www.example.com:8080/p",
        u"http://s1.www.example.com:9/p", u"https://login.partner.test:444/", u"http://login.partner.test/",
        u"https://x.login.partner.test/", u"https://sso.example.org/", u"http://a.sso.example.org/",
        u"https://ssoXexample.org/", u"http://127.0.0.1:18080/url/weiduan.php", u"http://127.0.0.1/",
        u"https://127.0.0.1:18080/", u"http://1.127.0.0.1:18080/", u"http://game.example.net:1/x"})
    addresses.push_back(more);
  for (const char16_t* portal : {u"https://www.example.com", u"http://www.example.com:8080", u"http://127.0.0.1:18080"}) {
    const std::vector<PageHostRule> rules = PageHostRules(portal, game, pages);
    for (const std::u16string& address : addresses)
      EXPECT_EQ(onARule(address, rules), IsPageAddress(address, portal, game, pages))
          << plat::ToUtf8(portal) << " " << plat::ToUtf8(address);
  }
}

}  // namespace
