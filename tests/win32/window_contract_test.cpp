// The window contract's table on the real Win32 backend under Wine: real windows, real
// messages, the events the handlers hear after the window system has delivered them.
#include <gtest/gtest.h>

#include <cctype>

#include "support/win32_events.h"
#include "support/window_contract.h"

namespace window_contract {
bool DeliverEventsUntil(const std::function<bool()>& done, int timeoutMs) {
  return win32_events::PumpUntil(done, timeoutMs);
}
void RunSoon(std::function<void()> task) { win32_events::RunSoon(std::move(task)); }
}  // namespace window_contract

namespace {

class WindowContract : public testing::TestWithParam<window_contract::Case> {};

// Minimizing and maximizing are Windows' own here (Wine's, on an X server without a window
// manager), so every case runs.
TEST_P(WindowContract, Holds) {
  win32_events::Tasks().clear();
  EXPECT_EQ(window_contract::RunCase(GetParam()), "");
}

std::string CaseName(const testing::TestParamInfo<window_contract::Case>& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Win32, WindowContract, testing::ValuesIn(window_contract::Cases()), CaseName);

// The table must be able to fail here too: a move reported twice is caught.
TEST(WindowContractCheck, ATwiceReportedMoveFails) {
  window_contract::Case doubled{"doubled", false, [](window_contract::World& w) { w.Dialog("a", {100, 100, 50, 50}); },
                                {{[](window_contract::World& w) {
                                    w["a"].SetPosition(105, 105);
                                    w.Note("a move 105,105");
                                  },
                                  {"a move 105,105"}}}};
  EXPECT_NE(window_contract::RunCase(doubled), "");
}

}  // namespace
