// The game window on the real GTK backend; see tests/support/game_demo.h.
#include "../support/game_demo.h"

#include "platform/gtk/gtk_backend.h"

int main(int argc, char** argv) {
  // As the program does: X11 always, through XWayland in a Wayland session.
  gdk_set_allowed_backends("x11");
  plat::gtk::SetArguments(argc, argv);
  std::vector<std::u16string> args;
  for (int i = 0; i < argc; ++i) args.push_back(plat::FromUtf8(argv[i]));
  return game_demo::Run(args);
}
