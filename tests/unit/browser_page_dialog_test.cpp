// The page's own dialogs against the fake web view: which box each one becomes, with which
// caption and answer, and which ones get their default answer at once because the player does
// not see what asked.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/web_explorer.h"
#include "portal/portal_links.h"
#include "launcher/browser_dlg.h"
#include "launcher_fixture.h"
#include "platform/fake/fake.h"
#include "platform/fake/fake_webview.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "support/recording_events.h"

namespace {

using plat::ScriptDialogKind;

std::string Utf8(const std::u16string& text) { return plat::ToUtf8(text); }

// An owner that has its page out of sight when told so.
struct SightEvents : RecordingEvents {
  bool inSight = true;
  bool IsPageInSight() override { return inSight; }
};

class PageDialogTest : public ::testing::Test {
 public:
  void SetUp() override {
    fake::Reset();
    plat::WindowParams params;
    params.kind = plat::WindowKind::kDialog;
    params.id = 174;
    params.rect = {0, 0, 1920, 1040};
    m_parent = plat::Window::Create(params, nullptr);
    ASSERT_TRUE(m_browser.Create(m_parent.get(), {2, 40, 1916, 998}, 1000, &m_events));
    fake::Calls().clear();
  }
  fake::FakeWebView* View() { return fake::WebViews().back(); }

  std::unique_ptr<plat::Window> m_parent;
  SightEvents m_events;
  CWebExplorer m_browser;
};

std::u16string Publisher() { return PortalBaseAddress() + u"/"; }

struct DialogCase {
  const char* name;
  ScriptDialogKind kind;
  const char16_t* message;
  const char16_t* defaultText;
  bool topFrame;
  bool publisherFrame;         // the frame's address is the portal's, else frameAddress
  const char16_t* frameAddress;
  std::deque<int> messageAnswers;
  std::deque<std::vector<std::u16string>> inputAnswers;
  const char* box;             // the box's recorded call; empty: no box
  bool ok;                     // what the page's script gets: OK / true, or the default
  const char16_t* text;        // a prompt's answer
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

const DialogCase kDialogCases[] = {
    {"AlertIsAnOkBox", ScriptDialogKind::kAlert, u"你好", u"", true, false, u"", {}, {},
     "MessageBox owner=174 [你好] [Velmora] 0", true, u""},
    {"ConfirmOk", ScriptDialogKind::kConfirm, u"继续？", u"", true, false, u"", {plat::kAnswerOk}, {},
     "MessageBox owner=174 [继续？] [Velmora] 1", true, u""},
    {"ConfirmCancel", ScriptDialogKind::kConfirm, u"继续？", u"", true, false, u"", {plat::kAnswerCancel}, {},
     "MessageBox owner=174 [继续？] [Velmora] 1", false, u""},
    {"PromptOkGivesTheText", ScriptDialogKind::kPrompt, u"名字？", u"bob", true, false, u"", {}, {{u"alice"}},
     "InputBox owner=174 [名字？] [Velmora] {=bob}", true, u"alice"},
    {"PromptCancelIsNull", ScriptDialogKind::kPrompt, u"名字？", u"bob", true, false, u"", {}, {{}},
     "InputBox owner=174 [名字？] [Velmora] {=bob}", false, u""},
    // The page's own text before unloading is not shown: engines no longer give one that helps.
    {"LeavingOk", ScriptDialogKind::kBeforeUnload, u"stay!", u"", true, false, u"", {plat::kAnswerOk}, {},
     "MessageBox owner=174 [确定要离开此页面吗？] [Velmora] 1", true, u""},
    {"LeavingCancel", ScriptDialogKind::kBeforeUnload, u"", u"", true, false, u"", {plat::kAnswerCancel}, {},
     "MessageBox owner=174 [确定要离开此页面吗？] [Velmora] 1", false, u""},
    {"PublisherFrameConfirm", ScriptDialogKind::kConfirm, u"继续？", u"", false, true, u"", {plat::kAnswerOk}, {},
     "MessageBox owner=174 [继续？] [Velmora] 1", true, u""},
    {"PublisherFramePrompt", ScriptDialogKind::kPrompt, u"名字？", u"", false, true, u"", {}, {{u"x"}},
     "InputBox owner=174 [名字？] [Velmora] {=}", true, u"x"},
    // Frames of other hosts, and frames the engine cannot name, get the default answer unseen.
    {"OtherHostFrameAlert", ScriptDialogKind::kAlert, u"win!", u"", false, false, u"http://ads.example.net/", {}, {},
     "", false, u""},
    {"OtherHostFrameConfirm", ScriptDialogKind::kConfirm, u"ok?", u"", false, false, u"http://localhost:18203/",
     {plat::kAnswerOk}, {}, "", false, u""},
    {"OtherHostFramePrompt", ScriptDialogKind::kPrompt, u"password?", u"", false, false, u"http://ads.example.net/",
     {}, {{u"secret"}}, "", false, u""},
    {"OtherHostFrameLeaving", ScriptDialogKind::kBeforeUnload, u"", u"", false, false, u"http://ads.example.net/",
     {plat::kAnswerOk}, {}, "", false, u""},
    {"UnknownFramePrompt", ScriptDialogKind::kPrompt, u"?", u"", false, false, u"", {}, {{u"secret"}}, "", false,
     u""},
    {"OpaqueFrameConfirm", ScriptDialogKind::kConfirm, u"?", u"", false, false, u"null/", {plat::kAnswerOk}, {}, "",
     false, u""},
};

class PageDialogCases : public PageDialogTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(PageDialogCases, BecomesTheProgramsBoxOrItsDefaultAnswer) {
  const DialogCase& c = GetParam();
  fake::GetState().messageAnswers = c.messageAnswers;
  fake::GetState().inputAnswers = c.inputAnswers;
  plat::ScriptDialog dialog;
  dialog.kind = c.kind;
  dialog.message = c.message;
  dialog.defaultText = c.defaultText;
  dialog.topFrame = c.topFrame;
  dialog.frameAddress = c.publisherFrame ? Publisher() : std::u16string(c.frameAddress);
  fake::FakeWebView::DialogAnswer answer = View()->RaiseScriptDialog(dialog);
  EXPECT_EQ(answer.ok, c.ok);
  EXPECT_EQ(Utf8(answer.text), Utf8(c.text));
  std::vector<std::string> boxes = fake::CallsStartingWith("MessageBox");
  for (const std::string& input : fake::CallsStartingWith("InputBox")) boxes.push_back(input);
  if (*c.box) EXPECT_EQ(boxes, std::vector<std::string>{c.box});
  else EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(Table, PageDialogCases, ::testing::ValuesIn(kDialogCases),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

// What the player does not see asks nobody: the page's own alert, and a prompt of a publisher's
// frame, get their default answers at once.
TEST_F(PageDialogTest, APageOutOfSightGetsTheDefaultAnswers) {
  const struct {
    const char* name;
    std::function<void(PageDialogTest&)> hide, show;
  } ways[] = {
      {"window hidden", [](PageDialogTest& t) { t.m_parent->Show(plat::ShowCommand::kHide); },
       [](PageDialogTest& t) { t.m_parent->Show(plat::ShowCommand::kShow); }},
      {"window minimized", [](PageDialogTest& t) { t.m_parent->Show(plat::ShowCommand::kMinimize); },
       [](PageDialogTest& t) { t.m_parent->Show(plat::ShowCommand::kRestore); }},
      {"view hidden", [](PageDialogTest& t) { t.m_browser.ShowWindow(false); },
       [](PageDialogTest& t) { t.m_browser.ShowWindow(true); }},
      {"owner has it out of sight", [](PageDialogTest& t) { t.m_events.inSight = false; },
       [](PageDialogTest& t) { t.m_events.inSight = true; }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    way.hide(*this);
    fake::Calls().clear();
    fake::GetState().messageAnswers = {plat::kAnswerOk};
    fake::GetState().inputAnswers = {{u"typed"}};
    plat::ScriptDialog alert;
    alert.kind = ScriptDialogKind::kConfirm;
    alert.topFrame = true;
    EXPECT_FALSE(View()->RaiseScriptDialog(alert).ok);
    plat::ScriptDialog prompt;
    prompt.kind = ScriptDialogKind::kPrompt;
    prompt.frameAddress = Publisher();
    EXPECT_FALSE(View()->RaiseScriptDialog(prompt).ok);
    std::u16string user, password;
    EXPECT_FALSE(View()->RaiseAuthenticate(Publisher(), &user, &password));
    EXPECT_TRUE(fake::CallsStartingWith("MessageBox").empty());
    EXPECT_TRUE(fake::CallsStartingWith("InputBox").empty());
    // Seen again, the same dialog asks the player.
    way.show(*this);
    fake::Calls().clear();
    EXPECT_TRUE(View()->RaiseScriptDialog(alert).ok);
    EXPECT_EQ(fake::CallsStartingWith("MessageBox").size(), 1u);
  }
}

TEST_F(PageDialogTest, OnlyThePublisherMayAskForAPassword) {
  const struct {
    const char* name;
    std::u16string address;
    std::deque<std::vector<std::u16string>> answers;
    bool answered;
  } cases[] = {
      {"publisher, answered", Publisher(), {{u"bob", u"pw"}}, true},
      {"publisher, cancelled", Publisher(), {{}}, false},
      {"other host", u"http://localhost:18203/", {{u"bob", u"pw"}}, false},
      {"unknown", u"", {{u"bob", u"pw"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Calls().clear();
    fake::GetState().inputAnswers = c.answers;
    std::u16string user, password;
    EXPECT_EQ(View()->RaiseAuthenticate(c.address, &user, &password), c.answered);
    if (c.answered) {
      EXPECT_EQ(Utf8(user), "bob");
      EXPECT_EQ(Utf8(password), "pw");
    }
    std::vector<std::string> boxes = fake::CallsStartingWith("InputBox");
    if (c.address == Publisher())
      EXPECT_EQ(boxes, std::vector<std::string>{"InputBox owner=174 [此页面要求输入用户名和密码。] [Velmora] "
                                                "{用户名=} {密码*=}"});
    else
      EXPECT_TRUE(boxes.empty());
  }
}

// A box's run may outlast the page that asked (the program quits meanwhile): nobody answers.
TEST_F(PageDialogTest, ABrowserGoneDuringTheBoxAnswersNothing) {
  auto browser = std::make_unique<CWebExplorer>();
  ASSERT_TRUE(browser->Create(m_parent.get(), {0, 0, 10, 10}, 1001));
  fake::FakeWebView* view = fake::WebViews().back();
  fake::GetState().messageAnswers = {plat::kAnswerOk};
  fake::GetState().whileMessageBoxOpen = [&] { browser.reset(); };
  plat::ScriptDialog confirm;
  confirm.kind = ScriptDialogKind::kConfirm;
  confirm.topFrame = true;
  EXPECT_FALSE(view->RaiseScriptDialog(confirm).ok);
}

using launcher_fixture::kGameAddress;
using launcher_fixture::LauncherTest;
using launcher_fixture::LoginPage;

// After the hand-off the landing page runs on out of sight: its own dialogs ask nobody.
TEST_F(LauncherTest, TheLandingPageAsksNothingOnceTheGameHasItsWindow) {
  Run([](CQuorvelDlg&) {
    plat::ScriptDialog prompt;
    prompt.kind = ScriptDialogKind::kPrompt;
    prompt.topFrame = true;
    fake::GetState().inputAnswers = {{u"a"}, {u"b"}};
    fake::Calls().clear();
    EXPECT_TRUE(LoginPage()->RaiseScriptDialog(prompt).ok) << "the landing page beside the launcher asks";
    EXPECT_EQ(fake::CallsStartingWith("InputBox owner=154").size(), 1u);
    ASSERT_TRUE(LoginPage()->RaiseBeforeNavigate(kGameAddress));
    fake::Calls().clear();
    EXPECT_FALSE(LoginPage()->RaiseScriptDialog(prompt).ok);
    EXPECT_TRUE(fake::CallsStartingWith("InputBox").empty());
  });
}

}  // namespace
