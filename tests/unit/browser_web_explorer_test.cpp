// The browser wrapper against the fake web view: what it asks of the platform and how the
// pre-navigation event reaches its owner.
#include "browser/web_explorer.h"

#include <gtest/gtest.h>

#include <vector>

#include "browser/custom_occ_manager.h"
#include "platform/fake/fake.h"
#include "platform/fake/fake_webview.h"
#include "support/recording_events.h"

namespace {

class WebExplorerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    m_saved = ControlContainerManager();
    EnableControlContainer(&m_manager);
    plat::WindowParams params;
    params.id = 154;
    params.rect = {100, 100, 660, 440};
    m_parent = plat::Window::Create(params, nullptr);
    fake::Calls().clear();
  }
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
  EXPECT_EQ(browser.GetSite()->GetContainer(), m_parent.get());
  browser.DestroyWindow();
  EXPECT_TRUE(fake::WebViews().empty());
  EXPECT_EQ(browser.GetSite(), nullptr);
}

TEST_F(WebExplorerTest, WithoutAManagerTheViewHasAPlainHost) {
  EnableControlContainer(nullptr);
  CWebExplorer browser;
  ASSERT_TRUE(browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000, nullptr, false));
  EXPECT_EQ(fake::Calls().back(), "WebView.Create id=1000 parent=154 0,0 10x10 hidden no-host");
  EXPECT_EQ(browser.GetSite(), nullptr);
}

TEST_F(WebExplorerTest, ForwardsNavigateRefreshMoveAndFocus) {
  CWebExplorer browser;
  browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000);
  fake::Calls().clear();
  browser.Navigate(u"http://127.0.0.1:18080/index.html");
  plat::Variant empty;
  browser.Navigate(u"http://127.0.0.1:18080/game?uid=1&token=t&sid=7&isclient=1", &empty, &empty, &empty, &empty);
  plat::Variant flags{plat::VarType::kI4, 2, {}};
  plat::Variant frame{plat::VarType::kString, 0, u"_self"};
  browser.Navigate(u"about:blank", &flags, &frame, nullptr, nullptr);
  browser.Refresh();
  browser.MoveWindow(0, 0, 660, 440);
  browser.MoveWindow({5, 6, 7, 8}, false);
  browser.SetFocus();
  browser.ShowWindow(false);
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

TEST_F(WebExplorerTest, BeforeNavigate2ReachesTheOwnerWithTheAddressAndTheCancelFlag) {
  RecordingEvents events;
  CWebExplorer browser;
  browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000, &events);
  fake::FakeWebView* view = fake::WebViews()[0];
  EXPECT_FALSE(view->RaiseBeforeNavigate(u"http://a.test/ok"));
  EXPECT_TRUE(view->RaiseBeforeNavigate(u"http://a.test/cancelme?x=1"));
  EXPECT_FALSE(view->RaiseBeforeNavigate(u"about:blank"));
  EXPECT_EQ(events.seen, (std::vector<std::u16string>{u"http://a.test/ok", u"http://a.test/cancelme?x=1", u"about:blank"}));
  EXPECT_EQ(events.cancelWasFalse, (std::vector<bool>{true, true, true}));
}

TEST_F(WebExplorerTest, WithoutAnOwnerEveryNavigationGoesOn) {
  CWebExplorer browser;
  browser.Create(m_parent.get(), {0, 0, 10, 10}, 1000);
  EXPECT_FALSE(fake::WebViews()[0]->RaiseBeforeNavigate(u"http://a.test/cancelme"));
}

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
    browser.Create(m_parent.get(), {0, 0, 20, 20}, 1000);
    EXPECT_EQ(fake::WebViews().size(), 1u);
  }
  EXPECT_TRUE(fake::WebViews().empty());
  EXPECT_EQ(fake::CallsStartingWith("WebView.Destroy").size(), 2u);
}

}  // namespace
