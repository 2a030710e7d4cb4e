// The game window's toolbar on the fake platform: the ten buttons, their places, and the
// commands 3001 to 3009 (the boss key's own dialog is in game_boss_key_test.cpp).
#include <gtest/gtest.h>

#include "portal/portal_links.h"
#include "game_fixture.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/text.h"

namespace {

using game_fixture::GameTest;

// One row for each toolbar button. The member is a pointer to member, not a button, so the
// constant table can exist before any window does and be applied to whichever game object a test
// has made.
struct Expected {
  std::unique_ptr<CImageButton> CGameDialog::*member;
  int id;
  const char16_t* caption;
  int imageSize;        // the normal picture's width and height
  bool hover, disabled;  // whether it has these pictures
};

// Rows stand in creation order, which is why the logo sits between 3006 and 3007. An empty caption
// also chooses the size rule in the test below: such a button is measured by its picture alone.
const Expected kButtons[] = {
    {&CGameDialog::m_pRefreshButton, 3001, u"刷新", 15, true, true},
    {&CGameDialog::m_pTopUpButton, 3002, u"充值", 15, true, true},
    {&CGameDialog::m_pOfficialSiteButton, 3003, u"官网", 15, true, true},
    {&CGameDialog::m_pMinimizeButton, 3004, u"", 22, true, true},
    {&CGameDialog::m_pMaximizeButton, 3005, u"", 22, true, true},
    {&CGameDialog::m_pExitButton, 3006, u"", 22, true, true},
    {&CGameDialog::m_pLogoButton, 65535, u"", 40, false, false},
    {&CGameDialog::m_pHideButton, 3007, u"", 22, true, false},
    {&CGameDialog::m_pBossKeyButton, 3008, u"老板键", 15, true, false},
    {&CGameDialog::m_pClearCacheButton, 3009, u"清缓存", 15, true, false},
};

// Checks creation in two ways: the recorded calls give the order and the first rectangles, then
// the finished buttons are compared with kButtons for id, caption, pictures, size and enabled
// state.
TEST_F(GameTest, ToolbarButtonsInMemberOrder) {
  // The call log keeps growing, so its length is noted first; CallsSince(from) then yields only
  // what MakeGame caused.
  size_t from = fake::Calls().size();
  MakeGame();
  std::vector<std::string> creates;
  // rfind with position 0 matches only at the start of the line, so this keeps the child windows'
  // creation lines and drops all other calls.
  for (const std::string& c : CallsSince(from))
    if (c.rfind("Window.Create child", 0) == 0) creates.push_back(c);
  // Created in member order with their initial rectangles, then the page on top of them.
  EXPECT_EQ(creates, (std::vector<std::string>{
                         "Window.Create child id=3001 400,10 100x20",
                         "Window.Create child id=3002 400,10 100x20",
                         "Window.Create child id=3003 400,10 100x20",
                         "Window.Create child id=3004 200,0 100x30",
                         "Window.Create child id=3005 200,0 100x30",
                         "Window.Create child id=3006 200,0 100x30",
                         "Window.Create child id=65535 0,0 100x100",
                         "Window.Create child id=3007 0,0 100x100",
                         "Window.Create child id=3008 0,0 100x100",
                         "Window.Create child id=3009 0,0 100x100",
                     }));
  // The page has to be raised after the last button is created and sized. Raised earlier, it would
  // not end up above the buttons made after it.
  EXPECT_TRUE(InOrder(CallsSince(from), {"Window.Create child id=3009", "Window.SetSize id=3009",
                                         "WebView.Raise id=1000"}));
  for (const Expected& e : kButtons) {
    SCOPED_TRACE(e.id);
    // Taken by reference because a unique_ptr cannot be copied; the game object keeps ownership.
    const std::unique_ptr<CImageButton>& b = game->*e.member;
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->GetWindow(), nullptr);
    EXPECT_EQ(b->GetWindow()->Id(), e.id);
    EXPECT_EQ(b->Caption(), e.caption);
    ASSERT_NE(b->m_pNormalImage, nullptr);
    EXPECT_EQ(b->m_pNormalImage->Width(), e.imageSize);
    EXPECT_EQ(b->m_pHoverImage != nullptr, e.hover);
    EXPECT_EQ(b->m_pDisabledImage != nullptr, e.disabled);
    plat::Rect r = b->GetWindow()->GetRect();
    // Picture-only buttons are one unit larger than their picture each way. Captioned ones have
    // their width built from the picture and the measured text.
    if (e.caption[0] == 0) {
      // Sized to the picture: the logo 41 x 41, the window buttons 23 x 23.
      EXPECT_EQ(r.width, e.imageSize + 1);
      EXPECT_EQ(r.height, e.imageSize + 1);
    } else {
      // Every captioned row has a 15-unit picture, so the width is 18 plus the text. The next
      // check rules out a text width of zero, with which a bare 18 would pass.
      EXPECT_EQ(r.width, 15 + 3 + b->TextExtent().width);
      EXPECT_GT(b->TextExtent().width, 0);
    }
    // Having no disabled picture does not mean being disabled: 3007, 3008 and 3009 lack one and
    // are still enabled.
    EXPECT_EQ(b->GetWindow()->IsEnabled(), e.id != 65535) << "only the logo is disabled";
  }
  // The logo stays where it was made.
  EXPECT_EQ(game->m_pLogoButton->GetWindow()->GetRect().x, 0);
  EXPECT_EQ(game->m_pLogoButton->GetWindow()->GetRect().y, 0);
  // The position alone could not tell an untouched logo from one moved to 0,0 again, so the
  // absence of any move is checked too.
  EXPECT_EQ(Count("Window.SetPosition id=65535"), 0u);
}

// Checks where LayoutControls puts the page and the buttons for several widths, and how the row
// closes up when a button does not exist.
TEST_F(GameTest, LayoutTable) {
  MakeGame();
  using M = std::unique_ptr<CImageButton> CGameDialog::*;
  // Places count back from the right edge. At width 1000 the window buttons stand at 970, 940, 910
  // and 880, 30 apart; clear-cache is 60 further left at 820, and the other captioned buttons
  // follow in steps of 70 down to 540. Without the boss-key button those to its left each move 70
  // right, so refresh lands on 610. Without the hide button clear-cache still stands at 820.
  const struct {
    const char* name;
    int width;
    M missing;  // null: all present
    // Only the buttons listed are checked, so a case may name just the ones that matter to it.
    std::vector<std::pair<M, plat::Point>> places;
  } cases[] = {
      {"W = 1000",
       1000,
       nullptr,
       {{&CGameDialog::m_pExitButton, {970, 2}},
        {&CGameDialog::m_pMaximizeButton, {940, 2}},
        {&CGameDialog::m_pMinimizeButton, {910, 2}},
        {&CGameDialog::m_pHideButton, {880, 2}},
        {&CGameDialog::m_pClearCacheButton, {820, 20}},
        {&CGameDialog::m_pBossKeyButton, {750, 20}},
        {&CGameDialog::m_pOfficialSiteButton, {680, 20}},
        {&CGameDialog::m_pTopUpButton, {610, 20}},
        {&CGameDialog::m_pRefreshButton, {540, 20}},
        {&CGameDialog::m_pLogoButton, {0, 0}}}},
      {"W = 1600",
       1600,
       nullptr,
       {{&CGameDialog::m_pExitButton, {1570, 2}},
        {&CGameDialog::m_pHideButton, {1480, 2}},
        {&CGameDialog::m_pClearCacheButton, {1420, 20}},
        {&CGameDialog::m_pRefreshButton, {1140, 20}}}},
      {"no boss-key button",
       1000,
       &CGameDialog::m_pBossKeyButton,
       {{&CGameDialog::m_pClearCacheButton, {820, 20}},
        {&CGameDialog::m_pOfficialSiteButton, {750, 20}},
        {&CGameDialog::m_pTopUpButton, {680, 20}},
        {&CGameDialog::m_pRefreshButton, {610, 20}},
        {&CGameDialog::m_pHideButton, {880, 2}}}},
      {"no clear-cache button",
       1000,
       &CGameDialog::m_pClearCacheButton,
       {{&CGameDialog::m_pBossKeyButton, {820, 20}}, {&CGameDialog::m_pRefreshButton, {610, 20}}}},
      {"no hide button",
       1000,
       &CGameDialog::m_pHideButton,
       {{&CGameDialog::m_pExitButton, {970, 2}}, {&CGameDialog::m_pClearCacheButton, {820, 20}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh window, because the case before may have destroyed one of the
    // buttons.
    delete game;
    MakeGame();
    // A null pointer to member tests false and leaves the toolbar whole. Otherwise the button is
    // destroyed here, and LayoutControls has to cope with the empty member.
    if (c.missing) (game->*c.missing).reset();
    game->LayoutControls(c.width, 700);
    // The page leaves 2 units at the left, right and bottom and 40 at the top. For 1000 x 700 that
    // is 996 x 658 at 2,40.
    EXPECT_EQ(Page()->GetRect(), (plat::Rect{2, 40, c.width - 4, 700 - 42}));
    for (const auto& p : c.places) {
      const std::unique_ptr<CImageButton>& b = game->*p.first;
      ASSERT_NE(b, nullptr);
      plat::Rect r = b->GetWindow()->GetRect();
      EXPECT_EQ(r.x, p.second.x) << "button " << b->GetWindow()->Id();
      EXPECT_EQ(r.y, p.second.y) << "button " << b->GetWindow()->Id();
    }
  }
}

// Pins the exact calls of one layout pass. Any resize, repeated move or move of the logo would add
// a line and fail the comparison.
TEST_F(GameTest, LayoutKeepsSizesAndOrder) {
  MakeGame();
  plat::Rect before = game->m_pTopUpButton->GetWindow()->GetRect();
  size_t from = fake::Calls().size();
  game->LayoutControls(1000, 700);
  // The page moves first, then the buttons from right to left, since each captioned button's place
  // depends on those already placed to its right.
  EXPECT_EQ(CallsSince(from), (std::vector<std::string>{
                                  "WebView.Move id=1000 2,40 996x658 repaint",
                                  "Window.SetPosition id=3006 970,2",
                                  "Window.SetPosition id=3005 940,2",
                                  "Window.SetPosition id=3004 910,2",
                                  "Window.SetPosition id=3007 880,2",
                                  "Window.SetPosition id=3009 820,20",
                                  "Window.SetPosition id=3008 750,20",
                                  "Window.SetPosition id=3003 680,20",
                                  "Window.SetPosition id=3002 610,20",
                                  "Window.SetPosition id=3001 540,20",
                              }));
  plat::Rect after = game->m_pTopUpButton->GetWindow()->GetRect();
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
}

// Tests the address builder alone, without opening anything. A parameter with an empty value is
// left out, and the first one written takes "?" unless the page address already has a query, in
// which case it takes "&".
TEST_F(GameTest, TopUpAddresses) {
  const std::u16string pay = PayPageAddress();
  // 99 units is the most a value may bring. The table also passes 101 units and expects the last
  // two to be dropped before the address is built.
  const std::u16string v99a(99, u'a');
  const std::u16string v99b(99, u'b');
  const struct {
    const char* name;
    std::u16string payPage, serverId, account, address;
  } cases[] = {
      {"both", pay, u"12", u"bob", pay + u"?server=12&account=bob"},
      {"server id only", pay, u"12", u"", pay + u"?server=12"},
      {"account only", pay, u"", u"bob", pay + u"?account=bob"},
      {"neither", pay, u"", u"", pay},
      {"pay address with a query", u"http://portal.example/url/pay.php?gn=qzlt", u"12", u"bob",
       u"http://portal.example/url/pay.php?gn=qzlt&server=12&account=bob"},
      {"query, account only", u"http://portal.example/pay?x=1", u"", u"bob", u"http://portal.example/pay?x=1&account=bob"},
      {"values that need no escaping", pay, u"s-1_2.3~!$'()*+,;=:@/?", u"%E5%BC%A0",
       pay + u"?server=s-1_2.3~!$'()*+,;=:@/?&account=%E5%BC%A0"},
      {"values that need escaping", pay, u"1 2", u"张三", pay + u"?server=1%202&account=%E5%BC%A0%E4%B8%89"},
      {"99-unit values", pay, v99a, v99b, pay + u"?server=" + v99a + u"&account=" + v99b},
      {"longer values are cut to 99", pay, v99a + u"zz", v99b + u"zz",
       pay + u"?server=" + v99a + u"&account=" + v99b},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TopUpAddress(c.payPage, c.serverId, c.account), c.address);
  }
  // The longest address the build's top-up page can give still fits the buffer.
  EXPECT_LE(TopUpAddress(pay, v99a, v99b).size(), kTopUpUnits - 1);
}

// Each character a query may not hold raw, and its neighbours that it may.
TEST(TopUpAddress, QueryValueText) {
  // Escapes are written per UTF-8 byte: 张 is the three bytes E5 BC A0 and so becomes nine units,
  // and a surrogate pair becomes four escapes. Half a pair turns into the replacement character,
  // EF BF BD. A "%" stays as it is, so text that is already escaped is not escaped twice. The zero
  // character is built with a count because a literal holding it would end there.
  const struct {
    std::u16string value, text;
  } cases[] = {
      {u"", u""},
      {u"bob", u"bob"},
      {u"a b", u"a%20b"},
      {u"\"<>\\^`{|}", u"%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {u"&#", u"%26%23"},
      {u"\t\r\n", u"%09%0D%0A"},
      {std::u16string(1, u'\0') + u"\x1f\x7f", u"%00%1F%7F"},
      {u"\u00e9", u"%C3%A9"},
      {u"张", u"%E5%BC%A0"},
      {u"\U0001F409", u"%F0%9F%90%89"},
      {std::u16string(1, char16_t(0xD83D)) + u"x", u"%EF%BF%BDx"},
      {u"%", u"%"},
      {u"%E5%BC%A0%2", u"%E5%BC%A0%2"},
      {u"a+b=c/d?e:f@g!h$i'j(k)l*m,n;o~p-q_r.s[t]", u"a+b=c/d?e:f@g!h$i'j(k)l*m,n;o~p-q_r.s[t]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.value));
    // Both sides are turned into UTF-8 so that a mismatch prints as readable text.
    EXPECT_EQ(plat::ToUtf8(QueryValueText(c.value)), plat::ToUtf8(c.text));
  }
}

// A parameter goes into the 499 units in whole or not at all: an escape is never cut, and
// neither is a value (a shorter account would be another player's).
TEST(TopUpAddress, ParametersThatDoNotFitAreLeftOutWhole) {
  // The limit counts written units, after escaping. With this page, 33 + 8 + 297 = 338 units hold
  // the server id made of spaces; the account would add 9 + 297 and pass 499, so it is dropped.
  // When the server id is dropped instead, the account takes over the "?".
  const std::u16string pay = u"http://portal.example/url/pay.php";  // 33 units
  const std::u16string han(99, u'张');                                // 891 units written
  const std::u16string plain(99, u'a');
  const std::u16string spaces(99, u' ');                             // 297 units written
  // In the two boundary rows 8 and 9 are the lengths of "?server=" and "&account=". A page of 284
  // units gives exactly 499 with both values; one of 285 would give 500, so the account goes and
  // 392 units remain.
  const struct {
    const char* name;
    std::u16string payPage, serverId, account, address;
  } cases[] = {
      {"escaped server id too long, account kept", pay, han, u"bob", pay + u"?account=bob"},
      {"escaped account too long, server id kept", pay, u"12", han, pay + u"?server=12"},
      {"both escaped too long", pay, han, han, pay},
      {"the first fits, then the second no more", pay, spaces, spaces,
       pay + u"?server=" + QueryValueText(spaces)},
      {"both fit to the last unit", std::u16string(499 - 8 - 99 - 9 - 99, u'p'), plain, plain,
       std::u16string(499 - 8 - 99 - 9 - 99, u'p') + u"?server=" + plain + u"&account=" + plain},
      {"one unit over: the account is left out", std::u16string(500 - 8 - 99 - 9 - 99, u'p'), plain, plain,
       std::u16string(500 - 8 - 99 - 9 - 99, u'p') + u"?server=" + plain},
      {"a top-up page no build allows is cut, not overrun", std::u16string(600, u'p'), u"1", u"b",
       std::u16string(499, u'p')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string address = TopUpAddress(c.payPage, c.serverId, c.account);
    EXPECT_EQ(plat::ToUtf8(address), plat::ToUtf8(c.address));
    // Checked apart from the expected text, so the limit holds even if a row of the table is
    // written wrongly.
    EXPECT_LE(address.size(), kTopUpUnits - 1);
  }
}

// Follows a click the whole way: the button notifies its parent, the game window handles command
// 3002, and the address made from this window's server id and account is opened.
TEST_F(GameTest, TopUpCommandOpensTheDefaultBrowser) {
  const struct {
    std::u16string serverId, account, suffix;
  } cases[] = {
      {u"12", u"bob", u"?server=12&account=bob"},
      {u"", u"bob", u"?account=bob"},
      {u"12", u"", u"?server=12"},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.suffix));
    delete game;
    // The server id and account are given when the window is made, so each case needs a window of
    // its own.
    MakeGame(c.serverId, c.account);
    size_t from = fake::Calls().size();
    ButtonWindow(game->m_pTopUpButton).NotifyParentCommand();
    // The full list is compared, so opening the address twice or showing a message would fail as
    // well.
    EXPECT_EQ(CallsSince(from), (std::vector<std::string>{
                                    "Window.Command id=3002",
                                    "OpenInDefaultHandler " + plat::ToUtf8(PayPageAddress() + c.suffix),
                                }));
  }
}

// Commands are handed straight to OnCommand, so no Window.Command line comes first. The logo's id
// and the unknown id 4000 must cause no call at all.
TEST_F(GameTest, SimpleCommands) {
  MakeGame();
  const struct {
    int id;
    std::vector<std::string> calls;
  } cases[] = {
      {kCmdRefresh, {"WebView.Refresh id=1000"}},
      {kCmdOfficialSite, {"OpenInDefaultHandler " + plat::ToUtf8(OfficialSiteAddress())}},
      {kCmdMinimize, {"Window.Show id=174 6"}},
      {kLogoId, {}},
      {4000, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    size_t from = fake::Calls().size();
    game->OnCommand(c.id);
    EXPECT_EQ(CallsSince(from), c.calls);
  }
  // Three clicks ask three times.
  size_t from = fake::Calls().size();
  // Repeated requests are neither merged nor held back.
  for (int i = 0; i < 3; ++i) game->OnCommand(kCmdOfficialSite);
  EXPECT_EQ(CallsSince(from).size(), 3u);
}

// Covers both outcomes of the exit question: any answer but Yes leaves the window as it was, while
// Yes takes down the buttons, the hotkey and the window, and then quits.
TEST_F(GameTest, ExitQuestion) {
  const struct {
    const char* name;
    // Answers for the fake message box to give. The 2 stands for a box that was closed with
    // neither Yes nor No.
    std::deque<int> answers;
    bool ends;
  } cases[] = {
      {"No keeps everything", {plat::kAnswerNo}, false},
      {"closed otherwise keeps everything", {2}, false},
      {"Yes ends the program", {plat::kAnswerYes}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    delete game;
    // The settings must be in place before the window is made, so that it has a boss key
    // registered; the Yes case expects to see that hotkey released.
    InstallSettings(true, 0x065A);
    MakeGame();
    CGameDialog* launcherPointer = game;
    // Set before the click, because the question is asked and answered while NotifyParentCommand
    // is still running.
    fake::GetState().messageAnswers = c.answers;
    size_t from = fake::Calls().size();
    ButtonWindow(game->m_pExitButton).NotifyParentCommand();
    std::vector<std::string> calls = CallsSince(from);
    // Guards the index and the iterator range below. The first call is the click's own command
    // line, so the question is the second.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1], "MessageBox owner=174 [此操作将退出游戏，确定此次操作？] [提示] 4");
    if (!c.ends) {
      // The question takes the window's input while it is open, as every message box does.
      EXPECT_EQ(std::vector<std::string>(calls.begin() + 2, calls.end()),
                (std::vector<std::string>{"Window.Enable id=174 0", "Window.Enable id=174 1"}))
          << "nothing after the question";
      ASSERT_NE(game, nullptr);
      EXPECT_NE(game->GetWindow(), nullptr);
      continue;
    }
    // The owner's pointer is already null when the click returns. The object itself is deleted
    // later, by a posted task, as the next test shows.
    EXPECT_EQ(game, nullptr) << "the object is deleted and the owner's pointer cleared";
    EXPECT_TRUE(InOrder(calls, {"Window.Destroy id=3001", "Window.Destroy id=3009", "UnregisterHotkey window=174 id=1001",
                                "Window.Destroy id=174", "QuitProgram"}));
    // InOrder allows other calls in between and after; this makes quitting the very last one.
    EXPECT_EQ(calls.back(), "QuitProgram");
    size_t boxes = 0;
    for (const std::string& call : calls) boxes += call.rfind("MessageBox", 0) == 0;
    EXPECT_EQ(boxes, 1u) << "no second question";
    EXPECT_EQ(fake::FindWindow(kGameTemplateId), nullptr);
    EXPECT_EQ(fake::FindWindow(kGameLabelId), nullptr);
    EXPECT_TRUE(fake::Hotkeys().empty());
    (void)launcherPointer;
  }
}

// The exit command runs inside the game window's own handler, which the backend (and, in a
// nested run, the handlers around it) still has on the stack: the object goes only once the
// event loop is back, and only when the player said Yes.
TEST_F(GameTest, TheExitDeletesTheObjectOnlyOnceTheLoopIsBack) {
  // Reports its own deletion through a flag that belongs to the test, which can still be read once
  // the object is gone.
  struct WatchedGame : CGameDialog {
    explicit WatchedGame(bool* gone) : m_gone(gone) {}
    ~WatchedGame() override { *m_gone = true; }
    bool* m_gone;
  };
  const struct {
    const char* name;
    int answer;
    bool goes;
  } cases[] = {
      {"Yes", plat::kAnswerYes, true},
      {"No", plat::kAnswerNo, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool gone = false;
    CGameDialog* owner = new WatchedGame(&gone);
    owner->m_szServerId = u"12";
    // The dialog gets the address of the variable, not its value, so that the exit can set owner
    // to null.
    owner->SetOwnerPointer(&owner);
    ASSERT_TRUE(owner->Create(loginWindow.get()));
    fake::GetState().messageAnswers = {c.answer};
    owner->OnCommand(kCmdExit);
    // Holds for Yes as well: OnCommand has returned, yet the object still exists. Only the posted
    // tasks run below may delete it.
    EXPECT_FALSE(gone) << "deleted inside its own handler";
    EXPECT_EQ(owner == nullptr, c.goes) << "the owner's pointer";
    plat::RunPostedTasks();
    EXPECT_EQ(gone, c.goes) << "once the loop is back";
    // After No nothing else will delete the object, so the test has to.
    if (!gone) delete owner;
  }
}

TEST_F(GameTest, LauncherPointerClearedByTheExitCommand) {
  MakeGame();
  CGameDialog* launcherPointer = game;
  // Replaces the pointer MakeGame registered; from here the exit clears this variable and not the
  // fixture's.
  game->SetOwnerPointer(&launcherPointer);
  // It has to be cleared by hand, since the exit no longer touches it and it would go on pointing
  // at a deleted object.
  game = nullptr;  // from now on only the launcher's pointer knows the window
  fake::GetState().messageAnswers = {plat::kAnswerYes};
  launcherPointer->OnCommand(kCmdExit);
  EXPECT_EQ(launcherPointer, nullptr);
  EXPECT_EQ(fake::FindWindow(kGameTemplateId), nullptr);
}

// Checks that the cache is cleared before the player is told so, and that the message's caption is
// the program's file name without its extension.
TEST_F(GameTest, ClearCache) {
  const struct {
    std::u16string programPath;
    std::string caption;
  } cases[] = {
      {u"C:\\Games\\client.exe", "client"},
      // The extension is what follows the last dot; the stem of the shortcuts stops at the first.
      {u"C:\\Games\\my.game.exe", "my.game"},
      {u"C:\\Games\\nodot", "nodot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    delete game;
    fake::GetState().programPath = c.programPath;
    // Drops the file name remembered from an earlier case. It must come after the new path is set
    // and before the name is next used.
    ForgetProgramFileName();
    MakeGame();
    size_t from = fake::Calls().size();
    ButtonWindow(game->m_pClearCacheButton).NotifyParentCommand();
    EXPECT_EQ(CallsSince(from), (std::vector<std::string>{
                                    "Window.Command id=3009",
                                    "ClearInternetCache",
                                    "MessageBox owner=174 [已清空缓存] [" + c.caption + "] 0",
                                    "Window.Enable id=174 0",
                                    "Window.Enable id=174 1",
                                }));
    EXPECT_NE(game->GetWindow(), nullptr);
  }
}

// A disabled window gets no mouse input, so pressing and releasing over the logo must not even
// record a Window.Command line.
TEST_F(GameTest, LogoTakesNoClicks) {
  MakeGame();
  fake::FakeWindow& logo = ButtonWindow(game->m_pLogoButton);
  EXPECT_FALSE(logo.IsEnabled());
  size_t from = fake::Calls().size();
  logo.Mouse(plat::MouseKind::kLeftDown, 5, 5);
  logo.Mouse(plat::MouseKind::kLeftUp, 5, 5);
  EXPECT_TRUE(CallsSince(from).empty());
}

}  // namespace
