// GTK backend: the notification-area icon. GtkStatusIcon embeds into the desktop's system tray
// (the XEmbed tray of panels such as tint2 or trayer); it is deprecated in GTK 3 but remains
// the only way into such a tray without another library. Its presses are turned into the
// notifications Windows sends: the second press of a double-click comes as a double-click, not
// as a press. Stands on GTK 3, GdkPixbuf, and Xlib for the tray's manager selection and the
// icon's window.
#include <cstdlib>

#include "platform/desktop.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/text.h"
#include "res/embedded_resources.h"

// X's headers last: their macros (None, Status, ...) would clobber names above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace plat {

namespace {

// Whether a system tray manages the screen: it owns the selection _NET_SYSTEM_TRAY_S<screen>.
bool HasTray() {
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (!gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay)) return false;
  Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
  gchar* name = g_strdup_printf("_NET_SYSTEM_TRAY_S%d", DefaultScreen(display));
  Atom selection = XInternAtom(display, name, False);
  g_free(name);
  return XGetSelectionOwner(display, selection) != 0;
}

GdkPixbuf* IconPixbuf(int iconResource) {
  const void* bytes = nullptr;
  size_t size = 0;
  if (!velmora_res::FindEmbedded("ICON", unsigned(iconResource), &bytes, &size)) return nullptr;
  return gtk::DecodePicture(nullptr, bytes, size);
}

class GtkTrayIcon : public TrayIcon {
 public:
  GtkTrayIcon(Window& owner, int id, GtkStatusIcon* icon) : m_owner(owner), m_id(id), m_icon(icon) {
    g_signal_connect(m_icon, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(m_icon, "button-release-event", G_CALLBACK(OnButtonRelease), this);
    // The status icon tells of no pointer moves; the window it shows in the tray does.
    GdkDisplay* display = gdk_display_get_default();
    guint32 xid = gtk_status_icon_get_x11_window_id(m_icon);
    GdkWindow* window = xid ? gdk_x11_window_lookup_for_display(display, xid) : nullptr;
    gpointer widget = nullptr;
    if (window) gdk_window_get_user_data(window, &widget);
    if (widget && GTK_IS_WIDGET(widget)) {
      m_plug = GTK_WIDGET(g_object_ref(widget));
      gtk_widget_add_events(m_plug, GDK_POINTER_MOTION_MASK);
      g_signal_connect(m_plug, "motion-notify-event", G_CALLBACK(OnMotion), this);
    }
  }
  ~GtkTrayIcon() override {
    if (m_plug) {
      g_signal_handlers_disconnect_by_data(m_plug, this);
      g_object_unref(m_plug);
    }
    g_signal_handlers_disconnect_by_data(m_icon, this);
    gtk_status_icon_set_visible(m_icon, FALSE);
    g_object_unref(m_icon);
  }

 private:
  void Report(MouseKind kind) {
    if (WindowHandler* handler = gtk::HandlerOf(&m_owner)) handler->OnTrayMouse(m_id, kind);
  }

  static gboolean OnButtonPress(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<GtkTrayIcon*>(data);
    // GTK adds its own double-click event after the second press; the press itself is judged
    // below, so that one double-click reads down, up, double, up.
    if (event->type != GDK_BUTTON_PRESS) return TRUE;
    if (event->button != 1 && event->button != 3) return TRUE;
    bool left = event->button == 1;
    self->Report(self->IsSecondPress(event) ? (left ? MouseKind::kLeftDouble : MouseKind::kRightDouble)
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
  // and distance, completes a double-click; the press after a double-click starts anew.
  bool IsSecondPress(const GdkEventButton* event) {
    gint time = 400, distance = 5;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &time, "gtk-double-click-distance",
                 &distance, nullptr);
    bool second = m_havePress && m_pressButton == event->button &&
                  guint32(event->time - m_pressTime) <= guint32(time) &&
                  std::abs(event->x_root - m_pressX) <= distance && std::abs(event->y_root - m_pressY) <= distance;
    m_havePress = !second;
    m_pressButton = event->button;
    m_pressTime = event->time;
    m_pressX = event->x_root;
    m_pressY = event->y_root;
    return second;
  }

  Window& m_owner;
  int m_id;
  GtkStatusIcon* m_icon;
  GtkWidget* m_plug = nullptr;  // the icon's window in the tray
  bool m_havePress = false;
  guint m_pressButton = 0;
  guint32 m_pressTime = 0;
  double m_pressX = 0;
  double m_pressY = 0;
};

}  // namespace

std::unique_ptr<TrayIcon> TrayIcon::Add(Window& owner, int id, int iconResource, const std::u16string& tooltip) {
  gtk::EnsureInitialised();
  if (!HasTray()) return nullptr;
  GdkPixbuf* pixbuf = IconPixbuf(iconResource);
  GtkStatusIcon* icon = pixbuf ? gtk_status_icon_new_from_pixbuf(pixbuf) : gtk_status_icon_new();
  if (pixbuf) g_object_unref(pixbuf);
  std::string text = ToUtf8(tooltip);
  gtk_status_icon_set_tooltip_text(icon, text.c_str());
  gtk_status_icon_set_title(icon, text.c_str());
  gtk_status_icon_set_visible(icon, TRUE);
  return std::make_unique<GtkTrayIcon>(owner, id, icon);
}

}  // namespace plat
