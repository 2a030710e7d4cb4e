// The program's message boxes on the real Win32 backend under Wine, answered with the keys a
// player presses (tests/support/message_box_keys.h, the table every backend runs): Enter answers
// the first button, a Yes/No box stays open on Esc, Alt+F4 and the close request.
#include "platform/win32/win32_backend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "platform/window.h"
#include "support/message_box_keys.h"
#include "support/win32_events.h"

using message_box_keys::Key;
using win32_events::RunSoon;
using win32_events::TypeKeys;

namespace {

// Every message any loop of the thread takes out of its queue, the message box's own included.
std::vector<MSG>* g_taken = nullptr;
LRESULT CALLBACK SeeTaken(int code, WPARAM removed, LPARAM message) {
  if (code == HC_ACTION && removed == PM_REMOVE && g_taken) g_taken->push_back(*reinterpret_cast<MSG*>(message));
  return CallNextHookEx(nullptr, code, removed, message);
}

constexpr UINT kAfterClose = WM_APP + 15;

// Presses `key` on the box as a player does; returns what the box's loop takes last of it, so
// that once that has been taken the box has handled the whole key.
MSG Press(Key key, HWND box) {
  MSG last = {};
  switch (key) {
    case Key::kEnter:
      TypeKeys({{VK_RETURN, true}, {VK_RETURN, false}});
      last.wParam = VK_RETURN;
      break;
    case Key::kEscape:
      TypeKeys({{VK_ESCAPE, true}, {VK_ESCAPE, false}});
      last.wParam = VK_ESCAPE;
      break;
    case Key::kAltF4:
      TypeKeys({{VK_MENU, true}, {VK_F4, true}, {VK_F4, false}, {VK_MENU, false}});
      last.wParam = VK_MENU;
      break;
    case Key::kClose:
      // What the window manager's close button becomes; posted messages keep their order.
      PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
      PostMessageW(box, kAfterClose, 0, 0);
      last.message = kAfterClose;
      return last;
  }
  last.message = WM_KEYUP;
  return last;
}

bool Taken(const MSG& last) {
  for (const MSG& m : *g_taken) {
    if (last.message == kAfterClose ? m.message == kAfterClose
                                    : (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) && m.wParam == last.wParam)
      return true;
  }
  return false;
}

class MessageBoxKeys : public testing::TestWithParam<message_box_keys::Case> {};

TEST_P(MessageBoxKeys, AnswerAsOnWindows) {
  const message_box_keys::Case& c = GetParam();
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.id = 9030;
  params.rect = {200, 200, 300, 200};
  auto owner = plat::Window::Create(params, nullptr);
  ASSERT_NE(owner, nullptr);
  const std::wstring caption = L"keys " + std::wstring(c.name, c.name + strlen(c.name));

  std::vector<MSG> taken;
  g_taken = &taken;
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, SeeTaken, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);

  enum class Seen { kNothing, kBoxNeverCame, kClosedByKey, kOpenAfterKey, kKeyNeverHandled };
  Seen seen = Seen::kNothing;
  HWND box = nullptr;
  MSG last = {};
  DWORD deadline = GetTickCount() + 20000;
  // Looks from the box's own loop: first for the box, then for the key's end or the box's.
  bool returned = false;
  std::function<void()> look = [&] {
    if (returned) return;  // a look left over when the box had gone with its loop
    bool late = LONG(GetTickCount() - deadline) > 0;
    if (!box) {
      HWND found = FindWindowW(L"#32770", caption.c_str());
      if (found && IsWindowVisible(found)) {
        box = found;
        SetForegroundWindow(box);
        taken.clear();
        last = Press(c.key, box);
      } else if (late) {
        seen = Seen::kBoxNeverCame;
        return;
      }
      RunSoon(look);
      return;
    }
    if (!IsWindow(box)) {
      seen = Seen::kClosedByKey;
      return;
    }
    if (Taken(last)) {
      seen = Seen::kOpenAfterKey;
      // Answered for the player, so that the run ends with an answer the key could not give.
      PostMessageW(box, WM_COMMAND, c.buttons == plat::MessageButtons::YesNo ? IDNO : IDOK, 0);
      return;
    }
    if (late) {
      seen = Seen::kKeyNeverHandled;
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      PostMessageW(box, WM_COMMAND, IDNO, 0);
      return;
    }
    RunSoon(look);
  };
  RunSoon(look);
  int answer = plat::ShowMessageBox(owner.get(), u"question", std::u16string(caption.begin(), caption.end()), c.buttons);
  returned = true;
  // A box that a key ended takes its loop with it: the look it was due never came.
  if (seen == Seen::kNothing && box && !IsWindow(box)) seen = Seen::kClosedByKey;
  win32_events::PumpUntil([] { return win32_events::Tasks().empty(); }, 2000);
  UnhookWindowsHookEx(hook);
  g_taken = nullptr;

  ASSERT_NE(seen, Seen::kBoxNeverCame);
  ASSERT_NE(seen, Seen::kKeyNeverHandled) << "the key never reached the box";
  if (c.answer == message_box_keys::kStaysOpen) {
    EXPECT_EQ(seen, Seen::kOpenAfterKey) << "the key closed the box, answering " << answer;
    EXPECT_EQ(answer, plat::kAnswerNo) << "the player's own answer afterwards";
  } else {
    EXPECT_EQ(seen, Seen::kClosedByKey);
    EXPECT_EQ(answer, c.answer);
  }
}

INSTANTIATE_TEST_SUITE_P(Win32, MessageBoxKeys, testing::ValuesIn(message_box_keys::kCases),
                         [](const testing::TestParamInfo<message_box_keys::Case>& info) { return info.param.name; });

}  // namespace
