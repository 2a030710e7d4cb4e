// GTK backend: what its files share. Stands on GTK 3 and GLib; X11 only where GTK has no word.
#pragma once
#include <gtk/gtk.h>

#include <string>

#include "platform/window.h"

namespace plat {
namespace gtk {

// Called by main() before the program starts.
void SetArguments(int argc, char** argv);

// Makes sure GTK is initialised; the start-up normally does this, tests may come earlier.
void EnsureInitialised();

// The GtkWindow or child widget behind a Window, and the container its children go into.
GtkWidget* WidgetOf(const Window* window);
GtkWidget* ContainerOf(const Window* window);

}  // namespace gtk
}  // namespace plat
