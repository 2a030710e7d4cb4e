// Backend tests on the real GTK platform. Window tests need an X display (the test command
// starts Xvfb); the rest runs anywhere.
#include <gtest/gtest.h>
#include <glib.h>

#include <cstdlib>
#include <string>

#include "platform/gtk/gtk_backend.h"
#include "support/recording_browser.h"

int main(int argc, char** argv) {
  // Before GLib first reads its folders.
  const std::string handler = RegisterRecordingBrowser();
  // GLib reads the user's folders once per process: with the process's own environment, before a
  // test points HOME or an XDG folder at a home of its own that it removes afterwards.
  g_get_user_data_dir();
  g_get_user_cache_dir();
  g_get_user_config_dir();
  ::testing::InitGoogleTest(&argc, argv);
  plat::gtk::SetArguments(argc, argv);
  int result = RUN_ALL_TESTS();
  if (!handler.empty()) std::system(("rm -rf '" + handler + "'").c_str());
  return result;
}
