// The window contract's whole table on the real GTK backend, for the check that runs it on a
// player's desktop (window manager, panel, compositing manager): prints each case and its
// outcome, exits 0 when every case held.

#include <cstdio>

#include "platform/gtk/gtk_backend.h"
#include "../support/gtk_event_loop.h"
#include "../support/window_contract.h"

int main(int argc, char** argv) {
  plat::gtk::SetArguments(argc, argv);
  plat::gtk::EnsureInitialised();
  if (!window_contract::WindowManagerRuns()) {
    std::printf("no window manager\n");
    return 2;
  }
  int failed = 0, ran = 0;
  for (const window_contract::Case& c : window_contract::Cases()) {
    std::string result = window_contract::RunCase(c);
    ++ran;
    if (!result.empty()) ++failed;
    std::printf("%s: %s\n", result.empty() ? "PASS" : "FAIL", c.name);
    if (!result.empty()) std::printf("  %s\n", result.c_str());
    std::fflush(stdout);
  }
  std::printf("%d of %d cases held\n", ran - failed, ran);
  return failed ? 1 : 0;
}
