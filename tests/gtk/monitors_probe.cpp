// The monitors as the GTK backend sees them, for the desktop checks:
//   velmora_monitors_probe [x,y ...]
// prints "MONITORS <n>", one "MONITOR <x> <y> <width> <height> WORK <x> <y> <width> <height>
// [primary]" line for each, "WORKAREA <x> <y> <width> <height>" (the primary's, plat::WorkArea),
// and for each x,y given "AT <x>,<y> WORK <x> <y> <width> <height>": plat::WorkAreaOf a hidden
// 1000 x 700 dialog placed there.
#include <cstdio>

#include "platform/gtk/gtk_backend.h"
#include "platform/window.h"

namespace {
void Print(const char* head, const plat::Rect& r) { std::printf("%s %d %d %d %d\n", head, r.x, r.y, r.width, r.height); }
}  // namespace

int main(int argc, char** argv) {
  gdk_set_allowed_backends("x11");
  plat::gtk::SetArguments(argc, argv);
  plat::gtk::EnsureInitialised();
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return 1;
  int n = gdk_display_get_n_monitors(display);
  std::printf("MONITORS %d\n", n);
  for (int i = 0; i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle g, w;
    gdk_monitor_get_geometry(monitor, &g);
    gdk_monitor_get_workarea(monitor, &w);
    std::printf("MONITOR %d %d %d %d WORK %d %d %d %d%s\n", g.x, g.y, g.width, g.height, w.x, w.y, w.width,
                w.height, gdk_monitor_is_primary(monitor) ? " primary" : "");
  }
  Print("WORKAREA", plat::WorkArea());
  for (int i = 1; i < argc; ++i) {
    int x = 0, y = 0;
    if (std::sscanf(argv[i], "%d,%d", &x, &y) != 2) continue;
    plat::WindowParams params;
    params.rect = {x, y, 1000, 700};
    params.visible = false;
    std::unique_ptr<plat::Window> window = plat::Window::Create(params, nullptr);
    plat::Rect r = plat::WorkAreaOf(*window);
    std::printf("AT %d,%d WORK %d %d %d %d\n", x, y, r.x, r.y, r.width, r.height);
  }
  return 0;
}
