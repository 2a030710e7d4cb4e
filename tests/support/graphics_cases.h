// Cases of pictures and drawing that hold on every real backend (cairo and Pango on Linux, GDI+
// and GDI on Windows), written once in graphics_cases.cpp. A suite that links them defines
// these for its system.
#pragma once
#include <string>
#include <vector>

namespace graphics_cases {

// What goes before the source folder's path to reach it from the test program (Wine: "Z:").
std::string SourcePrefix();
// A folder the test may write a file into.
std::string ScratchFolder();

// One resource of the process that a leak would make grow, with how much growth is tolerated.
struct Counter {
  const char* name;
  long long value;
  long long tolerance;
};
// Only the counters the system really keeps: a counter it reports as 0 proves nothing.
std::vector<Counter> ProcessUsage();

}  // namespace graphics_cases
