// GTK backend: the global hotkey and the web engine's stored data.
// A hotkey is a passive key grab on the X root window (XGrabKey), once for each state of Caps
// Lock and Num Lock, since X matches the whole modifier state and Windows ignores those locks;
// its presses are read in a GDK event filter. In a Wayland session the program runs through
// XWayland, where such a grab fires only while one of its own windows has the focus: there the
// desktop portal's global shortcuts hold the combination when the desktop offers them, and the
// grab only when it does not. The portal's answer may take as long as the player takes to confirm
// the shortcut in the desktop's own dialog: until it comes the registration is pending, and a
// refusal or no answer takes the grab then. Stands on Xlib, GDK's X11 face, the portal
// (gtk_global_shortcuts) and WebKitGTK's website-data manager.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_global_shortcuts.h"
#include "platform/gtk/virtual_keys.h"

// X's headers last: their macros (None, Status, ...) would clobber names above.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

namespace plat {

namespace {

struct Grab;
std::vector<Grab*>& Grabs() {
  static std::vector<Grab*> grabs;
  return grabs;
}
void Ungrab(Display* display, const Grab& grab);

// A registration's hold on its combination (platform/core keeps the registrations): the X key
// grab, or the portal's session or binding. It is released with it.
struct Grab : core::NativeHotkey {
  Window* window;
  int id;
  KeyCode keycode;
  unsigned mask;                // the X modifiers of the combination
  std::vector<unsigned> locks;  // the lock states grabbed with it
  std::string portalSession;    // the portal session that holds it instead of a grab; empty for a grab
  unsigned portalBinding = 0;   // the portal's binding while its answer is awaited
  bool grabbed = false;         // an X grab is held

  Grab(Window* window, int id, KeyCode keycode, std::vector<unsigned> locks)
      : window(window), id(id), keycode(keycode), mask(0), locks(std::move(locks)) {
    Grabs().push_back(this);
  }
  ~Grab() override {
    auto& all = Grabs();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (gdkDisplay && GDK_IS_X11_DISPLAY(gdkDisplay)) Ungrab(GDK_DISPLAY_XDISPLAY(gdkDisplay), *this);
  }
};

// The X modifier bit that a key symbol's key sets, from the server's modifier map; 0 when that
// key is no modifier.
unsigned ModifierMaskOf(Display* display, KeySym keysym) {
  KeyCode keycode = XKeysymToKeycode(display, keysym);
  if (!keycode) return 0;
  unsigned mask = 0;
  XModifierKeymap* map = XGetModifierMapping(display);
  if (!map) return 0;
  for (int modifier = 0; modifier < 8 && !mask; ++modifier)
    for (int k = 0; k < map->max_keypermod; ++k)
      if (map->modifiermap[modifier * map->max_keypermod + k] == keycode) {
        mask = 1u << modifier;
        break;
      }
  XFreeModifiermap(map);
  return mask;
}

// The modifiers that Windows would not count: Caps Lock and Num Lock (Mod2 on most servers).
std::vector<unsigned> LockStates(Display* display) {
  unsigned numLock = ModifierMaskOf(display, XK_Num_Lock);
  if (!numLock) numLock = Mod2Mask;
  return {0, LockMask, numLock, LockMask | numLock};
}

const unsigned kRelevantModifiers =
    ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

GdkFilterReturn OnXEvent(GdkXEvent* native, GdkEvent*, gpointer) {
  auto* event = static_cast<XEvent*>(native);
  if (event->type != KeyPress) return GDK_FILTER_CONTINUE;
  const XKeyEvent& key = event->xkey;
  for (const Grab* grab : Grabs()) {
    if (!grab->grabbed || grab->keycode != key.keycode || key.window != key.root) continue;
    unsigned state = key.state & (kRelevantModifiers | LockMask);
    bool matches = false;
    for (unsigned lock : grab->locks) matches = matches || state == (grab->mask | lock);
    if (!matches) continue;
    // The handler may register or release hotkeys; nothing of the list is used after it.
    Window* window = grab->window;
    int id = grab->id;
    if (WindowHandler* handler = gtk::HandlerOf(window)) handler->OnHotkey(id);
    return GDK_FILTER_REMOVE;
  }
  return GDK_FILTER_CONTINUE;
}

// A press the portal reported for one of its sessions.
void OnPortalShortcut(const std::string& session) {
  for (const Grab* grab : Grabs()) {
    if (grab->portalSession.empty() || grab->portalSession != session) continue;
    Window* window = grab->window;
    int id = grab->id;
    if (WindowHandler* handler = gtk::HandlerOf(window)) handler->OnHotkey(id);
    return;
  }
}

void Ungrab(Display* display, const Grab& grab) {
  if (grab.portalBinding) {
    gtk::CancelPortalBinding(grab.portalBinding);
    return;
  }
  if (!grab.portalSession.empty()) {
    gtk::ClosePortalSession(grab.portalSession);
    return;
  }
  if (!grab.grabbed) return;
  GdkDisplay* gdkDisplay = gdk_x11_lookup_xdisplay(display);
  gdk_x11_display_error_trap_push(gdkDisplay);
  for (unsigned lock : grab.locks) XUngrabKey(display, grab.keycode, grab.mask | lock, DefaultRootWindow(display));
  XSync(display, False);
  gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
}

// Grabs the combination on the root window for each lock state; false, with nothing left
// grabbed, when another client holds any of them.
bool GrabOnX(Display* display, Grab& grab) {
  // Another client holding any of the states answers BadAccess. The trap keeps the error from
  // GDK's handler (which would end the process); the grabs of the other states that did
  // succeed are taken back, so that a refused combination leaves nothing behind.
  GdkDisplay* gdkDisplay = gdk_x11_lookup_xdisplay(display);
  ::Window root = DefaultRootWindow(display);
  gdk_x11_display_error_trap_push(gdkDisplay);
  for (unsigned lock : grab.locks)
    XGrabKey(display, grab.keycode, grab.mask | lock, root, False, GrabModeAsync, GrabModeAsync);
  XSync(display, False);
  grab.grabbed = true;
  if (gdk_x11_display_error_trap_pop(gdkDisplay) != 0) {
    Ungrab(display, grab);
    grab.grabbed = false;
    return false;
  }
  static bool filterInstalled = false;
  if (!filterInstalled) {
    filterInstalled = true;
    gdk_window_add_filter(nullptr, OnXEvent, nullptr);
  }
  return true;
}

// The portal's answer for a registration: its session holds the combination from now on, or,
// refused or unanswered, the X key grab takes it as it would have without a portal. A grab that
// fails then leaves the registration silently without a key, as a refused one does.
void OnPortalBound(unsigned binding, const std::string& session) {
  for (Grab* grab : Grabs()) {
    if (grab->portalBinding != binding) continue;
    grab->portalBinding = 0;
    grab->portalSession = session;
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (session.empty() && !(gdkDisplay && GDK_IS_X11_DISPLAY(gdkDisplay) &&
                             GrabOnX(GDK_DISPLAY_XDISPLAY(gdkDisplay), *grab)))
      core::DropHotkey(grab);
    return;
  }
}

// The combination for the whole desktop: the portal's where it holds it, else the X key grab.
std::unique_ptr<core::NativeHotkey> GrabHotkey(Window& window, int id, uint32_t modifiers, uint32_t virtualKey) {
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (!gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay)) return nullptr;
  // Only the modifiers the program uses are known here; any other bit would silently widen or
  // narrow the combination.
  if (modifiers & ~uint32_t(kModAlt | kModControl | kModShift)) return nullptr;
  unsigned long keysym = gtk::KeysymOfVirtualKey(uint8_t(virtualKey));
  if (virtualKey > 0xFF || !keysym) return nullptr;
  Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
  KeyCode keycode = XKeysymToKeycode(display, keysym);
  if (!keycode) return nullptr;

  auto grab = std::make_unique<Grab>(&window, id, keycode, LockStates(display));
  if (modifiers & kModShift) grab->mask |= ShiftMask;
  if (modifiers & kModControl) grab->mask |= ControlMask;
  if (modifiers & kModAlt) {
    unsigned alt = ModifierMaskOf(display, XK_Alt_L);
    grab->mask |= alt ? alt : Mod1Mask;
  }

  if (gtk::InWaylandSession()) {
    // Held by the portal, the combination is not grabbed as well: while one of the program's
    // windows had the focus, a press would arrive twice and undo itself.
    GtkWidget* widget = gtk::WidgetOf(&window);
    std::string trigger = gtk::PortalTrigger(modifiers, keysym);
    const gchar* title = widget && GTK_IS_WINDOW(widget) ? gtk_window_get_title(GTK_WINDOW(widget)) : nullptr;
    std::string description = title && *title ? title : g_get_prgname() ? g_get_prgname() : "hotkey";
    if (!trigger.empty())
      grab->portalBinding = gtk::BindPortalShortcut(widget, "hotkey-" + std::to_string(id), description, trigger,
                                                    OnPortalShortcut, OnPortalBound);
  }

  if (grab->portalBinding == 0 && !GrabOnX(display, *grab)) return nullptr;
  return grab;
}

}  // namespace

bool RegisterHotkey(Window& window, int id, uint32_t modifiers, uint32_t virtualKey) {
  gtk::EnsureInitialised();
  return core::RegisterHotkey(window, id, modifiers, virtualKey, GrabHotkey);
}

void UnregisterHotkey(Window& window, int id) { core::UnregisterHotkey(window, id); }

void ClearInternetCache() {
  gtk::EnsureInitialised();
  // Every web view of the program lives in the program's web context, so its data manager holds
  // all their cookies and caches. The clean-up runs on; nobody waits for it, as on Windows.
  WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(gtk::ProgramWebContext());
  webkit_website_data_manager_clear(
      manager,
      WebKitWebsiteDataTypes(WEBKIT_WEBSITE_DATA_COOKIES | WEBKIT_WEBSITE_DATA_DISK_CACHE |
                             WEBKIT_WEBSITE_DATA_MEMORY_CACHE),
      0, nullptr, nullptr, nullptr);
}

}  // namespace plat
