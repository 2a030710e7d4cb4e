// Fake platform: posted tasks wait in the queue until a modal run ends (its loop has come back
// from the test's events) or the next Reset.
#include "platform/posted_tasks.h"
#include "platform/system.h"

namespace plat {

void PostTask(std::function<void()> task) { tasks::Push(std::move(task)); }

}  // namespace plat
