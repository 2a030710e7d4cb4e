// The boss key on the fake platform: the code's conversions, the registration at start-up, the
// boss-key dialog and its flow, the hotkey press and the one shown flag shared with the hide
// button.
#include <gtest/gtest.h>

#include <functional>

#include "game/hotkey_dlg.h"
#include "platform/desktop.h"
#include "platform/shell.h"
#include "game_fixture.h"

namespace {

using game_fixture::GameTest;

// Each row goes through both converters, the one that takes the whole code and the one that takes
// it split in two, and they must agree. A row that fails only in the second half points at the
// dialog's path, since start-up works from the whole code.
TEST(BossKeyCodes, ConversionsTable) {
  const struct {
    const char* name;
    // The low byte is the virtual key and the next byte holds the flags: 1 Shift, 2 Ctrl, 4 Alt, 8
    // extended. So 0x0A24 is Ctrl (2) plus extended (8) with key 0x24, and the registration keeps
    // only Ctrl.
    uint32_t code;
    uint32_t modifiers, virtualKey;
  } cases[] = {
      {"Ctrl+Alt+Z", 0x065A, plat::kModControl | plat::kModAlt, 0x5A},
      {"Shift+F12", 0x017B, plat::kModShift, 0x7B},
      {"Ctrl+Shift+Alt+A", 0x0741, plat::kModControl | plat::kModShift | plat::kModAlt, 0x41},
      {"Ctrl+Home, extended flag dropped", 0x0A24, plat::kModControl, 0x24},
      {"Ctrl+Home without the flag", 0x0224, plat::kModControl, 0x24},
      {"Alt+Right, extended", 0x0C27, plat::kModAlt, 0x27},
      {"F9 alone", 0x0078, 0, 0x78},
      {"only the extended flag", 0x0821, 0, 0x21},
      {"high bits ignored", 0xFFFF065A, plat::kModControl | plat::kModAlt, 0x5A},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HotkeyRegistration fromCode = RegistrationFromCode(c.code);
    EXPECT_EQ(fromCode.modifiers, c.modifiers);
    EXPECT_EQ(fromCode.virtualKey, c.virtualKey);
    // The dialog's split word gives the same for the same combination.
    HotkeyRegistration fromParts =
        RegistrationFromParts(static_cast<uint16_t>((c.code >> 8) & 0xFF), static_cast<uint16_t>(c.code & 0xFF));
    EXPECT_EQ(fromParts.modifiers, c.modifiers);
    EXPECT_EQ(fromParts.virtualKey, c.virtualKey);
  }
  // Shift and Alt trade places between the two forms. 1626 is 0x065A, whose flags 6 are Ctrl 2 and
  // Alt 4; as registration modifiers these become 2 and 1, so 3. Plain numbers here also pin the
  // values of the platform constants used in the table.
  EXPECT_EQ(RegistrationFromCode(1626).modifiers, 0x0003u);
  EXPECT_EQ(RegistrationFromCode(0x017B).modifiers, 0x0004u);
}

// Asking for a registration and getting it are checked apart: a combination held elsewhere is
// asked for once and leaves the flag false, while a missing or zero code is not asked for at all.
TEST_F(GameTest, StartUpRegistrationTable) {
  const struct {
    const char* name;
    bool stored;
    uint32_t code;
    // Packed as modifiers << 16 | virtual key, with the registration's modifier bits and not the
    // stored code's: Ctrl+Alt+Z is 0x065A when stored and 0x0003005A here.
    std::vector<uint32_t> taken;
    bool registers;  // a registration is asked for
    bool registered;
  } cases[] = {
      {"no settings key", false, 0, {}, false, false},
      {"code 0", true, 0, {}, false, false},
      {"Ctrl+Alt+Z", true, 0x065A, {}, true, true},
      {"Shift+F12", true, 0x017B, {}, true, true},
      {"taken by another program", true, 0x065A, {0x0003005A}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework calls SetUp once per test, not once per row, so each row drops the last game
    // and the fake's state and calls it again by hand. Calls counted further down are then this
    // row's alone.
    delete game;
    fake::Reset();
    loginWindow.reset();
    SetUp();
    if (c.stored) InstallSettings(true, c.code);
    // Must come after the reset and before MakeGame, because the start-up registration happens
    // while the game is being made.
    fake::GetState().hotkeysTakenElsewhere = c.taken;
    MakeGame();
    EXPECT_EQ(Count("RegisterHotkey"), c.registers ? 1u : 0u);
    EXPECT_EQ(game->m_bHotkeyRegistered, c.registered);
    EXPECT_EQ(fake::Hotkeys().count(kBossKeyHotkeyId), c.registered ? 1u : 0u);
    EXPECT_EQ(Count("MessageBox"), 0u) << "a refused boss key is not reported";
  }
}

// The user at the boss-key dialog: what the field holds when OK is pressed, or a cancel.
struct DialogUser {
  // kCancel and kEsc take the same path through OnCancel, and kEnter calls OnOK directly. The
  // other three press the OK button, so they also cover the way from the button's command to the
  // handler.
  enum Action { kTypeAndOk, kClearAndOk, kOkUnchanged, kCancel, kEnter, kEsc } action;
  uint16_t typed = 0;
  // Starts at a value no row uses, so a run that never read the field is not mistaken for one that
  // showed an empty field, which reads 0.
  uint16_t shownAtStart = 0xFFFF;  // what the field showed when the run began
  int runs = 0;
  // Runs after the starting value is read and before the action, the one moment when a test can
  // look at the open dialog or press keys behind it.
  std::function<void()> whileOpen;

  // Plays the modal loop. Tests install it with std::ref, so that runs and shownAtStart are
  // written to the test's own object and not to a copy held by the std::function.
  int operator()(plat::Window& dialog) {
    ++runs;
    fake::FakeWindow* field = fake::FindWindow(kHotkeyFieldId);
    fake::FakeWindow* ok = fake::FindWindow(kIdOk);
    EXPECT_NE(field, nullptr);
    EXPECT_NE(ok, nullptr);
    // EXPECT_NE does not stop the function, and ASSERT_NE cannot be used in one that returns a
    // value, so this return keeps the null pointers from being used below.
    if (!field || !ok) return -1;
    shownAtStart = field->GetHotkey();
    if (whileOpen) whileOpen();
    auto* handler = static_cast<fake::FakeWindow&>(dialog).handler();
    switch (action) {
      case kTypeAndOk:
        field->SetHotkey(typed);
        ok->NotifyParentCommand();
        break;
      case kClearAndOk:
        // An empty hotkey field holds 0, and that 0 is confirmed with OK like any other
        // combination.
        field->SetHotkey(0);
        ok->NotifyParentCommand();
        break;
      case kOkUnchanged:
        ok->NotifyParentCommand();
        break;
      case kCancel:
      case kEsc:
        handler->OnCancel();
        break;
      case kEnter:
        field->SetHotkey(typed);
        handler->OnOK();
        break;
    }
    // The result is the code the dialog gave when it ended, not one worked out from the action, so
    // a handler that ends with the wrong code shows up in DoModal's result.
    return GameTest::LastEndModalCode(kHotkeyTemplateId);
  }
};

// Runs the dialog without a game, on the login window. m_dwHotkey carries the combination in
// before DoModal and out after OK; storing and registering it are left to the caller.
TEST_F(GameTest, HotkeyDialogOnItsOwn) {
  size_t from = fake::Calls().size();
  CHotkeyDlg dialog(loginWindow.get());
  dialog.m_dwHotkey = 0x065A;
  DialogUser user{DialogUser::kTypeAndOk, 0x0A24};
  plat::Rect client;
  // Read while the dialog is open, since its window is already destroyed when DoModal returns.
  user.whileOpen = [&client] { client = fake::FindWindow(kHotkeyTemplateId)->GetClientRect(); };
  fake::GetState().onModal = std::ref(user);
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_EQ(client, (plat::Rect{0, 0, 325, 110}));
  EXPECT_EQ(user.shownAtStart, 0x065A) << "opens with the given combination";
  EXPECT_EQ(dialog.m_dwHotkey, 0x0A24u);
  // 0x0A24 splits into key 0x24 and flags 0x0A. The extended flag 8 is still there: the dialog
  // keeps it, and only the conversion to a registration drops it.
  EXPECT_EQ(dialog.m_wVirtualKey, 0x24);
  EXPECT_EQ(dialog.m_wModifiers, 0x0A);
  // The order matters as much as the calls: the window gets its final size and the field its
  // combination before the modal run starts, and the windows are destroyed only after it ends. The
  // frame adds 16 to the width and 39 to the height, 325x110 becoming 341x149.
  EXPECT_TRUE(InOrder(CallsSince(from), {
                                            "Window.Create dialog id=181 630,320 325x110 frame",
                                            "Window.Create push-button id=1 196,42 82x27 default",
                                            "Window.Create hotkey-field id=1003 34,42 144x26",
                                            // The template's size is the client area's, inside
                                            // the desktop's frame.
                                            "Window.Move id=181 630,320 341x149 repaint",
                                            "Window.SetHotkey id=1003 0x0000065a",
                                            "RunModal id=181",
                                            "EndModal id=181 1",
                                            "RunModal.End id=181",
                                            "Window.Destroy id=1",
                                            "Window.Destroy id=1003",
                                            "Window.Destroy id=181",
                                        }));
  fake::FakeWindow* none = fake::FindWindow(kHotkeyTemplateId);
  EXPECT_EQ(none, nullptr) << "the dialog is gone after its run";
}

TEST_F(GameTest, HotkeyDialogCaptionAndEnds) {
  const struct {
    const char* name;
    DialogUser::Action action;
    int result;
  } cases[] = {
      {"OK button", DialogUser::kTypeAndOk, kIdOk},
      {"Enter", DialogUser::kEnter, kIdOk},
      {"Esc or the close button", DialogUser::kEsc, kIdCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CHotkeyDlg dialog(loginWindow.get());
    DialogUser user{c.action, 0x017B};
    std::u16string title;
    user.whileOpen = [&title] { title = fake::FindWindow(kHotkeyTemplateId)->title(); };
    fake::GetState().onModal = std::ref(user);
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(title, u"设置老板键");
    // Nothing is assigned to m_dwHotkey before the run, so the 0 after a cancel also pins its
    // initial value.
    EXPECT_EQ(dialog.m_dwHotkey, c.result == kIdOk ? 0x017Bu : 0u);
  }
}

// Follows the whole command from the button press: the dialog opens with the stored code, OK
// stores the new one, the old registration is released and the new one is asked for. A cancel
// stops before any of these.
TEST_F(GameTest, BossKeyDialogFlowTable) {
  const struct {
    const char* name;
    bool keyExists;  // the settings key exists (installation made it)
    uint32_t code;   // the code stored at start
    DialogUser::Action action;
    uint16_t typed;
    std::vector<uint32_t> taken;  // combinations other programs hold once the game runs
    // After the dialog:
    uint32_t storedAfter;  // the stored code (0 also for none)
    // One only when OK is confirmed and a hotkey was registered before. A first boss key or one
    // refused at start-up has nothing to release.
    size_t unregisters;    // UnregisterHotkey calls made by the command
    bool registerAsked;
    bool registeredFlag;   // m_bHotkeyRegistered, when a registration was asked
    // Shift+F12 is stored as 0x017B; its flag 1 becomes modifier 4, which gives 0x0004007B.
    uint32_t combination;  // modifiers << 16 | vk registered under 1001 now, 0 for none
  } cases[] = {
      {"OK with a new combination", true, 0x065A, DialogUser::kTypeAndOk, 0x017B, {}, 0x017B, 1, true, true,
       0x0004007B},
      {"first boss key", true, 0, DialogUser::kTypeAndOk, 0x065A, {}, 0x065A, 0, true, true, 0x0003005A},
      {"cancel changes nothing", true, 0x065A, DialogUser::kCancel, 0x017B, {}, 0x065A, 0, false, true, 0x0003005A},
      {"Esc changes nothing", true, 0x065A, DialogUser::kEsc, 0x017B, {}, 0x065A, 0, false, true, 0x0003005A},
      {"Enter confirms", true, 0x065A, DialogUser::kEnter, 0x017B, {}, 0x017B, 1, true, true, 0x0004007B},
      {"cleared: stores 0 and releases", true, 0x065A, DialogUser::kClearAndOk, 0, {}, 0, 1, false, true, 0},
      {"taken combination: stored, not registered", true, 0x065A, DialogUser::kTypeAndOk, 0x0241, {0x00020041},
       0x0241, 1, true, false, 0},
      {"refused at start-up, tried again after OK", true, 0x065A, DialogUser::kOkUnchanged, 0, {}, 0x065A, 0, true,
       true, 0x0003005A},
      {"extended flag registers like without", true, 0, DialogUser::kTypeAndOk, 0x0A24, {}, 0x0A24, 0, true, true,
       0x00020024},
      {"OK unchanged registers the same again", true, 0x065A, DialogUser::kOkUnchanged, 0, {}, 0x065A, 1, true, true,
       0x0003005A},
      {"no settings key: nothing stored, still registered", false, 0, DialogUser::kTypeAndOk, 0x017B, {}, 0, 0, true,
       true, 0x0004007B},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    delete game;
    fake::Reset();
    loginWindow.reset();
    SetUp();
    if (c.keyExists) InstallSettings(true, c.code);
    // The row's name selects its setup here, so renaming that row also takes away its refusal at
    // start-up.
    const bool refusedAtStart = std::string(c.name).rfind("refused at start-up", 0) == 0;
    if (refusedAtStart) fake::GetState().hotkeysTakenElsewhere = {0x0003005A};
    MakeGame();
    EXPECT_EQ(game->m_bHotkeyRegistered, c.code != 0 && !refusedAtStart);
    // Replaces the list only after the game has started. The refused row's combination is free
    // from here on, so its second try succeeds, and the taken row's becomes unavailable only now.
    fake::GetState().hotkeysTakenElsewhere = c.taken;
    DialogUser user{c.action, c.typed};
    fake::GetState().onModal = std::ref(user);
    // Marked after MakeGame, so the start-up registration is not counted among the command's
    // calls.
    size_t from = fake::Calls().size();
    // The modal run happens inside this call, so the dialog has closed and the registration is
    // settled when it returns.
    ButtonWindow(game->m_pBossKeyButton).NotifyParentCommand();
    std::vector<std::string> calls = CallsSince(from);
    EXPECT_EQ(user.runs, 1);
    EXPECT_EQ(user.shownAtStart, c.code & 0xFFFF) << "the dialog shows the stored combination";
    EXPECT_TRUE(InOrder(calls, {"Window.Create dialog id=181", "RunModal id=181", "Window.Destroy id=181"}));
    EXPECT_EQ(fake::FindWindow(kHotkeyTemplateId), nullptr) << "the dialog ends with the command";

    // Stays 0 when there is no value to read; hasValue is what tells a missing value from a stored
    // 0.
    uint32_t stored = 0;
    bool hasValue = StoredHotkey(&stored);
    EXPECT_EQ(hasValue, c.keyExists);
    EXPECT_EQ(stored, c.storedAfter);
    size_t unregisters = 0, registers = 0;
    for (const std::string& call : calls) {
      if (call.rfind("UnregisterHotkey window=174 id=1001", 0) == 0) ++unregisters;
      if (call.rfind("RegisterHotkey window=174 id=1001", 0) == 0) ++registers;
    }
    EXPECT_EQ(unregisters, c.unregisters);
    EXPECT_EQ(registers, c.registerAsked ? 1u : 0u);
    if (c.registerAsked) {
      EXPECT_EQ(game->m_bHotkeyRegistered, c.registeredFlag);
      // The release comes before the new registration.
      if (c.unregisters) EXPECT_TRUE(InOrder(calls, {"UnregisterHotkey", "RegisterHotkey"}));
    }
    // The flag is what the game believes and this table is what the platform holds, so both are
    // checked. After a clear only the table is.
    auto hotkey = fake::Hotkeys().find(kBossKeyHotkeyId);
    if (c.combination) {
      ASSERT_NE(hotkey, fake::Hotkeys().end());
      EXPECT_EQ(hotkey->second.combination, c.combination);
      EXPECT_EQ(hotkey->second.windowId, kGameTemplateId);
    } else {
      EXPECT_EQ(hotkey, fake::Hotkeys().end());
    }
    EXPECT_EQ(Count("MessageBox"), 0u) << "the dialog has no message of its own";
    // The game window took no input while the dialog ran, and has it back.
    EXPECT_TRUE(InOrder(calls, {"Window.Enable id=174 0", "Window.Enable id=174 1"}));
    EXPECT_TRUE(GameWindow().IsEnabled());
  }
}

// One game runs through all the steps, so each row starts from the state the row before it left.
// Reordering or removing a step changes what the later ones must expect.
TEST_F(GameTest, ShownFlagIsSharedByBossKeyAndHideButton) {
  InstallSettings(true, 0x065A);
  MakeGame();
  EXPECT_TRUE(ShownFlag());
  // Each step: who toggles, then the flag and the last show command.
  const struct {
    const char* who;
    bool shown;
  } steps[] = {
      {"boss key", false}, {"boss key", true}, {"hide button", false}, {"boss key", true},
      {"boss key", false}, {"hide button", true}, {"other hotkey id", true}, {"tray", false},
      {"boss key", true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.who);
    size_t from = fake::Calls().size();
    // Made a std::string so that the comparisons below look at the text and not at pointers.
    std::string who = s.who;
    if (who == "boss key")
      GameWindow().Hotkey(kBossKeyHotkeyId);
    else if (who == "hide button")
      ButtonWindow(game->m_pHideButton).NotifyParentCommand();
    else if (who == "tray")
      ToggleShownFlag(*game->GetWindow());  // what the launcher's notification icon calls
    else
      GameWindow().Hotkey(1002);
    EXPECT_EQ(ShownFlag(), s.shown);
    EXPECT_EQ(GameWindow().IsVisible(), s.shown);
    if (who == "other hotkey id") {
      EXPECT_EQ(CallsSince(from).size(), 0u) << "another id is ignored";
    } else {
      // Shown or hidden by the flag, and heard only while shown.
      std::vector<std::string> calls = CallsSince(from);
      if (who == "hide button") calls.erase(calls.begin());  // the button's own command notice
      // Show command 5 shows and 0 hides, and the sound is muted exactly when the window is
      // hidden. Comparing the whole list also rules out extra calls.
      EXPECT_EQ(calls, (std::vector<std::string>{std::string("Window.Show id=174 ") + (s.shown ? "5" : "0"),
                                                 std::string("MuteProgram ") + (s.shown ? "0" : "1")}));
    }
  }
}

// The hide button never strands a running game: with neither the boss key nor the notification
// icon to bring it back, it minimises the window to the taskbar and the flag keeps saying shown.
TEST_F(GameTest, HideButtonMinimisesWhenNothingCouldShowTheGameAgain) {
  // Only the row with neither way back differs: command 6 minimises, the sound is left alone and
  // the flag stays true. Either way back alone is enough for a real hide.
  const struct {
    bool bossKey, trayIcon;
    std::vector<std::string> calls;
    bool shown;
  } cases[] = {
      {true, true, {"Window.Show id=174 0", "MuteProgram 1"}, false},
      {true, false, {"Window.Show id=174 0", "MuteProgram 1"}, false},
      {false, true, {"Window.Show id=174 0", "MuteProgram 1"}, false},
      {false, false, {"Window.Show id=174 6"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("boss key ") + (c.bossKey ? "yes" : "no") + ", tray icon " + (c.trayIcon ? "yes" : "no"));
    delete game;
    game = nullptr;
    fake::Reset();
    // The flag outlives the game object, and the first three rows leave it at hidden. Without this
    // reset the next row would start from there.
    ResetShownFlagForTests();
    InstallSettings(c.bossKey, 0x065A);
    SetTrayIconPresent(c.trayIcon);
    MakeGame();
    size_t from = fake::Calls().size();
    ButtonWindow(game->m_pHideButton).NotifyParentCommand();
    std::vector<std::string> calls = CallsSince(from);
    calls.erase(calls.begin());  // the button's own command notice
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(ShownFlag(), c.shown);
    // A minimised window still counts as visible, so this holds for the last row too.
    EXPECT_EQ(GameWindow().IsVisible(), c.shown) << "the flag and the screen disagree";
  }
}

// The window is hidden behind the flag's back, so the flag still says shown. The first press
// therefore hides an already hidden window, and only the second brings it back.
TEST_F(GameTest, ToggleLooksOnlyAtTheFlag) {
  MakeGame();
  // Minimized or hidden some other way, the toggle still goes by the flag alone.
  GameWindow().Show(plat::ShowCommand::kHide);
  size_t from = fake::Calls().size();
  // No boss key is stored in this test; the press is delivered straight to the window and needs no
  // registration.
  GameWindow().Hotkey(kBossKeyHotkeyId);
  EXPECT_EQ(CallsSince(from), (std::vector<std::string>{"Window.Show id=174 0", "MuteProgram 1"}));
  from = fake::Calls().size();
  GameWindow().Hotkey(kBossKeyHotkeyId);
  EXPECT_EQ(CallsSince(from), (std::vector<std::string>{"Window.Show id=174 5", "MuteProgram 0"}));
  EXPECT_TRUE(ShownFlag());
}

TEST_F(GameTest, BossKeyWorksWhileTheExitQuestionIsOpen) {
  InstallSettings(true, 0x065A);
  MakeGame();
  // Both presses come while the question is open, as the modal loop delivers them; then No.
  fake::FakeWindow* gameWindow = &GameWindow();
  // Counts the openings, because the checks inside the callback would prove nothing if it never
  // ran.
  int opened = 0;
  fake::GetState().whileMessageBoxOpen = [&] {
    ++opened;
    // A failed ASSERT leaves only this callback, not the test, so the presses below are skipped
    // while the command still finishes.
    ASSERT_EQ(fake::CallsStartingWith("MessageBox").size(), 1u) << "the exit question is not open";
    gameWindow->Hotkey(kBossKeyHotkeyId);
    EXPECT_FALSE(ShownFlag());
    EXPECT_FALSE(gameWindow->IsVisible());
    gameWindow->Hotkey(kBossKeyHotkeyId);
    EXPECT_TRUE(ShownFlag());
    EXPECT_TRUE(gameWindow->IsVisible());
  };
  fake::GetState().messageAnswers = {plat::kAnswerNo};
  game->OnCommand(kCmdExit);
  EXPECT_EQ(opened, 1);
  // The checks below need a live game, so the test stops here if the answer ended it.
  ASSERT_NE(game, nullptr) << "No ends nothing";
  EXPECT_TRUE(ShownFlag());
  EXPECT_TRUE(GameWindow().IsVisible());
}

TEST_F(GameTest, BossKeyWorksWhileTheBossKeyDialogIsOpen) {
  InstallSettings(true, 0x065A);
  MakeGame();
  DialogUser user{DialogUser::kCancel};
  fake::FakeWindow* gameWindow = &GameWindow();
  user.whileOpen = [gameWindow] {
    // The game window is disabled while the dialog runs, yet the hotkey must still reach it and
    // toggle it.
    gameWindow->Hotkey(kBossKeyHotkeyId);
    EXPECT_FALSE(gameWindow->IsVisible());
    gameWindow->Hotkey(kBossKeyHotkeyId);
  };
  fake::GetState().onModal = std::ref(user);
  game->OnCommand(kCmdBossKey);
  EXPECT_EQ(user.runs, 1);
  // The two presses cancel out, and closing the dialog must not change the flag or the window
  // again.
  EXPECT_TRUE(ShownFlag());
  EXPECT_TRUE(GameWindow().IsVisible());
}

}  // namespace
