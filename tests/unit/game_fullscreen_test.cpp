// The game page filling the monitor on the fake platform: the window goes fullscreen with the
// page over all of it, and comes back exactly as it was; the boss key, 隐藏 and the notification
// icon leave fullscreen before they hide the window; the login page never gets fullscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "browser/custom_occ_manager.h"
#include "game_fixture.h"
#include "support/recording_events.h"

namespace {

using game_fixture::GameTest;

// Where everything of the game window is: the window, the page, two toolbar buttons.
struct Layout {
  plat::Rect window, page, exitButton, refreshButton;
  bool maximized;
};

Layout LayoutOf(GameTest& t) {
  return {t.GameWindow().GetRect(), GameTest::Page()->GetRect(), GameTest::ButtonWindow(t.game->m_pExitButton).GetRect(),
          GameTest::ButtonWindow(t.game->m_pRefreshButton).GetRect(), t.GameWindow().IsMaximized()};
}

void ExpectSame(const Layout& a, const Layout& b) {
  EXPECT_EQ(a.window, b.window);
  EXPECT_EQ(a.page, b.page);
  EXPECT_EQ(a.exitButton, b.exitButton);
  EXPECT_EQ(a.refreshButton, b.refreshButton);
  EXPECT_EQ(a.maximized, b.maximized);
}

TEST_F(GameTest, ThePageFillsTheMonitorAndLeavesItAsItWas) {
  const struct {
    const char* name;
    std::function<void(GameTest&)> before;  // the window's state before the page asks
  } states[] = {
      {"maximized", [](GameTest&) {}},
      {"restored and moved", [](GameTest& t) {
         t.game->OnCommand(kCmdMaximize);
         t.GameWindow().UserMove({100, 80, 1200, 700});
       }},
  };
  for (const auto& state : states) {
    SCOPED_TRACE(state.name);
    delete game;
    MakeGame();
    state.before(*this);
    Layout before = LayoutOf(*this);
    fake::Calls().clear();
    ASSERT_TRUE(Page()->RaiseEnterFullscreen());
    EXPECT_TRUE(GameWindow().IsFullscreen());
    EXPECT_EQ(GameWindow().GetRect(), fake::GetState().screen);
    EXPECT_EQ(Page()->GetRect(), (plat::Rect{0, 0, 1920, 1080})) << "the toolbar and the frame stay in sight";
    EXPECT_TRUE(game->m_bFullscreen);
    // A second request changes nothing.
    EXPECT_TRUE(Page()->RaiseEnterFullscreen());
    EXPECT_EQ(Count("Window.SetFullscreen id=174 on"), 1u);
    // The player's Esc, as the engine reports it.
    Page()->RaiseLeaveFullscreen();
    EXPECT_FALSE(GameWindow().IsFullscreen());
    EXPECT_FALSE(game->m_bFullscreen);
    ExpectSame(LayoutOf(*this), before);
    EXPECT_EQ(Count("Window.SetFullscreen id=174 off"), 1u);
  }
}

TEST_F(GameTest, HidingLeavesFullscreenFirst) {
  const struct {
    const char* name;
    std::function<void(GameTest&)> hide;
  } ways[] = {
      {"boss key", [](GameTest& t) { t.GameWindow().Hotkey(kBossKeyHotkeyId); }},
      {"hide button", [](GameTest& t) {
         SetTrayIconPresent(true);
         t.game->OnCommand(kCmdHide);
       }},
      {"notification icon", [](GameTest& t) { t.game->ToggleShown(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    delete game;
    ResetShownFlagForTests();
    InstallSettings(true, 0x065A);
    MakeGame();
    Layout before = LayoutOf(*this);
    ASSERT_TRUE(Page()->RaiseEnterFullscreen());
    size_t from = fake::Calls().size();
    way.hide(*this);
    EXPECT_TRUE(InOrder(CallsSince(from), {"Window.SetFullscreen id=174 off", "WebView.LeaveFullscreen id=1000",
                                           "Window.Show id=174 0"}));
    EXPECT_FALSE(GameWindow().IsVisible());
    EXPECT_FALSE(GameWindow().IsFullscreen());
    std::vector<std::string> since = CallsSince(from);
    EXPECT_EQ(std::count_if(since.begin(), since.end(),
                            [](const std::string& c) { return c.rfind("WebView.LeaveFullscreen", 0) == 0; }),
              1);
    // Shown again, it is as the player had it around the page.
    game->ToggleShown();
    EXPECT_TRUE(GameWindow().IsVisible());
    ExpectSame(LayoutOf(*this), before);
  }
}

TEST_F(GameTest, AHiddenGameWindowRefusesFullscreen) {
  InstallSettings(true, 0x065A);
  MakeGame();
  GameWindow().Hotkey(kBossKeyHotkeyId);
  ASSERT_FALSE(GameWindow().IsVisible());
  fake::Calls().clear();
  EXPECT_FALSE(Page()->RaiseEnterFullscreen());
  EXPECT_EQ(Count("Window.SetFullscreen"), 0u);
}

// The login page's owner never lets a page fill the screen: the wrapper's default refuses.
TEST(LoginFullscreen, IsRefused) {
  fake::Reset();
  plat::WindowParams params;
  params.id = 154;
  params.rect = {630, 320, 660, 440};
  auto window = plat::Window::Create(params, nullptr);
  RecordingEvents events;
  CWebExplorer browser;
  ASSERT_TRUE(browser.Create(window.get(), {0, 0, 660, 440}, 1000, &events));
  fake::Calls().clear();
  EXPECT_FALSE(fake::WebViews().back()->RaiseEnterFullscreen());
  EXPECT_TRUE(fake::CallsStartingWith("Window.SetFullscreen").empty());
  EXPECT_EQ(browser.GetRect(), (plat::Rect{0, 0, 660, 440}));
}

}  // namespace
