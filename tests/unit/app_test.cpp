#include "app/quorvel_app.h"

#include <gtest/gtest.h>

#include "browser/custom_occ_manager.h"
#include "browser/imp_idispatch.h"
#include "launcher/quorvel_dlg.h"
#include "platform/fake/fake.h"
#include "platform/text.h"

namespace {

// Works only on a log that was reset before InitInstance, because it looks for two calls in
// everything recorded so far.
bool RanUninstall() {
  // The uninstall mode starts nothing of a normal start and shows no launcher.
  return fake::CallsStartingWith("InitCommonControls").empty() && fake::CallsStartingWith("RunModal").empty();
}

// The rows pin down a case-sensitive search for "/uninst" anywhere in the line, with no splitting
// into arguments: "/uninstall" and "--foo=/uninstbar" match, "/UNINST" and "/ uninst" do not.
TEST(App, ModeChoice) {
  const struct {
    const char16_t* line;
    bool uninstall;
  } cases[] = {
      {u"\"C:\\Games\\client.exe\"", false},
      {u"\"C:\\Games\\client.exe\" /uninst", true},
      {u"\"C:\\Games\\client.exe\" /UNINST", false},
      {u"\"C:\\Games\\client.exe\" /Uninst", false},
      {u"\"C:\\Games\\client.exe\" /uNinst", false},
      {u"\"C:\\Games\\client.exe\" /uninstall", true},
      {u"\"C:\\Games\\client.exe\" --foo=/uninstbar", true},
      {u"\"C:\\x/uninst\\client.exe\"", true},  // the program path is part of the line
      {u"\"C:\\Games\\client.exe\" /RestartByRestartManager:1234", false},
      {u"\"C:\\Games\\client.exe\" uninst", false},
      {u"\"C:\\Games\\client.exe\" / uninst", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line)).size());
    fake::Reset();
    fake::GetState().commandLine = c.line;
    CQuorvelApp app;
    // False in both modes: the launcher has already run modally inside InitInstance, so no message
    // loop has to follow.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(RanUninstall(), c.uninstall);
    EXPECT_EQ(app.m_pExternalDispatch == nullptr, c.uninstall);
    // Called in both modes, so it must also cope with an external object that was never made.
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(app.m_pExternalDispatch, nullptr);
  }
}

// One copy at a time: while another copy runs, a normal start has it bring its window forward
// (the platform asks it) and ends at once, before anything is written, installed or shown; the
// uninstall mode does not ask.
TEST(App, WhileAnotherCopyRuns) {
  const struct {
    const char16_t* line;
    bool anotherRuns;
    std::vector<std::string> calls;  // all of them, for a start that ends at once
    bool uninstall;
  } cases[] = {
      {u"\"C:\\Games\\client.exe\"", true, {"CommandLine", "ClaimOnlyCopy"}, false},
      {u"\"C:\\Games\\client.exe\" /RestartByRestartManager:1", true, {"CommandLine", "ClaimOnlyCopy"}, false},
      {u"\"C:\\Games\\client.exe\" /uninst", true, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.line) + (c.anotherRuns ? ", another copy runs" : ""));
    fake::Reset();
    fake::GetState().commandLine = c.line;
    fake::GetState().anotherCopyRuns = c.anotherRuns;
    CQuorvelApp app;
    EXPECT_FALSE(app.InitInstance());
    if (c.uninstall) {
      EXPECT_TRUE(RanUninstall());
      EXPECT_TRUE(fake::CallsStartingWith("ClaimOnlyCopy").empty());
    } else {
      EXPECT_EQ(fake::Calls(), c.calls);
      EXPECT_TRUE(fake::GetState().registry.empty()) << "nothing written";
      EXPECT_FALSE(fake::AnotherStart()) << "a copy that ends listens for no other";
    }
    EXPECT_EQ(app.m_pExternalDispatch, nullptr);
    EXPECT_EQ(app.ExitInstance(), 0);
  }
}

// The copy that runs hears another start from its event loop: the launcher comes forward while
// it runs, and nothing happens once it has ended.
TEST(App, AnotherStartReachesTheLauncher) {
  fake::Reset();
  CQuorvelApp app;
  std::vector<std::string> heard;
  fake::GetState().onModal = [&](plat::Window&) {
    fake::Calls().clear();
    EXPECT_TRUE(fake::AnotherStart());
    heard = fake::Calls();
    return 0;
  };
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(heard, (std::vector<std::string>{"BringToFront id=102", "Window.Show id=102 5"}));
  fake::Calls().clear();
  EXPECT_TRUE(fake::AnotherStart());
  EXPECT_TRUE(fake::Calls().empty());
  app.ExitInstance();
}

TEST(App, NormalStartRunsItsStepsInOrderAroundTheLauncher) {
  fake::Reset();
  CQuorvelApp app;
  bool sawExternal = false;
  bool sawManager = false;
  fake::GetState().onModal = [&](plat::Window& window) {
    EXPECT_EQ(window.Id(), kLauncherTemplateId);
    EXPECT_EQ(static_cast<void*>(app.m_pMainWnd), static_cast<void*>(
        static_cast<CQuorvelDlg*>(static_cast<fake::FakeWindow&>(window).handler())));
    sawExternal = app.m_pExternalDispatch != nullptr;
    sawManager = ControlContainerManager() != nullptr;
    return 0;
  };
  EXPECT_FALSE(app.InitInstance());
  EXPECT_TRUE(sawExternal);
  EXPECT_TRUE(sawManager);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(app.m_pExternalDispatch->RefCount(), 0u);

  std::vector<std::string> order;
  for (const std::string& call : fake::Calls()) {
    std::string head = call.substr(0, call.find(' '));
    // The launcher's own window; its buttons and the login dialog are the launcher's business.
    bool launcherWindow = call.find(" id=102") != std::string::npos;
    if (((head == "Window.Create" || head == "Window.Destroy") && launcherWindow) || head == "RunModal" ||
        head == "RunModal.End" || head == "CommandLine" || head == "InitCommonControls" ||
        head == "RegisterForRestart" || head == "InitOle" || head == "UseNativeLook" || head == "ClaimOnlyCopy" ||
        head == "OnAnotherStart")
      order.push_back(head);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"CommandLine", "ClaimOnlyCopy", "OnAnotherStart",
                                             "InitCommonControls", "RegisterForRestart",
                                             "InitOle", "UseNativeLook", "Window.Create", "RunModal",
                                             "RunModal.End", "Window.Destroy"}));
  app.ExitInstance();
  EXPECT_EQ(fake::Calls().back(), "ShutdownOle");
}

// The launcher takes its picture's size, centred on the work area, with a taskbar button; Enter,
// Esc and the close request leave it open.
TEST(App, LauncherWindowAndItsModalRun) {
  fake::Reset();
  fake::GetState().workArea = {0, 0, 1920, 1040};
  fake::GetState().onModal = [](plat::Window& window) {
    auto& w = static_cast<fake::FakeWindow&>(window);
    EXPECT_TRUE(w.params().taskbar);
    EXPECT_EQ(w.params().kind, plat::WindowKind::kDialog);
    plat::Rect r = w.GetRect();
    // Centred: (1920 - 1304) / 2 = 308 and (1040 - 832) / 2 = 104, followed by the width and
    // height of the picture.
    EXPECT_EQ(r, (plat::Rect{308, 104, 1304, 832}));
    w.handler()->OnOK();
    w.handler()->OnCancel();
    EXPECT_NE(fake::FindWindow(kLauncherTemplateId), nullptr);
    // An arbitrary value that has to come back unchanged from DoModal.
    return 7;
  };
  CQuorvelDlg dlg;
  EXPECT_EQ(dlg.DoModal(), 7);
  EXPECT_EQ(fake::FindWindow(kLauncherTemplateId), nullptr) << "the window ends with its modal run";
}

// The external object goes with ExitInstance, whatever its reference count says.
TEST(App, ExitInstanceDeletesTheExternalObjectOutright) {
  fake::Reset();
  CQuorvelApp app;
  app.InitInstance();
  ASSERT_NE(app.m_pExternalDispatch, nullptr);
  // With two references outstanding a count-driven release would keep the object; ExitInstance has
  // to delete it all the same.
  app.m_pExternalDispatch->AddRef();
  app.m_pExternalDispatch->AddRef();
  app.ExitInstance();
  EXPECT_EQ(app.m_pExternalDispatch, nullptr);
  EXPECT_EQ(app.ExitInstance(), 0) << "a second exit has nothing to delete";
}

}  // namespace
