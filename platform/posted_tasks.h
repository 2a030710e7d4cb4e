// The queue behind plat::PostTask, shared by the backends: each backend only wakes its event
// loop when the queue stops being empty, and the woken loop runs RunPostedTasks.
#pragma once
#include <functional>

namespace plat {
namespace tasks {

// Queues `task`; true when the queue was empty, so that the loop must be woken for it.
bool Push(std::function<void()> task);

}  // namespace tasks
}  // namespace plat
