// The failures a piece of a test reports, kept from the running test so that the test can look at
// them: for checks whose job is to fail a test.
#pragma once
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gtest_failures {

// The messages of the failures that `action` reports, a fatal one marked "fatal: ".
inline std::vector<std::string> FailuresOf(const std::function<void()>& action) {
  testing::TestPartResultArray results;
  {
    testing::ScopedFakeTestPartResultReporter intercept(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    action();
  }
  std::vector<std::string> failures;
  for (int i = 0; i < results.size(); ++i) {
    const testing::TestPartResult& result = results.GetTestPartResult(i);
    failures.push_back((result.nonfatally_failed() ? "" : "fatal: ") + std::string(result.message()));
  }
  return failures;
}

}  // namespace gtest_failures
