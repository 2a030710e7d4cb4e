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

// Called once for each BindPortalShortcut that was not cancelled, from the main loop: the
// session's handle, or empty when nothing was bound.
using PortalBound = void (*)(unsigned binding, const std::string& session);

// Starts to open a portal session and bind one shortcut `shortcutId` in it with `trigger` as the
// preferred trigger, `parent` (may be null) as the window any question of the desktop belongs
// to, and returns at once with the binding's number (never 0). Every step is an asynchronous
// D-Bus call or a wait for a Request's Response on the main loop, so the program's windows go on
// drawing and answering while the desktop asks the player, however long that takes. Before its
// first call to the portal the program registers its app id there (kAppId; a portal without
// the registry, older than 1.19.3, is used without). `bound` then gets the session's handle, or
// empty: no session bus, no portal or no GlobalShortcuts interface on it, a call that failed,
// was refused or got no answer within 25 seconds, or an answer without the shortcut.
unsigned BindPortalShortcut(GtkWidget* parent, const std::string& shortcutId, const std::string& description,
                            const std::string& trigger, PortalActivated activated, PortalBound bound);

// Ends a binding that has not reported yet: its pending request and its session, if the portal
// made one, are closed; `bound` is not called for it.
void CancelPortalBinding(unsigned binding);

// Ends a session that BindPortalShortcut reported, which releases its shortcut.
void ClosePortalSession(const std::string& session);

}  // namespace gtk
}  // namespace plat
