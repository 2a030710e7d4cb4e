// GTK backend: the process entry.
#include "app/quorvel_app.h"
#include "platform/gtk/gtk_backend.h"

int main(int argc, char** argv) {
  // Global key grabs, the system tray and placing windows at given screen positions exist only
  // on X11; under Wayland the program runs through XWayland.
  gdk_set_allowed_backends("x11");
  plat::gtk::NameProgram();
  plat::gtk::ChoosePainting();
  plat::gtk::SetArguments(argc, argv);
  return RunApplication();
}
