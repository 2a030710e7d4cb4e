// GoogleTest's port builds one small class, Notification, on std::mutex, which the win32 thread
// model of the MinGW toolchain does not have; the rest of its port uses the kernel's own locks.
// The class only starts GoogleTest's own threads in its self-tests, so a flag is enough here.
// Included ahead of every source of the Windows tests (see tests/CMakeLists.txt).
#pragma once
#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { m_notified.store(true); }
  void WaitForNotification() {
    while (!m_notified.load()) {
    }
  }

 private:
  std::atomic<bool> m_notified{false};
};

}  // namespace internal
}  // namespace testing
