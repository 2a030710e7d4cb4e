// The controls' test window on the real GTK backend; see tests/support/controls_demo.h.
#include "../support/controls_demo.h"

#include "platform/gtk/gtk_backend.h"

int main(int argc, char** argv) {
  plat::gtk::SetArguments(argc, argv);
  controls_demo::Demo demo;
  return demo.Run();
}
