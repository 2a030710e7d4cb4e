// The window contract's table on the real GTK backend under the test's X server. Cases that need
// a window manager run when one is there (the window contract check starts the desktop for
// them); the rest always.
#include <gtest/gtest.h>

#include "platform/gtk/gtk_backend.h"
#include "support/gtk_event_loop.h"
#include "support/window_contract.h"

TEST(GtkWindowContract, EveryCaseTheDesktopAllows) {
  plat::gtk::EnsureInitialised();
  bool manager = window_contract::WindowManagerRuns();
  int ran = 0;
  for (const window_contract::Case& c : window_contract::Cases()) {
    if (c.needsWindowManager && !manager) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(window_contract::RunCase(c), "");
    ++ran;
  }
  EXPECT_GE(ran, 8);
}
