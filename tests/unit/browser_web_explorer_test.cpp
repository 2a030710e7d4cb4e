// The browser wrapper against the fake web view: what it asks of the platform and how the
// pre-navigation event reaches its owner.
#include "browser/web_explorer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "browser/custom_occ_manager.h"
#include "platform/fake/fake.h"
#include "platform/fake/fake_webview.h"
#include "platform/text.h"
#include "portal/portal_links.h"
#include "support/recording_events.h"

namespace {

// Gives each test a parent window and an installed manager, so that CWebExplorer can obtain a site
// on its own when it creates its view. What the wrapper then asks of the platform is read from the
// fake's log.
class WebExplorerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    // Kept before the fixture's own manager goes in, so that TearDown can restore it.
    m_saved = ControlContainerManager();
    EnableControlContainer(&m_manager);
    plat::WindowParams params;
    params.id = 154;
    params.rect = {100, 100, 660, 440};
    m_parent = plat::Window::Create(params, nullptr);
    // Drops the entry for the parent window, so a test can compare the whole log with what the
    // browser alone did.
    fake::Calls().clear();
  }
  // Must run before the fixture is destroyed: the installed pointer refers to its member
  // m_manager.
  void TearDown() override { EnableControlContainer(m_saved); }

  CCustomOccManager m_manager;
  CCustomOccManager* m_saved = nullptr;
  std::unique_ptr<plat::Window> m_parent;
};

TEST_F(WebExplorerTest, CreatesAChildViewOnASiteOfTheInstalledManager) {
  CWebExplorer browser;
  ASSERT_TRUE(browser.Create(m_parent.get(), {70, 73, 528, 285}, 1000));
  ASSERT_EQ(fake::WebViews().size(), 1u);
  fake::FakeWebView* view = fake::WebViews()[0];
  EXPECT_EQ(fake::Calls(), (std::vector<std::string>{"WebView.Create id=1000 parent=154 70,73 528x285 visible host"}));
  ASSERT_NE(browser.GetSite(), nullptr);
  EXPECT_EQ(view->host(), browser.GetSite()->GetDocHostUIHandler());
  // Nobody keeps its page to any hosts.
  EXPECT_TRUE(view->params().pageHosts.empty());
  EXPECT_EQ(browser.GetSite()->GetContainer(), m_parent.get());
  browser.DestroyWindow();
  EXPECT_TRUE(fake::WebViews().empty());
  EXPECT_EQ(browser.GetSite(), nullptr);
}

TEST_F(WebExplorerTest, WithoutAManagerTheViewHasAPlainHost) {
  EnableControlContainer(nullptr);
  CWebExplorer browser;
  // The null stands for the missing event owner and false for a view that starts hidden, which the
  // log shows as "hidden".
  ASSERT_TRUE(browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000, nullptr, false));
  EXPECT_EQ(fake::Calls().back(), "WebView.Create id=1000 parent=154 0,0 10x10 hidden no-host");
  EXPECT_EQ(browser.GetSite(), nullptr);
}

// The reload keys reach the page's host, not the page: the view loads its page again, as the
// owner's Refresh does, once for each press.
TEST_F(WebExplorerTest, AReloadKeyRefreshesTheViewOnce) {
  CWebExplorer browser;
  ASSERT_TRUE(browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000));
  plat::DocHostUIHandler* host = fake::WebViews()[0]->host();
  fake::Calls().clear();
  EXPECT_EQ(host->TranslateAccelerator({0x74, true}), plat::kOk);
  EXPECT_EQ(host->TranslateAccelerator({0x74, false}), plat::kOk);
  EXPECT_EQ(host->TranslateAccelerator({'R', true, true}), plat::kOk);
  EXPECT_EQ(host->TranslateAccelerator({'R', false}), plat::kOk);
  EXPECT_EQ(host->TranslateAccelerator({'R', true}), plat::kFalse);
  EXPECT_EQ(fake::Calls(), (std::vector<std::string>{"WebView.Refresh id=1000", "WebView.Refresh id=1000"}));
}

// Each wrapper call must lead to exactly one platform call, in the same order and with nothing
// added, since the whole log is compared.
TEST_F(WebExplorerTest, ForwardsNavigateRefreshMoveAndFocus) {
  CWebExplorer browser;
  browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000);
  fake::Calls().clear();
  browser.Navigate(u"http://127.0.0.1:18080/index.html");
  // An argument left out reaches the view as null, while an empty variant is passed on as a real,
  // empty value. The log tells the two apart as "null" and "empty".
  plat::Variant empty;
  browser.Navigate(u"http://127.0.0.1:18080/game?uid=1&token=t&sid=7&isclient=1", &empty, &empty, &empty, &empty);
  // Typed values have to arrive with type and content intact: "i4:2" for the number and
  // "str:_self" for the frame name.
  plat::Variant flags{plat::VarType::kI4, 2, {}};
  plat::Variant frame{plat::VarType::kString, 0, u"_self"};
  browser.Navigate(u"about:blank", &flags, &frame, nullptr, nullptr);
  browser.Refresh();
  browser.MoveWindow(0, 0, 660, 440);
  browser.MoveWindow({5, 6, 7, 8}, false);
  browser.SetFocus();
  browser.ShowWindow(false);
  // The rectangle is that of the second move; moving without a repaint still updates it.
  EXPECT_EQ(browser.GetRect(), (plat::Rect{5, 6, 7, 8}));
  EXPECT_EQ(fake::Calls(), (std::vector<std::string>{
                               "WebView.Navigate id=1000 http://127.0.0.1:18080/index.html null,null,null,null",
                               "WebView.Navigate id=1000 http://127.0.0.1:18080/game?uid=1&token=t&sid=7&isclient=1 "
                               "empty,empty,empty,empty",
                               "WebView.Navigate id=1000 about:blank i4:2,str:_self,null,null",
                               "WebView.Refresh id=1000",
                               "WebView.Move id=1000 0,0 660x440 repaint",
                               "WebView.Move id=1000 5,6 7x8",
                               "WebView.Focus id=1000",
                               "WebView.Show id=1000 0",
                           }));
}

// RaiseBeforeNavigate returns the cancel flag as the owner left it, so true means the navigation
// was stopped.
TEST_F(WebExplorerTest, BeforeNavigate2ReachesTheOwnerWithTheAddressAndTheCancelFlag) {
  RecordingEvents events;
  CWebExplorer browser;
  browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000, &events);
  fake::FakeWebView* view = fake::WebViews()[0];
  EXPECT_FALSE(view->RaiseBeforeNavigate(u"http://a.test/ok"));
  EXPECT_TRUE(view->RaiseBeforeNavigate(u"http://a.test/cancelme?x=1"));
  EXPECT_FALSE(view->RaiseBeforeNavigate(u"about:blank"));
  EXPECT_EQ(events.seen, (std::vector<std::u16string>{u"http://a.test/ok", u"http://a.test/cancelme?x=1", u"about:blank"}));
  // The flag starts as false for each event: the cancelled second navigation must not carry over
  // into the third.
  EXPECT_EQ(events.cancelWasFalse, (std::vector<bool>{true, true, true}));
}

TEST_F(WebExplorerTest, WithoutAnOwnerEveryNavigationGoesOn) {
  CWebExplorer browser;
  browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000);
  // The address that the recording owner cancels in the test above goes through here, because
  // nobody sets the flag.
  EXPECT_FALSE(fake::WebViews()[0]->RaiseBeforeNavigate(u"http://a.test/cancelme"));
}

// Create is never called here. Each forwarding method has to check for a window first and then do
// nothing, and the empty log proves that nothing reached the platform.
TEST_F(WebExplorerTest, AWrapperWithoutAWindowIsInert) {
  CWebExplorer browser;
  browser.Navigate(u"http://a.test/");
  browser.Refresh();
  browser.MoveWindow(0, 0, 1, 1);
  browser.SetFocus();
  EXPECT_FALSE(browser.HasWindow());
  EXPECT_TRUE(fake::Calls().empty());
}

TEST_F(WebExplorerTest, CreatingAgainReplacesTheViewAndTheDestructorEndsIt) {
  {
    CWebExplorer browser;
    browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000);
    // The first view has to end before or while the second takes its place; otherwise two would be
    // listed under one wrapper.
    browser.Create(m_parent.get(), {0, 0, 20, 20}, 1000);
    EXPECT_EQ(fake::WebViews().size(), 1u);
  }
  EXPECT_TRUE(fake::WebViews().empty());
  // One destroy for the replaced view and one from the destructor.
  EXPECT_EQ(fake::CallsStartingWith("WebView.Destroy").size(), 2u);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- what a page may not do

// New windows and downloads: the player's own http or https request goes to the default
// browser, everything else is dropped; the program never opens a window or saves a file.
TEST_F(WebExplorerTest, NewWindowsAndDownloadsGoToTheDefaultBrowserOnlyWhenThePlayerAskedForThem) {
  // Two conditions must hold together: the scheme is http or https, and the request came from a
  // gesture of the player. The first two rows meet both, the next two lack the gesture, and the
  // others have the gesture with a scheme, or an empty address, that is not accepted.
  const struct {
    const char* name;
    std::u16string address;
    bool gesture;
    bool opened;
  } cases[] = {
      {"http, clicked", u"http://news.example/a.html", true, true},
      {"https, clicked", u"https://news.example/a.html?x=1#y", true, true},
      {"http, by a script on its own", u"http://ads.example/pop.html", false, false},
      {"https, by a script on its own", u"https://ads.example/pop.html", false, false},
      {"file, clicked", u"file:///home/player/.bashrc", true, false},
      {"script, clicked", u"javascript:alert(1)", true, false},
      {"data, clicked", u"data:text/html,<b>x</b>", true, false},
      {"another program's scheme, clicked", u"ms-settings:privacy", true, false},
      {"blank, clicked", u"about:blank", true, false},
      {"empty, clicked", u"", true, false},
  };
  RecordingEvents events;
  CWebExplorer browser;
  ASSERT_TRUE(browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000, &events));
  fake::FakeWebView* view = fake::WebViews()[0];
  for (const auto& c : cases) {
    // Each row runs once as a new window and once as a download, since both must follow the same
    // rule.
    for (bool download : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (download ? ", download" : ", new window"));
      // Without this, the call opened by an earlier row would still be in the log and spoil the
      // comparison with this row.
      fake::Calls().clear();
      if (download) view->RaiseDownload(c.address, c.gesture);
      else view->RaiseNewWindow(c.address, c.gesture);
      std::vector<std::string> expected;
      if (c.opened) expected.push_back("OpenInDefaultHandler " + plat::ToUtf8(c.address));
      EXPECT_EQ(fake::Calls(), expected);
    }
  }
  // Neither path may pass through the navigation event, even when the address is opened elsewhere.
  EXPECT_TRUE(events.seen.empty()) << "no navigation of the view";
  EXPECT_EQ(fake::WebViews().size(), 1u) << "no view of the program's own";
}

// A page that cannot be loaded: the program's page takes the failed address's place, with the
// line for what happened and the retry link to that address; nothing else is loaded.
TEST_F(WebExplorerTest, AFailedPageShowsTheProgramsPageWithItsLineAndARetryLink) {
  // A short page with both placeholders takes the place of the real resource, so the checks below
  // do not depend on its layout.
  fake::GetState().htmlResources[200] =
      "<html><body style='background:#000'><p>{{TEXT}}</p><a href=\"{{ADDRESS}}\">重试</a></body></html>";
  const struct {
    plat::LoadError error;
    const char* line;
  } cases[] = {
      {plat::LoadError::kNoConnection, "无法连接到服务器。"},
      {plat::LoadError::kNameNotResolved, "找不到服务器的地址。"},
      {plat::LoadError::kCertificate, "服务器的安全证书无效，页面没有打开。"},
      {plat::LoadError::kConnectionClosed, "服务器断开了连接。"},
      {plat::LoadError::kOther, "页面无法打开。"},
  };
  CWebExplorer browser;
  ASSERT_TRUE(browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000));
  fake::FakeWebView* view = fake::WebViews()[0];
  // Holds each character that matters inside an HTML attribute: the ampersand, the double quote,
  // both angle brackets and the apostrophe.
  const std::u16string address = u"http://127.0.0.1:18080/url/weiduan.php?gn=qzlt&a=\"<b>'";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    fake::Calls().clear();
    view->RaiseLoadFailed(address, c.error);
    // The page is shown under the failed address, unescaped, and this is the only call: no
    // navigation or refresh goes along with it.
    EXPECT_EQ(fake::Calls(), std::vector<std::string>{"WebView.ShowPage id=1000 " + plat::ToUtf8(address)});
    const std::string& page = view->shownPage();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // page begins with that text.
    EXPECT_EQ(page.rfind("<html><body style='background:#000'>", 0), 0u) << "from the program's page: " << page;
    EXPECT_NE(page.find(std::string("<p>") + c.line + "</p>"), std::string::npos) << page;
    // The address must be escaped before it goes into the page. For example the ending a="<b>'
    // turns into a=&quot;&lt;b&gt;&#39;, so the quote cannot close the href attribute.
    EXPECT_NE(page.find("<a href=\"http://127.0.0.1:18080/url/weiduan.php?gn=qzlt&amp;a=&quot;&lt;b&gt;&#39;\">重试</a>"),
              std::string::npos)
        << "the address, escaped, cannot break out of the link: " << page;
  }
}

// The program's own page in the resources has both places the program fills in, and no script.
TEST_F(WebExplorerTest, TheErrorPageResourceHasTheLineAndTheRetryLink) {
  // Reads the real resource from the source tree, whose place the build passes in as a macro.
  std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/res/html/error.html");
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function.
  std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened also gives an empty string, so this catches a wrong path
  // before the searches below.
  ASSERT_FALSE(page.empty());
  EXPECT_NE(page.find("{{TEXT}}"), std::string::npos);
  EXPECT_NE(page.find("href=\"{{ADDRESS}}\">重试</a>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("lang=\"zh-CN\""), std::string::npos);
  fake::GetState().htmlResources[200] = page;
  CWebExplorer browser;
  ASSERT_TRUE(browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000));
  fake::WebViews()[0]->RaiseLoadFailed(u"http://a.example/", plat::LoadError::kNoConnection);
  // The id on the paragraph shows that the real file was used, not the short page of the test
  // above.
  EXPECT_NE(fake::WebViews()[0]->shownPage().find("<p id=\"problem\">无法连接到服务器。</p>"), std::string::npos);
}

// A crashed page comes back, but not forever: the third crash within a minute shows the
// program's page instead, and its retry starts the count afresh.
TEST_F(WebExplorerTest, ACrashingPageComesBackTwiceAMinuteThenShowsTheProgramsPage) {
  CWebExplorer browser;
  ASSERT_TRUE(browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000));
  fake::FakeWebView* view = fake::WebViews()[0];
  const std::u16string address = u"http://127.0.0.1:18080/game";
  const std::string refresh = "WebView.Refresh id=1000";
  const std::string page = "WebView.ShowPage id=1000 http://127.0.0.1:18080/game";
  // The rows form one continuous run on a single view, so their order matters. A crash leads to
  // the page when it and the two before it lie within a minute. Crashes 4 to 6 span 5000 + 49999 =
  // 54999 ms and end in the page; crashes 8 to 10 span 60000 + 1 = 60001 ms and do not; crashes 9
  // to 11 span 1 + 59998 = 59999 ms and do again.
  const struct {
    uint64_t after;  // milliseconds since the previous crash
    std::string result;
  } steps[] = {
      {0, refresh},      {1000, refresh},  {1000, page},     // three within 2 s
      {5000, refresh},   {5000, refresh},  {49999, page},    // the count starts afresh after the page
      {60000, refresh},  {60000, refresh}, {60000, refresh}, // a minute apart each: always back
      {1, refresh},      {59998, page},                      // the last three within 59.999 s
  };
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    SCOPED_TRACE("crash " + std::to_string(i + 1));
    // Time is moved by hand on the fake's monotonic clock, so the test needs no waiting and hits
    // the limit to the millisecond.
    fake::GetState().monotonicMs += steps[i].after;
    fake::Calls().clear();
    view->RaisePageCrashed(address);
    EXPECT_EQ(fake::Calls(), std::vector<std::string>{steps[i].result});
  }
  // The wording for repeated crashes differs from the lines for failed loads; the page checked is
  // the one shown at the last step.
  EXPECT_NE(view->shownPage().find("页面多次意外关闭，已停止自动重新载入。"), std::string::npos);
}

}  // namespace

namespace {

plat::NavigationInfo Told(bool topLevel, bool gesture, bool answered = false) {
  plat::NavigationInfo info;
  info.initiator = PortalBaseAddress() + u"/";
  info.topLevel = topLevel;
  info.userGesture = gesture;
  info.answered = answered;
  return info;
}

// A scheme no view shows is refused for the page and its frames alike, and goes nowhere: the
// engine's own page saying it cannot show it would leave the player no way back. The owner sees
// every other navigation, and the page's own again at its answer.
TEST_F(WebExplorerTest, SchemesNoViewShowsAreRefusedAndGoNowhere) {
  const struct {
    std::u16string address;
    plat::NavigationInfo info;
    bool refused;
  } cases[] = {
      {u"http://ads.example/banner.html", Told(false, false), false},
      {u"https://ads.example/land", Told(true, true, true), false},
      {u"HTTPS://ads.example/", Told(true, true), false},
      {u"about:blank", Told(false, false), false},
      {u"data:text/html,x", Told(false, false), false},
      {u"blob:http://127.0.0.1:18080/0c1d", Told(false, false), false},
      {u"javascript:void(0)", Told(true, true), false},
      {u"mailto:gm@ads.example", Told(true, true), true},
      {u"ms-settings:privacy", Told(false, true), true},
      {u"weixin://dl/business", Told(true, true), true},
      {u"ads.example/x", Told(false, false), true},
      {u"", Told(true, false), true},
  };
  RecordingEvents events;
  CWebExplorer browser;
  ASSERT_TRUE(browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000, &events));
  fake::FakeWebView* view = fake::WebViews()[0];
  for (const auto& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.address));
    events.seen.clear();
    events.answered.clear();
    fake::Calls().clear();
    EXPECT_EQ(view->RaiseBeforeNavigate(c.address, c.info), c.refused);
    EXPECT_EQ(events.seen.empty() && events.answered.empty(), c.refused);
    EXPECT_EQ(events.answered.size(), !c.refused && c.info.answered ? 1u : 0u);
    EXPECT_TRUE(fake::Calls().empty()) << "nothing opened";
  }
}

// The error page's 重试 loads the failed address again, a fragment and all: a link to the
// page's own address would only scroll to the fragment, so it names the address without it and
// the browser puts the whole address in its place.
TEST_F(WebExplorerTest, RetryLoadsTheFailedAddressFragmentOrNot) {
  fake::GetState().htmlResources[200] = "{{TEXT}}<a href=\"{{ADDRESS}}\">重试</a>";
  const struct {
    std::u16string failed;
    std::u16string link;
  } cases[] = {
      {u"http://127.0.0.1:18080/servers.html", u"http://127.0.0.1:18080/servers.html"},
      {u"http://127.0.0.1:18080/servers.html#list", u"http://127.0.0.1:18080/servers.html"},
      {u"http://127.0.0.1:18080/?a=1#", u"http://127.0.0.1:18080/?a=1"},
  };
  CWebExplorer browser;
  ASSERT_TRUE(browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000));
  fake::FakeWebView* view = fake::WebViews()[0];
  for (const auto& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.failed));
    view->RaiseLoadFailed(c.failed, plat::LoadError::kNoConnection);
    EXPECT_EQ(view->shownPage(), std::string("无法连接到服务器。<a href=\"") + plat::ToUtf8(c.link) + "\">重试</a>");
    fake::Calls().clear();
    bool cancelled = view->RaiseBeforeNavigate(c.link, Told(false, true));
    if (c.link == c.failed) {
      EXPECT_FALSE(cancelled) << "the link itself loads it";
      EXPECT_TRUE(fake::Calls().empty());
    } else {
      EXPECT_TRUE(cancelled);
      EXPECT_EQ(fake::Calls(), std::vector<std::string>{"WebView.Navigate id=1000 " + plat::ToUtf8(c.failed) +
                                                        " null,null,null,null"});
    }
    // Only the first navigation after the page is its retry.
    fake::Calls().clear();
    EXPECT_FALSE(view->RaiseBeforeNavigate(c.link, Told(false, true)));
    EXPECT_TRUE(fake::Calls().empty());
  }
}

}  // namespace
