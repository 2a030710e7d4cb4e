#include "platform/posted_tasks.h"

#include <deque>

#include "platform/system.h"

namespace plat {

namespace {
// Never destroyed: a task still waiting at the process's end keeps what it would delete
// reachable rather than leaked.
std::deque<std::function<void()>>& Queue() {
  static auto* queue = new std::deque<std::function<void()>>;
  return *queue;
}
}  // namespace

namespace tasks {
bool Push(std::function<void()> task) {
  bool wasEmpty = Queue().empty();
  Queue().push_back(std::move(task));
  return wasEmpty;
}
}  // namespace tasks

// A task may post another: it runs in the same pass, after those before it.
void RunPostedTasks() {
  while (!Queue().empty()) {
    std::function<void()> task = std::move(Queue().front());
    Queue().pop_front();
    task();
  }
}

}  // namespace plat
