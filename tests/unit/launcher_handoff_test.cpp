// The login dialog and the hand-off to the game window on the fake platform: the dialog's page,
// its size and brush, and what each navigation of the page does.
#include "launcher/browser_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "portal/portal_links.h"
#include "portal/publisher_hosts.h"
#include "game/game_dialog.h"
#include "launcher/game_start_address.h"
#include "launcher_fixture.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace {

using launcher_fixture::Count;
using launcher_fixture::InOrder;
using launcher_fixture::kGameAddress;
using launcher_fixture::kGameWindowId;
using launcher_fixture::LauncherTest;
using launcher_fixture::LoginPage;
using launcher_fixture::Window;

std::string Utf8(const std::u16string& text) { return plat::ToUtf8(text); }

TEST_F(LauncherTest, LoginDialogShowsTheLandingPageFillingIt) {
  Run([](CQuorvelDlg& dlg) {
    fake::FakeWebView* page = LoginPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Id(), 1000);
    EXPECT_EQ(fake::CallsStartingWith("WebView.Navigate id=1000"),
              std::vector<std::string>{"WebView.Navigate id=1000 " + Utf8(LandingPageAddress()) + " null,null,null,null"});
    fake::FakeWindow* login = Window(154);
    const struct {
      plat::SizeType type;
      int width, height;
      plat::Rect page;
    } sizes[] = {
        {plat::SizeType::kRestored, 700, 500, {0, 0, 700, 500}},
        {plat::SizeType::kMinimized, 0, 0, {0, 0, 700, 500}},  // a minimized size means nothing
        {plat::SizeType::kMaximized, 1920, 1040, {0, 0, 1920, 1040}},
        {plat::SizeType::kRestored, 660, 440, {0, 0, 660, 440}},
        {plat::SizeType::kRestored, 1, 1, {0, 0, 1, 1}},
    };
    for (const auto& s : sizes) {
      login->handler()->OnSize(s.type, s.width, s.height);
      EXPECT_EQ(page->GetRect(), s.page);
    }
    // Every colour request, the dialog's own background included, gets the black brush.
    plat::ControlColors colors;
    colors.textColor = 0x123456;
    const plat::Brush* brush = login->AskColors(&colors);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush, dlg.m_loginDlg.m_hBlackBrush.get());
    EXPECT_EQ(brush->GetColor(), 0x000000u);
    EXPECT_FALSE(brush->IsHollow());
    EXPECT_EQ(colors.textColor, 0x123456u) << "the colours are left as they were";
  });
}

// Addresses that are no game start address go on untouched, from the page or from any frame in
// it: the event does not tell them apart, and neither does the dialog.
TEST_F(LauncherTest, OtherAddressesLoadAsUsual) {
  const char16_t* addresses[] = {
      u"about:blank",
      u"http://127.0.0.1:18080/url/weiduan.php?gn=qzlt",
      u"http://127.0.0.1:18080/servers.html?uid=1&token=abc&sid=12",        // no isclient
      u"http://127.0.0.1:18080/frame.html?UID=1&token=abc&sid=1&isclient=1",  // keys are case-sensitive
      u"http://ads.example.com/banner.html",
  };
  Run([&](CQuorvelDlg& dlg) {
    for (const char16_t* address : addresses) {
      SCOPED_TRACE(Utf8(address));
      fake::Calls().clear();
      EXPECT_FALSE(LoginPage()->RaiseBeforeNavigate(address)) << "not cancelled";
      EXPECT_TRUE(fake::Calls().empty());
      EXPECT_EQ(dlg.m_pGameDlg, nullptr);
    }
    EXPECT_EQ(Window(kGameWindowId), nullptr);
    EXPECT_TRUE(Window(102)->IsVisible());
  });
}

TEST_F(LauncherTest, HandOffRunsItsStepsInOrder) {
  Run([](CQuorvelDlg& dlg) {
    fake::Calls().clear();
    EXPECT_TRUE(LoginPage()->RaiseBeforeNavigate(kGameAddress)) << "the login page stays where it is";
    EXPECT_TRUE(InOrder(fake::Calls(), {
        "AsideWork.Wait",  // the game window reads the settings the installation writes
        "Window.Create dialog id=174",
        // The game page is asked for first, at the size it keeps, before the window shows and
        // before the toolbar, the boss key and the label.
        "WebView.Move id=1000 2,40 1916x998 repaint",
        "WebView.Navigate id=1000 " + Utf8(kGameAddress) + " empty,empty,empty,empty",
        "Window.Show id=174 3",
        "Window.Create child id=3001",
        "Window.SetTitle id=1005 双线12区",  // the game window's start-up already has the values
        "Window.SetTitle id=174 Velmora",
        "Window.Show id=174 5",
        "WebView.Focus id=1000",
        "Window.SetPosition id=154 -1222,318",
        "Window.SetPosition id=102 -1692,104",
        "Window.Show id=102 0",
    }));
    ASSERT_NE(dlg.m_pGameDlg, nullptr);
    fake::FakeWindow* game = Window(kGameWindowId);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(dlg.m_pGameDlg->GetWindow(), game);
    EXPECT_EQ(game->params().parent, Window(154)) << "owned by the login dialog";
    EXPECT_EQ(dlg.m_pGameDlg->m_szServerId, u"12");
    EXPECT_EQ(dlg.m_pGameDlg->m_szAccount, u"bob");
    EXPECT_EQ(game->title(), u"Velmora");
    EXPECT_TRUE(game->IsVisible());
    EXPECT_FALSE(Window(102)->IsVisible());
    EXPECT_EQ(Window(102)->GetRect(), (plat::Rect{-1692, 104, 1304, 832}));
    EXPECT_TRUE(Window(154)->IsVisible()) << "out of sight, not hidden: its page keeps running";
    EXPECT_EQ(Window(154)->GetRect(), (plat::Rect{-1222, 318, 660, 440}));
    EXPECT_EQ(Count("Window.Show id=154"), 0u);
    EXPECT_EQ(fake::TrayIcons().size(), 1u) << "the icon stays";
    EXPECT_TRUE(ShownFlag());
    // The login page itself never went to the game.
    EXPECT_EQ(Count("WebView.Navigate id=1000 " + Utf8(kGameAddress)), 1u);
  });
}

// Until its page paints, each view shows what lies behind it: the launcher's dark picture behind
// the login page, the game window's black behind the game page; never the engine's white.
TEST_F(LauncherTest, EachViewShowsItsWindowsColourUntilItsPagePaints) {
  Run([](CQuorvelDlg&) {
    EXPECT_TRUE(LoginPage()->RaiseBeforeNavigate(kGameAddress));
    const struct {
      int window;
      uint32_t background;
    } views[] = {{154, kLoginPageGround}, {kGameWindowId, 0x000000}};
    for (const auto& v : views) {
      SCOPED_TRACE(v.window);
      const fake::FakeWebView* view = nullptr;
      for (const fake::FakeWebView* w : fake::WebViews())
        if (w->params().parent == Window(v.window)) view = w;
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->params().background, v.background);
    }
  });
}

// The login values are taken from the address before the window exists; absent ones stay empty
// and long ones are cut to their 99 units.
TEST_F(LauncherTest, HandOffLoginValues) {
  const std::u16string longValue(150, u'x');
  const struct {
    std::u16string address;
    std::u16string label;
    std::u16string server, account;
  } cases[] = {
      {PortalBaseAddress() + u"/p?uid=1&token=2&sid=12&acc=bob&isclient=1", u"双线12区", u"12", u"bob"},
      {PortalBaseAddress() + u"/p?uid=1&token=2&sidx=3&isclient=1", u"双线区", u"", u""},
      {PortalBaseAddress() + u"/p?uid=1&token=2&isid=5&sid=6&isclient=1&acc=", u"双线5区", u"5", u""},
      {PortalBaseAddress() + u"/p#isclient=1&acc=" + longValue + u"&uid=1&token=2&sid=7", u"双线7区", u"7",
       longValue.substr(0, 99)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.address));
    SetUp();
    Run([&](CQuorvelDlg& dlg) {
      fake::Calls().clear();
      EXPECT_TRUE(LoginPage()->RaiseBeforeNavigate(c.address));
      ASSERT_NE(dlg.m_pGameDlg, nullptr);
      EXPECT_EQ(dlg.m_pGameDlg->m_szServerId, c.server);
      EXPECT_EQ(dlg.m_pGameDlg->m_szAccount, c.account);
      EXPECT_TRUE(InOrder(fake::Calls(), {"Window.Create dialog id=174", "Window.SetTitle id=1005 " + Utf8(c.label),
                                          "Window.SetTitle id=174 Velmora"}));
      EXPECT_EQ(Count("WebView.Navigate id=1000 " + Utf8(c.address) + " empty,empty,empty,empty"), 1u)
          << "the whole address, unchanged";
    });
  }
}

TEST_F(LauncherTest, ASecondGameAddressOnlyFocusesTheGameWindow) {
  Run([](CQuorvelDlg& dlg) {
    ASSERT_TRUE(LoginPage()->RaiseBeforeNavigate(kGameAddress));
    CGameDialog* game = dlg.m_pGameDlg;
    const std::u16string later[] = {kGameAddress, PortalBaseAddress() + u"/x?uid=9&token=9&sid=99&isclient=1"};
    for (const std::u16string& address : later) {
      fake::Calls().clear();
      EXPECT_TRUE(LoginPage()->RaiseBeforeNavigate(address));
      EXPECT_EQ(fake::Calls(), std::vector<std::string>{"Window.Focus id=174"});
      EXPECT_EQ(dlg.m_pGameDlg, game);
    }
    // A hidden game window stays hidden and the flag stays as it is.
    fake::TrayMouse(128, plat::MouseKind::kLeftDown);
    ASSERT_FALSE(ShownFlag());
    fake::Calls().clear();
    EXPECT_TRUE(LoginPage()->RaiseBeforeNavigate(kGameAddress));
    EXPECT_EQ(fake::Calls(), std::vector<std::string>{"Window.Focus id=174"});
    EXPECT_FALSE(Window(kGameWindowId)->IsVisible());
    EXPECT_FALSE(ShownFlag());
    size_t games = std::count_if(fake::Windows().begin(), fake::Windows().end(),
                                 [](fake::FakeWindow* w) { return w->Id() == kGameWindowId; });
    EXPECT_EQ(games, 1u);
  });
}

// The game window's exit command deletes it and asks the program to quit; until the launcher's
// run has ended nothing may reach the deleted window.
TEST_F(LauncherTest, ADeletedGameWindowIsNeverUsed) {
  Run([](CQuorvelDlg& dlg) {
    ASSERT_TRUE(LoginPage()->RaiseBeforeNavigate(kGameAddress));
    ASSERT_NE(dlg.m_pGameDlg, nullptr);
    fake::Calls().clear();
    fake::GetState().messageAnswers.push_back(plat::kAnswerYes);
    dlg.m_pGameDlg->OnCommand(kCmdExit);
    EXPECT_EQ(dlg.m_pGameDlg, nullptr) << "the game window cleared the launcher's pointer";
    EXPECT_EQ(Window(kGameWindowId), nullptr);
    EXPECT_EQ(Count("QuitProgram"), 1u);

    fake::Calls().clear();
    for (plat::MouseKind kind : {plat::MouseKind::kLeftDown, plat::MouseKind::kLeftDown})
      EXPECT_TRUE(fake::TrayMouse(128, kind));
    EXPECT_TRUE(LoginPage()->RaiseBeforeNavigate(kGameAddress)) << "still cancelled";
    EXPECT_TRUE(fake::Calls().empty()) << "no focus, no second game window";
    EXPECT_EQ(Window(kGameWindowId), nullptr);
  });
  EXPECT_EQ(fake::GetState().liveImages, 0);
  EXPECT_EQ(fake::GetState().liveFonts, 0);
}

// The player asked to quit the launcher and, its question still open, picked a server beside it
// and then left the game with Yes: the quit ends the launcher's question with no answer, which
// does nothing more (no second quit), and the launcher's run ends with it. Nothing reaches the
// deleted game window.
TEST_F(LauncherTest, TheGameExitEndsTheLaunchersOpenQuestion) {
  int boxes = 0;
  int result = Run([&](CQuorvelDlg& dlg) {
    fake::GetState().whileMessageBoxOpen = [&] {
      if (++boxes != 1) return;  // the game's question, answered Yes
      ASSERT_TRUE(LoginPage()->RaiseBeforeNavigate(kGameAddress));
      ASSERT_NE(dlg.m_pGameDlg, nullptr);
      dlg.m_pGameDlg->OnCommand(kCmdExit);
      EXPECT_EQ(dlg.m_pGameDlg, nullptr);
      EXPECT_EQ(Window(kGameWindowId), nullptr);
    };
    // A Yes for each question: the launcher's must not take its own.
    fake::GetState().messageAnswers = {plat::kAnswerYes, plat::kAnswerYes};
    launcher_fixture::Click(kLauncherExit);
    fake::GetState().whileMessageBoxOpen = nullptr;
  });
  EXPECT_EQ(boxes, 2);
  EXPECT_EQ(Count("MessageBox owner=102 [你确定要退出微端？]"), 1u);
  EXPECT_EQ(Count("MessageBox owner=174 [此操作将退出游戏，确定此次操作？]"), 1u);
  EXPECT_EQ(Count("QuitProgram"), 1u) << "the launcher's question, ended by the quit, quit again";
  EXPECT_EQ(fake::GetState().messageAnswers.size(), 1u) << "the launcher's question took an answer";
  EXPECT_EQ(result, -1) << "the launcher's run ends with the quit";
  EXPECT_EQ(Window(kGameWindowId), nullptr);
}

// A game window still open when the launcher's run ends goes first, before the drawing library
// stops (its toolbar's pictures belong to that library); the rest of the clean-up keeps its order.
// The program ends with the game window open by Yes on the launcher's exit question or by a quit
// from outside (the session ends).
TEST_F(LauncherTest, AnOpenGameWindowGoesBeforeTheDrawingLibraryStops) {
  const struct {
    const char* how;
    std::function<void()> end;
  } cases[] = {
      {"the run ends", [] {}},
      {"Yes on the exit question",
       [] {
         fake::GetState().messageAnswers.push_back(plat::kAnswerYes);
         launcher_fixture::Click(kLauncherExit);
       }},
      {"a quit from outside", [] { plat::QuitProgram(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    SetUp();
    Run([&](CQuorvelDlg&) {
      ASSERT_TRUE(LoginPage()->RaiseBeforeNavigate(kGameAddress));
      ASSERT_NE(Window(kGameWindowId), nullptr);
      c.end();
    });
    std::vector<std::string> calls = fake::Calls();
    auto end = std::find(calls.begin(), calls.end(), "RunModal.End id=102");
    ASSERT_NE(end, calls.end());
    std::vector<std::string> after(end, calls.end());
    EXPECT_TRUE(InOrder(after, {"Window.Destroy id=174", "Window.Destroy id=2001", "Window.Destroy id=2006",
                                "Image.Destroy", "StopGraphics", "TrayIcon.Remove id=128", "Window.Destroy id=154",
                                "Window.Destroy id=102"}));
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [](const std::string& call) { return call.rfind("Misuse", 0) == 0; }),
              0);
    EXPECT_TRUE(fake::Windows().empty());
    EXPECT_TRUE(fake::WebViews().empty());
    EXPECT_EQ(fake::GetState().liveImages, 0);
    EXPECT_EQ(fake::GetState().liveFonts, 0);
    EXPECT_EQ(fake::GetState().liveBrushes, 0);
  }
}

}  // namespace

namespace {

using launcher_fixture::Count;
using launcher_fixture::kGameAddress;
using launcher_fixture::kGameWindowId;
using launcher_fixture::LauncherTest;
using launcher_fixture::LoginPage;
using launcher_fixture::Window;

// Addresses with all four keys that are not the publisher's: a frame from another host (an
// advert, a counter, a chat) or a page's own data, script, file or about address. None of them
// is cancelled, none opens or touches the game window.
const char16_t* const kForeignGameAddresses[] = {
    u"http://ads.example.com/x?uid=1&token=2&sid=66&acc=evil&isclient=1",
    u"https://127.0.0.2:18080/url/weiduan.php?uid=1&token=2&sid=66&isclient=1",
    u"http://localhost:18080/url/weiduan.php?uid=1&token=2&sid=66&isclient=1",
    u"http://127.0.0.1:18080@evil.example/?uid=1&token=2&sid=66&isclient=1",
    u"http://evil.example/127.0.0.1:18080/?uid=1&token=2&sid=66&isclient=1",
    u"data:text/html,<p>uid=1&token=2&sid=66&isclient=1",
    u"javascript:location='http://127.0.0.1:18080/?uid=1&token=2&sid=66&isclient=1'",
    u"file:///tmp/game.html?uid=1&token=2&sid=66&isclient=1",
    u"about:blank?uid=1&token=2&sid=66&isclient=1",
};

TEST_F(LauncherTest, GameAddressesOfOtherHostsNeitherStopNorStartTheGame) {
  Run([&](CQuorvelDlg& dlg) {
    for (const char16_t* address : kForeignGameAddresses) {
      SCOPED_TRACE(plat::ToUtf8(address));
      ASSERT_TRUE(IsGameStartAddress(address)) << "the keys alone would make it one";
      fake::Calls().clear();
      EXPECT_FALSE(LoginPage()->RaiseBeforeNavigate(address)) << "not cancelled: it loads where it was";
      EXPECT_TRUE(fake::Calls().empty());
      EXPECT_EQ(dlg.m_pGameDlg, nullptr);
    }
    EXPECT_EQ(Window(kGameWindowId), nullptr);
    // The publisher's own address afterwards still starts the game.
    EXPECT_TRUE(LoginPage()->RaiseBeforeNavigate(kGameAddress));
    ASSERT_NE(dlg.m_pGameDlg, nullptr);
    EXPECT_EQ(dlg.m_pGameDlg->m_szServerId, u"12");
    // With the game window open, a foreign one neither focuses it nor changes it.
    for (const char16_t* address : kForeignGameAddresses) {
      SCOPED_TRACE(plat::ToUtf8(address));
      fake::Calls().clear();
      EXPECT_FALSE(LoginPage()->RaiseBeforeNavigate(address));
      EXPECT_TRUE(fake::Calls().empty());
    }
    EXPECT_EQ(dlg.m_pGameDlg->m_szServerId, u"12");
  });
}

// A new window the landing page asks for: the game start address is taken as a navigation of
// the page (hand-off, then focus), whoever asked; any other goes to the default browser when
// the player asked for it, and nowhere otherwise. The program opens no window of its own.
TEST_F(LauncherTest, NewWindowsOfTheLoginPage) {
  Run([&](CQuorvelDlg& dlg) {
    const struct {
      std::u16string address;
      bool gesture;
      std::vector<std::string> calls;
    } before[] = {
        {u"https://news.example/a.html", true, {"OpenInDefaultHandler https://news.example/a.html"}},
        {u"https://ads.example/pop.html", false, {}},
        {kForeignGameAddresses[0], true, {"OpenInDefaultHandler " + plat::ToUtf8(kForeignGameAddresses[0])}},
        {kForeignGameAddresses[1], false, {}},
        {kForeignGameAddresses[5], true, {}},
    };
    for (const auto& c : before) {
      SCOPED_TRACE(plat::ToUtf8(c.address));
      fake::Calls().clear();
      LoginPage()->RaiseNewWindow(c.address, c.gesture);
      EXPECT_EQ(fake::Calls(), c.calls);
      EXPECT_EQ(dlg.m_pGameDlg, nullptr);
    }
    fake::Calls().clear();
    LoginPage()->RaiseNewWindow(kGameAddress, false);
    ASSERT_NE(dlg.m_pGameDlg, nullptr) << "handed off as from the page itself";
    EXPECT_EQ(Count("Window.Create dialog id=174"), 1u);
    EXPECT_EQ(Count("OpenInDefaultHandler"), 0u);
    fake::Calls().clear();
    LoginPage()->RaiseNewWindow(kGameAddress, true);
    EXPECT_EQ(fake::Calls(), std::vector<std::string>{"Window.Focus id=174"});
  });
}

plat::NavigationInfo SentBy(const std::u16string& initiator, bool topLevel = false) {
  plat::NavigationInfo info;
  info.initiator = initiator;
  info.topLevel = topLevel;
  return info;
}

// The game start address names the account the game opens in: only a page of the publisher's
// may send it. One from an advert frame on another host, a redirect that left the page's origin
// (the engine names no sender then) or a sender spelt to look like the portal is cancelled, and
// nothing else happens: no game window, no focus, no default browser.
TEST_F(LauncherTest, OnlyAPublisherPageStartsTheGame) {
  const std::u16string portal = PortalBaseAddress();
  const struct {
    const char* name;
    std::u16string initiator;
    bool topLevel;
    bool handsOff;
  } cases[] = {
      {"the landing page", portal + u"/index.html", true, true},
      {"the portal's origin only", portal + u"/", false, true},
      {"an advert frame on another host", u"http://localhost:18205/ad.html", false, false},
      {"an advert frame sending the page", u"https://ads.example/banner.html", true, false},
      {"no sender told", u"", true, false},
      {"the portal's host on another port", u"http://127.0.0.1:1/", false, false},
      {"the portal as user information", portal + u"@ads.example/", false, false},
      {"user information before the portal", u"http://ads.example@" + portal.substr(portal.find(u"//") + 2) + u"/",
       false, false},
      {"a data page", u"data:text/html,x", false, false},
      {"a blank frame", u"about:blank", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Run([&](CQuorvelDlg& dlg) {
      fake::Calls().clear();
      EXPECT_TRUE(LoginPage()->RaiseBeforeNavigate(kGameAddress, SentBy(c.initiator, c.topLevel)))
          << "the login page never loads it";
      EXPECT_EQ(dlg.m_pGameDlg != nullptr, c.handsOff);
      if (!c.handsOff) EXPECT_TRUE(fake::Calls().empty());
      // The same as a new window.
      if (!c.handsOff) {
        LoginPage()->RaiseNewWindow(kGameAddress, SentBy(c.initiator));
        EXPECT_EQ(dlg.m_pGameDlg, nullptr);
        EXPECT_TRUE(fake::Calls().empty());
      }
    });
  }
}

// After the hand-off the login page runs on out of sight: a game start address it sends later
// focuses the game window only while the player is using the program, and one that no
// publisher page sent touches nothing at all.
TEST_F(LauncherTest, LaterGameAddressesFocusOnlyWhileTheProgramIsActive) {
  Run([](CQuorvelDlg& dlg) {
    ASSERT_TRUE(LoginPage()->RaiseBeforeNavigate(kGameAddress));
    ASSERT_NE(dlg.m_pGameDlg, nullptr);
    const struct {
      const char* name;
      bool active;
      std::u16string initiator;
      std::vector<std::string> calls;
    } cases[] = {
        {"active, the landing page", true, PortalBaseAddress() + u"/", {"Window.Focus id=174"}},
        {"another program active, the landing page", false, PortalBaseAddress() + u"/", {}},
        {"active, an advert", true, u"http://localhost:1/ad.html", {}},
        {"another program active, an advert", false, u"http://localhost:1/ad.html", {}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      fake::GetState().programActive = c.active;
      fake::Calls().clear();
      EXPECT_TRUE(LoginPage()->RaiseBeforeNavigate(kGameAddress, SentBy(c.initiator)));
      EXPECT_EQ(fake::Calls(), c.calls);
    }
  });
}

// Both views keep to the publisher's pages and the page hosts: their own page goes to no other
// host, redirect hops and answers included (WebKit tells of the page's own first request only
// at its answer); the player's own request goes to the default browser instead. Frames may show
// any host (adverts, chat).
TEST_F(LauncherTest, BothViewsKeepToThePublishersPages) {
  const std::u16string portal = PortalBaseAddress();
  auto told = [&](bool topLevel, bool gesture, bool answered) {
    plat::NavigationInfo info = SentBy(portal + u"/", topLevel);
    info.userGesture = gesture;
    info.answered = answered;
    return info;
  };
  const struct {
    const char* name;
    std::u16string address;
    plat::NavigationInfo info;
    bool cancelled;
    bool toBrowser;
  } cases[] = {
      {"the portal's page", portal + u"/servers.html", told(true, false, false), false, false},
      {"the portal's page, answered", portal + u"/servers.html", told(true, true, true), false, false},
      {"another host, clicked", u"http://127.0.0.2:1/chat.html?room=1", told(true, true, false), true, true},
      {"another host, by a script", u"http://127.0.0.2:1/chat.html", told(true, false, false), true, false},
      {"another host, answered after a click", u"https://ads.example/land", told(true, true, true), true, true},
      {"another host, answered", u"https://ads.example/land", told(true, false, true), true, false},
      {"the portal's host on another port", u"http://127.0.0.1:1/", told(true, true, false), true, true},
      {"user information", portal + u"@ads.example/", told(true, true, false), true, false},
      {"a frame on another host", u"http://ads.example/banner.html", told(false, false, false), false, false},
      {"a frame on another host, clicked", u"http://ads.example/banner.html", told(false, true, false), false, false},
      {"a page's own blank page", u"about:blank", told(true, false, false), false, false},
  };
  Run([&](CQuorvelDlg& dlg) {
    for (bool gameView : {false, true}) {
      if (gameView) ASSERT_TRUE(LoginPage()->RaiseBeforeNavigate(kGameAddress));
      ASSERT_EQ(fake::WebViews().size(), gameView ? 2u : 1u);
      fake::FakeWebView* view = fake::WebViews().back();
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(gameView ? "game view: " : "login view: ") + c.name);
        fake::Calls().clear();
        EXPECT_EQ(view->RaiseBeforeNavigate(c.address, c.info), c.cancelled);
        std::vector<std::string> expected;
        if (c.toBrowser) expected.push_back("OpenInDefaultHandler " + plat::ToUtf8(c.address));
        EXPECT_EQ(fake::Calls(), expected);
      }
    }
    EXPECT_NE(dlg.m_pGameDlg, nullptr);
  });
}

// Each view also asks its engine to stop its page's loads off those pages before they are sent,
// with exactly the hosts of the page rule.
TEST_F(LauncherTest, BothViewsGiveTheirEngineThePageHosts) {
  std::vector<std::string> expected;
  for (const PageHostRule& rule : PageHostRules())
    expected.push_back(plat::ToUtf8(rule.scheme + u" " + rule.host + (rule.subdomains ? u" sub " : u" ") + rule.port));
  ASSERT_FALSE(expected.empty());
  Run([&](CQuorvelDlg&) {
    ASSERT_TRUE(LoginPage()->RaiseBeforeNavigate(kGameAddress));
    ASSERT_EQ(fake::WebViews().size(), 2u);
    for (fake::FakeWebView* view : fake::WebViews()) {
      std::vector<std::string> given;
      for (const plat::PageHost& host : view->params().pageHosts)
        given.push_back(plat::ToUtf8(host.scheme + u" " + host.host + (host.subdomains ? u" sub " : u" ") + host.port));
      EXPECT_EQ(given, expected) << "view " << view->Id();
    }
  });
}

}  // namespace
