// The game window's frame on the fake platform: start-up, the work area, the hit test, the edge
// drag, the move loop, double-clicks, right presses, the label and the window's lifetime.
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "game/frame_sizing.h"
#include "game_fixture.h"

namespace {

using game_fixture::GameTest;
using plat::CursorKind;
using plat::MouseKind;

// ---------------------------------------------------------------------------------------------
// Pure geometry

TEST(GameFrameGeometry, HitTestTable) {
  // Each zone is five pixels deep. With W = 1000 the left one ends at x = 4 and the right one runs
  // from 995 to 999. A corner is where two zones overlap, so (4, 4) gives mode 5 while (5, 5)
  // gives none. Modes 1 to 4 are left, right, top and bottom; 5 to 8 are top-left, top-right,
  // bottom-left and bottom-right.
  const int W = 1000, H = 800;
  const struct {
    int x, y, mode;
    CursorKind cursor;
  } cases[] = {
      // Corners win over edges.
      {2, 2, 5, CursorKind::kSizeNWSE},
      {0, 0, 5, CursorKind::kSizeNWSE},
      {2, H - 1, 7, CursorKind::kSizeNESW},
      {W - 1, 1, 6, CursorKind::kSizeNESW},
      {W - 1, H - 1, 8, CursorKind::kSizeNWSE},
      {4, 4, 5, CursorKind::kSizeNWSE},
      {W - 5, H - 5, 8, CursorKind::kSizeNWSE},
      {4, H - 5, 7, CursorKind::kSizeNESW},
      {W - 5, 4, 6, CursorKind::kSizeNESW},
      // Edges: x = 5 is outside the left zone, x = W - 5 inside the right one.
      {4, 400, 1, CursorKind::kSizeWE},
      {5, 400, 0, CursorKind::kArrow},
      {W - 5, 400, 2, CursorKind::kSizeWE},
      {W - 6, 400, 0, CursorKind::kArrow},
      {500, 4, 3, CursorKind::kSizeNS},
      {500, 5, 0, CursorKind::kArrow},
      {500, H - 5, 4, CursorKind::kSizeNS},
      {500, H - 6, 0, CursorKind::kArrow},
      {5, 5, 0, CursorKind::kArrow},
      // Outside the client area, as under a held capture.
      {-3, 400, 1, CursorKind::kSizeWE},
      {W + 10, H + 10, 8, CursorKind::kSizeNWSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    // The cursor is derived from the mode alone, so feeding the returned mode into the second
    // function checks the pair as a hover uses it.
    int mode = ResizeModeAt(c.x, c.y, W, H);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(CursorOfResizeMode(mode), c.cursor);
  }
}

TEST(GameFrameGeometry, EdgeDragTable) {
  // The pointer's distance from the anchor is added to the dragged edge: in "right to 971
  // accepted" the right edge goes to 1000 + (970 - 999) = 971. Pointer and anchor are relative to
  // the window. After an accepted right or bottom step the anchor follows the pointer on that
  // axis; after a left or top step it stays, because the window's origin has moved along with the
  // pointer. A refused axis keeps its anchor, so the next step is measured from the last accepted
  // position.
  const struct {
    const char* name;
    int mode;
    plat::Point anchor, pointer;
    EdgeRect before;
    bool move;
    EdgeRect after;
    plat::Point anchorAfter;
  } cases[] = {
      // Width and height: exactly 970 (700) refused, 971 (701) accepted.
      {"right to 970 refused", 2, {999, 300}, {969, 300}, {0, 0, 1000, 800}, false, {0, 0, 1000, 800}, {999, 300}},
      {"right to 971 accepted", 2, {999, 300}, {970, 300}, {0, 0, 1000, 800}, true, {0, 0, 971, 800}, {970, 300}},
      {"975 less 5: nothing", 2, {974, 300}, {969, 300}, {0, 0, 975, 800}, false, {0, 0, 975, 800}, {974, 300}},
      {"975 less 4: 971", 2, {974, 300}, {970, 300}, {0, 0, 975, 800}, true, {0, 0, 971, 800}, {970, 300}},
      {"left to 970 refused", 1, {2, 300}, {32, 300}, {100, 50, 1100, 850}, false, {100, 50, 1100, 850}, {2, 300}},
      {"left to 971 accepted", 1, {2, 300}, {31, 300}, {100, 50, 1100, 850}, true, {129, 50, 1100, 850}, {2, 300}},
      {"left grows", 1, {2, 300}, {-48, 300}, {100, 50, 1100, 850}, true, {50, 50, 1100, 850}, {2, 300}},
      {"top to 700 refused", 3, {500, 2}, {500, 102}, {0, 0, 1000, 800}, false, {0, 0, 1000, 800}, {500, 2}},
      {"top to 701 accepted", 3, {500, 2}, {500, 101}, {0, 0, 1000, 800}, true, {0, 99, 1000, 800}, {500, 2}},
      {"bottom to 700 refused", 4, {500, 798}, {500, 698}, {0, 0, 1000, 800}, false, {0, 0, 1000, 800}, {500, 798}},
      {"bottom to 701 accepted", 4, {500, 798}, {500, 699}, {0, 0, 1000, 800}, true, {0, 0, 1000, 701}, {500, 699}},
      {"bottom grows", 4, {500, 798}, {500, 848}, {0, 0, 1000, 800}, true, {0, 0, 1000, 850}, {500, 848}},
      // A window already below the minimum grows only when one step takes it past the minimum.
      {"small: right +1 refused", 2, {899, 300}, {900, 300}, {0, 0, 900, 650}, false, {0, 0, 900, 650}, {899, 300}},
      {"small: right +70 refused", 2, {899, 300}, {969, 300}, {0, 0, 900, 650}, false, {0, 0, 900, 650}, {899, 300}},
      {"small: right +71 accepted", 2, {899, 300}, {970, 300}, {0, 0, 900, 650}, true, {0, 0, 971, 650}, {970, 300}},
      {"small: bottom +50 refused", 4, {400, 649}, {400, 699}, {0, 0, 900, 650}, false, {0, 0, 900, 650}, {400, 649}},
      {"small: bottom +51 accepted", 4, {400, 649}, {400, 700}, {0, 0, 900, 650}, true, {0, 0, 900, 701}, {400, 700}},
      {"small: left -70 refused", 1, {2, 300}, {-68, 300}, {100, 0, 1000, 650}, false, {100, 0, 1000, 650}, {2, 300}},
      // Corners test each axis on its own and always move.
      {"8: both pass", 8, {999, 799}, {1009, 819}, {0, 0, 1000, 800}, true, {0, 0, 1010, 820}, {1009, 819}},
      {"8: x refused, y passes", 8, {999, 799}, {969, 819}, {0, 0, 1000, 800}, true, {0, 0, 1000, 820}, {999, 819}},
      {"8: both refused still moves", 8, {999, 799}, {969, 699}, {0, 0, 1000, 800}, true, {0, 0, 1000, 800}, {999, 799}},
      {"6: right and top", 6, {999, 2}, {989, 12}, {0, 0, 1000, 800}, true, {0, 10, 990, 800}, {989, 2}},
      {"6: top refused", 6, {999, 2}, {989, 102}, {0, 0, 1000, 800}, true, {0, 0, 990, 800}, {989, 2}},
      {"7: left and bottom", 7, {2, 799}, {12, 789}, {0, 0, 1000, 800}, true, {10, 0, 1000, 790}, {2, 789}},
      {"7: left refused", 7, {2, 799}, {32, 789}, {0, 0, 1000, 800}, true, {0, 0, 1000, 790}, {2, 789}},
      {"5: left and top", 5, {2, 2}, {12, 22}, {0, 0, 1000, 800}, true, {10, 20, 1000, 800}, {2, 2}},
      {"5: both refused", 5, {2, 2}, {32, 102}, {0, 0, 1000, 800}, true, {0, 0, 1000, 800}, {2, 2}},
      // Mode 5 brings a small window up to the minimum by moving the right and bottom edges.
      {"5: small grows at once", 5, {2, 2}, {3, 3}, {10, 20, 910, 670}, true, {10, 20, 980, 720}, {2, 2}},
      {"5: small, left too small a step", 5, {2, 2}, {-8, 3}, {10, 20, 910, 670}, true, {10, 20, 980, 720}, {2, 2}},
      {"5: small, left passes", 5, {2, 2}, {-78, 3}, {10, 20, 910, 670}, true, {-70, 20, 910, 720}, {2, 2}},
      {"5: small, no pointer move", 5, {2, 2}, {2, 2}, {0, 0, 900, 650}, true, {0, 0, 970, 700}, {2, 2}},
      // No mode, no move.
      {"mode 0", 0, {2, 2}, {50, 50}, {0, 0, 1000, 800}, false, {0, 0, 1000, 800}, {2, 2}},
      {"mode 9", 9, {2, 2}, {50, 50}, {0, 0, 1000, 800}, false, {0, 0, 1000, 800}, {2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EdgeDragStep step = EdgeDrag(c.mode, c.anchor, c.pointer, c.before);
    EXPECT_EQ(step.move, c.move);
    // A refused step is judged by its flag and its anchor; the rectangle it returns is not
    // compared. The `after` of such a row repeats `before` for the reader.
    if (c.move) {
      EXPECT_EQ(step.rect, c.after) << step.rect.left << "," << step.rect.top << " " << step.rect.right << ","
                                    << step.rect.bottom;
    }
    EXPECT_EQ(step.anchor.x, c.anchorAfter.x);
    EXPECT_EQ(step.anchor.y, c.anchorAfter.y);
  }
}

// ---------------------------------------------------------------------------------------------
// The window

TEST_F(GameTest, StartUpRunsInOrder) {
  // The stored value holds the key in its low byte, 0x5A, and the modifiers in the next one, 6.
  // The registration expected below has modifiers 3, so the start-up has to translate these bits
  // and cannot pass them on as stored.
  InstallSettings(true, 0x065A);
  // The position is taken after the settings are in place and before the window is made, so the
  // calls checked are those of the start-up and not those for the login window. `InOrder` compares
  // prefixes and allows other calls in between, so a repeated call, such as an earlier move of the
  // page to the same place, does not disturb the list.
  size_t from = fake::Calls().size();
  MakeGame(u"7", u"bob");
  // Template 174 is 865 x 433 dialog units; control 1000 at (37, 53) 290 x 120, 1005 at (44, 2)
  // 50 x 20, in the fake's base units.
  EXPECT_TRUE(InOrder(CallsSince(from), {
                                            "Window.Create dialog id=174 0,0 1297x703 keys-to-page",
                                            "WebView.Create id=1000 parent=174 55,86 435x195 visible",
                                            "Window.Create label id=1005 66,3 75x32",
                                            "Window.SetIcon id=174 128",
                                            "Brush.Create",
                                            "Window.ShowInTaskbar id=174",
                                            "Window.MakeTopLevel id=174",
                                            "Window.Show id=174 3",
                                            "Window.Move id=174 0,0 1920x1040 repaint",
                                            "Window.Create child id=3001",
                                            "Window.Create child id=3009",
                                            "WebView.Raise id=1000",
                                            "WebView.Move id=1000 2,40 1916x998 repaint",
                                            "Window.SetPosition id=3006 1890,2",
                                            "RegisterHotkey window=174 id=1001 mod=3 vk=0x0000005a",
                                            "WebView.Focus id=1000",
                                            "Brush.Create",
                                            "Window.SetFont id=1005",
                                            "Window.SetTitle id=1005 双线7区",
                                        }));
  // The label keeps the template's style: it does not report clicks, so presses reach the window.
  EXPECT_EQ(Count("Window.Create label id=1005 66,3 75x32 notify"), 0u);
  // Shown exactly once, maximized, before the toolbar exists; no plain show by the start-up.
  EXPECT_EQ(Count("Window.Show id=174"), 1u);
  // The window is created hidden and ends visible, top-level and maximized, with no resize mode
  // armed. The parameters read further down are those it was created with, so they still say
  // hidden although the window now shows.
  EXPECT_TRUE(GameWindow().IsVisible());
  EXPECT_TRUE(GameWindow().IsTopLevel());
  EXPECT_TRUE(game->m_bMaximized);
  EXPECT_TRUE(game->m_bHotkeyRegistered);
  EXPECT_FALSE(game->m_bResizing);
  EXPECT_EQ(game->m_nResizeMode, 0);
  EXPECT_EQ(GameWindow().params().parent, loginWindow.get()) << "owned by the login dialog";
  EXPECT_FALSE(GameWindow().params().visible) << "made hidden, shown by the start-up";
  EXPECT_EQ(GameWindow().params().id, kGameTemplateId);
}

TEST_F(GameTest, BackgroundIsBlackAndTheLabelWhiteOnBlack) {
  MakeGame();
  plat::ControlColors colors;
  // The window and its label are asked separately, since each answers with a brush and colors of
  // its own. A hollow brush would paint nothing, so the window's background is checked for that
  // before its color.
  const plat::Brush* brush = GameWindow().AskColors(&colors);
  ASSERT_NE(brush, nullptr);
  EXPECT_FALSE(brush->IsHollow());
  EXPECT_EQ(brush->GetColor(), 0x000000u);
  fake::FakeWindow* label = fake::FindWindow(kGameLabelId);
  ASSERT_NE(label, nullptr);
  plat::ControlColors labelColors;
  const plat::Brush* labelBrush = label->AskColors(&labelColors);
  ASSERT_NE(labelBrush, nullptr);
  EXPECT_EQ(labelBrush->GetColor(), 0x000000u);
  EXPECT_EQ(labelColors.textColor, 0xFFFFFFu);
  EXPECT_EQ(labelColors.backgroundColor, 0x000000u);
  ASSERT_NE(label->font(), nullptr);
  EXPECT_EQ(label->font()->Desc().height, 16);
  EXPECT_EQ(label->font()->Desc().weight, 400);
  EXPECT_EQ(label->font()->Desc().face, u"宋体");
}

TEST_F(GameTest, MaximizedOntoTheWorkAreaWhateverItIs) {
  // The second and third areas begin away from the origin, which tells screen coordinates from
  // client ones. The last, 900 x 600, is below the 971 x 701 that an edge drag accepts: maximizing
  // is not held to that minimum.
  const plat::Rect areas[] = {{0, 0, 1920, 1040}, {0, 30, 1920, 1050}, {64, 0, 1216, 800}, {0, 0, 900, 600}};
  for (const plat::Rect& area : areas) {
    SCOPED_TRACE(testing::Message() << area.x << "," << area.y << " " << area.width << "x" << area.height);
    // The old game goes first, and the new area is set before `MakeGame`, because the window is
    // maximized inside `Create`. On the first pass `game` is null and the delete does nothing.
    delete game;
    fake::GetState().workArea = area;
    MakeGame();
    EXPECT_EQ(GameWindow().GetRect(), area);
    // The window's rectangle is on the screen, but the client rectangle and the controls count
    // from the window's own corner. For the area at x = 64 the window is at 64 while the exit
    // button is at 1216 - 30 = 1186, without the 64.
    EXPECT_EQ(game->m_rcClient, (plat::Rect{0, 0, area.width, area.height}));
    ASSERT_NE(Page(), nullptr);
    // The page leaves 2 pixels at the left, right and bottom and 40 at the top for the toolbar,
    // hence the width less 4 and the height less 42.
    EXPECT_EQ(Page()->GetRect(), (plat::Rect{2, 40, area.width - 4, area.height - 42}));
    EXPECT_EQ(ButtonWindow(game->m_pExitButton).GetRect().x, area.width - 30);
  }
}

// The page is laid out once, at its final size: the view gets the place it has in the maximized
// window while the window is still hidden, and keeps it; the window itself keeps the template's
// size until the maximize, so that a restore still goes back to it.
TEST_F(GameTest, ThePageHasItsFinalSizeBeforeTheWindowShows) {
  const plat::Rect areas[] = {{0, 0, 1920, 1040}, {0, 30, 1920, 1050}, {64, 0, 1216, 800}};
  for (const plat::Rect& area : areas) {
    SCOPED_TRACE(testing::Message() << area.x << "," << area.y << " " << area.width << "x" << area.height);
    delete game;
    fake::GetState().workArea = area;
    size_t from = fake::Calls().size();
    MakeGame();
    const std::vector<std::string> calls = CallsSince(from);
    // For the first area this reads 1916x998, the work area of 1920 x 1040 less the margins. The
    // same text serves both checks: that the move happens before the show, and that the page is
    // given no other place.
    const std::string finalPlace = "WebView.Move id=1000 2,40 " + std::to_string(area.width - 4) + "x" +
                                   std::to_string(area.height - 42) + " repaint";
    EXPECT_TRUE(InOrder(calls, {"WebView.Create id=1000", finalPlace, "Window.Show id=174 3"}));
    // The index divides the calls into those before the window shows and those after. If the show
    // were missing it would equal the number of calls, and the loop would treat all of them as
    // coming before it.
    size_t shown = std::find(calls.begin(), calls.end(), "Window.Show id=174 3") - calls.begin();
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].rfind("WebView.Move id=1000 ", 0) == 0) EXPECT_EQ(calls[i], finalPlace) << "call " << i;
      // A move of the window itself is expected after the show, as part of maximizing. One before
      // it would replace the template's rectangle as the place a restore returns to.
      if (i < shown) EXPECT_NE(calls[i].rfind("Window.Move id=174 ", 0), 0u) << calls[i];
    }
  }
}

// Beside the primary monitor (1920 x 1080, a 40-pixel panel) a second one on its right with a
// panel of its own at its top: a window maximizes onto the work area of the monitor that holds
// the largest part of it (the nearest, when none does), and a restore puts it back where it was.
TEST_F(GameTest, MaximizedOntoTheWorkAreaOfItsOwnMonitor) {
  // The primary monitor's work area comes from the fake's state, while a further monitor is given
  // as a pair: its full rectangle, then its work area. The second one's work area starts at y =
  // 30, below its panel.
  const plat::Rect primary = fake::GetState().workArea;
  const plat::Rect second{1920, 30, 1280, 994};
  fake::GetState().otherMonitors = {{{1920, 0, 1280, 1024}, second}};
  MakeGame();
  EXPECT_EQ(GameWindow().GetRect(), primary) << "made at the origin: on the primary monitor";
  const struct {
    const char* name;
    plat::Rect placed;  // where the player put the restored window
    plat::Rect work;
  } cases[] = {
      {"wholly on the second monitor", {2000, 100, 1000, 760}, second},
      {"more on the second than on the primary", {1500, 100, 1000, 760}, second},
      {"more on the primary than on the second", {1300, 100, 1000, 760}, primary},
      {"beyond every monitor, nearest the second", {3400, 1100, 1000, 760}, second},
      {"beyond every monitor, nearest the primary", {-1500, 300, 1000, 760}, primary},
  };
  // Each pass begins and ends with the window maximized, so the first double-click restores and
  // the second maximizes. The shares decide the middle rows: at x = 1500 a window 1000 wide has
  // 420 pixels on the primary monitor and 580 on the second; at x = 1300 it has 620 and 380. The
  // last two rows touch no monitor and go by distance.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameWindow().Mouse(MouseKind::kLeftDouble, 600, 20);  // restores
    ASSERT_FALSE(game->m_bMaximized);
    // The move has to come while the window is restored: this rectangle is what the next maximize
    // must remember and the later restore must bring back.
    GameWindow().UserMove(c.placed);
    GameWindow().Mouse(MouseKind::kLeftDouble, 600, 20);  // maximizes
    EXPECT_EQ(GameWindow().GetRect(), c.work);
    EXPECT_EQ(game->m_rcClient, (plat::Rect{0, 0, c.work.width, c.work.height}));
    EXPECT_EQ(Page()->GetRect(), (plat::Rect{2, 40, c.work.width - 4, c.work.height - 42}));
    EXPECT_EQ(ButtonWindow(game->m_pExitButton).GetRect().x, c.work.width - 30);
    // The second round uses the command instead of the double-click, so both ways must share one
    // remembered rectangle. The maximize after it also puts the window back into the state the
    // next row starts from.
    game->OnCommand(kCmdMaximize);  // restores
    EXPECT_EQ(GameWindow().GetRect(), c.placed) << "the restored window goes back to its place";
    game->OnCommand(kCmdMaximize);
    EXPECT_EQ(GameWindow().GetRect(), c.work);
  }
}

TEST_F(GameTest, DoubleClickAndMaximizeCommandToggle) {
  MakeGame();
  const plat::Rect work = fake::GetState().workArea;
  // This is the template's size in the fake's base units: 865 x 1.5 = 1297.5 and 433 x 1.625 =
  // 703.6, both rounded down. The window was created at this size and maximized by the start-up,
  // so this is where the first restore leads.
  const plat::Rect normal{0, 0, 1297, 703};
  // Each step: the event, then the rectangle and the toggle state after it.
  const struct {
    const char* name;
    bool command;  // command 3005 instead of a double-click
    plat::Rect rect;
    bool maximized;
  } steps[] = {
      {"double-click restores", false, normal, false},
      {"double-click maximizes", false, work, true},
      {"command restores", true, normal, false},
      {"command maximizes", true, work, true},
      {"double-click restores again", false, normal, false},
  };
  // The steps run on one window and each starts from the state the last one left, so their order
  // matters. Mixing the two triggers shows that they switch the same flag.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.command)
      game->OnCommand(kCmdMaximize);
    else
      GameWindow().Mouse(MouseKind::kLeftDouble, 600, 20);
    EXPECT_EQ(GameWindow().GetRect(), s.rect);
    EXPECT_EQ(game->m_bMaximized, s.maximized);
    EXPECT_EQ(game->m_rcClient, (plat::Rect{0, 0, s.rect.width, s.rect.height}));
    // The toolbar follows the width at once.
    EXPECT_EQ(ButtonWindow(game->m_pExitButton).GetRect().x, s.rect.width - 30);
    EXPECT_EQ(Page()->GetRect(), (plat::Rect{2, 40, s.rect.width - 4, s.rect.height - 42}));
  }
}

TEST_F(GameTest, MinimizingChangesNothingElse) {
  MakeGame();
  size_t from = fake::Calls().size();
  game->OnCommand(kCmdMinimize);
  EXPECT_TRUE(InOrder(CallsSince(from), {"Window.Show id=174 6"}));
  // `InOrder` would let extra calls pass, so the count is checked as well: a single call means
  // that neither the page nor a button was moved. The stored client rectangle and the maximized
  // flag therefore keep the values they had, ready for when the window comes back.
  EXPECT_EQ(CallsSince(from).size(), 1u) << "no layout and no move for a minimize";
  EXPECT_EQ(game->m_rcClient, (plat::Rect{0, 0, 1920, 1040}));
  EXPECT_TRUE(game->m_bMaximized);
}

TEST_F(GameTest, PressOnTheSurfaceStartsTheMoveLoop) {
  MakeGame();
  const struct {
    MouseKind kind;
    int x, y;
  } presses[] = {
      {MouseKind::kLeftDown, 600, 20},   // the band
      {MouseKind::kRightDown, 600, 20},  // right acts as left
      {MouseKind::kLeftDown, 100, 20},   // where the label is: it lets presses through
      {MouseKind::kRightDown, 1, 500},   // the frame beside the page, after a move that armed nothing
  };
  for (const auto& p : presses) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    // A press acts on the mode left by the last move and does no hit test of its own. This move
    // clears the mode, so the press at (1, 500) starts the move loop although x = 1 lies in the
    // left resize zone; a move to that point first would have armed mode 1.
    GameWindow().Mouse(MouseKind::kMove, 600, 20);  // idle: mode 0
    size_t from = fake::Calls().size();
    GameWindow().Mouse(p.kind, p.x, p.y);
    EXPECT_TRUE(InOrder(CallsSince(from), {"Window.Show id=174 5", "Window.BeginMoveDrag id=174 " +
                                                                        std::to_string(p.x) + "," +
                                                                        std::to_string(p.y)}));
    // The desktop runs the move loop, so the window must neither hold the capture nor count as
    // resizing. Either would make later pointer moves size it.
    EXPECT_FALSE(GameWindow().HasCapture());
    EXPECT_FALSE(game->m_bResizing);
  }
}

TEST_F(GameTest, RightButtonActsAsLeftEverywhere) {
  MakeGame();
  const struct {
    MouseKind in, out;
  } cases[] = {
      {MouseKind::kRightDown, MouseKind::kLeftDown}, {MouseKind::kRightUp, MouseKind::kLeftUp},
      {MouseKind::kLeftDown, MouseKind::kLeftDown},  {MouseKind::kLeftUp, MouseKind::kLeftUp},
      {MouseKind::kLeftDouble, MouseKind::kLeftDouble}, {MouseKind::kRightDouble, MouseKind::kRightDouble},
      {MouseKind::kMove, MouseKind::kMove},
  };
  ASSERT_NE(Page(), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.in));
    // Right down and right up become their left counterparts, but a right double-click stays as it
    // is, so it does not toggle the window as a left one does. The page is checked too because its
    // mouse events arrive at its own view and not at the game window.
    EXPECT_EQ(game->TranslateMouse(c.in), c.out);
    EXPECT_EQ(Page()->PageMouse(c.in), c.out) << "the page gets the changed event too";
  }
}

TEST_F(GameTest, HoverSetsCursorAndMode) {
  MakeGame();
  // This is the size of the maximized window after the start-up. The edges arm there as well: the
  // hit test takes no account of the maximized flag.
  const int W = 1920, H = 1040;
  const struct {
    int x, y, mode;
    const char* cursor;
  } cases[] = {
      {1, 1, 5, "size-nwse"}, {W - 1, 1, 6, "size-nesw"}, {1, H - 1, 7, "size-nesw"}, {W - 1, H - 1, 8, "size-nwse"},
      {0, 500, 1, "size-we"}, {W - 5, 500, 2, "size-we"}, {600, 4, 3, "size-ns"},   {600, H - 2, 4, "size-ns"},
      {5, 500, 0, "arrow"},   {600, 20, 0, "arrow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    size_t from = fake::Calls().size();
    GameWindow().Mouse(MouseKind::kMove, c.x, c.y);
    EXPECT_EQ(game->m_nResizeMode, c.mode);
    EXPECT_TRUE(InOrder(CallsSince(from), {std::string("Window.SetCursor id=174 ") + c.cursor}));
  }
}

TEST_F(GameTest, EdgeDragThroughTheWindow) {
  MakeGame();
  // The restore gives the drag a known start. With the right edge at 1297 and the anchor at 1296,
  // the width after an accepted move is the pointer's x plus one.
  GameWindow().Mouse(MouseKind::kLeftDouble, 600, 20);  // restore: 1297 x 703 at (0, 0)
  ASSERT_EQ(GameWindow().GetRect(), (plat::Rect{0, 0, 1297, 703}));
  // Arm the right edge and press: capture, anchor.
  GameWindow().Mouse(MouseKind::kMove, 1296, 400);
  // The press below depends on this mode: without it, the press would start the move loop and the
  // steps after it would test nothing.
  ASSERT_EQ(game->m_nResizeMode, 2);
  GameWindow().Mouse(MouseKind::kLeftDown, 1296, 400);
  EXPECT_TRUE(game->m_bResizing);
  EXPECT_TRUE(GameWindow().HasCapture());
  EXPECT_EQ(game->m_ptAnchor.x, 1296);
  EXPECT_EQ(Count("Window.BeginMoveDrag"), 0u) << "an armed press resizes, it does not move";
  // Each move while resizing: the pointer, then the rectangle after it.
  const struct {
    int x, y;
    plat::Rect rect;
  } moves[] = {
      {1290, 400, {0, 0, 1291, 703}},
      {971, 400, {0, 0, 972, 703}},
      {970, 420, {0, 0, 971, 703}},  // 971 accepted
      {969, 400, {0, 0, 971, 703}},  // 970 refused
      {900, 400, {0, 0, 971, 703}},
      {1100, 400, {0, 0, 1101, 703}},
  };
  // The moves build on each other. From 1297 the first gives 1297 + (1290 - 1296) = 1291 and moves
  // the anchor to 1290. At 969 the width would be 970, which is refused, so the anchor stays at
  // 970, and the later move to 1100 gives 971 + 130 = 1101. The y of 420 has no effect, as mode 2
  // sizes the width alone.
  for (const auto& m : moves) {
    SCOPED_TRACE(m.x);
    GameWindow().Mouse(MouseKind::kMove, m.x, m.y);
    EXPECT_EQ(GameWindow().GetRect(), m.rect);
    EXPECT_EQ(game->m_nResizeMode, 2) << "the mode holds while resizing";
  }
  EXPECT_EQ(game->m_rcClient.width, 1101);
  EXPECT_EQ(ButtonWindow(game->m_pExitButton).GetRect().x, 1101 - 30);
  // The release ends the drag completely: flag, mode and capture go together. A mode left at 2
  // would let the next press resize wherever it lands.
  GameWindow().Mouse(MouseKind::kLeftUp, 1100, 400);
  EXPECT_FALSE(game->m_bResizing);
  EXPECT_EQ(game->m_nResizeMode, 0);
  EXPECT_FALSE(GameWindow().HasCapture());
  EXPECT_TRUE(game->m_bMaximized == false) << "an edge drag leaves the toggle state alone";

  // The bottom-left corner with the right button: down to 701 and no further.
  GameWindow().Mouse(MouseKind::kMove, 2, 702);
  // In a window 703 high the bottom zone starts at y = 698, so (2, 702) is in the bottom-left
  // corner. The right button's press and release arrive as left ones and can therefore run a whole
  // drag.
  ASSERT_EQ(game->m_nResizeMode, 7);
  GameWindow().Mouse(MouseKind::kRightDown, 2, 702);
  EXPECT_TRUE(game->m_bResizing);
  GameWindow().Mouse(MouseKind::kMove, 2, 700);
  EXPECT_EQ(GameWindow().GetRect(), (plat::Rect{0, 0, 1101, 701}));
  // One pixel less would make the height 700, which is refused. The x has not changed since the
  // press, so the width stays at 1101 throughout.
  GameWindow().Mouse(MouseKind::kMove, 2, 699);
  EXPECT_EQ(GameWindow().GetRect(), (plat::Rect{0, 0, 1101, 701}));
  GameWindow().Mouse(MouseKind::kRightUp, 2, 699);
  EXPECT_FALSE(GameWindow().HasCapture());
}

// The release of a button may never reach a window that lost the capture before it: the drag
// ends with the capture, and a later move with the button up sizes nothing.
TEST_F(GameTest, EdgeDragEndsWhenTheCaptureIsLost) {
  const struct {
    const char* name;
    std::function<void(GameTest&)> loseIt;
  } ways[] = {
      {"the hide button hides the window",
       [](GameTest& t) {
         SetTrayIconPresent(true);  // a way back, so the button hides rather than minimises
         ButtonWindow(t.game->m_pHideButton).NotifyParentCommand();
       }},
      {"the desktop takes the pointer", [](GameTest& t) { t.GameWindow().LoseCapture(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    // Each way needs a new window, since the first one leaves its window resized and hidden.
    delete game;
    game = nullptr;
    MakeGame();
    GameWindow().Mouse(MouseKind::kLeftDouble, 600, 20);  // restore: 1297 x 703 at (0, 0)
    GameWindow().Mouse(MouseKind::kMove, 1296, 400);
    GameWindow().Mouse(MouseKind::kLeftDown, 1296, 400);
    GameWindow().Mouse(MouseKind::kMove, 1200, 400);
    // The drag has to be under way before it is broken off: 1297 + (1200 - 1296) = 1201 shows that
    // the pointer is really sizing the window.
    ASSERT_EQ(GameWindow().GetRect(), (plat::Rect{0, 0, 1201, 703}));
    way.loseIt(*this);
    EXPECT_FALSE(game->m_bResizing);
    EXPECT_FALSE(GameWindow().HasCapture());
    // No release was sent. If the drag were still alive, this move would make the window 1101
    // wide.
    GameWindow().Mouse(MouseKind::kMove, 1100, 400);
    EXPECT_EQ(GameWindow().GetRect(), (plat::Rect{0, 0, 1201, 703})) << "a move after the drag ended sized the window";
    // The shown flag outlives a game window, and `SetUp` resets it once for the whole test.
    // Pressing the button again shows the window and sets the flag right for the next pass.
    if (!GameWindow().IsVisible()) ButtonWindow(game->m_pHideButton).NotifyParentCommand();  // shown flag back
  }
}

TEST_F(GameTest, EnterEscAndCloseLeaveItOpen) {
  MakeGame();
  size_t from = fake::Calls().size();
  game->OnOK();
  game->OnCancel();
  // No call at all may follow: hiding, minimizing or destroying the window would each be recorded.
  EXPECT_TRUE(CallsSince(from).empty());
  EXPECT_NE(game, nullptr);
  EXPECT_TRUE(GameWindow().IsVisible());
}

TEST_F(GameTest, LabelTexts) {
  // The fixed characters add three units, two before the id and one after it, so the longest label
  // here is 96 + 3 = 99 units. In the surrogate row the id has 95 + 2 = 97 units; a cut at 96
  // would keep half of the pair, so the whole pair goes and 95 remain.
  const std::u16string sid96(96, u'9');
  const std::u16string sid97(97, u'9');
  const std::u16string sid200(200, u'8');
  const struct {
    const char* name;
    std::u16string serverId, label;
  } cases[] = {
      {"a server", u"12", u"双线12区"},
      {"no server id", u"", u"双线区"},
      {"96 units fit", sid96, u"双线" + sid96 + u"区"},
      {"97 units are cut to 96", sid97, u"双线" + sid96 + u"区"},
      {"200 units are cut to 96", sid200, u"双线" + std::u16string(96, u'8') + u"区"},
      // A pair of surrogates is never split at the cut.
      {"no half surrogate", std::u16string(95, u'a') + u"\U0001F600", u"双线" + std::u16string(95, u'a') + u"区"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The text is checked first as a plain function result and then as the title of the real
    // label, so a second cut on the way to the window would show.
    EXPECT_EQ(ServerLabelText(c.serverId), c.label);
    EXPECT_LE(ServerLabelText(c.serverId).size(), kLabelUnits - 1);
    delete game;
    MakeGame(c.serverId, u"");
    fake::FakeWindow* label = fake::FindWindow(kGameLabelId);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->title(), c.label);
  }
}

TEST_F(GameTest, OwnerPointerIsClearedOnDelete) {
  MakeGame();
  CGameDialog* launcherPointer = game;
  // The fixture had registered its own `game`; now the other pointer is the one to be cleared.
  // That is why the test sets `game` to null by hand: `TearDown` deletes whatever it still holds.
  game->SetOwnerPointer(&launcherPointer);
  delete game;
  game = nullptr;
  EXPECT_EQ(launcherPointer, nullptr);
  EXPECT_EQ(fake::FindWindow(kGameTemplateId), nullptr) << "deleting the object also destroys its window";
  EXPECT_TRUE(fake::Hotkeys().empty());
}

TEST_F(GameTest, WindowIsDestroyedWithItsControlsAndBossKey) {
  // A boss key must be stored, otherwise nothing is registered and the list below would wait in
  // vain for its removal.
  InstallSettings(true, 0x017B);
  MakeGame();
  ASSERT_TRUE(game->m_bHotkeyRegistered);
  size_t from = fake::Calls().size();
  // This destroys the window but not the object, which `game` still points to and `TearDown`
  // deletes. The buttons go first, then the boss key while the window it is registered for still
  // exists, and the window last.
  EXPECT_TRUE(game->DestroyWindow());
  EXPECT_TRUE(InOrder(CallsSince(from), {
                                            "Window.Destroy id=3001",
                                            "Window.Destroy id=3002",
                                            "Window.Destroy id=3003",
                                            "Window.Destroy id=3004",
                                            "Window.Destroy id=3005",
                                            "Window.Destroy id=3006",
                                            "Window.Destroy id=65535",
                                            "Window.Destroy id=3007",
                                            "Window.Destroy id=3008",
                                            "Window.Destroy id=3009",
                                            "UnregisterHotkey window=174 id=1001",
                                            "Window.Destroy id=174",
                                        }));
  // The object outlives its window, so its pointers must be empty and not left on destroyed
  // controls. The pictures are counted here, before the object is deleted, to show that destroying
  // the window is enough to release them.
  EXPECT_EQ(game->GetWindow(), nullptr);
  EXPECT_EQ(game->m_pRefreshButton, nullptr);
  EXPECT_EQ(game->m_pClearCacheButton, nullptr);
  EXPECT_TRUE(fake::Hotkeys().empty());
  EXPECT_EQ(fake::GetState().liveImages, 0) << "the buttons' pictures went with them";
}

}  // namespace
