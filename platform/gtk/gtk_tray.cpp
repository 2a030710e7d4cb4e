// GTK backend: the notification-area icon, in whichever of the two kinds of tray the desktop has.
// KDE Plasma, GNOME with the AppIndicator extension and Xfce's status tray show StatusNotifierItem
// icons: the program exports an item on the session bus and registers it with the desktop's
// org.kde.StatusNotifierWatcher. Panels such as tint2, MATE's or Cinnamon's (and Xfce's too) are
// XEmbed trays, which take GtkStatusIcon's window (deprecated in GTK 3, but the only way into
// them without another library). The item is preferred; the XEmbed icon lives only while no
// watcher has taken the item, so the two are never shown at once. Both kinds follow trays that
// come and go: the watcher's bus name is watched, and GtkStatusIcon docks into a tray manager
// that appears later by itself (its embedded state says when it is in one).
// Presses are turned into the notifications Windows sends: the second press of a double-click
// comes as a double-click, not as a press; an item's Activate is a left click and ContextMenu a
// right one (no menu: the program has none on Windows either).
// Stands on GTK 3, GdkPixbuf, GIO's D-Bus, and Xlib for the icon's window.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_ref.h"
#include "platform/text.h"
#include "res/embedded_resources.h"

// X's headers last: their macros (None, Status, ...) would clobber names above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace plat {

namespace {

constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";

constexpr char kItemXml[] =
    "<node><interface name='org.kde.StatusNotifierItem'>"
    "<property name='Category' type='s' access='read'/>"
    "<property name='Id' type='s' access='read'/>"
    "<property name='Title' type='s' access='read'/>"
    "<property name='Status' type='s' access='read'/>"
    "<property name='IconName' type='s' access='read'/>"
    "<property name='IconPixmap' type='a(iiay)' access='read'/>"
    "<property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
    "<property name='ItemIsMenu' type='b' access='read'/>"
    "<method name='Activate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>"
    "<method name='SecondaryActivate'><arg name='x' type='i' direction='in'/>"
    "<arg name='y' type='i' direction='in'/></method>"
    "<method name='ContextMenu'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>"
    "<method name='Scroll'><arg name='delta' type='i' direction='in'/>"
    "<arg name='orientation' type='s' direction='in'/></method>"
    "</interface></node>";

GdkPixbuf* IconPixbuf(int iconResource) {
  const void* bytes = nullptr;
  size_t size = 0;
  if (!client_res::FindEmbedded("ICON", unsigned(iconResource), &bytes, &size)) return nullptr;
  return gtk::DecodePicture(nullptr, bytes, size);
}

// Every frame of the icon as the item's pixmaps: width, height and ARGB32 pixels in network
// byte order, which the host scales down from the nearest larger frame.
GVariant* IconPixmaps(int iconResource) {
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  for (const gtk::ObjectRef<GdkPixbuf>& owned : gtk::AdoptAll(gtk::IconFrames(iconResource))) {
    GdkPixbuf* frame = owned.get();
    g_autoptr(GdkPixbuf) rgba = gdk_pixbuf_get_has_alpha(frame) ? GDK_PIXBUF(g_object_ref(frame))
                                                                : gdk_pixbuf_add_alpha(frame, FALSE, 0, 0, 0);
    const int width = gdk_pixbuf_get_width(rgba), height = gdk_pixbuf_get_height(rgba);
    const int stride = gdk_pixbuf_get_rowstride(rgba);
    const guchar* pixels = gdk_pixbuf_get_pixels(rgba);
    std::vector<guchar> argb(size_t(width) * size_t(height) * 4);
    for (int row = 0; row < height; ++row)
      for (int col = 0; col < width; ++col) {
        const guchar* p = pixels + row * stride + col * 4;
        guchar* q = &argb[(size_t(row) * size_t(width) + size_t(col)) * 4];
        q[0] = p[3];
        q[1] = p[0];
        q[2] = p[1];
        q[3] = p[2];
      }
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&pixmaps, "(ii@ay)", width, height, bytes);
  }
  return g_variant_ref_sink(g_variant_builder_end(&pixmaps));
}

// The reply of an asynchronous call (null when it failed), or false when the call was cancelled:
// the icon it was for is gone, and nothing of it may be touched.
bool FinishCall(GObject* bus, GAsyncResult* result, GVariant** reply) {
  g_autoptr(GError) error = nullptr;
  *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  return !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

class GtkTrayIcon : public TrayIcon {
 public:
  GtkTrayIcon(Window& owner, int id, int iconResource, const std::u16string& tooltip)
      : m_owner(owner), m_id(id), m_iconResource(iconResource), m_tooltip(ToUtf8(tooltip)), m_shown(owner, id, false) {
    m_bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (m_bus) ExportItem();
    // Without a session bus (or with the item's place taken) no watcher can ever show it: the
    // XEmbed tray is the only one.
    if (!m_watch) m_watcherKnown = true;
    Update();
  }

  ~GtkTrayIcon() override {
    g_cancellable_cancel(m_cancel.get());
    if (m_watch) g_bus_unwatch_name(m_watch);
    if (m_hostSignals) g_dbus_connection_signal_unsubscribe(m_bus.get(), m_hostSignals);
    // The watcher takes the item away when its name goes.
    if (m_name) g_bus_unown_name(m_name);
    if (m_object) g_dbus_connection_unregister_object(m_bus.get(), m_object);
    if (m_bus) g_dbus_connection_flush_sync(m_bus.get(), nullptr, nullptr);
    DropStatusIcon();
  }

  bool IsShown() const override { return m_shown.Get(); }

 private:
  // ------------------------------------------------------------ the StatusNotifierItem

  void ExportItem() {
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
    static const GDBusInterfaceVTable vtable = {OnItemCall, OnItemProperty, nullptr, {}};
    m_object = g_dbus_connection_register_object(m_bus.get(), kItemPath, node->interfaces[0], &vtable, this, nullptr, nullptr);
    if (!m_object) return;
    m_pixmaps.reset(IconPixmaps(m_iconResource));
    g_autofree gchar* name = g_strdup_printf("org.kde.StatusNotifierItem-%d-%d", int(getpid()), m_id);
    m_busName = name;
    m_name = g_bus_own_name_on_connection(m_bus.get(), m_busName.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr,
                                          nullptr, nullptr, nullptr);
    m_hostSignals = g_dbus_connection_signal_subscribe(m_bus.get(), kWatcherName, kWatcherName, nullptr, kWatcherPath,
                                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnWatcherSignal, this, nullptr);
    m_watch = g_bus_watch_name_on_connection(m_bus.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, OnWatcherAppeared,
                                             OnWatcherVanished, this, nullptr);
  }

  static void OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    auto* self = static_cast<GtkTrayIcon*>(data);
    self->m_watcherKnown = true;
    self->Register();
  }

  static void OnWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<GtkTrayIcon*>(data);
    // Answers still on their way are from the watcher that went.
    g_cancellable_cancel(self->m_cancel.get());
    self->m_cancel.reset(g_cancellable_new());
    self->m_watcherKnown = true;
    self->m_pending = false;
    self->m_registered = false;
    self->m_hostRegistered = false;
    self->Update();
  }

  // A watcher that starts (or restarts) knows no item yet: each one is told.
  void Register() {
    m_pending = true;
    m_registered = false;
    g_dbus_connection_call(m_bus.get(), kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", m_busName.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, m_cancel.get(),
                           OnRegistered, this);
  }

  static void OnRegistered(GObject* bus, GAsyncResult* result, gpointer data) {
    g_autoptr(GVariant) reply = nullptr;
    if (!FinishCall(bus, result, &reply)) return;
    auto* self = static_cast<GtkTrayIcon*>(data);
    self->m_registered = reply != nullptr;
    if (self->m_registered) {
      self->AskForHost();
    } else {
      self->m_pending = false;
      self->Update();
    }
  }

  // An item is seen only where a host (a panel's status tray) shows the watcher's items.
  void AskForHost() {
    g_dbus_connection_call(m_bus.get(), kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, m_cancel.get(), OnHostAnswer, this);
  }

  static void OnHostAnswer(GObject* bus, GAsyncResult* result, gpointer data) {
    g_autoptr(GVariant) reply = nullptr;
    if (!FinishCall(bus, result, &reply)) return;
    auto* self = static_cast<GtkTrayIcon*>(data);
    // A watcher that cannot say is taken at its word that it shows items.
    bool host = true;
    if (reply) {
      g_autoptr(GVariant) value = nullptr;
      g_variant_get(reply, "(v)", &value);
      if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) host = g_variant_get_boolean(value);
    }
    self->m_hostRegistered = host;
    self->m_pending = false;
    self->Update();
  }

  static void OnWatcherSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                              GVariant*, gpointer data) {
    auto* self = static_cast<GtkTrayIcon*>(data);
    bool hostChange = g_str_equal(signal, "StatusNotifierHostRegistered") ||
                      g_str_equal(signal, "StatusNotifierHostUnregistered");
    if (hostChange && self->m_registered && !self->m_pending) {
      self->m_pending = true;
      self->AskForHost();
    }
  }

  static void OnItemCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<GtkTrayIcon*>(data);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // Middle clicks (SecondaryActivate) and the wheel tell nothing on Windows either.
    gint x = 0, y = 0;
    if (g_str_equal(method, "Activate")) {
      g_variant_get(parameters, "(ii)", &x, &y);
      self->Click(1, guint32(g_get_monotonic_time() / 1000), x, y);
    } else if (g_str_equal(method, "ContextMenu")) {
      g_variant_get(parameters, "(ii)", &x, &y);
      self->Click(3, guint32(g_get_monotonic_time() / 1000), x, y);
    }
  }

  static GVariant* OnItemProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                  GError**, gpointer data) {
    auto* self = static_cast<GtkTrayIcon*>(data);
    const std::string name = property;
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(g_get_prgname() ? g_get_prgname() : gtk::kProgramName);
    if (name == "Title") return g_variant_new_string(self->m_tooltip.c_str());
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "IconName") return g_variant_new_string("");
    if (name == "IconPixmap") return g_variant_ref(self->m_pixmaps.get());
    if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (name == "ToolTip")
      return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                           self->m_tooltip.c_str(), "");
    return nullptr;
  }

  // ------------------------------------------------------------ the XEmbed icon

  void MakeStatusIcon() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    g_autoptr(GdkPixbuf) pixbuf = IconPixbuf(m_iconResource);
    m_icon.reset(pixbuf ? gtk_status_icon_new_from_pixbuf(pixbuf) : gtk_status_icon_new());
    GtkStatusIcon* icon = m_icon.get();
    gtk_status_icon_set_tooltip_text(icon, m_tooltip.c_str());
    gtk_status_icon_set_title(icon, m_tooltip.c_str());
    g_signal_connect(icon, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(icon, "button-release-event", G_CALLBACK(OnButtonRelease), this);
    // Docked into a tray that is there now, or that appears later, or gone with its tray.
    g_signal_connect(icon, "notify::embedded", G_CALLBACK(OnEmbedded), this);
    // The status icon tells of no pointer moves; the window it shows in the tray does.
    guint32 xid = gtk_status_icon_get_x11_window_id(icon);
    GdkWindow* window = xid ? gdk_x11_window_lookup_for_display(display, xid) : nullptr;
    gpointer widget = nullptr;
    if (window) gdk_window_get_user_data(window, &widget);
    if (widget && GTK_IS_WIDGET(widget)) {
      m_plug.reset(GTK_WIDGET(g_object_ref(widget)));
      gtk_widget_add_events(m_plug.get(), GDK_POINTER_MOTION_MASK);
      g_signal_connect(m_plug.get(), "motion-notify-event", G_CALLBACK(OnMotion), this);
    }
  }

  void DropStatusIcon() {
    if (m_plug) {
      g_signal_handlers_disconnect_by_data(m_plug.get(), this);
      m_plug.reset();
    }
    if (!m_icon) return;
    g_signal_handlers_disconnect_by_data(m_icon.get(), this);
    gtk_status_icon_set_visible(m_icon.get(), FALSE);
    m_icon.reset();
  }

  static void OnEmbedded(GObject*, GParamSpec*, gpointer data) { static_cast<GtkTrayIcon*>(data)->Update(); }

  // ------------------------------------------------------------ which one shows

  void Update() {
    const bool item = m_registered && m_hostRegistered;
    // An XEmbed icon stays until the item shows; a new one waits for the bus's answers, or it
    // could show beside the item for a moment.
    const bool wantXEmbed = !item && (m_icon || (m_watcherKnown && !m_pending));
    if (wantXEmbed && !m_icon) MakeStatusIcon();
    if (!wantXEmbed && m_icon) DropStatusIcon();
    m_shown.Set(item || (m_icon && gtk_status_icon_is_embedded(m_icon.get())));
  }

  // ------------------------------------------------------------ presses

  void Report(MouseKind kind) {
    if (WindowHandler* handler = gtk::HandlerOf(&m_owner)) handler->OnTrayMouse(m_id, kind);
  }

  // A press and its release, as an item's host reports a click.
  void Click(guint button, guint32 time, double x, double y) {
    bool left = button == 1;
    Report(IsSecondPress(button, time, x, y) ? (left ? MouseKind::kLeftDouble : MouseKind::kRightDouble)
                                             : (left ? MouseKind::kLeftDown : MouseKind::kRightDown));
    Report(left ? MouseKind::kLeftUp : MouseKind::kRightUp);
  }

  static gboolean OnButtonPress(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<GtkTrayIcon*>(data);
    // GTK adds its own double-click event after the second press; the press itself is judged
    // below, so that one double-click reads down, up, double, up.
    if (event->type != GDK_BUTTON_PRESS) return TRUE;
    if (event->button != 1 && event->button != 3) return TRUE;
    bool left = event->button == 1;
    self->Report(self->IsSecondPress(event->button, event->time, event->x_root, event->y_root)
                     ? (left ? MouseKind::kLeftDouble : MouseKind::kRightDouble)
                     : (left ? MouseKind::kLeftDown : MouseKind::kRightDown));
    return TRUE;  // no activate, no menu
  }

  static gboolean OnMotion(GtkWidget*, GdkEventMotion*, gpointer data) {
    static_cast<GtkTrayIcon*>(data)->Report(MouseKind::kMove);
    return FALSE;
  }

  static gboolean OnButtonRelease(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<GtkTrayIcon*>(data);
    if (event->button == 1) self->Report(MouseKind::kLeftUp);
    else if (event->button == 3) self->Report(MouseKind::kRightUp);
    return TRUE;
  }

  // A press of the same button as the press before it, within the desktop's double-click time
  // (milliseconds) and distance, completes a double-click; the press after a double-click starts
  // anew.
  bool IsSecondPress(guint button, guint32 time, double x, double y) {
    gint limit = 400, distance = 5;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &limit, "gtk-double-click-distance",
                 &distance, nullptr);
    bool second = m_havePress && m_pressButton == button && guint32(time - m_pressTime) <= guint32(limit) &&
                  std::abs(x - m_pressX) <= distance && std::abs(y - m_pressY) <= distance;
    m_havePress = !second;
    m_pressButton = button;
    m_pressTime = time;
    m_pressX = x;
    m_pressY = y;
    return second;
  }

  Window& m_owner;
  int m_id;
  int m_iconResource;
  std::string m_tooltip;
  core::TrayShown m_shown;

  gtk::ObjectRef<GDBusConnection> m_bus;
  gtk::ObjectRef<GCancellable> m_cancel{g_cancellable_new()};
  guint m_object = 0;
  guint m_name = 0;
  guint m_watch = 0;
  guint m_hostSignals = 0;
  std::string m_busName;
  gtk::VariantRef m_pixmaps;
  bool m_watcherKnown = false;  // the watch has said whether a watcher runs
  bool m_pending = false;       // the watcher's answer is on its way
  bool m_registered = false;
  bool m_hostRegistered = false;

  gtk::ObjectRef<GtkStatusIcon> m_icon;
  gtk::ObjectRef<GtkWidget> m_plug;  // the icon's window in the tray
  bool m_havePress = false;
  guint m_pressButton = 0;
  guint32 m_pressTime = 0;
  double m_pressX = 0;
  double m_pressY = 0;
};

}  // namespace

std::unique_ptr<TrayIcon> TrayIcon::Add(Window& owner, int id, int iconResource, const std::u16string& tooltip) {
  gtk::EnsureInitialised();
  return std::make_unique<GtkTrayIcon>(owner, id, iconResource, tooltip);
}

}  // namespace plat
