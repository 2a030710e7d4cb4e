// The window contract's table on the fake platform. The fake delivers everything at once, so its
// event loop is the queue of tasks the table asks to run soon.
#include <gtest/gtest.h>

#include <deque>

#include "platform/fake/fake.h"
#include "support/window_contract.h"

namespace {
std::deque<std::function<void()>>& Tasks() {
  static std::deque<std::function<void()>> tasks;
  return tasks;
}

// Runs the queued tasks until done() or until none is left.
bool RunTasks(const std::function<bool()>& done) {
  while (!done() && !Tasks().empty()) {
    auto task = std::move(Tasks().front());
    Tasks().pop_front();
    task();
  }
  return done();
}
}  // namespace

namespace window_contract {
bool DeliverEventsUntil(const std::function<bool()>& done, int) { return RunTasks(done); }
void RunSoon(std::function<void()> task) { Tasks().push_back(std::move(task)); }
}  // namespace window_contract

TEST(WindowContract, EveryCaseOnTheFake) {
  for (const window_contract::Case& c : window_contract::Cases()) {
    fake::Reset();
    Tasks().clear();
    // A modal run lasts until it is ended; a run nobody ends is a failure, not a hang.
    fake::GetState().onModal = [](plat::Window& window) {
      return RunTasks([&window] { return fake::ModalEnded(window); }) ? 0 : -99;
    };
    // So does a message box's; one nobody ends gives the fake's answer when no task is left.
    fake::GetState().whileMessageBoxOpen = [] { RunTasks([] { return fake::MessageBoxEnded(); }); };
    SCOPED_TRACE(c.name);
    EXPECT_EQ(window_contract::RunCase(c), "");
  }
}

// The table must be able to fail: a backend that raised OnMove twice would not pass.
TEST(WindowContract, ATwiceReportedMoveFails) {
  fake::Reset();
  window_contract::Case doubled{"doubled", false, [](window_contract::World& w) { w.Dialog("a", {0, 0, 10, 10}); },
                                {{[](window_contract::World& w) {
                                    w["a"].SetPosition(5, 5);
                                    w.Note("a move 5,5");
                                  },
                                  {"a move 5,5"}}}};
  EXPECT_NE(window_contract::RunCase(doubled), "");
}
