// A small test harness for the executables that run under Wine, where GoogleTest is not built.
// Cases register themselves; each failed check prints its place and the run ends with the
// plain "N passed, M failed" line.
#pragma once
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace check {

struct Case {
  const char* name;
  std::function<void()> body;
};
std::vector<Case>& Cases();
void Fail(const char* file, int line, const std::string& what);
void Pass();

struct Registrar {
  Registrar(const char* name, std::function<void()> body) { Cases().push_back({name, std::move(body)}); }
};

template <typename A, typename B>
void Equal(const A& a, const B& b, const char* as, const char* bs, const char* file, int line) {
  if (a == b) {
    Pass();
    return;
  }
  std::ostringstream s;
  s << as << " == " << bs << " (" << a << " vs " << b << ")";
  Fail(file, line, s.str());
}

}  // namespace check

#define CHECK_CAT2(a, b) a##b
#define CHECK_CAT(a, b) CHECK_CAT2(a, b)
#define TEST_CASE(name)                                                          \
  static void CHECK_CAT(test_body_, __LINE__)();                                 \
  static check::Registrar CHECK_CAT(test_reg_, __LINE__)(name, CHECK_CAT(test_body_, __LINE__)); \
  static void CHECK_CAT(test_body_, __LINE__)()
#define CHECK(expr) ((expr) ? check::Pass() : check::Fail(__FILE__, __LINE__, #expr))
#define CHECK_EQ(a, b) check::Equal((a), (b), #a, #b, __FILE__, __LINE__)
