// The GTK test mains' side of the window contract: the window system's event loop, spun in
// bounded steps. Include in exactly one file of each GTK test program.
#pragma once
#include <gtk/gtk.h>

#include <functional>

#include "window_contract.h"
// After the table: the X headers define names (None, Bool, ...) that plain code may use.
#include <gdk/gdkx.h>

namespace window_contract {

bool DeliverEventsUntil(const std::function<bool()>& done, int timeoutMs) {
  gint64 deadline = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
  // Wakes the loop now and then so that the deadline is seen when nothing else happens.
  guint tick = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return done();
}

void RunSoon(std::function<void()> task) {
  auto* held = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Whether a window manager runs on the display: GDK asks the window it announces on the root
// window, so what a manager that was killed left behind does not count.
inline bool WindowManagerRuns() {
  GdkScreen* screen = gdk_screen_get_default();
  return screen && gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE"));
}

}  // namespace window_contract
