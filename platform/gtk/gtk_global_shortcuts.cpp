// GTK backend: global shortcuts through the XDG desktop portal (org.freedesktop.portal.Desktop,
// interface org.freedesktop.portal.GlobalShortcuts). Each binding is a session of its own with
// one shortcut, so releasing or changing one combination is closing its session. The portal
// answers CreateSession and BindShortcuts through a Request object's Response signal; those
// answers are awaited on a main context of their own, so that no handler of the program runs
// in the middle of a registration. Stands on GIO's D-Bus and GDK's X11 face.
#include "platform/gtk/gtk_global_shortcuts.h"

#include <unistd.h>

#include <cstdlib>
#include <map>

#include "platform/desktop.h"

// X's headers last: their macros (None, Status, ...) would clobber names above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace plat {
namespace gtk {

namespace {

const char kPortalName[] = "org.freedesktop.portal.Desktop";
const char kPortalPath[] = "/org/freedesktop/portal/desktop";
const char kShortcutsInterface[] = "org.freedesktop.portal.GlobalShortcuts";
const char kRequestInterface[] = "org.freedesktop.portal.Request";

// Asking whether the portal is there; a portal started on demand by the bus needs a moment.
const int kProbeTimeoutMs = 5000;
// Each answer: the desktop may show the player a question about the shortcut before it answers
// BindShortcuts. D-Bus's own default for a call is the same 25 seconds.
const int kAnswerTimeoutMs = 25000;

struct Binding {
  std::string shortcutId;
  PortalActivated activated;
};

// Open sessions by handle.
std::map<std::string, Binding>& Bindings() {
  static std::map<std::string, Binding> bindings;
  return bindings;
}

GDBusConnection* SessionBus() {
  static GDBusConnection* bus = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  }
  return bus;
}

void OnActivated(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) return;
  const gchar* session = nullptr;
  const gchar* shortcutId = nullptr;
  g_variant_get(parameters, "(&o&sta{sv})", &session, &shortcutId, nullptr, nullptr);
  auto it = Bindings().find(session);
  if (it == Bindings().end() || it->second.shortcutId != shortcutId) return;
  // The callback may close this session or open others; nothing of the map is used after it.
  PortalActivated activated = it->second.activated;
  activated(session);
}

// The portal's answer to one request.
struct Answer {
  std::string path;  // the Request object that answers
  bool answered = false;
  bool timedOut = false;
  guint32 response = 2;       // 0 success, 1 cancelled by the player, 2 otherwise
  GVariant* results = nullptr;  // a{sv}
};

void OnResponse(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*, GVariant* parameters,
                gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  if (answer->answered || answer->path != path || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
    return;
  g_variant_get(parameters, "(u@a{sv})", &answer->response, &answer->results);
  answer->answered = true;
}

gboolean OnAnswerTimeout(gpointer data) {
  static_cast<Answer*>(data)->timedOut = true;
  return G_SOURCE_REMOVE;
}

// A token for a request or session path: unique in the process, made of path characters.
std::string NewToken() {
  static unsigned counter = 0;
  return "velmora" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// Calls `method` of the GlobalShortcuts interface, whose options carry `token` as the handle
// token, and waits for its Response. The results on success (response 0), with a reference for
// the caller; null otherwise.
GVariant* CallAndAwait(GDBusConnection* bus, const char* method, GVariant* arguments, const std::string& token) {
  // The Request's path is known before the call (the sender's unique name without its colon,
  // dots as underscores, then the token): listening first means no answer can be missed.
  std::string sender = g_dbus_connection_get_unique_name(bus) + 1;
  for (char& c : sender)
    if (c == '.') c = '_';
  Answer answer;
  answer.path = std::string(kPortalPath) + "/request/" + sender + "/" + token;

  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  guint subscription = g_dbus_connection_signal_subscribe(bus, kPortalName, kRequestInterface, "Response", nullptr,
                                                          nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &answer, nullptr);
  g_main_context_pop_thread_default(context);

  GError* error = nullptr;
  GVariant* handle = g_dbus_connection_call_sync(bus, kPortalName, kPortalPath, kShortcutsInterface, method, arguments,
                                                 G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kAnswerTimeoutMs,
                                                 nullptr, &error);
  if (handle) {
    // A portal older than the path rule answers on a path of its own.
    const gchar* path = nullptr;
    g_variant_get(handle, "(&o)", &path);
    answer.path = path;
    g_variant_unref(handle);
    GSource* timeout = g_timeout_source_new(kAnswerTimeoutMs);
    g_source_set_callback(timeout, OnAnswerTimeout, &answer, nullptr);
    g_source_attach(timeout, context);
    while (!answer.answered && !answer.timedOut) g_main_context_iteration(context, TRUE);
    g_source_destroy(timeout);
    g_source_unref(timeout);
    if (!answer.answered)
      g_dbus_connection_call(bus, kPortalName, answer.path.c_str(), kRequestInterface, "Close", nullptr, nullptr,
                             G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  } else {
    g_error_free(error);
  }
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  // Answers still queued for this context are dropped with it: nothing refers to `answer` later.
  g_main_context_unref(context);

  if (answer.answered && answer.response == 0) return answer.results;
  if (answer.results) g_variant_unref(answer.results);
  return nullptr;
}

// Whether the portal's answer to BindShortcuts holds `shortcutId`; an answer that lists no
// shortcuts at all is taken as the portal's agreement.
bool AnswerBinds(GVariant* results, const std::string& shortcutId) {
  GVariant* shortcuts = g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"));
  if (!shortcuts) return true;
  bool found = false;
  GVariantIter iter;
  g_variant_iter_init(&iter, shortcuts);
  const gchar* id = nullptr;
  GVariant* properties = nullptr;
  while (!found && g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
    found = shortcutId == id;
    g_variant_unref(properties);
  }
  g_variant_unref(shortcuts);
  return found;
}

bool PortalOffersShortcuts(GDBusConnection* bus) {
  GVariant* version = g_dbus_connection_call_sync(
      bus, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kShortcutsInterface, "version"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
      kProbeTimeoutMs, nullptr, nullptr);
  if (!version) return false;
  g_variant_unref(version);
  return true;
}

// The parent window as the portal names windows: "x11:" and the X window id in hex.
std::string ParentWindow(GtkWidget* widget) {
  if (!widget) return "";
  GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  if (!window || !GDK_IS_X11_WINDOW(window)) return "";
  char text[32];
  g_snprintf(text, sizeof text, "x11:%lx", static_cast<unsigned long>(gdk_x11_window_get_xid(window)));
  return text;
}

}  // namespace

bool InWaylandSession() {
  const char* type = std::getenv("XDG_SESSION_TYPE");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return (type && g_strcmp0(type, "wayland") == 0) || (display && *display);
}

std::string PortalTrigger(uint32_t modifiers, unsigned long keysym) {
  const char* name = XKeysymToString(keysym);
  if (!name || !*name) return "";
  std::string trigger;
  if (modifiers & kModControl) trigger += "CTRL+";
  if (modifiers & kModAlt) trigger += "ALT+";
  if (modifiers & kModShift) trigger += "SHIFT+";
  return trigger + name;
}

std::string BindPortalShortcut(GtkWidget* parent, const std::string& shortcutId, const std::string& description,
                               const std::string& trigger, PortalActivated activated) {
  GDBusConnection* bus = SessionBus();
  if (!bus || !PortalOffersShortcuts(bus)) return "";

  // Subscribed before the first session, so that no press of a new binding can be missed.
  static bool listening = false;
  if (!listening) {
    listening = true;
    g_dbus_connection_signal_subscribe(bus, kPortalName, kShortcutsInterface, "Activated", kPortalPath, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, OnActivated, nullptr, nullptr);
  }

  std::string token = NewToken();
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(token.c_str()));
  GVariant* created = CallAndAwait(bus, "CreateSession", g_variant_new("(a{sv})", &options), token);
  if (!created) return "";
  // The portal documentation gives the handle as a string; a portal may send it as an object path.
  std::string session;
  GVariant* handle = g_variant_lookup_value(created, "session_handle", nullptr);
  if (handle && (g_variant_is_of_type(handle, G_VARIANT_TYPE_STRING) ||
                 g_variant_is_of_type(handle, G_VARIANT_TYPE_OBJECT_PATH)))
    session = g_variant_get_string(handle, nullptr);
  if (handle) g_variant_unref(handle);
  g_variant_unref(created);
  if (!g_variant_is_object_path(session.c_str())) return "";

  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(description.c_str()));
  g_variant_builder_add(&properties, "{sv}", "preferred_trigger", g_variant_new_string(trigger.c_str()));
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
  g_variant_builder_add(&shortcuts, "(sa{sv})", shortcutId.c_str(), &properties);
  std::string bindToken = NewToken();
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(bindToken.c_str()));
  // Registered before the answer could report a press.
  Bindings()[session] = Binding{shortcutId, activated};
  GVariant* bound = CallAndAwait(
      bus, "BindShortcuts",
      g_variant_new("(oa(sa{sv})sa{sv})", session.c_str(), &shortcuts, ParentWindow(parent).c_str(), &options),
      bindToken);
  bool ok = bound && AnswerBinds(bound, shortcutId);
  if (bound) g_variant_unref(bound);
  if (!ok) {
    ClosePortalSession(session);
    return "";
  }
  return session;
}

void ClosePortalSession(const std::string& session) {
  Bindings().erase(session);
  GDBusConnection* bus = SessionBus();
  if (!bus) return;
  g_dbus_connection_call(bus, kPortalName, session.c_str(), "org.freedesktop.portal.Session", "Close", nullptr, nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

}  // namespace gtk
}  // namespace plat
