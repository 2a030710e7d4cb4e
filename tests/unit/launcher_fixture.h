// Running the launcher on the fake platform: the test's body runs inside the launcher's modal
// run, where the player would be, and finds the windows by their ids.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/boss_key.h"
#include "install/self_install.h"
#include "launcher/quorvel_dlg.h"
#include "platform/fake/fake.h"
#include "platform/fake/fake_webview.h"
#include "portal/portal_links.h"

namespace launcher_fixture {

constexpr int kGameWindowId = 174;

inline fake::FakeWindow* Window(int id) { return fake::FindWindow(id); }

// The login page's view (control 1000 of the login dialog).
inline fake::FakeWebView* LoginPage() {
  for (fake::FakeWebView* view : fake::WebViews())
    if (view->params().parent && view->params().parent->Id() == kBrowserTemplateId) return view;
  return nullptr;
}

// A click on a launcher button as the player makes it: press and release inside.
inline void Click(int id) {
  fake::FakeWindow* button = Window(id);
  ASSERT_NE(button, nullptr) << id;
  button->Mouse(plat::MouseKind::kLeftDown, 3, 3);
  button->Mouse(plat::MouseKind::kLeftUp, 3, 3);
}

// True when `expected` occurs in `calls` in this order, each entry the start of a call.
inline ::testing::AssertionResult InOrder(const std::vector<std::string>& calls,
                                          const std::vector<std::string>& expected) {
  size_t at = 0;
  for (const std::string& want : expected) {
    while (at < calls.size() && calls[at].compare(0, want.size(), want) != 0) ++at;
    if (at == calls.size()) return ::testing::AssertionFailure() << "missing or out of order: " << want;
    ++at;
  }
  return ::testing::AssertionSuccess();
}

inline size_t Count(const std::string& prefix) { return fake::CallsStartingWith(prefix).size(); }

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ForgetProgramFileName();
    ResetShownFlagForTests();
  }
  void TearDown() override { ResetShownFlagForTests(); }

  // Runs a launcher modally with `body` as the player's part; returns the modal result.
  int Run(const std::function<void(CQuorvelDlg&)>& body) {
    CQuorvelDlg dlg;
    fake::GetState().onModal = [&](plat::Window&) {
      body(dlg);
      return 0;
    };
    return dlg.DoModal();
  }
};

const std::u16string kGameAddress =
    PortalBaseAddress() + u"/url/weiduan.php?uid=1&token=abc&sid=12&acc=bob&isclient=1";

}  // namespace launcher_fixture
