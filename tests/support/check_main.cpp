/*
 * Runs the registered cases one after another; Pass and Fail update shared counters and a flag
 * that main clears before each body and reads after it.
 */
#include <cstdio>
#include <cstring>

#include "support/check.h"

namespace check {

namespace {
int g_passed = 0;
int g_failed = 0;
bool g_caseFailed = false;
}  // namespace

// Registrars call this during static initialisation, so the list is built on first use, whatever
// order the files initialise in.
std::vector<Case>& Cases() {
  static std::vector<Case> cases;
  return cases;
}

void Fail(const char* file, int line, const std::string& what) {
  ++g_failed;
  g_caseFailed = true;
  std::printf("  FAILED %s:%d: %s\n", file, line, what.c_str());
}

void Pass() { ++g_passed; }

}  // namespace check

// Runs every case, or only those whose name contains the first argument.
int main(int argc, char** argv) {
  int casesFailed = 0;
  for (const check::Case& c : check::Cases()) {
    if (argc > 1 && std::strstr(c.name, argv[1]) == nullptr) continue;
    check::g_caseFailed = false;
    std::printf("[ RUN  ] %s\n", c.name);
    // Flushed before the body so that a crash still leaves the case's name in the output.
    std::fflush(stdout);
    c.body();
    std::printf("[ %s ] %s\n", check::g_caseFailed ? "FAIL" : " OK ", c.name);
    std::fflush(stdout);
    if (check::g_caseFailed) ++casesFailed;
  }
  std::printf("checks: %d passed, %d failed\n", check::g_passed, check::g_failed);
  return casesFailed == 0 && check::g_failed == 0 ? 0 : 1;
}
