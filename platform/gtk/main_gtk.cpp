// GTK backend: the process entry.
#include "app/quorvel_app.h"
#include "platform/gtk/gtk_backend.h"

int main(int argc, char** argv) {
  plat::gtk::SetArguments(argc, argv);
  return RunApplication();
}
