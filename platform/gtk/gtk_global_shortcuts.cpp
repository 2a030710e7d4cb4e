// GTK backend: global shortcuts through the XDG desktop portal (org.freedesktop.portal.Desktop,
// interface org.freedesktop.portal.GlobalShortcuts). Each binding is a session of its own with
// one shortcut, so releasing or changing one combination is closing its session. The portal
// answers CreateSession and BindShortcuts through a Request object's Response signal, and
// BindShortcuts often only once the player confirmed the shortcut in a dialog of the desktop's:
// every call is made asynchronously and every answer is awaited on the main loop, so that the
// windows go on drawing and answering meanwhile. Since xdg-desktop-portal 1.21 a program outside
// a sandbox gets a session only after it told the portal its app id on the same connection
// (org.freedesktop.host.portal.Registry), before any other portal call. Stands on GIO's D-Bus
// and GDK's X11 face.
#include "platform/gtk/gtk_global_shortcuts.h"

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "platform/desktop.h"
#include "platform/gtk/gtk_backend.h"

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
const char kSessionInterface[] = "org.freedesktop.portal.Session";
const char kRegistryInterface[] = "org.freedesktop.host.portal.Registry";

// Asking whether the portal is there; a portal started on demand by the bus needs a moment.
const int kProbeTimeoutMs = 5000;
// Each call and its answer: the desktop may show the player a question about the shortcut
// before it answers BindShortcuts. D-Bus's own default for a call is the same 25 seconds.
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

// The session bus (the process's shared connection: nothing else of the program calls the
// portal on it) and the app id's registration on it, once for the process.
enum class BusState { kNone, kConnecting, kUnregistered, kRegistering, kReady, kFailed };
struct Bus {
  GDBusConnection* connection = nullptr;
  BusState state = BusState::kNone;
  std::vector<unsigned> waiting;  // bindings waiting for the registration
};

Bus& TheBus() {
  static Bus bus;
  return bus;
}

enum class Step { kWaiting, kProbing, kCreating, kBinding };

// One binding on its way. The asynchronous calls' callbacks carry the binding's number, never
// a pointer: an answer for a binding that has ended finds nothing and is dropped.
struct Pending {
  std::string shortcutId, description, trigger, parent;
  PortalActivated activated = nullptr;
  PortalBound bound = nullptr;
  Step step = Step::kWaiting;
  unsigned call = 0;          // the number of the step's method call; older replies are stale
  std::string token;          // the step's request token
  std::string request;        // the Request whose Response is awaited; empty when none is
  guint responseSubscription = 0;
  guint timeout = 0;          // the step's 25 seconds
  std::string session;        // once the portal made one
  bool cancelled = false;     // ended by the program; only waits to close what the portal makes
};

std::map<unsigned, Pending>& Pendings() {
  static std::map<unsigned, Pending> pendings;
  return pendings;
}

Pending* Find(unsigned number) {
  auto it = Pendings().find(number);
  return it == Pendings().end() ? nullptr : &it->second;
}

gpointer Tag(unsigned number) { return GUINT_TO_POINTER(number); }
unsigned Untag(gpointer data) { return GPOINTER_TO_UINT(data); }

// A method call's reply names its binding and the step's call, so that a late reply of an
// earlier step cannot be taken for the current one's.
struct CallTag {
  unsigned number;
  unsigned call;
};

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

// The sender's unique name as the portal puts it into request and session paths: without its
// colon, dots as underscores.
std::string SenderPart(GDBusConnection* bus) {
  std::string sender = g_dbus_connection_get_unique_name(bus) + 1;
  for (char& c : sender)
    if (c == '.') c = '_';
  return sender;
}

// A token for a request or session path: unique in the process, made of path characters.
std::string NewToken() {
  static unsigned counter = 0;
  return std::string(gtk::kProgramName) + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

void CloseObject(const std::string& path, const char* interface) {
  GDBusConnection* bus = TheBus().connection;
  if (!bus || !g_variant_is_object_path(path.c_str())) return;
  g_dbus_connection_call(bus, kPortalName, path.c_str(), interface, "Close", nullptr, nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

// Ends the step's wait: its Response subscription and its timeout.
void StopWaiting(Pending& pending) {
  if (pending.responseSubscription)
    g_dbus_connection_signal_unsubscribe(TheBus().connection, pending.responseSubscription);
  pending.responseSubscription = 0;
  if (pending.timeout) g_source_remove(pending.timeout);
  pending.timeout = 0;
  pending.request.clear();
}

// Ends binding `number` with `session` (empty: nothing bound) and tells its owner, unless the
// owner ended it first. The session is a copy: the binding's own goes with the binding.
void Finish(unsigned number, std::string session) {
  Pending* pending = Find(number);
  if (!pending) return;
  StopWaiting(*pending);
  if (session.empty() && !pending->session.empty()) {
    Bindings().erase(pending->session);
    CloseObject(pending->session, kSessionInterface);
  }
  PortalBound bound = pending->cancelled ? nullptr : pending->bound;
  Pendings().erase(number);
  if (bound) bound(number, session);
}

gboolean OnFinishLater(gpointer data) {
  Finish(Untag(data), "");
  return G_SOURCE_REMOVE;
}

void OnCreated(unsigned number, guint32 response, GVariant* results);
void OnBindAnswered(unsigned number, guint32 response, GVariant* results);

void OnResponse(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*, GVariant* parameters,
                gpointer data) {
  unsigned number = Untag(data);
  Pending* pending = Find(number);
  if (!pending || pending->request.empty() || pending->request != path ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
    return;
  guint32 response = 2;
  g_autoptr(GVariant) results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  Step step = pending->step;
  StopWaiting(*pending);
  if (step == Step::kCreating) OnCreated(number, response, results);
  else if (step == Step::kBinding) OnBindAnswered(number, response, results);
}

gboolean OnStepTimeout(gpointer data) {
  unsigned number = Untag(data);
  Pending* pending = Find(number);
  if (!pending) return G_SOURCE_REMOVE;
  pending->timeout = 0;
  // The desktop may still be asking: the question goes with the request.
  CloseObject(pending->request, kRequestInterface);
  if (pending->step == Step::kCreating && pending->session.empty()) {
    // A session the portal may have made without telling yet.
    CloseObject(std::string(kPortalPath) + "/session/" + SenderPart(TheBus().connection) + "/" + pending->token,
                kSessionInterface);
  }
  Finish(number, "");
  return G_SOURCE_REMOVE;
}

// The call's tag is this callback's to free, whatever the answer.
void OnRequestCalled(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<CallTag> tag(static_cast<CallTag*>(data));
  g_autoptr(GVariant) handle = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  Pending* pending = Find(tag->number);
  // Ended, or already answered on the path foreseen.
  if (!pending || pending->call != tag->call || pending->request.empty()) return;
  if (!handle) {
    // Refused outright (a portal that wants an app id answers NotAllowed here), or no reply.
    pending->request.clear();
    Finish(tag->number, "");
    return;
  }
  // A portal older than the path rule answers on a path of its own.
  const gchar* path = nullptr;
  g_variant_get(handle, "(&o)", &path);
  pending->request = path;
}

// Calls `method` of the GlobalShortcuts interface for binding `number`, whose options carry
// `token` as the handle token; its Response goes on with the binding's step.
void StartRequest(unsigned number, Step step, const char* method, GVariant* arguments, const std::string& token) {
  Pending& pending = *Find(number);
  GDBusConnection* bus = TheBus().connection;
  pending.step = step;
  pending.token = token;
  ++pending.call;
  // The Request's path is known before the call: listening first means no answer can be missed.
  pending.request = std::string(kPortalPath) + "/request/" + SenderPart(bus) + "/" + token;
  pending.responseSubscription =
      g_dbus_connection_signal_subscribe(bus, kPortalName, kRequestInterface, "Response", nullptr, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, Tag(number), nullptr);
  pending.timeout = g_timeout_add(kAnswerTimeoutMs, OnStepTimeout, Tag(number));
  // GIO calls back exactly once, so the tag goes to the callback.
  auto tag = std::make_unique<CallTag>(CallTag{number, pending.call});
  g_dbus_connection_call(bus, kPortalName, kPortalPath, kShortcutsInterface, method, arguments, G_VARIANT_TYPE("(o)"),
                         G_DBUS_CALL_FLAGS_NONE, kAnswerTimeoutMs, nullptr, OnRequestCalled, tag.release());
}

// Whether the portal's answer to BindShortcuts holds `shortcutId`; an answer that lists no
// shortcuts at all is taken as the portal's agreement.
bool AnswerBinds(GVariant* results, const std::string& shortcutId) {
  g_autoptr(GVariant) shortcuts = g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"));
  if (!shortcuts) return true;
  bool found = false;
  GVariantIter iter;
  g_variant_iter_init(&iter, shortcuts);
  const gchar* id = nullptr;
  while (!found && g_variant_iter_next(&iter, "(&s@a{sv})", &id, nullptr)) found = shortcutId == id;
  return found;
}

void CreateSession(unsigned number) {
  std::string token = NewToken();
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(token.c_str()));
  StartRequest(number, Step::kCreating, "CreateSession", g_variant_new("(a{sv})", &options), token);
}

void OnCreated(unsigned number, guint32 response, GVariant* results) {
  Pending* pending = Find(number);
  // The portal documentation gives the handle as a string; a portal may send it as an object path.
  std::string session;
  g_autoptr(GVariant) handle =
      response == 0 ? g_variant_lookup_value(results, "session_handle", nullptr) : nullptr;
  if (handle && (g_variant_is_of_type(handle, G_VARIANT_TYPE_STRING) ||
                 g_variant_is_of_type(handle, G_VARIANT_TYPE_OBJECT_PATH)))
    session = g_variant_get_string(handle, nullptr);
  if (!g_variant_is_object_path(session.c_str())) {
    Finish(number, "");
    return;
  }
  pending->session = session;
  if (pending->cancelled) {
    Finish(number, "");  // closes the session just made
    return;
  }

  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(pending->description.c_str()));
  g_variant_builder_add(&properties, "{sv}", "preferred_trigger", g_variant_new_string(pending->trigger.c_str()));
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
  g_variant_builder_add(&shortcuts, "(sa{sv})", pending->shortcutId.c_str(), &properties);
  std::string token = NewToken();
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  // Registered before the answer could report a press.
  Bindings()[session] = Binding{pending->shortcutId, pending->activated};
  StartRequest(number, Step::kBinding, "BindShortcuts",
               g_variant_new("(oa(sa{sv})sa{sv})", session.c_str(), &shortcuts, pending->parent.c_str(), &options),
               token);
}

void OnBindAnswered(unsigned number, guint32 response, GVariant* results) {
  Pending* pending = Find(number);
  bool ok = response == 0 && AnswerBinds(results, pending->shortcutId);
  Finish(number, ok ? pending->session : "");
}

void OnProbed(GObject* source, GAsyncResult* result, gpointer data) {
  unsigned number = Untag(data);
  g_autoptr(GVariant) version = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  Pending* pending = Find(number);
  if (!pending) return;
  if (!version || pending->cancelled) Finish(number, "");
  else CreateSession(number);
}

// Asks whether the portal offers GlobalShortcuts at all, then goes on with the session.
void Probe(unsigned number) {
  Pending* pending = Find(number);
  if (!pending) return;
  pending->step = Step::kProbing;
  g_dbus_connection_call(TheBus().connection, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", kShortcutsInterface, "version"), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, kProbeTimeoutMs, nullptr, OnProbed, Tag(number));
}

void GoOnWaiting() {
  Bus& bus = TheBus();
  std::vector<unsigned> waiting;
  waiting.swap(bus.waiting);
  for (unsigned number : waiting) {
    if (bus.state == BusState::kFailed) Finish(number, "");
    else Probe(number);
  }
}

void Register();

void OnRegistered(GObject* source, GAsyncResult* result, gpointer) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  Bus& bus = TheBus();
  bus.state = BusState::kReady;
  if (error) {
    // No portal on the bus yet: the next binding registers again, should one have come.
    // A portal without the registry (older than 1.19.3) is used as it is; any other refusal
    // is the portal's to repeat when it is asked for a session.
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
      bus.state = BusState::kUnregistered;
  }
  GoOnWaiting();
}

// Tells the portal the program's app id, before any other call to it on this connection.
void Register() {
  Bus& bus = TheBus();
  bus.state = BusState::kRegistering;
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_dbus_connection_call(bus.connection, kPortalName, kPortalPath, kRegistryInterface, "Register",
                         g_variant_new("(sa{sv})", kAppId, &options), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         kAnswerTimeoutMs, nullptr, OnRegistered, nullptr);
}

void OnBusReady(GObject*, GAsyncResult* result, gpointer) {
  Bus& bus = TheBus();
  bus.connection = g_bus_get_finish(result, nullptr);
  if (!bus.connection) {
    bus.state = BusState::kFailed;
    GoOnWaiting();
    return;
  }
  // Subscribed before the first session, so that no press of a new binding can be missed.
  g_dbus_connection_signal_subscribe(bus.connection, kPortalName, kShortcutsInterface, "Activated", kPortalPath,
                                     nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnActivated, nullptr, nullptr);
  Register();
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

unsigned BindPortalShortcut(GtkWidget* parent, const std::string& shortcutId, const std::string& description,
                            const std::string& trigger, PortalActivated activated, PortalBound bound) {
  static unsigned counter = 0;
  unsigned number = ++counter;
  if (number == 0) number = ++counter;
  Pending& pending = Pendings()[number];
  pending.shortcutId = shortcutId;
  pending.description = description;
  pending.trigger = trigger;
  pending.parent = ParentWindow(parent);
  pending.activated = activated;
  pending.bound = bound;

  Bus& bus = TheBus();
  switch (bus.state) {
    case BusState::kReady:
      Probe(number);
      break;
    case BusState::kFailed:
      g_idle_add(OnFinishLater, Tag(number));
      break;
    case BusState::kNone:
      bus.state = BusState::kConnecting;
      bus.waiting.push_back(number);
      g_bus_get(G_BUS_TYPE_SESSION, nullptr, OnBusReady, nullptr);
      break;
    case BusState::kUnregistered:
      bus.waiting.push_back(number);
      Register();
      break;
    case BusState::kConnecting:
    case BusState::kRegistering:
      bus.waiting.push_back(number);
      break;
  }
  return number;
}

void CancelPortalBinding(unsigned binding) {
  Pending* pending = Find(binding);
  if (!pending || pending->cancelled) return;
  pending->cancelled = true;
  // The desktop's question goes with its request.
  CloseObject(pending->request, kRequestInterface);
  // A session on its way is closed when its Response comes, should the portal still send one,
  // or at the step's timeout.
  if (pending->step == Step::kCreating && !pending->request.empty()) return;
  Finish(binding, "");
}

void ClosePortalSession(const std::string& session) {
  Bindings().erase(session);
  CloseObject(session, kSessionInterface);
}

}  // namespace gtk
}  // namespace plat
