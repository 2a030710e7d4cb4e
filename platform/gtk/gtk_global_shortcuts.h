// GTK backend: global shortcuts through the XDG desktop portal, for Wayland sessions. The
// program runs through XWayland there, where an X key grab fires only while one of the
// program's own windows has the focus; a compositor that offers the portal's GlobalShortcuts
// interface delivers the combination whichever program has the focus. Stands on GIO's D-Bus.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>
#include <string>

namespace plat {
namespace gtk {

// Whether the desktop session is a Wayland one (XDG_SESSION_TYPE=wayland or WAYLAND_DISPLAY set),
// whatever backend GTK itself runs on.
bool InWaylandSession();

// A combination in the portal's trigger syntax (the XDG shortcuts syntax): the modifiers
// (plat::kModControl, kModAlt, kModShift) as CTRL, ALT and SHIFT, then the key symbol's name,
// joined by "+": "CTRL+SHIFT+F12", "CTRL+ALT+z". Empty when the key symbol has no name.
std::string PortalTrigger(uint32_t modifiers, unsigned long keysym);

// Called with the session handle when the portal reports the shortcut of that session pressed.
using PortalActivated = void (*)(const std::string& session);

// Opens a portal session and binds one shortcut `shortcutId` in it with `trigger` as the
// preferred trigger, `parent` (may be null) as the window any question of the desktop belongs
// to. Waits for each of the portal's answers (the desktop may ask the player first) without
// running the program's own events. The session's handle, or empty when nothing was bound: no
// session bus, no portal or no GlobalShortcuts interface on it, a call that failed, was refused
// or got no answer in time, or an answer without the shortcut.
std::string BindPortalShortcut(GtkWidget* parent, const std::string& shortcutId, const std::string& description,
                               const std::string& trigger, PortalActivated activated);

// Ends a session that BindPortalShortcut opened, which releases its shortcut.
void ClosePortalSession(const std::string& session);

}  // namespace gtk
}  // namespace plat
