// The platform core's rules that the window contract's table does not reach, through the fake
// (the core with recording stubs): hotkey registrations and a quit that comes before any run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/fake/fake.h"
#include "platform/window.h"

namespace {

std::unique_ptr<plat::Window> Dialog(int id) {
  plat::WindowParams params;
  params.id = id;
  params.rect = {0, 0, 100, 80};
  return plat::Window::Create(params, nullptr);
}

constexpr uint32_t kCtrlAlt = plat::kModControl | plat::kModAlt;

// Each case acts on two windows and returns what each registration answered, then the
// registrations left, as "window:id".
struct HotkeyCase {
  const char* name;
  std::function<std::vector<bool>(std::unique_ptr<plat::Window>& a, std::unique_ptr<plat::Window>& b)> act;
  std::vector<bool> answers;
  std::vector<std::string> left;
};

TEST(PlatformCore, HotkeyRegistrations) {
  const HotkeyCase cases[] = {
      {"an id is registered once per window",
       [](auto& a, auto&) {
         return std::vector<bool>{plat::RegisterHotkey(*a, 1, kCtrlAlt, 'Z'), plat::RegisterHotkey(*a, 1, kCtrlAlt, 'X')};
       },
       {true, false},
       {"10:1"}},
      {"another window may use the same id",
       [](auto& a, auto& b) {
         return std::vector<bool>{plat::RegisterHotkey(*a, 1, kCtrlAlt, 'Z'), plat::RegisterHotkey(*b, 1, kCtrlAlt, 'X')};
       },
       {true, true},
       {"10:1", "11:1"}},
      {"a combination belongs to one registration, whichever window asks",
       [](auto& a, auto& b) {
         return std::vector<bool>{plat::RegisterHotkey(*a, 1, kCtrlAlt, 'Z'), plat::RegisterHotkey(*a, 2, kCtrlAlt, 'Z'),
                                  plat::RegisterHotkey(*b, 3, kCtrlAlt, 'Z')};
       },
       {true, false, false},
       {"10:1"}},
      {"a released combination registers again",
       [](auto& a, auto& b) {
         bool first = plat::RegisterHotkey(*a, 1, kCtrlAlt, 'Z');
         plat::UnregisterHotkey(*a, 1);
         return std::vector<bool>{first, plat::RegisterHotkey(*b, 2, kCtrlAlt, 'Z')};
       },
       {true, true},
       {"11:2"}},
      {"another window's release leaves the registration",
       [](auto& a, auto& b) {
         bool first = plat::RegisterHotkey(*a, 1, kCtrlAlt, 'Z');
         plat::UnregisterHotkey(*b, 1);
         return std::vector<bool>{first, plat::RegisterHotkey(*b, 1, kCtrlAlt, 'Z')};
       },
       {true, false},
       {"10:1"}},
      {"a window's hotkeys end with it",
       [](auto& a, auto& b) {
         bool first = plat::RegisterHotkey(*a, 1, kCtrlAlt, 'Z');
         a.reset();
         return std::vector<bool>{first, plat::RegisterHotkey(*b, 2, kCtrlAlt, 'Z')};
       },
       {true, true},
       {"11:2"}},
      {"a combination another program holds is refused",
       [](auto& a, auto&) {
         fake::GetState().hotkeysTakenElsewhere = {kCtrlAlt << 16 | 'Q'};
         return std::vector<bool>{plat::RegisterHotkey(*a, 1, kCtrlAlt, 'Q')};
       },
       {false},
       {}},
  };
  for (const HotkeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    auto a = Dialog(10);
    auto b = Dialog(11);
    EXPECT_EQ(c.act(a, b), c.answers);
    std::vector<std::string> left;
    for (const auto& entry : fake::Hotkeys())
      left.push_back(std::to_string(entry.second.windowId) + ":" + std::to_string(entry.first));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left);
    b.reset();
    a.reset();
    EXPECT_TRUE(fake::Hotkeys().empty()) << "every registration went with its window";
  }
}

// The quit message that Windows posts while no modal run is open ends the next run as soon as it
// begins; the run after that is an ordinary one.
TEST(PlatformCore, AQuitBeforeAnyRunEndsTheNextRun) {
  fake::Reset();
  int loops = 0;
  fake::GetState().onModal = [&loops](plat::Window&) {
    ++loops;
    return 4;
  };
  auto d = Dialog(12);
  plat::QuitProgram();
  std::vector<int> codes{plat::RunModal(*d), plat::RunModal(*d)};
  EXPECT_EQ(codes, (std::vector<int>{-1, 4}));
  EXPECT_EQ(loops, 1);
}

}  // namespace
