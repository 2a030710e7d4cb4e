// The desktop beyond the program's windows on the real Win32 backend under Wine: global hotkeys
// registered with RegisterHotKey, the notification-area icon with Shell_NotifyIconW and its
// callback message, and the program's audio session muted while the game is hidden. (Real key presses reaching a hotkey are checked by hotkey_wine.sh, which can
// give a Wine window the X focus.)
#include "platform/win32/win32_backend.h"

#include <audiopolicy.h>
#include <shellapi.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/boss_key.h"
#include "platform/desktop.h"
#include "platform/system.h"
#include "platform/window.h"
#include "support/win32_events.h"

using plat::MouseKind;
using win32_events::PumpUntil;

namespace {

class Recorder : public plat::WindowHandler {
 public:
  void OnHotkey(int id) override { hotkeys.push_back(id); }
  void OnTrayMouse(int id, MouseKind kind) override { tray.push_back({id, kind}); }
  void OnTrayIconShown(int id, bool shown) override { trayShown.push_back({id, shown}); }
  struct TrayEvent {
    int id;
    MouseKind kind;
    bool operator==(const TrayEvent& o) const { return id == o.id && kind == o.kind; }
  };
  std::vector<int> hotkeys;
  std::vector<TrayEvent> tray;
  std::vector<std::pair<int, bool>> trayShown;
};

std::unique_ptr<plat::Window> Dialog(int id, plat::WindowHandler* handler) {
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.id = id;
  params.rect = {100, 100, 200, 150};
  return plat::Window::Create(params, handler);
}

// ---------------------------------------------------------------- hotkeys

struct Combination {
  uint32_t modifiers;
  uint32_t virtualKey;
};

class Hotkeys : public testing::TestWithParam<Combination> {};

// A combination registers once: again under another id or for another window it is taken, and
// after it is released it registers again. The WM_HOTKEY the desktop posts reaches the handler.
TEST_P(Hotkeys, RegisterOnceAndReachTheHandler) {
  const Combination& c = GetParam();
  Recorder first, second;
  auto a = Dialog(9101, &first);
  auto b = Dialog(9102, &second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(plat::RegisterHotkey(*a, 1001, c.modifiers, c.virtualKey));
  EXPECT_FALSE(plat::RegisterHotkey(*a, 1002, c.modifiers, c.virtualKey));
  EXPECT_FALSE(plat::RegisterHotkey(*b, 1001, c.modifiers, c.virtualKey));

  // The press as the desktop delivers it.
  PostMessageW(plat::win32::HandleOf(a.get()), WM_HOTKEY, 1001, MAKELPARAM(c.modifiers, c.virtualKey));
  PumpUntil([&] { return !first.hotkeys.empty(); }, 2000);
  EXPECT_EQ(first.hotkeys, std::vector<int>{1001});
  EXPECT_TRUE(second.hotkeys.empty());

  plat::UnregisterHotkey(*a, 1001);
  EXPECT_TRUE(plat::RegisterHotkey(*b, 1001, c.modifiers, c.virtualKey));
  plat::UnregisterHotkey(*b, 1001);
  plat::UnregisterHotkey(*b, 1001);  // nothing left to release: nothing happens
}

// The stored codes' combinations: Ctrl+Alt+Z (0x065A) and Shift+F12 (0x017B) with
// RegisterHotKey's modifier numbers.
const Combination kCombinations[] = {{plat::kModControl | plat::kModAlt, 0x5A}, {plat::kModShift, VK_F12}};
INSTANTIATE_TEST_SUITE_P(Win32, Hotkeys, testing::ValuesIn(kCombinations));

TEST(HotkeyModifiers, AreRegisterHotKeysOwnNumbers) {
  EXPECT_EQ(uint32_t(plat::kModAlt), uint32_t(MOD_ALT));
  EXPECT_EQ(uint32_t(plat::kModControl), uint32_t(MOD_CONTROL));
  EXPECT_EQ(uint32_t(plat::kModShift), uint32_t(MOD_SHIFT));
}

// ---------------------------------------------------------------- the notification-area icon

// Whether the shell still knows an icon of this window and id: changing its tooltip works only
// while it is there.
bool IconPresent(HWND owner, UINT id) {
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = id;
  data.uFlags = NIF_TIP;
  lstrcpyW(data.szTip, L"probe");
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

TEST(TrayIcon, AddedWhileItLivesAndRemovedWithIt) {
  Recorder handler;
  auto owner = Dialog(9103, &handler);
  ASSERT_NE(owner, nullptr);
  HWND hwnd = plat::win32::HandleOf(owner.get());
  EXPECT_FALSE(IconPresent(hwnd, 128));
  // A tooltip longer than the field is cut, not refused.
  auto icon = plat::TrayIcon::Add(*owner, 128, 128, std::u16string(300, u'a'));
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(IconPresent(hwnd, 128));
  icon.reset();
  EXPECT_FALSE(IconPresent(hwnd, 128));
}

// A taskbar that starts again (Explorer restarted) shows none of the icons of the one before it:
// it says so with the registered message "TaskbarCreated", and the icon is added to it again.
// Other windows' icons and repeated announcements are left as they are.
TEST(TrayIcon, ComesBackWhenATaskbarStarts) {
  Recorder handler, other;
  auto owner = Dialog(9105, &handler);
  auto stranger = Dialog(9106, &other);
  ASSERT_NE(owner, nullptr);
  ASSERT_NE(stranger, nullptr);
  HWND hwnd = plat::win32::HandleOf(owner.get());
  auto icon = plat::TrayIcon::Add(*owner, 128, 128, u"Velmora");
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(IconPresent(hwnd, 128));
  EXPECT_TRUE(icon->IsShown());

  // What the old taskbar took with it.
  NOTIFYICONDATAW gone = {};
  gone.cbSize = sizeof gone;
  gone.hWnd = hwnd;
  gone.uID = 128;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &gone));
  ASSERT_FALSE(IconPresent(hwnd, 128));

  const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  SendMessageW(plat::win32::HandleOf(stranger.get()), taskbarCreated, 0, 0);
  EXPECT_FALSE(IconPresent(hwnd, 128)) << "another window's announcement added the icon";
  SendMessageW(hwnd, taskbarCreated, 0, 0);
  EXPECT_TRUE(IconPresent(hwnd, 128)) << "the icon was not added to the new taskbar";
  EXPECT_TRUE(icon->IsShown());
  SendMessageW(hwnd, taskbarCreated, 0, 0);  // announced twice: still one icon, still shown
  EXPECT_TRUE(IconPresent(hwnd, 128));
  EXPECT_TRUE(icon->IsShown());
  EXPECT_TRUE(handler.trayShown.empty()) << "the icon never stopped counting as shown";

  icon.reset();
  EXPECT_FALSE(IconPresent(hwnd, 128));
  SendMessageW(hwnd, taskbarCreated, 0, 0);
  EXPECT_FALSE(IconPresent(hwnd, 128)) << "a removed icon came back";
}

struct TrayCase {
  UINT message;  // what the shell puts into lParam
  bool reported;
  MouseKind kind;
};

class TrayCallback : public testing::TestWithParam<TrayCase> {};

// The icon's callback message 2024 carries the icon's id and the mouse message; the owner's
// handler hears the kind, and other notifications not at all.
TEST_P(TrayCallback, ReachesTheOwnerWithItsKind) {
  const TrayCase& c = GetParam();
  Recorder handler;
  auto owner = Dialog(9104, &handler);
  ASSERT_NE(owner, nullptr);
  auto icon = plat::TrayIcon::Add(*owner, 128, 128, u"Velmora");
  ASSERT_NE(icon, nullptr);
  HWND hwnd = plat::win32::HandleOf(owner.get());
  // A press of another icon's id follows as a marker: when it has arrived, so has the first.
  PostMessageW(hwnd, 2024, 128, c.message);
  PostMessageW(hwnd, 2024, 129, WM_LBUTTONDOWN);
  PumpUntil([&] { return !handler.tray.empty() && handler.tray.back().id == 129; }, 2000);
  std::vector<Recorder::TrayEvent> want;
  if (c.reported) want.push_back({128, c.kind});
  want.push_back({129, MouseKind::kLeftDown});
  ASSERT_EQ(handler.tray.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(handler.tray[i].id, want[i].id);
    EXPECT_EQ(handler.tray[i].kind, want[i].kind);
  }
}

const TrayCase kTrayCases[] = {
    {WM_LBUTTONDOWN, true, MouseKind::kLeftDown},     {WM_LBUTTONUP, true, MouseKind::kLeftUp},
    {WM_LBUTTONDBLCLK, true, MouseKind::kLeftDouble}, {WM_RBUTTONDOWN, true, MouseKind::kRightDown},
    {WM_RBUTTONUP, true, MouseKind::kRightUp},       {WM_RBUTTONDBLCLK, true, MouseKind::kRightDouble},
    {WM_MOUSEMOVE, true, MouseKind::kMove},          {WM_MBUTTONDOWN, false, MouseKind::kMove},
    {WM_CONTEXTMENU, false, MouseKind::kMove},
};
INSTANTIATE_TEST_SUITE_P(Win32, TrayCallback, testing::ValuesIn(kTrayCases));

// ---------------------------------------------------------------- the program's sound

std::string HresultText(HRESULT hr) {
  char text[64];
  std::snprintf(text, sizeof text, "HRESULT 0x%08lX", static_cast<unsigned long>(hr));
  std::string said = text;
  if (hr == HRESULT(0x80070490))  // E_NOTFOUND
    said += " (E_NOTFOUND: no default output device. Under Wine the ALSA driver needs a default PCM;"
            " on a machine without a sound card, ALSA's null device: pcm.!default { type null } in ~/.asoundrc)";
  return said;
}

// What the player set in the system's volume mixer before the game was hidden.
class ProgramSound : public testing::TestWithParam<bool> {};

// The process's own audio session, read back through the session volume control the program
// holds (Wine gives each request for the default session a session of its own): muted while the
// shown flag says hidden, and given back as the player left it once it is shown again.
TEST_P(ProgramSound, TheSessionMuteFollowsTheShownFlag) {
  const bool playerMuted = GetParam();
  plat::InitOle();
  Microsoft::WRL::ComPtr<ISimpleAudioVolume> volume;
  HRESULT hr = plat::win32::ProgramSessionVolume(&volume);
  ASSERT_TRUE(SUCCEEDED(hr)) << "the program's audio session cannot be had: " << HresultText(hr);
  ASSERT_TRUE(SUCCEEDED(volume->SetMute(playerMuted, nullptr)));

  ResetShownFlagForTests();
  Recorder handler;
  auto game = Dialog(9105, &handler);
  ASSERT_NE(game, nullptr);
  game->Show(plat::ShowCommand::kShow);
  BOOL muted = !playerMuted;
  for (bool shown : {false, true, false, true}) {
    ToggleShownFlag(*game);
    ASSERT_EQ(ShownFlag(), shown);
    EXPECT_EQ(IsWindowVisible(plat::win32::HandleOf(game.get())) != FALSE, shown);
    ASSERT_TRUE(SUCCEEDED(volume->GetMute(&muted)));
    EXPECT_EQ(muted != FALSE, shown ? playerMuted : true) << (shown ? "shown" : "hidden");
  }
  volume->SetMute(FALSE, nullptr);
  plat::ShutdownOle();
}
INSTANTIATE_TEST_SUITE_P(Win32, ProgramSound, testing::Bool());

}  // namespace
