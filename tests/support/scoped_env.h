// Sets an environment variable for one test and gives the old value (or its absence) back
// after it, so that no test leaves HOME, PATH or an XDG folder changed for the next one.
#pragma once
#include <cstdlib>
#include <string>

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : m_name(name), m_had(std::getenv(name) != nullptr) {
    if (m_had) m_saved = std::getenv(name);
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (m_had)
      setenv(m_name, m_saved.c_str(), 1);
    else
      unsetenv(m_name);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  // The value before this one, empty when there was none.
  const std::string& Saved() const { return m_saved; }

 private:
  const char* m_name;
  bool m_had;
  std::string m_saved;
};
