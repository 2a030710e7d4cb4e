// GTK backend: windows and modal runs. A dialog is an undecorated GtkWindow holding a GtkFixed
// for its children; a child is an event box placed in its parent's GtkFixed, with an input-only
// GDK window, that draws onto its parent's surface.
// Stands on GTK 3 (GtkWindow, GtkFixed, GtkEventBox), GDK for monitors, cairo and Pango for
// painting and font metrics.
#include <vector>

#include "platform/dialog_units.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_graphics.h"
#include "platform/text.h"

namespace plat {
namespace gtk {

// A static text: the background its handler's brush gives, then the text, left-aligned and
// broken at words, in the handler's colours and the font last set.
void PaintLabel(cairo_t* cr, int width, int height, const std::u16string& title, const Font* labelFont,
                WindowHandler* handler) {
  ControlColors colors;
  const Brush* brush = handler ? handler->OnControlColor(colors) : nullptr;
  CairoCanvas canvas(cr);
  if (brush && !brush->IsHollow()) canvas.Fill({0, 0, width, height}, ColorFromRef(brush->GetColor()));
  if (title.empty()) return;
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), 96);
  pango_layout_context_changed(layout);
  const GtkFont& font = labelFont ? *static_cast<const GtkFont*>(labelFont) : StandardFont();
  font.Apply(layout);
  std::string text = ToUtf8(title);
  pango_layout_set_text(layout, text.c_str(), int(text.size()));
  pango_layout_set_width(layout, width * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_clip(cr);
  if (!colors.transparent) {
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    canvas.Fill({logical.x, logical.y, logical.width, logical.height}, ColorFromRef(colors.backgroundColor));
  }
  Color textColor = ColorFromRef(colors.textColor);
  cairo_set_source_rgb(cr, ((textColor >> 16) & 0xFF) / 255.0, ((textColor >> 8) & 0xFF) / 255.0,
                       (textColor & 0xFF) / 255.0);
  cairo_move_to(cr, 0, font.TopToBaseline(layout));
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

class GtkWindowImpl : public Window {
 public:
  GtkWindowImpl(const WindowParams& params, WindowHandler* handler)
      : m_params(params), m_handler(handler), m_rect(params.rect), m_title(params.title) {
    EnsureInitialised();
    if (params.kind == WindowKind::kDialog) {
      m_widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      gtk_window_set_decorated(GTK_WINDOW(m_widget), FALSE);
      gtk_window_set_skip_taskbar_hint(GTK_WINDOW(m_widget), params.taskbar ? FALSE : TRUE);
      gtk_window_set_default_size(GTK_WINDOW(m_widget), params.rect.width, params.rect.height);
      gtk_widget_set_size_request(m_widget, 1, 1);
      gtk_window_move(GTK_WINDOW(m_widget), params.rect.x, params.rect.y);
      gtk_window_set_title(GTK_WINDOW(m_widget), ToUtf8(params.title).c_str());
      if (params.parent)
        gtk_window_set_transient_for(GTK_WINDOW(m_widget),
                                     GTK_WINDOW(gtk_widget_get_toplevel(WidgetOf(params.parent))));
      m_container = gtk_fixed_new();
      gtk_container_add(GTK_CONTAINER(m_widget), m_container);
      g_signal_connect(m_widget, "delete-event", G_CALLBACK(OnDeleteEvent), this);
      g_signal_connect(m_widget, "key-press-event", G_CALLBACK(OnKeyPress), this);
      g_signal_connect(m_widget, "configure-event", G_CALLBACK(OnConfigure), this);
      // The dialog's own painting goes under its children, which the GtkFixed draws after it.
      g_signal_connect(m_container, "draw", G_CALLBACK(OnDraw), this);
      gtk_widget_show(m_container);
    } else {
      m_widget = gtk_event_box_new();
      gtk_event_box_set_visible_window(GTK_EVENT_BOX(m_widget), FALSE);
      gtk_widget_set_size_request(m_widget, params.rect.width, params.rect.height);
      m_container = nullptr;
      if (params.parent)
        gtk_fixed_put(GTK_FIXED(ContainerOf(params.parent)), m_widget, params.rect.x, params.rect.y);
      if (params.kind != WindowKind::kInputOnly) g_signal_connect(m_widget, "draw", G_CALLBACK(OnDraw), this);
    }
    g_object_ref_sink(m_widget);
    gtk_widget_add_events(m_widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                        GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                        GDK_KEY_PRESS_MASK | GDK_STRUCTURE_MASK);
    g_signal_connect(m_widget, "button-press-event", G_CALLBACK(OnButton), this);
    g_signal_connect(m_widget, "button-release-event", G_CALLBACK(OnButton), this);
    g_signal_connect(m_widget, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(m_widget, "enter-notify-event", G_CALLBACK(OnEnter), this);
    g_signal_connect(m_widget, "leave-notify-event", G_CALLBACK(OnLeave), this);
    if (handler) handler->OnCreate(*this);
    if (params.visible) gtk_widget_show(m_widget);
  }

  ~GtkWindowImpl() override {
    if (m_hoverSource) g_source_remove(m_hoverSource);
    g_signal_handlers_disconnect_by_data(m_widget, this);
    if (m_container) g_signal_handlers_disconnect_by_data(m_container, this);
    if (m_handler) m_handler->OnDestroy();
    gtk_widget_destroy(m_widget);
    g_object_unref(m_widget);
  }

  int Id() const override { return m_params.id; }

  void Show(ShowCommand command) override {
    switch (command) {
      case ShowCommand::kHide:
        gtk_widget_hide(m_widget);
        break;
      case ShowCommand::kMinimize:
        if (IsTopLevel()) gtk_window_iconify(GTK_WINDOW(m_widget));
        break;
      case ShowCommand::kShowMaximized:
        gtk_widget_show(m_widget);
        if (IsTopLevel()) gtk_window_maximize(GTK_WINDOW(m_widget));
        break;
      case ShowCommand::kRestore:
        if (IsTopLevel()) {
          gtk_window_deiconify(GTK_WINDOW(m_widget));
          gtk_window_unmaximize(GTK_WINDOW(m_widget));
        }
        gtk_widget_show(m_widget);
        break;
      default:
        if (IsTopLevel()) gtk_window_deiconify(GTK_WINDOW(m_widget));
        gtk_widget_show(m_widget);
        break;
    }
  }

  bool IsVisible() const override { return gtk_widget_get_visible(m_widget); }

  bool IsMinimised() const override {
    if (!IsTopLevel()) return false;
    GdkWindow* window = gtk_widget_get_window(m_widget);
    return window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED);
  }

  void Move(const Rect& rect, bool repaint) override {
    m_rect = rect;
    if (IsTopLevel()) {
      gtk_window_move(GTK_WINDOW(m_widget), rect.x, rect.y);
      gtk_window_resize(GTK_WINDOW(m_widget), rect.width > 0 ? rect.width : 1,
                        rect.height > 0 ? rect.height : 1);
    } else {
      GtkWidget* parent = gtk_widget_get_parent(m_widget);
      if (parent) gtk_fixed_move(GTK_FIXED(parent), m_widget, rect.x, rect.y);
      gtk_widget_set_size_request(m_widget, rect.width, rect.height);
    }
    if (repaint) gtk_widget_queue_draw(m_widget);
    if (m_handler) {
      m_handler->OnMove(rect.x, rect.y);
      m_handler->OnSize(rect.width, rect.height);
    }
  }

  void SetPosition(int x, int y) override {
    Move({x, y, m_rect.width, m_rect.height}, false);
  }

  Rect GetRect() const override { return m_rect; }

  void SetTitle(const std::u16string& title) override {
    m_title = title;
    if (IsTopLevel()) gtk_window_set_title(GTK_WINDOW(m_widget), ToUtf8(title).c_str());
    else if (m_params.kind == WindowKind::kLabel) gtk_widget_queue_draw(m_widget);
  }

  std::u16string GetTitle() const override { return m_title; }

  void SetSize(int width, int height, bool raise) override {
    if (IsTopLevel()) {
      Move({m_rect.x, m_rect.y, width, height}, false);
      return;
    }
    // The stacking order is left as it is: the children of one window never overlap, and GTK
    // keeps the input windows of invisible event boxes to itself.
    (void)raise;
    m_rect.width = width;
    m_rect.height = height;
    gtk_widget_set_size_request(m_widget, width, height);
    if (m_handler) m_handler->OnSize(width, height);
  }

  void Invalidate() override { gtk_widget_queue_draw(m_widget); }

  void InvalidateArea(const Rect& area, bool) override {
    // GTK always paints the background again under what it redraws.
    // GTK 3 takes the area in the coordinates of the GDK window the widget draws on, which
    // for a child without its own window is its parent's.
    GtkWidget* target = m_container ? m_container : m_widget;
    GtkAllocation at;
    gtk_widget_get_allocation(target, &at);
    if (gtk_widget_get_has_window(target)) at.x = at.y = 0;
    gtk_widget_queue_draw_area(target, at.x + area.x, at.y + area.y, area.width, area.height);
  }

  // A disabled child keeps its look until it paints again, as a window system's child control
  // does; GTK's insensitive state would restyle and repaint it at once, so children keep their
  // own flag and refuse the mouse themselves.
  void Enable(bool enabled) override {
    bool changed = enabled != IsEnabled();
    if (IsTopLevel()) gtk_widget_set_sensitive(m_widget, enabled);
    else m_enabled = enabled;
    if (changed && m_handler) m_handler->OnEnable(enabled);
  }

  bool IsEnabled() const override { return IsTopLevel() ? gtk_widget_get_sensitive(m_widget) : m_enabled; }

  // The press already holds GTK's implicit grab until the release; capture only remembers it.
  void SetCapture() override { m_capture = true; }
  void ReleaseCapture() override { m_capture = false; }
  bool HasCapture() const override { return m_capture; }

  bool TrackMouse(int hoverMs) override {
    m_hoverRequested = true;
    if (!m_hoverSource) m_hoverSource = g_timeout_add(hoverMs > 0 ? hoverMs : 1, OnHoverTime, this);
    return true;
  }

  void SetFont(const Font* font, bool redraw) override {
    m_font = font;
    if (redraw) gtk_widget_queue_draw(m_widget);
  }

  void Focus() override {
    if (IsTopLevel()) gtk_window_present(GTK_WINDOW(m_widget));
    else gtk_widget_grab_focus(m_widget);
  }

  void NotifyParentCommand() override {
    auto* parent = static_cast<GtkWindowImpl*>(m_params.parent);
    if (parent && parent->m_handler) parent->m_handler->OnCommand(m_params.id);
  }

  void* NativeHandle() const override { return m_widget; }

  GtkWidget* widget() const { return m_widget; }
  GtkWidget* container() const { return m_container ? m_container : m_widget; }
  WindowHandler* handler() const { return m_handler; }

 private:
  bool IsTopLevel() const { return m_params.kind == WindowKind::kDialog; }

  static gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    if (w->m_handler) w->m_handler->OnCancel();
    return TRUE;  // the window decides itself whether it closes
  }

  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    if (!w->m_handler) return FALSE;
    // A focused child (a page, an entry) gets its keys first, Esc and Enter included, as the
    // page does on Windows; only what it leaves is the dialog's.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(w->m_widget));
    if (focus && focus != w->m_widget &&
        gtk_window_propagate_key_event(GTK_WINDOW(w->m_widget), event))
      return TRUE;
    if (event->keyval == GDK_KEY_Escape) {
      w->m_handler->OnCancel();
      return TRUE;
    }
    if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
      w->m_handler->OnOK();
      return TRUE;
    }
    return FALSE;
  }

  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    bool moved = event->x != w->m_rect.x || event->y != w->m_rect.y;
    bool sized = event->width != w->m_rect.width || event->height != w->m_rect.height;
    w->m_rect = {event->x, event->y, event->width, event->height};
    if (w->m_handler) {
      if (moved) w->m_handler->OnMove(event->x, event->y);
      if (sized) w->m_handler->OnSize(event->width, event->height);
    }
    return FALSE;
  }

  // A child has its own input window; a dialog also hears events that its children passed on,
  // whose coordinates belong to the child's window.
  void ClientPoint(GdkWindow* window, double x, double y, double rootX, double rootY, MouseEvent* mouse) const {
    GdkWindow* own = gtk_widget_get_window(m_widget);
    if (IsTopLevel() && window != own && own) {
      int ox = 0, oy = 0;
      gdk_window_get_origin(own, &ox, &oy);
      mouse->x = int(rootX) - ox;
      mouse->y = int(rootY) - oy;
    } else {
      mouse->x = int(x);
      mouse->y = int(y);
    }
  }

  // A child that has a handler consumes its mouse events, as a child window does on Windows; a
  // disabled child lets them go on to its parent, and so does a label that does not notify
  // (style 0x0100), as a static control is transparent to the mouse then.
  gboolean Consumed() const {
    if (IsTopLevel() || !m_enabled) return FALSE;
    if (m_params.kind == WindowKind::kLabel && !(m_params.style & 0x0100)) return FALSE;
    return TRUE;
  }

  static gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    if (!w->m_handler || !w->IsEnabled()) return FALSE;
    MouseEvent mouse;
    w->ClientPoint(event->window, event->x, event->y, event->x_root, event->y_root, &mouse);
    bool press = event->type == GDK_BUTTON_PRESS;
    bool twice = event->type == GDK_2BUTTON_PRESS;
    if (event->type == GDK_3BUTTON_PRESS) return FALSE;
    if (event->button == 1)
      mouse.kind = twice ? MouseKind::kLeftDouble : press ? MouseKind::kLeftDown : MouseKind::kLeftUp;
    else if (event->button == 3 && !twice)
      mouse.kind = press ? MouseKind::kRightDown : MouseKind::kRightUp;
    else
      return FALSE;
    gboolean consumed = w->IsTopLevel() ? TRUE : w->Consumed();
    w->m_handler->OnMouse(mouse);
    return consumed;
  }

  static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    if (!w->m_handler || !w->IsEnabled()) return FALSE;
    MouseEvent mouse;
    mouse.kind = MouseKind::kMove;
    w->ClientPoint(event->window, event->x, event->y, event->x_root, event->y_root, &mouse);
    if (!w->IsTopLevel()) {
      w->m_inside = mouse.x >= 0 && mouse.y >= 0 && mouse.x < w->m_rect.width && mouse.y < w->m_rect.height;
      w->m_last = {mouse.x, mouse.y};
    }
    gboolean consumed = w->Consumed();
    w->m_handler->OnMouse(mouse);
    return consumed;
  }

  static gboolean OnEnter(GtkWidget*, GdkEventCrossing* event, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    if (w->IsTopLevel()) return FALSE;
    w->m_inside = true;
    w->m_last = {int(event->x), int(event->y)};
    return w->Consumed();
  }

  static gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    if (!w->m_handler || event->detail == GDK_NOTIFY_INFERIOR) return FALSE;
    if (!w->IsTopLevel()) {
      w->m_inside = false;
      w->m_hoverRequested = false;
      if (w->m_hoverSource) g_source_remove(w->m_hoverSource);
      w->m_hoverSource = 0;
    }
    MouseEvent mouse;
    mouse.kind = MouseKind::kLeave;
    w->ClientPoint(event->window, event->x, event->y, event->x_root, event->y_root, &mouse);
    gboolean consumed = w->Consumed();
    w->m_handler->OnMouse(mouse);
    return consumed;
  }

  // The hover notification: the pointer is still inside once the requested time has passed.
  static gboolean OnHoverTime(gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    w->m_hoverSource = 0;
    if (w->m_hoverRequested && w->m_inside && w->m_handler && w->IsEnabled()) {
      w->m_hoverRequested = false;
      MouseEvent mouse;
      mouse.kind = MouseKind::kHover;
      mouse.x = w->m_last.x;
      mouse.y = w->m_last.y;
      w->m_handler->OnMouse(mouse);
    }
    return G_SOURCE_REMOVE;
  }

  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    if (!w->m_handler) return FALSE;
    if (w->m_params.kind == WindowKind::kLabel) {
      w->PaintLabel(widget, cr);
      return FALSE;
    }
    CairoCanvas canvas(cr);
    w->m_handler->OnPaint(canvas);
    return FALSE;
  }

  void PaintLabel(GtkWidget* widget, cairo_t* cr) {
    gtk::PaintLabel(cr, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget), m_title,
                    m_font, m_handler);
  }

  WindowParams m_params;
  WindowHandler* m_handler;
  Rect m_rect;
  std::u16string m_title;
  GtkWidget* m_widget = nullptr;
  GtkWidget* m_container = nullptr;
  const Font* m_font = nullptr;
  bool m_enabled = true;  // children only; a dialog uses GTK's sensitivity
  bool m_capture = false;
  bool m_inside = false;  // the pointer is over this child
  Point m_last;           // where it was last seen, in client coordinates
  bool m_hoverRequested = false;
  guint m_hoverSource = 0;
};

GtkWidget* WidgetOf(const Window* window) {
  return static_cast<const GtkWindowImpl*>(window)->widget();
}

GtkWidget* ContainerOf(const Window* window) {
  return static_cast<const GtkWindowImpl*>(window)->container();
}

WindowHandler* HandlerOf(const Window* window) {
  return window ? static_cast<const GtkWindowImpl*>(window)->handler() : nullptr;
}

namespace {
struct ModalRun {
  GMainLoop* loop;
  int code;
};
std::vector<ModalRun*> g_modalRuns;
}  // namespace

}  // namespace gtk

std::unique_ptr<Window> Window::Create(const WindowParams& params, WindowHandler* handler) {
  return std::make_unique<gtk::GtkWindowImpl>(params, handler);
}

int RunModal(Window&) {
  gtk::ModalRun run{g_main_loop_new(nullptr, FALSE), 0};
  gtk::g_modalRuns.push_back(&run);
  g_main_loop_run(run.loop);
  gtk::g_modalRuns.pop_back();
  g_main_loop_unref(run.loop);
  return run.code;
}

void QuitModal(int code) {
  if (gtk::g_modalRuns.empty()) return;
  gtk::ModalRun* run = gtk::g_modalRuns.back();
  run->code = code;
  g_main_loop_quit(run->loop);
}

Rect WorkArea() {
  gtk::EnsureInitialised();
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return {0, 0, 0, 0};
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return {area.x, area.y, area.width, area.height};
}

// Windows measures a dialog font by the mean width of the 52 Latin letters and the font's
// height; the same measure of the same face (or the desktop's stand-in for it) keeps templates
// in proportion.
Point DialogUnitsToPixels(int x, int y) {
  static Point base = [] {
    gtk::EnsureInitialised();
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(context, 96);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font = pango_font_description_from_string("MS Shell Dlg, Tahoma, Sans 9");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(context);
    Point units{(width / 26 + 1) / 2, height};
    if (units.x <= 0 || units.y <= 0) units = {7, 15};
    return units;
  }();
  return {x * base.x / 4, y * base.y / 8};
}

}  // namespace plat
