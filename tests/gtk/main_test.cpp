// Backend tests on the real GTK platform. Window tests need an X display (the test command
// starts Xvfb); the rest runs anywhere.
#include <gtest/gtest.h>

#include "platform/gtk/gtk_backend.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  plat::gtk::SetArguments(argc, argv);
  return RUN_ALL_TESTS();
}
