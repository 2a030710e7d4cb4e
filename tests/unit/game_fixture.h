// The game window on the fake platform: a login dialog to own it, the settings key, the stored
// boss key, and helpers to read what the fake recorded.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/boss_key.h"
#include "game/game_dialog.h"
#include "install/self_install.h"
#include "platform/fake/fake.h"
#include "platform/fake/fake_webview.h"

namespace game_fixture {

constexpr int kLoginTemplateId = 154;
const std::u16string kSettingsKey = u"software\\tovramicroclient";

struct LoginDialog : plat::WindowHandler {};

class GameTest : public ::testing::Test {
 public:
  void SetUp() override {
    fake::Reset();
    ResetShownFlagForTests();
    ForgetProgramFileName();
    plat::WindowParams params;
    params.id = kLoginTemplateId;
    params.rect = {630, 320, 660, 440};
    loginWindow = plat::Window::Create(params, &login);
  }
  void TearDown() override {
    delete game;
    game = nullptr;
    loginWindow.reset();
    EXPECT_EQ(fake::GetState().liveImages, 0) << "an image outlived its owner";
    EXPECT_EQ(fake::GetState().liveBrushes, 0) << "a brush outlived its owner";
    EXPECT_EQ(fake::GetState().liveFonts, 0) << "a font outlived its owner";
  }

  // The settings key as installation leaves it, with `code` as the stored boss key (none: no
  // "hotkey" value).
  static void InstallSettings(bool withHotkey = false, uint32_t code = 0) {
    auto& reg = fake::GetState().registry;
    reg[u"software"];
    auto& key = reg[kSettingsKey];
    key[u"installed"] = {4, {1, 0, 0, 0}};
    if (withHotkey)
      key[u"hotkey"] = {4, {uint8_t(code), uint8_t(code >> 8), uint8_t(code >> 16), uint8_t(code >> 24)}};
  }
  static bool StoredHotkey(uint32_t* code) {
    auto& reg = fake::GetState().registry;
    auto key = reg.find(kSettingsKey);
    if (key == reg.end()) return false;
    auto value = key->second.find(u"hotkey");
    if (value == key->second.end() || value->second.data.size() != 4) return false;
    const auto& d = value->second.data;
    *code = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
    return true;
  }

  // Makes the game window as the hand-off does.
  CGameDialog* MakeGame(const std::u16string& serverId = u"12", const std::u16string& account = u"bob") {
    game = new CGameDialog();
    game->m_szServerId = serverId;
    game->m_szAccount = account;
    // The exit command deletes the window; the fixture's pointer then goes with it.
    game->SetOwnerPointer(&game);
    EXPECT_TRUE(game->Create(loginWindow.get()));
    return game;
  }

  static fake::FakeWindow& Fake(plat::Window* w) { return *static_cast<fake::FakeWindow*>(w); }
  fake::FakeWindow& GameWindow() { return Fake(game->GetWindow()); }
  static fake::FakeWindow& ButtonWindow(const std::unique_ptr<CImageButton>& b) { return Fake(b->GetWindow()); }
  static fake::FakeWebView* Page() {
    for (fake::FakeWebView* v : fake::WebViews())
      if (v->Id() == kGameBrowserId) return v;
    return nullptr;
  }

  // Calls from `from` on.
  static std::vector<std::string> CallsSince(size_t from) {
    const auto& all = fake::Calls();
    return std::vector<std::string>(all.begin() + std::min(from, all.size()), all.end());
  }
  // Whether `prefixes` start calls of `calls` in this order (other calls may lie between).
  static ::testing::AssertionResult InOrder(const std::vector<std::string>& calls,
                                            const std::vector<std::string>& prefixes) {
    size_t at = 0;
    for (const std::string& prefix : prefixes) {
      while (at < calls.size() && calls[at].compare(0, prefix.size(), prefix) != 0) ++at;
      if (at == calls.size()) {
        std::string all;
        for (const std::string& c : calls) all += "\n  " + c;
        return ::testing::AssertionFailure() << "missing or out of order: " << prefix << "\ncalls:" << all;
      }
      ++at;
    }
    return ::testing::AssertionSuccess();
  }
  static size_t Count(const std::string& prefix) { return fake::CallsStartingWith(prefix).size(); }

  // The code the innermost EndModal asked for, as the run it ends would return it.
  static int LastEndModalCode(int windowId) {
    const std::string prefix = "EndModal id=" + std::to_string(windowId) + " ";
    int code = 0;
    for (const std::string& c : fake::CallsStartingWith(prefix)) code = std::stoi(c.substr(prefix.size()));
    return code;
  }

  LoginDialog login;
  std::unique_ptr<plat::Window> loginWindow;
  CGameDialog* game = nullptr;
};

}  // namespace game_fixture
