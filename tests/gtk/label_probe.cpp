// The game window's server label as the GTK backend draws it for a server id, for the desktop
// checks to compare the screen with:
//   velmora_label_probe <server id> <picture.png>
// writes the label's picture (its colours, font and text as the game window's start-up gives
// them, drawn by the backend's own label painting) and prints "LABEL <x> <y> <width> <height>",
// its place in the game window's client area.
#include <cairo.h>

#include <cstdio>

#include "controls/s_text.h"
#include "game/game_dialog.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: velmora_label_probe <server id> <picture.png>\n");
    return 2;
  }
  gdk_set_allowed_backends("x11");
  plat::gtk::SetArguments(argc, argv);
  plat::Rect place = ServerLabelRect();
  CSText label;
  StyleServerLabel(label, plat::FromUtf8(argv[1]));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, place.width, place.height);
  cairo_t* cr = cairo_create(surface);
  plat::gtk::PaintLabel(cr, place.width, place.height, ServerLabelText(plat::FromUtf8(argv[1])), label.TextFont(),
                        &label);
  cairo_destroy(cr);
  bool written = cairo_surface_write_to_png(surface, argv[2]) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  std::printf("LABEL %d %d %d %d\n", place.x, place.y, place.width, place.height);
  return written ? 0 : 1;
}
