// GTK backend: what the hot key field shows, for the backend's tests and for accessibility.
#pragma once
#include <gtk/gtk.h>

#include <string>

namespace plat {
namespace gtk {

// The text the hot key field (NewHotkeyField) shows now: "Ctrl + Alt + Z", "Ctrl + " while
// only Ctrl is held, "None".
std::string HotkeyFieldText(GtkWidget* field);

}  // namespace gtk
}  // namespace plat
