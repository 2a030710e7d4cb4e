// The launcher on the fake platform: its start-up order, placement, dragging, commands, the
// notification icon, the composition of its layered surface and its clean-up.
#include "launcher/quorvel_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/boss_key.h"
#include "game/game_dialog.h"
#include "portal/portal_links.h"
#include "install/settings_store.h"
#include "launcher_fixture.h"
#include "support/gtest_failures.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace {

using launcher_fixture::Click;
using launcher_fixture::Count;
using launcher_fixture::InOrder;
using launcher_fixture::LauncherTest;
using launcher_fixture::Window;
using plat::MouseKind;

// The fake platform logs its calls as narrow strings, while the addresses and titles here are
// UTF-16, so an expected call that carries an address has to be converted before it can be
// compared.
std::string Utf8(const std::u16string& text) { return plat::ToUtf8(text); }

TEST_F(LauncherTest, StartUpRunsItsStepsInOrder) {
  // The log is copied while the modal run is on, so the calls of the clean-up that follows cannot
  // satisfy or spoil the checks on it. The two lists below are matched against this same copy
  // although each leaves out calls that the other names: InOrder checks the order of the calls
  // listed and passes over the rest. That is why separate counts follow for windows, icons and
  // compositions.
  std::vector<std::string> atModal;
  bool launcherSet = false;
  int picture = 0;
  Run([&](CQuorvelDlg& dlg) {
    atModal = fake::Calls();
    picture = fake::SerialOf(dlg.m_pBackground.get());
    launcherSet = dlg.m_loginDlg.m_pLauncher == &dlg;
  });
  // What the player sees, in its order: the launcher with its picture and buttons, then the
  // login dialog on it.
  EXPECT_TRUE(InOrder(atModal, {
      "Window.Create dialog id=102",
      "Window.SetIcon id=102 128",  // big and small, before anything else of the start-up
      "StartGraphics",
      "Window.Move id=102 308,104 1304x832 repaint",
      "Window.MakeLayered id=102",
      "Window.Create input-only id=2001 477,160",
      "Window.SetSize id=2001 162x38",
      "Window.Create input-only id=2002 958,160",
      "Window.SetSize id=2002 162x38",
      "Window.Create input-only id=2003 800,160",
      "Window.SetSize id=2003 157x38",
      "Window.Create input-only id=2004 640,160",
      "Window.SetSize id=2004 157x38",
      "Window.Create input-only id=2005 1060,120",
      "Window.SetSize id=2005 18x18",
      "Window.Create input-only id=2006 1080,120",
      "Window.SetSize id=2006 18x18",
      "Surface.Create 1304x832",
      "Window.UpdateLayered id=102 1304x832",
      "Window.Show id=154 5",
      "Window.Focus id=154",
      "TrayIcon.Add owner=102 id=128 icon=128 [client]",
      "Window.SetTitle id=102 Velmora",
      "RunModal id=102",
  }));
  // The work behind it: the login page is requested, out of sight, while the picture decodes
  // beside it, and has its final size before anything is composed; the installation runs beside
  // the page's load, before the notification icon is added.
  EXPECT_TRUE(InOrder(atModal, {
      "StartGraphics",
      "AsideWork.Start",
      "Image.Decode #" + std::to_string(picture) + " 1304x832",
      "AsideWork.End",
      "Window.Create dialog id=154",
      "WebView.Navigate id=1000 " + Utf8(LandingPageAddress()),
      "AsideWork.Wait",
      "Window.Move id=102 308,104 1304x832 repaint",
      "Window.Move id=154 778,318 660x440 repaint",
      "WebView.Move id=1000 0,0 660x440",
      "Window.MakeLayered id=102",
      "Window.UpdateLayered id=102 1304x832",
      "Window.Show id=154 5",
      "AsideWork.Start",
      "BeginShellObjects",
      "EndShellObjects",
      "AsideWork.End",
      "TrayIcon.Add owner=102 id=128 icon=128 [client]",
  }));
  // This counts in the live log after the run, clean-up included, by the start of the line: the
  // logged call also carries its show command, 5. The composition count below uses the copied log
  // and the full text of the call.
  EXPECT_EQ(Count("Window.Show id=154"), 1u) << "the login dialog shows once, after the composition";
  EXPECT_TRUE(launcherSet);
  EXPECT_EQ(std::count(atModal.begin(), atModal.end(), "Window.UpdateLayered id=102 1304x832"), 1)
      << "one composition at start-up";
  std::vector<std::string> created;
  // rfind with position 0 can match at the very start of the string only, so this is a starts-with
  // test that does not scan the rest of the line.
  for (const std::string& call : atModal)
    if (call.rfind("Window.Create", 0) == 0) created.push_back(call);
  EXPECT_EQ(created.size(), 8u) << "the launcher, six buttons and the login dialog";
  std::vector<std::string> icons;
  for (const std::string& call : atModal)
    if (call.rfind("Window.SetIcon", 0) == 0) icons.push_back(call);
  EXPECT_EQ(icons, std::vector<std::string>{"Window.SetIcon id=102 128"}) << "the login dialog has none of its own";
}

TEST_F(LauncherTest, LauncherWindowIsTheTemplateWithATaskbarButton) {
  Run([](CQuorvelDlg& dlg) {
    fake::FakeWindow* w = Window(102);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dlg.GetWindow(), w);
    EXPECT_EQ(w->params().kind, plat::WindowKind::kDialog);
    EXPECT_TRUE(w->params().taskbar);
    EXPECT_EQ(w->params().parent, nullptr);
    EXPECT_EQ(w->title(), u"Velmora");
    fake::FakeWindow* login = Window(154);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->params().parent, w) << "owned by the launcher";
    // The parameters keep what the window was created with, while IsVisible tells its present
    // state. The pair shows that the dialog was created hidden and shown later, so the player does
    // not see it at a place it is about to leave.
    EXPECT_FALSE(login->params().visible) << "hidden until placed";
    EXPECT_TRUE(login->IsVisible());
    for (int id = 2001; id <= 2006; ++id) {
      ASSERT_NE(Window(id), nullptr);
      EXPECT_EQ(Window(id)->params().parent, w);
      EXPECT_EQ(Window(id)->params().kind, plat::WindowKind::kInputOnly);
    }
  });
}

// The stored flag decides how self-installation runs: with it, the flag is neither read again
// nor written.
TEST_F(LauncherTest, SelfInstallationTakesTheStoredFlag) {
  const struct {
    bool stored;
    size_t flagWrites;
  } cases[] = {{false, 1}, {true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // The fixture is set up again by hand for each case, because GoogleTest does so once for the
    // whole test. Without it a flag stored or a call logged by one case would carry over into the
    // next.
    SetUp();
    if (c.stored) ASSERT_TRUE(MarkInstalled());
    // Storing the flag for the second case must not count as a write made by the start-up, so the
    // log is emptied between that preparation and the run.
    fake::Calls().clear();
    Run([](CQuorvelDlg&) {});
    EXPECT_EQ(Count("RegSet Installed"), c.flagWrites);
    EXPECT_EQ(Count("CopyNewFile"), 1u) << "the program copy is made on every start";
  }
}

// The expected corner is half of what the work area's size leaves over: x = (width - 1304) / 2 and
// y = (height - 832) / 2, with the origin of the work area not entering the sum. For 1860 x 1040
// that gives 556 / 2 = 278 and 208 / 2 = 104. The subtraction comes before the division, and the
// division truncates toward zero: 1301 gives -3 / 2 = -1, and 1303 gives -1 / 2 = 0, where
// rounding down would give -2 and -1.
TEST_F(LauncherTest, PlacementOnTheWorkArea) {
  const struct {
    const char* what;
    plat::Rect work;
    int x, y;
  } cases[] = {
      {"bottom panel", {0, 0, 1920, 1040}, 308, 104},
      {"taskbar on the left", {60, 0, 1860, 1040}, 278, 104},
      {"panel at the top", {0, 40, 1920, 1040}, 308, 104},
      {"taskbar on the right", {0, 0, 1860, 1080}, 278, 124},
      {"odd spans truncate", {0, 0, 1921, 1041}, 308, 104},
      {"narrower and lower than the picture", {0, 0, 1024, 768}, -140, -32},
      {"negative halves truncate toward zero", {0, 0, 1301, 829}, -1, -1},
      {"one pixel short", {0, 0, 1303, 831}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fake::GetState().workArea = c.work;
    Run([&](CQuorvelDlg&) {
      EXPECT_EQ(Window(102)->GetRect(), (plat::Rect{c.x, c.y, 1304, 832}));
      // The login dialog sits at a fixed offset from the launcher's corner, whatever the work
      // area: with the launcher at 308,104 it lands on 778,318. The page inside it is measured
      // from the dialog itself, so its rectangle stays at 0,0 in each case.
      EXPECT_EQ(Window(154)->GetRect(), (plat::Rect{c.x + 470, c.y + 214, 660, 440}));
      EXPECT_EQ(launcher_fixture::LoginPage()->GetRect(), (plat::Rect{0, 0, 660, 440}));
    });
  }
}

// Without its picture the launcher measures 0 x 0 and goes on with its start-up.
TEST_F(LauncherTest, AMissingPictureLeavesAnEmptyLauncher) {
  fake::GetState().pngResources.erase(153);
  Run([](CQuorvelDlg&) {
    // With a picture of 0 x 0 nothing is subtracted before halving, so the corner is the middle of
    // the 1920 x 1040 work area, 960,520. The sums show where that comes from: the usual corner
    // plus half of 1304 and half of 832.
    EXPECT_EQ(Window(102)->GetRect(), (plat::Rect{308 + 652, 104 + 416, 0, 0}));
    EXPECT_NE(Window(154), nullptr);
    EXPECT_EQ(Count("TrayIcon.Add"), 1u);
  });
}

TEST_F(LauncherTest, DraggingTheSurfaceMovesTheLauncherAndTheLoginDialogFollows) {
  Run([](CQuorvelDlg&) {
    fake::FakeWindow* launcher = Window(102);
    fake::Calls().clear();
    launcher->Mouse(MouseKind::kLeftDown, 200, 700);
    // Full-window dragging is on before the move loop starts, so that the login dialog follows
    // at every step of the drag.
    EXPECT_EQ(fake::Calls(), (std::vector<std::string>{"EnableFullWindowDrag", "Window.BeginMoveDrag id=102 200,700"}));
    // The other mouse events are sent one at a time against an emptied log, so that a failure
    // names the kind that wrongly started a drag or did other work.
    for (MouseKind other : {MouseKind::kRightDown, MouseKind::kMove, MouseKind::kLeftUp, MouseKind::kRightUp}) {
      fake::Calls().clear();
      launcher->Mouse(other, 200, 700);
      EXPECT_TRUE(fake::Calls().empty()) << int(other);
    }
    const plat::Point moves[] = {{100, 50}, {-300, 900}, {101, 50}, {0, 0}};
    fake::Calls().clear();
    for (plat::Point to : moves) {
      // Each move is checked right after it is made, not at the end, so a login dialog that
      // catches up late would fail. For the move to -300,900 it has to be at 170,1114; positions
      // off the screen are not clamped.
      launcher->UserMove({to.x, to.y, 1304, 832});
      EXPECT_EQ(Window(154)->GetRect(), (plat::Rect{to.x + 470, to.y + 214, 660, 440}));
    }
    // Four moves give four placements, so one step of a drag repositions the login dialog once.
    EXPECT_EQ(Count("Window.SetPosition id=154"), 4u);
    EXPECT_EQ(Count("Surface.Create"), 0u) << "a move never composes";
    EXPECT_EQ(Count("Window.UpdateLayered"), 0u);
  });
}

TEST_F(LauncherTest, EnterEscAndCloseDoNothing) {
  Run([](CQuorvelDlg& dlg) {
    fake::Calls().clear();
    dlg.OnOK();
    dlg.OnCancel();
    // The login dialog's handler is reached through its window, as it is a dialog of its own with
    // its own Enter and Esc. An empty log rules out a hidden or destroyed window as well as an
    // ended modal run, since those calls are logged too.
    Window(154)->handler()->OnOK();
    Window(154)->handler()->OnCancel();
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_TRUE(Window(102)->IsVisible());
    EXPECT_TRUE(Window(154)->IsVisible());
  });
}

TEST_F(LauncherTest, Commands) {
  const std::string ask = "MessageBox owner=102 [你确定要退出微端？] [登录器] 4";
  // The commands go by button id. 2001 and 2004 lead to the same address. The exit button, 2006,
  // appears twice because the answer decides: Yes adds QuitProgram after the question, No leaves
  // the question as the sole effect.
  const struct {
    int command;
    int answer;  // 0: no question is expected
    std::vector<std::string> calls;
  } cases[] = {
      {2001, 0, {"OpenInDefaultHandler " + Utf8(OfficialSiteAddress())}},
      {2002, 0, {"OpenInDefaultHandler " + Utf8(PayPageAddress())}},
      {2003, 0, {"OpenInDefaultHandler " + Utf8(ServicePageAddress())}},
      {2004, 0, {"OpenInDefaultHandler " + Utf8(OfficialSiteAddress())}},
      {2005, 0, {"Window.Show id=102 6"}},
      {2006, plat::kAnswerYes, {ask, "QuitProgram"}},
      {2006, plat::kAnswerNo, {ask}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    SCOPED_TRACE(c.answer);
    SetUp();
    Run([&](CQuorvelDlg&) {
      // The answer has to be queued before the click, since the question is asked and answered
      // within it.
      if (c.answer) fake::GetState().messageAnswers.push_back(c.answer);
      fake::Calls().clear();
      Click(c.command);
      // A click also changes the button's look, which composes the launcher and fills the log with
      // drawing calls. Just the calls with an effect outside the drawing are kept, including
      // EndModal and Window.Destroy, which no case expects, so that an exit taking the window down
      // directly would be noticed.
      std::vector<std::string> seen;
      for (const std::string& call : fake::Calls())
        if (call.rfind("OpenInDefaultHandler", 0) == 0 || call.rfind("MessageBox", 0) == 0 ||
            call.rfind("QuitProgram", 0) == 0 || call.rfind("EndModal", 0) == 0 ||
            call.rfind("Window.Show", 0) == 0 || call.rfind("Window.Destroy", 0) == 0)
          seen.push_back(call);
      EXPECT_EQ(seen, c.calls);
      EXPECT_NE(Window(102), nullptr) << "the window lives until the modal run has ended";
    });
  }
  // The pay page goes out bare, without any login value.
  EXPECT_EQ(PayPageAddress().find(u'?'), std::u16string::npos);
}

TEST_F(LauncherTest, MinimisingTakesTheLauncherDown) {
  Run([](CQuorvelDlg&) {
    Click(2005);
    EXPECT_TRUE(Window(102)->IsMinimised());
    fake::Calls().clear();
    // The window is restored by a direct call, as the system would do it. The layered surface set
    // at the last composition is still valid, so coming back needs no new one.
    Window(102)->Show(plat::ShowCommand::kRestore);
    EXPECT_FALSE(Window(102)->IsMinimised());
    EXPECT_EQ(Count("Surface.Create"), 0u);
  });
}

// A press of the notification icon's left button shows and hides the game window once one
// exists; nothing else of the icon does anything.
TEST_F(LauncherTest, TrayIconBeforeAndAfterTheHandOff) {
  Run([](CQuorvelDlg& dlg) {
    EXPECT_EQ(fake::TrayIcons().at(128), u"client");
    const MouseKind inert[] = {MouseKind::kLeftUp, MouseKind::kLeftDouble, MouseKind::kRightDown,
                               MouseKind::kRightUp, MouseKind::kRightDouble, MouseKind::kMove};
    fake::Calls().clear();
    for (MouseKind kind : inert) EXPECT_TRUE(fake::TrayMouse(128, kind));
    // The left press is the one event that acts later on, but with no game window yet it must
    // leave both the log and the shown flag alone. A flag flipped here would be out of step with
    // the game window from the moment it appears.
    EXPECT_TRUE(fake::TrayMouse(128, MouseKind::kLeftDown)) << "before the hand-off";
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_TRUE(ShownFlag());

    // The login page's attempt to go to the game address is the hand-off: from it come the game
    // dialog and its window, which the rest of the test needs.
    ASSERT_TRUE(launcher_fixture::LoginPage()->RaiseBeforeNavigate(launcher_fixture::kGameAddress));
    ASSERT_NE(dlg.m_pGameDlg, nullptr);
    fake::FakeWindow* game = Window(launcher_fixture::kGameWindowId);
    ASSERT_NE(game, nullptr);

    // The steps run on one window and build on each other, beginning with a shown game. Steps two
    // to four are the rest of a double-click: its second press arrives as kLeftDouble, not
    // kLeftDown, so a double-click toggles once and leaves the game hidden. Calls are compared as
    // a whole, so an empty list means that nothing at all was logged.
    const struct {
      MouseKind kind;
      bool shownAfter;
      std::vector<std::string> calls;
    } steps[] = {
        {MouseKind::kLeftDown, false, {"Window.Show id=174 0", "MuteProgram 1"}},
        {MouseKind::kLeftUp, false, {}},
        {MouseKind::kLeftDouble, false, {}},  // the second press of a double-click
        {MouseKind::kLeftUp, false, {}},
        {MouseKind::kRightDown, false, {}},
        {MouseKind::kRightUp, false, {}},
        {MouseKind::kRightDouble, false, {}},
        {MouseKind::kMove, false, {}},
        {MouseKind::kLeftDown, true, {"Window.Show id=174 5", "MuteProgram 0"}},
        {MouseKind::kLeftDown, false, {"Window.Show id=174 0", "MuteProgram 1"}},
        {MouseKind::kLeftDown, true, {"Window.Show id=174 5", "MuteProgram 0"}},
    };
    int n = 0;
    for (const auto& s : steps) {
      SCOPED_TRACE(n++);
      fake::Calls().clear();
      EXPECT_TRUE(fake::TrayMouse(128, s.kind));
      EXPECT_EQ(fake::Calls(), s.calls);
      EXPECT_EQ(ShownFlag(), s.shownAfter);
      EXPECT_EQ(game->IsVisible(), s.shownAfter);
    }
    // The flag is shared: a toggle from elsewhere (the boss key) and the icon take turns.
    ToggleShownFlag(*game);
    // The last step left the game shown, so the toggle from elsewhere hides it, and the next press
    // of the icon must show it. An icon with a state of its own would try to hide it a second
    // time.
    EXPECT_FALSE(game->IsVisible());
    fake::TrayMouse(128, MouseKind::kLeftDown);
    EXPECT_TRUE(game->IsVisible());
    EXPECT_FALSE(Window(102)->IsVisible()) << "the icon never shows the launcher again";
  });
}

// Another start of the program brings this copy's window forward: the launcher before the
// hand-off, the game window after it. A hidden game comes back through the shown flag, as the
// boss key and the tray bring it back, so the next toggle hides it again.
TEST_F(LauncherTest, AnotherStartBringsTheWindowForward) {
  Run([](CQuorvelDlg& dlg) {
    // The lambda's deduced return type makes this a copy of the log, so a result stays intact when
    // the next call empties the log.
    const auto bringForward = [&dlg] {
      fake::Calls().clear();
      dlg.BringForward();
      return fake::Calls();
    };
    using Calls = std::vector<std::string>;
    EXPECT_EQ(bringForward(), (Calls{"BringToFront id=102", "Window.Show id=102 5"})) << "the launcher";
    Click(kLauncherMinimize);
    ASSERT_TRUE(Window(102)->IsMinimised());
    // The show command depends on the window's state: a minimised window gets 9, which restores
    // it, and one that is not minimised gets 5.
    EXPECT_EQ(bringForward(), (Calls{"BringToFront id=102", "Window.Show id=102 9"})) << "a minimised launcher";
    EXPECT_FALSE(Window(102)->IsMinimised());

    ASSERT_TRUE(launcher_fixture::LoginPage()->RaiseBeforeNavigate(launcher_fixture::kGameAddress));
    fake::FakeWindow* game = Window(launcher_fixture::kGameWindowId);
    ASSERT_NE(game, nullptr);
    // The checks at the end of the loop double as the starting point of the next step: a shown
    // game that is not minimised. In the two hidden cases the flag is toggled first, which shows
    // the window and lifts the mute, and the window is brought to the front after that; the second
    // Window.Show is part of bringing it forward.
    const struct {
      const char* name;
      std::function<void()> before;
      Calls calls;
    } steps[] = {
        {"the game window", [] {}, {"BringToFront id=174", "Window.Show id=174 5"}},
        {"the game hidden by the boss key", [game] { ToggleShownFlag(*game); },
         {"Window.Show id=174 5", "MuteProgram 0", "BringToFront id=174", "Window.Show id=174 5"}},
        {"the game hidden by the tray", [] { fake::TrayMouse(128, MouseKind::kLeftDown); },
         {"Window.Show id=174 5", "MuteProgram 0", "BringToFront id=174", "Window.Show id=174 5"}},
        // Coming back maximized, it lays itself out on the work area again.
        {"the game minimised", [&dlg] { dlg.m_pGameDlg->OnCommand(kCmdMinimize); },
         {"BringToFront id=174", "Window.Show id=174 9", "WorkAreaOf id=174 0,0 1920x1040"}},
    };
    for (const auto& s : steps) {
      SCOPED_TRACE(s.name);
      s.before();
      Calls calls = bringForward();
      // Calls beyond the expected ones are cut off, so what the game window does after these first
      // steps, such as its layout, is left open. The minimum keeps a log that is too short from
      // being padded with empty strings.
      calls.resize(std::min(calls.size(), s.calls.size()));
      EXPECT_EQ(calls, s.calls);
      EXPECT_TRUE(ShownFlag());
      EXPECT_TRUE(game->IsVisible());
      EXPECT_FALSE(game->IsMinimised());
      EXPECT_FALSE(Window(102)->IsVisible()) << "the launcher stays hidden";
    }
    // One toggle has to hide the game. Had it been shown without the flag being set, this toggle
    // would merely set the flag and leave the window on the screen.
    ToggleShownFlag(*game);
    EXPECT_FALSE(game->IsVisible()) << "the flag still says what the player sees";
  });
}

TEST_F(LauncherTest, NoNotificationAreaLeavesTheRestWorking) {
  fake::GetState().trayRefused = true;
  Run([](CQuorvelDlg& dlg) {
    EXPECT_EQ(dlg.m_nid, nullptr);
    // The title is set after the icon is added in the start-up order, so its presence shows that
    // the refusal did not cut the start-up short.
    EXPECT_EQ(Window(102)->title(), u"Velmora");
  });
}

// Whether the hide button may hide the game follows what the player can see: an icon that no
// tray shows yet (the panel starts after the program, or restarts) is no way back, and one that
// a tray takes up later is. Without a boss key the button minimises until then.
TEST_F(LauncherTest, TheHideButtonHidesOnlyWhileATrayShowsTheIcon) {
  // This differs from a refused icon: here the icon is added and m_nid is set, but no tray
  // displays it, so TrayIconPresent is false.
  fake::GetState().trayShown = false;
  Run([](CQuorvelDlg& dlg) {
    ASSERT_NE(dlg.m_nid, nullptr) << "the icon waits for a tray";
    EXPECT_FALSE(TrayIconPresent());
    ASSERT_TRUE(launcher_fixture::LoginPage()->RaiseBeforeNavigate(launcher_fixture::kGameAddress));
    ASSERT_NE(dlg.m_pGameDlg, nullptr);
    // A registered boss key would be another way to bring the game back. Its absence is checked
    // first, so that the tray alone decides in the steps below.
    ASSERT_FALSE(dlg.m_pGameDlg->m_bHotkeyRegistered);
    fake::FakeWindow* game = Window(launcher_fixture::kGameWindowId);
    const std::string minimise = "Window.Show id=174 6", hide = "Window.Show id=174 0";
    // The order matters: the second step leaves the game hidden, and the third uses the icon,
    // while the tray still shows it, to bring the game back before the tray goes.
    const struct {
      const char* name;
      std::function<void()> before;
      std::string shows;
      bool shownAfter;
    } steps[] = {
        {"no tray yet", [] {}, minimise, true},
        {"a tray comes up", [] { fake::ShowTray(true); }, hide, false},
        {"the icon brings it back, the tray goes", [] {
           fake::TrayMouse(128, MouseKind::kLeftDown);
           fake::ShowTray(false);
         }, minimise, true},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.name);
      step.before();
      // Each press starts from a shown window, also after the step that minimised it. The log is
      // emptied afterwards, so this call is not taken for the button's own.
      game->Show(plat::ShowCommand::kShow);
      fake::Calls().clear();
      dlg.m_pGameDlg->OnCommand(kCmdHide);
      EXPECT_EQ(Count(step.shows), 1u);
      EXPECT_EQ(ShownFlag(), step.shownAfter);
      // A minimised window still counts as visible, so after minimising both the flag and
      // IsVisible are true; after hiding both are false.
      EXPECT_EQ(game->IsVisible(), step.shownAfter) << "the flag and the screen disagree";
    }
  });
  EXPECT_FALSE(TrayIconPresent()) << "the icon is gone with the launcher";
}

// ---------------------------------------------------------------------------------------------
// Composition

// What one composition drew, as (picture serial, place) in drawing order.
std::vector<std::string> Drawn(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  // The prefix also matches Canvas.DrawImageF, the call that draws the buttons, so the result
  // holds the background as well as the buttons. A composition with six visible buttons gives
  // seven entries, the background at index 0.
  for (const std::string& call : calls)
    if (call.rfind("Canvas.DrawImage", 0) == 0) out.push_back(call);
  return out;
}

// The place comes from the button's window and the picture from the slot the caller names, not
// from the button's current look. A button drawn in a stale look therefore gives a different
// serial and fails the comparison.
std::string DrawOf(const CLayeredButton& button, int slot) {
  plat::Rect r = button.GetWindow()->GetRect();
  return "Canvas.DrawImageF #" + std::to_string(fake::SerialOf(button.StateImage(slot))) + " " +
         std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

std::string Background(const CQuorvelDlg& dlg) {
  return "Canvas.DrawImage #" + std::to_string(fake::SerialOf(dlg.m_pBackground.get())) + " 0,0 1304x832";
}

TEST_F(LauncherTest, StartUpComposesPictureThenButtonsInRegistrationOrder) {
  Run([](CQuorvelDlg& dlg) {
    std::vector<CLayeredButton*> order(dlg.m_buttons.begin(), dlg.m_buttons.end());
    ASSERT_EQ(order.size(), 6u);
    const int ids[] = {2001, 2002, 2003, 2004, 2005, 2006};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(order[i]->GetWindow()->Id(), ids[i]);
      // The listener is the way from a button to the launcher: a change of look asks it for a new
      // composition.
      EXPECT_EQ(order[i]->m_pRenderListener, static_cast<IRenderListener*>(&dlg));
    }
    std::vector<std::string> expected{Background(dlg)};
    for (CLayeredButton* b : order) expected.push_back(DrawOf(*b, CLayeredButton::kNormal));
    // The log is not emptied before this, so it covers the whole start-up; a second composition
    // would add seven more draws and fail.
    EXPECT_EQ(Drawn(fake::Calls()), expected);
  });
}

TEST_F(LauncherTest, HoverOnAndOffComposesExactlyTwice) {
  Run([](CQuorvelDlg& dlg) {
    fake::Calls().clear();
    fake::FakeWindow* button = Window(2001);
    button->Mouse(MouseKind::kMove, 5, 5);
    button->Mouse(MouseKind::kMove, 6, 5);
    button->Mouse(MouseKind::kHover, 6, 5);
    // This copy ends before the pointer leaves. The two moves and the hover together may draw
    // seven images, which is one composition, so repeated moves over a button cost nothing extra.
    std::vector<std::string> first = fake::Calls();
    button->Mouse(MouseKind::kMove, 7, 5);
    button->Mouse(MouseKind::kLeave, 0, 0);
    EXPECT_EQ(Count("Surface.Create 1304x832"), 2u);
    EXPECT_EQ(Count("Window.UpdateLayered id=102 1304x832"), 2u);
    EXPECT_EQ(Count("Surface.Destroy"), 2u) << "nothing of a composition survives it";
    std::vector<std::string> hoverDraws = Drawn(first);
    ASSERT_EQ(hoverDraws.size(), 7u);
    EXPECT_EQ(hoverDraws[0], Background(dlg));
    EXPECT_EQ(hoverDraws[1], DrawOf(*dlg.m_pBtnOfficialSite, CLayeredButton::kHover));
    EXPECT_EQ(hoverDraws[2], DrawOf(*dlg.m_pBtnTopUp, CLayeredButton::kNormal));
  });
}

TEST_F(LauncherTest, PressAndReleaseComposeEachLook) {
  Run([](CQuorvelDlg& dlg) {
    // The release at the end is a click on the exit button, which asks its question. The queued No
    // lets the run go on.
    fake::GetState().messageAnswers.push_back(plat::kAnswerNo);
    fake::FakeWindow* button = Window(2006);
    // The button is put in its hover look before the log is emptied, so that the draws that follow
    // belong to the press alone.
    button->Mouse(MouseKind::kHover, 5, 5);
    fake::Calls().clear();
    button->Mouse(MouseKind::kLeftDown, 5, 5);
    std::vector<std::string> pressed = Drawn(fake::Calls());
    ASSERT_EQ(pressed.size(), 7u);
    EXPECT_EQ(pressed[6], DrawOf(*dlg.m_pBtnExit, CLayeredButton::kPressed));
    fake::Calls().clear();
    button->Mouse(MouseKind::kLeftUp, 5, 5);
    std::vector<std::string> released = Drawn(fake::Calls());
    ASSERT_EQ(released.size(), 7u);
    // The pointer is still over the button on release, so the look goes back to hover, not to
    // normal. Seven draws mean that the release composed once, question included.
    EXPECT_EQ(released[6], DrawOf(*dlg.m_pBtnExit, CLayeredButton::kHover));
  });
}

TEST_F(LauncherTest, AnInvisibleButtonIsNotDrawnButStillSendsItsCommand) {
  Run([](CQuorvelDlg& dlg) {
    // This is the button's own flag, read when composing; its window is untouched and still
    // receives the mouse.
    dlg.m_pBtnService->m_bVisible = false;
    fake::Calls().clear();
    Window(2001)->Mouse(MouseKind::kHover, 1, 1);
    std::vector<std::string> draws = Drawn(fake::Calls());
    EXPECT_EQ(draws.size(), 6u);
    // The missing button is recognised by its place, 800,160, since the serials of the pictures
    // are not fixed numbers. The spaces on both sides keep the text from matching inside a longer
    // coordinate.
    for (const std::string& d : draws) EXPECT_EQ(d.find(" 800,160 "), std::string::npos) << d;

    fake::Calls().clear();
    Window(2003)->Mouse(MouseKind::kHover, 1, 1);
    EXPECT_EQ(Count("Window.UpdateLayered"), 1u) << "its own look change still composes";
    Click(2003);
    EXPECT_EQ(fake::CallsStartingWith("OpenInDefaultHandler"),
              std::vector<std::string>{"OpenInDefaultHandler " + Utf8(ServicePageAddress())});
  });
}

TEST_F(LauncherTest, AButtonWithoutListenerChangesItsLookWithoutComposition) {
  Run([](CQuorvelDlg& dlg) {
    dlg.m_pBtnTopUp->m_pRenderListener = nullptr;
    fake::Calls().clear();
    Window(2002)->Mouse(MouseKind::kHover, 1, 1);
    // The button switches its picture by itself; the listener is needed just to bring the change
    // to the screen.
    EXPECT_EQ(dlg.m_pBtnTopUp->CurrentImage(), dlg.m_pBtnTopUp->StateImage(CLayeredButton::kHover));
    Window(2002)->Mouse(MouseKind::kLeave, 1, 1);
    EXPECT_EQ(Count("Surface.Create"), 0u);
    EXPECT_EQ(Count("Window.UpdateLayered"), 0u);
  });
}

TEST_F(LauncherTest, AButtonRegisteredTwiceDrawsTwiceAtTheSamePlace) {
  Run([](CQuorvelDlg& dlg) {
    dlg.RegisterButton(dlg.m_pBtnTopUp.get());
    fake::Calls().clear();
    EXPECT_TRUE(dlg.ComposeLayeredWindow());
    std::vector<std::string> draws = Drawn(fake::Calls());
    // The list keeps duplicates: the background, six buttons and the repeated one make eight
    // draws. The first registration stays at index 2 and the second comes last, at index 7.
    ASSERT_EQ(draws.size(), 8u);
    EXPECT_EQ(draws[2], DrawOf(*dlg.m_pBtnTopUp, CLayeredButton::kNormal));
    EXPECT_EQ(draws[7], draws[2]);
  });
  // The clean-up meets the same button twice in the list, and the second meeting must not destroy
  // its window again.
  EXPECT_EQ(Count("Window.Destroy id=2002"), 1u) << "taken down once";
}

TEST_F(LauncherTest, RenderRequestComposesAndAnswersWithTheUpdate) {
  Run([](CQuorvelDlg& dlg) {
    fake::Calls().clear();
    EXPECT_TRUE(dlg.OnRenderRequest(nullptr)) << "the sender is not looked at";
    EXPECT_EQ(Count("Window.UpdateLayered id=102 1304x832"), 1u);
  });
}

TEST_F(LauncherTest, ThousandsOfCompositionsLeaveNothingBehind) {
  Run([](CQuorvelDlg&) {
    int images = fake::GetState().liveImages;
    fake::Calls().clear();
    for (int i = 0; i < 2000; ++i) {
      // The index walks through the six buttons in turn, 2001 to 2006. A hover and a leave compose
      // once each, so 2000 rounds make 4000 surfaces, and as many must be destroyed.
      Window(2001 + i % 6)->Mouse(MouseKind::kHover, 1, 1);
      Window(2001 + i % 6)->Mouse(MouseKind::kLeave, 1, 1);
    }
    EXPECT_EQ(Count("Surface.Create"), 4000u);
    EXPECT_EQ(Count("Surface.Destroy"), 4000u);
    EXPECT_EQ(fake::GetState().liveImages, images);
  });
}

// ---------------------------------------------------------------------------------------------
// Clean-up

TEST_F(LauncherTest, DestroyWindowOrder) {
  // Declared outside the run, the button outlives the launcher, so its state can be looked at
  // after the clean-up.
  CLayeredButton outsider;  // registered by someone else: it only stops asking
  int background = 0;
  uintptr_t token = 0;
  // The outsider's own font outlives the drawing library, which the fake reports; that is this
  // test's doing, and the one report.
  std::vector<std::string> misuses = gtest_failures::FailuresOf([&] {
    Run([&](CQuorvelDlg& dlg) {
      outsider.Create(u"", 0x50000000, {0, 0, 1, 1}, dlg.GetWindow(), 77);
      dlg.RegisterButton(&outsider);
      background = fake::SerialOf(dlg.m_pBackground.get());
      // The token is noted during the run, because the clean-up is checked for stopping the
      // graphics with this very value.
      token = g_gdiplusToken;
      // A button in its hover look when the run ends.
      Window(2001)->Mouse(MouseKind::kHover, 1, 1);
    });
  });
  ASSERT_EQ(misuses.size(), 1u);
  EXPECT_NE(misuses[0].find("0 images, 1 fonts, 0 surfaces"), std::string::npos) << misuses[0];
  std::vector<std::string> calls = fake::Calls();
  auto end = std::find(calls.begin(), calls.end(), "RunModal.End id=102");
  ASSERT_NE(end, calls.end());
  // The log is cut at the end of the modal run, so start-up calls and the hover's composition
  // cannot be mistaken for clean-up. The buttons and the background have to go before
  // StopGraphics, as the fake reports drawing objects still alive at that point; the outsider's
  // font is the one it finds.
  std::vector<std::string> after(end, calls.end());
  EXPECT_TRUE(InOrder(after, {"AsideWork.Wait",  // the installation has ended before anything goes
                              "Window.Destroy id=2001", "Window.Destroy id=2002", "Window.Destroy id=2003",
                              "Window.Destroy id=2004", "Window.Destroy id=2005", "Window.Destroy id=2006",
                              "Image.Destroy #" + std::to_string(background), "StopGraphics " + std::to_string(token),
                              "TrayIcon.Remove id=128", "Window.Destroy id=154", "Window.Destroy id=102"}));
  EXPECT_EQ(std::count(after.begin(), after.end(), "Surface.Create 1304x832"), 0) << "no composition while taken down";
  // The launcher takes itself out of a button it does not own, which would otherwise ask a dialog
  // that is gone when its look next changes.
  EXPECT_EQ(outsider.m_pRenderListener, nullptr);
  EXPECT_NE(outsider.GetWindow(), nullptr) << "not the launcher's to destroy";
  EXPECT_TRUE(fake::TrayIcons().empty());
  EXPECT_EQ(fake::GetState().liveImages, 0);
  EXPECT_EQ(fake::GetState().liveBrushes, 0);
  EXPECT_TRUE(fake::WebViews().empty());
}

TEST_F(LauncherTest, TheModalRunEndsWithTheProgram) {
  fake::GetState().messageAnswers.push_back(plat::kAnswerYes);
  // The dialog is run directly here, not through the fixture's Run, because the test needs the
  // value DoModal returns and the state of the dialog object afterwards.
  CQuorvelDlg dlg;
  fake::GetState().onModal = [](plat::Window&) {
    Click(2006);
    // The fake's run ends when asked to quit; a real one leaves its loop.
    return fake::CallsStartingWith("QuitProgram").size() == 1 ? -1 : 0;
  };
  // The hook's value becomes the result of DoModal, so -1 also shows that the click led to exactly
  // one request to quit. The object is still in scope at this point, so its window was taken down
  // by DoModal and not by the destructor.
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_EQ(dlg.GetWindow(), nullptr);
  EXPECT_EQ(fake::FindWindow(102), nullptr);
}

}  // namespace
