// GTK backend: the native half of windows and modal runs (platform/core keeps their rules). A
// dialog is a GtkWindow (undecorated unless it asks for the desktop's frame) holding a GtkFixed
// (one that sets no minimum size) for its children; a child is an event box placed in its
// parent's GtkFixed, with an input-only GDK window, that draws onto its parent's surface; push
// buttons are GtkButtons, hot key fields the backend's own field widget.
// Stands on GTK 3 (GtkWindow, GtkFixed, GtkEventBox, GtkButton), GDK for monitors, cursors,
// window states and shapes, cairo and Pango for painting and font metrics.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <map>
#include <vector>

#include <gdk/gdkx.h>

#include "platform/core/window_core.h"
#include "platform/dialog_units.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_graphics.h"
#include "platform/text.h"

// The children's layer of a dialog: a GtkFixed that does not ask for its children's extents as
// its minimum size, which GtkWindow would make the window's own; the program keeps its own
// minimum, and children beyond the edge are cut, as a window system does.
struct ClientLayer {
  GtkFixed parent;
};
struct ClientLayerClass {
  GtkFixedClass parent_class;
};
G_DEFINE_TYPE(ClientLayer, client_layer, GTK_TYPE_FIXED)

static void client_layer_get_preferred_width(GtkWidget* widget, gint* minimum, gint* natural) {
  GTK_WIDGET_CLASS(client_layer_parent_class)->get_preferred_width(widget, minimum, natural);
  *minimum = 0;
}

static void client_layer_get_preferred_height(GtkWidget* widget, gint* minimum, gint* natural) {
  GTK_WIDGET_CLASS(client_layer_parent_class)->get_preferred_height(widget, minimum, natural);
  *minimum = 0;
}

static void client_layer_class_init(ClientLayerClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = client_layer_get_preferred_width;
  widget->get_preferred_height = client_layer_get_preferred_height;
}

static void client_layer_init(ClientLayer*) {}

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
  g_autoptr(PangoLayout) layout = pango_cairo_create_layout(cr);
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
}

class GtkWindowImpl;

namespace {
guint PhysicalButton(const GdkEventButton* event);
std::set<const GtkWindowImpl*>& LiveWindows() {
  static std::set<const GtkWindowImpl*> windows;
  return windows;
}
bool IsAlive(const GtkWindowImpl* window);
const char kWindowKey[] = "client-window";

bool IsLeft(MouseKind kind) {
  return kind == MouseKind::kLeftDown || kind == MouseKind::kLeftUp || kind == MouseKind::kLeftDouble;
}

const char* CursorName(CursorKind cursor) {
  switch (cursor) {
    case CursorKind::kSizeWE: return "ew-resize";
    case CursorKind::kSizeNS: return "ns-resize";
    case CursorKind::kSizeNWSE: return "nwse-resize";
    case CursorKind::kSizeNESW: return "nesw-resize";
    default: return "default";
  }
}
}  // namespace

class GtkWindowImpl : public core::WindowCore {
 public:
  GtkWindowImpl(const WindowParams& params, WindowHandler* handler)
      : WindowCore(params, handler), m_rect(params.rect), m_title(params.title) {
    EnsureInitialised();
    LiveWindows().insert(this);
    if (params.kind == WindowKind::kDialog && params.parent) m_owner = TopLevelOf(params.parent);
    bool mouse = true;
    switch (params.kind) {
      case WindowKind::kDialog:
        MakeDialog();
        break;
      case WindowKind::kPushButton:
        m_widget = gtk_button_new_with_label(ToUtf8(params.title).c_str());
        g_signal_connect(m_widget, "clicked", G_CALLBACK(OnClicked), this);
        // The button's own handling of presses follows the dialog's translation of them.
        g_signal_connect(m_widget, "button-press-event", G_CALLBACK(OnForeignButton), this);
        g_signal_connect(m_widget, "button-release-event", G_CALLBACK(OnForeignButton), this);
        mouse = false;
        break;
      case WindowKind::kHotkeyField:
        m_widget = NewHotkeyField();
        g_signal_connect(m_widget, "button-press-event", G_CALLBACK(OnForeignButton), this);
        g_signal_connect(m_widget, "button-release-event", G_CALLBACK(OnForeignButton), this);
        mouse = false;
        break;
      default:
        m_widget = gtk_event_box_new();
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(m_widget), FALSE);
        if (params.kind != WindowKind::kInputOnly) g_signal_connect(m_widget, "draw", G_CALLBACK(OnDraw), this);
        break;
    }
    g_object_ref_sink(m_widget);
    g_object_set_data(G_OBJECT(m_widget), kWindowKey, this);
    if (!IsTopLevel()) {
      gtk_widget_set_size_request(m_widget, std::max(params.rect.width, 1), std::max(params.rect.height, 1));
      if (params.parent)
        gtk_fixed_put(GTK_FIXED(ContainerOf(params.parent)), m_widget, params.rect.x, params.rect.y);
      if (params.kind == WindowKind::kPushButton && params.defaultButton) {
        gtk_widget_set_can_default(m_widget, TRUE);
        if (GtkWindowImpl* top = TopLevelOf(params.parent)) top->m_defaultButton = this;
      }
    }
    if (mouse) {
      gtk_widget_add_events(m_widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                          GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK |
                                          GDK_STRUCTURE_MASK);
      g_signal_connect(m_widget, "button-press-event", G_CALLBACK(OnButton), this);
      g_signal_connect(m_widget, "button-release-event", G_CALLBACK(OnButton), this);
      g_signal_connect(m_widget, "motion-notify-event", G_CALLBACK(OnMotion), this);
      g_signal_connect(m_widget, "enter-notify-event", G_CALLBACK(OnEnter), this);
      g_signal_connect(m_widget, "leave-notify-event", G_CALLBACK(OnLeave), this);
      g_signal_connect(m_widget, "grab-broken-event", G_CALLBACK(OnGrabBroken), this);
    }
    if (handler) handler->OnCreate(*this);
    if (params.visible) gtk_widget_show(m_widget);
  }

  ~GtkWindowImpl() override {
    Going();
    LiveWindows().erase(this);
    if (m_hoverSource) g_source_remove(m_hoverSource);
    if (m_flushSource) g_source_remove(m_flushSource);
    if (m_placeSource) g_source_remove(m_placeSource);
    for (const GtkWindowImpl* w : LiveWindows()) {
      auto* other = const_cast<GtkWindowImpl*>(w);
      if (other->m_defaultButton == this) other->m_defaultButton = nullptr;
      if (other->m_owner == this) other->m_owner = nullptr;
    }
    g_signal_handlers_disconnect_by_data(m_widget, this);
    if (m_container) g_signal_handlers_disconnect_by_data(m_container, this);
    if (m_layeredMode) g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(m_widget), this);
    g_object_set_data(G_OBJECT(m_widget), kWindowKey, nullptr);
    if (handler()) handler()->OnDestroy();
    DropHandler();
    if (m_layered) cairo_surface_destroy(m_layered);
    gtk_widget_destroy(m_widget);
    g_object_unref(m_widget);
  }

  void NativeShow(ShowCommand command) override {
    m_maximizing = false;
    if (!IsTopLevel()) {
      if (command == ShowCommand::kHide) gtk_widget_hide(m_widget);
      else gtk_widget_show(m_widget);
      return;
    }
    GtkWindow* window = GTK_WINDOW(m_widget);
    switch (command) {
      case ShowCommand::kHide: {
        // GTK shows a window again in the states it had when it was hidden. One hidden as soon as
        // it left fullscreen (the boss key), before the window manager had put it back
        // maximized, would come back at its normal size: it is maximized again for its next
        // showing.
        bool maximizeAgain = !m_fullscreen && m_maximizedBeforeFullscreen && !(State() & GDK_WINDOW_STATE_MAXIMIZED);
        gtk_widget_hide(m_widget);
        if (maximizeAgain) gtk_window_maximize(window);
        m_maximizedBeforeFullscreen = false;
        break;
      }
      case ShowCommand::kMinimize:
        gtk_window_iconify(window);
        gtk_widget_show(m_widget);
        break;
      case ShowCommand::kShowMaximized:
        // Before the first map the window manager takes the state with the window.
        m_maximizing = WindowManagerRuns(m_widget);
        gtk_window_deiconify(window);
        gtk_window_maximize(window);
        gtk_widget_show(m_widget);
        break;
      case ShowCommand::kShowNormal:
      case ShowCommand::kRestore:
        m_maximizedBeforeFullscreen = false;
        // A minimized window comes back as it was before, maximized or not.
        if (IsMinimised()) gtk_window_deiconify(window);
        else if (State() & GDK_WINDOW_STATE_MAXIMIZED) gtk_window_unmaximize(window);
        gtk_widget_show(m_widget);
        break;
      default:
        gtk_window_deiconify(window);
        gtk_widget_show(m_widget);
        break;
    }
  }

  bool IsVisible() const override { return gtk_widget_get_visible(m_widget); }

  bool IsMinimised() const override { return IsTopLevel() && (State() & GDK_WINDOW_STATE_ICONIFIED); }

  // A dialog's changes come back from the window system (the window manager may refuse or adjust
  // them) and are reported from there, once; a hidden dialog's and a child's at once.
  void Move(const Rect& rect, bool repaint) override {
    if (IsTopLevel()) {
      if (gtk_widget_get_mapped(m_widget) && !SameRect(rect, m_rect)) {
        if (m_requests.size() >= 64) m_requests.erase(m_requests.begin());
        m_requests.push_back(rect);
        m_asked = rect;
        m_asking = true;
        m_askAnswered = false;
      }
      m_rect = rect;
      m_placedOutOfSight = OutOfSight(rect);
      ApplyShape();
      gtk_window_move(GTK_WINDOW(m_widget), rect.x, rect.y);
      gtk_window_resize(GTK_WINDOW(m_widget), std::max(rect.width - m_frameExtra.x, 1),
                        std::max(rect.height - m_frameExtra.y, 1));
      if (repaint) gtk_widget_queue_draw(m_widget);
      if (!gtk_widget_get_mapped(m_widget)) Report(rect, Reported().minimized, Reported().maximized);
      if (!gtk_widget_get_visible(m_widget)) StartLoadsOfPlacedWindow(m_widget);
      return;
    }
    GtkWidget* parent = gtk_widget_get_parent(m_widget);
    if (parent && GTK_IS_FIXED(parent)) gtk_fixed_move(GTK_FIXED(parent), m_widget, rect.x, rect.y);
    gtk_widget_set_size_request(m_widget, std::max(rect.width, 1), std::max(rect.height, 1));
    if (repaint) gtk_widget_queue_draw(m_widget);
    Report(rect, Reported().minimized, Reported().maximized);
  }

  void SetPosition(int x, int y) override { Move({x, y, m_rect.width, m_rect.height}, false); }

  Rect GetRect() const override { return m_rect; }

  void SetTitle(const std::u16string& title) override {
    m_title = title;
    if (IsTopLevel()) gtk_window_set_title(GTK_WINDOW(m_widget), ToUtf8(title).c_str());
    else if (m_params.kind == WindowKind::kPushButton) gtk_button_set_label(GTK_BUTTON(m_widget), ToUtf8(title).c_str());
    else if (m_params.kind == WindowKind::kLabel) gtk_widget_queue_draw(m_widget);
  }

  std::u16string GetTitle() const override { return m_title; }

  void SetSize(int width, int height, bool raise) override {
    Move({m_rect.x, m_rect.y, width, height}, false);
    if (raise && !IsTopLevel()) Raise();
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
  // own flag and refuse the mouse themselves. The desktop's own controls show their state.
  void NativeEnable(bool enabled) override {
    if (IsTopLevel() || NativeControl()) gtk_widget_set_sensitive(m_widget, enabled);
    else m_enabled = enabled;
  }

  bool IsEnabled() const override {
    return IsTopLevel() || NativeControl() ? gtk_widget_get_sensitive(m_widget) : m_enabled;
  }

  // The press already holds GTK's implicit grab until the release; capture only remembers it.
  void SetCapture() override { m_capture = true; }
  void ReleaseCapture() override { m_capture = false; }
  void NativeDropCapture() override { m_capture = false; }
  // The press's implicit grab went to someone else: its release will not come here.
  void LoseCapture() {
    if (!m_capture) return;
    m_capture = false;
    CaptureLost();
  }
  bool HasCapture() const override { return m_capture; }

  bool TrackMouse(int hoverMs) override {
    m_hoverRequested = true;
    m_hoverMs = hoverMs > 0 ? hoverMs : 1;
    if (!m_hoverSource) m_hoverSource = g_timeout_add(m_hoverMs, OnHoverTime, this);
    return true;
  }

  void SetFont(const Font* font, bool redraw) override {
    m_font = font;
    if (redraw) gtk_widget_queue_draw(m_widget);
  }

  // Presenting a window also maps, de-iconifies and raises it, which Windows' focus never does:
  // a window out of sight is left as it is.
  void Focus() override {
    if (!IsTopLevel()) {
      gtk_widget_grab_focus(m_widget);
      return;
    }
    if (!gtk_widget_get_visible(m_widget) || IsMinimised()) return;
    gtk_window_present(GTK_WINDOW(m_widget));
  }

  void NotifyParentCommand() override {
    auto* parent = static_cast<GtkWindowImpl*>(m_params.parent);
    if (parent && parent->handler()) parent->handler()->OnCommand(m_params.id);
  }

  Rect GetClientRect() const override {
    if (!IsTopLevel()) return {0, 0, m_rect.width, m_rect.height};
    return {0, 0, m_rect.width - m_frameExtra.x, m_rect.height - m_frameExtra.y};
  }

  // The shape belongs to the top-level's GDK window, so children that set none show it too.
  void SetCursor(CursorKind cursor) override {
    GtkWindowImpl* top = TopLevelOf(this);
    if (!top) return;
    top->m_cursor = cursor;
    top->ApplyCursor();
  }

  // The desktop's move loop starts from the press being handled, with its button, place and
  // time; without one (a call outside a press) from the given point with the left button.
  void BeginMoveDrag(Point client) override {
    GtkWindowImpl* top = TopLevelOf(this);
    if (!top || !gtk_widget_get_realized(top->m_widget)) return;
    int button = 1;
    int rootX = 0, rootY = 0;
    guint32 time = GDK_CURRENT_TIME;
    g_autoptr(GdkEvent) event = gtk_get_current_event();
    if (event && event->type == GDK_BUTTON_PRESS) {
      // The press may have been turned into another button's; the window manager follows the
      // button that is physically held and ends its loop on that one's release.
      button = int(PhysicalButton(&event->button));
      rootX = int(event->button.x_root);
      rootY = int(event->button.y_root);
      time = event->button.time;
    } else {
      GdkWindow* own = gtk_widget_get_window(m_widget);
      int ox = 0, oy = 0;
      if (own) gdk_window_get_origin(own, &ox, &oy);
      GtkAllocation at{};
      if (!IsTopLevel()) gtk_widget_get_allocation(m_widget, &at);
      rootX = ox + at.x + client.x;
      rootY = oy + at.y + client.y;
    }
    gtk_window_begin_move_drag(GTK_WINDOW(top->m_widget), button, rootX, rootY, time);
  }

  // Every frame of the icon goes to the window manager (_NET_WM_ICON): the panel, the window
  // list and Alt+Tab each take the size they show.
  void SetIcon(int iconResource) override {
    if (IsTopLevel()) SetWindowIcon(GTK_WINDOW(m_widget), iconResource);
  }

  void MakeTopLevel() override {
    if (!IsTopLevel()) return;
    gtk_window_set_transient_for(GTK_WINDOW(m_widget), nullptr);
    m_owner = nullptr;
  }

  void ShowInTaskbar() override {
    if (!IsTopLevel()) return;
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(m_widget), FALSE);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(m_widget), FALSE);
  }

  // GtkFixed stacks its children in the order they were put, for drawing and for their input
  // windows alike, so the child goes in again as the last one.
  void Raise() override {
    if (IsTopLevel()) {
      if (GdkWindow* window = gtk_widget_get_window(m_widget)) gdk_window_raise(window);
      return;
    }
    GtkWidget* parent = gtk_widget_get_parent(m_widget);
    if (!parent || !GTK_IS_FIXED(parent)) return;
    gtk_container_remove(GTK_CONTAINER(parent), m_widget);
    gtk_fixed_put(GTK_FIXED(parent), m_widget, m_rect.x, m_rect.y);
  }

  void MakeLayered() override {
    if (!IsTopLevel() || m_layeredMode) return;
    m_layeredMode = true;
    gtk_widget_set_app_paintable(m_widget, TRUE);
    g_signal_connect(m_widget, "draw", G_CALLBACK(OnLayeredDraw), this);
    g_signal_connect(gtk_widget_get_screen(m_widget), "composited-changed", G_CALLBACK(OnCompositedChanged), this);
    gtk_widget_queue_draw(m_widget);
  }

  bool UpdateLayered(const Surface& surface) override {
    if (!m_layeredMode) return false;
    // Every surface of this backend holds premultiplied ARGB32 rows, which are taken as they are.
    cairo_surface_t* own = CairoSurfaceOf(surface);
    int width = surface.Width(), height = surface.Height();
    if (!own || width <= 0 || height <= 0) return false;
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(copy);
      return false;
    }
    cairo_surface_flush(copy);
    cairo_surface_flush(own);
    unsigned char* data = cairo_image_surface_get_data(copy);
    int stride = cairo_image_surface_get_stride(copy);
    const unsigned char* from = cairo_image_surface_get_data(own);
    int fromStride = cairo_image_surface_get_stride(own);
    for (int y = 0; y < height; ++y) std::memcpy(data + y * stride, from + y * fromStride, size_t(width) * 4);
    cairo_surface_mark_dirty(copy);
    if (m_layered) cairo_surface_destroy(m_layered);
    m_layered = copy;
    ApplyShape();
    if (width != m_rect.width || height != m_rect.height) Move({m_rect.x, m_rect.y, width, height}, false);
    gtk_widget_queue_draw(m_widget);
    return true;
  }

  void SetHotkey(uint16_t word) override {
    if (m_params.kind == WindowKind::kHotkeyField) SetHotkeyFieldValue(m_widget, word);
  }

  uint16_t GetHotkey() const override {
    return m_params.kind == WindowKind::kHotkeyField ? HotkeyFieldValue(m_widget) : 0;
  }

  // The window manager keeps the state before (maximized or not) and puts it back itself when
  // the window leaves fullscreen; until then the window's states are fullscreen without maximized
  // (see the hiding in Show).
  void SetFullscreen(bool fullscreen) override {
    if (!IsTopLevel()) return;
    if (fullscreen && !m_fullscreen) m_maximizedBeforeFullscreen = State() & GDK_WINDOW_STATE_MAXIMIZED;
    m_fullscreen = fullscreen;
    if (fullscreen) gtk_window_fullscreen(GTK_WINDOW(m_widget));
    else gtk_window_unfullscreen(GTK_WINDOW(m_widget));
  }

  bool IsFullscreen() const override { return m_fullscreen; }

  // Whether the window has the size the program last asked for as far as the window system can
  // tell: no answer of the window manager is still to be reported, and a maximize it was asked
  // for has happened.
  bool SizeSettled() const {
    if (m_flushSource || m_placeSource) return false;
    return !m_maximizing || (State() & GDK_WINDOW_STATE_MAXIMIZED);
  }

  GtkWidget* widget() const { return m_widget; }
  GtkWidget* container() const { return m_container ? m_container : m_widget; }

  // The dialog around a window (itself for a dialog); null when there is none.
  static GtkWindowImpl* TopLevelOf(const Window* window) {
    auto* w = const_cast<GtkWindowImpl*>(static_cast<const GtkWindowImpl*>(window));
    while (w && !w->IsTopLevel()) w = static_cast<GtkWindowImpl*>(w->m_params.parent);
    return w;
  }

 private:
  bool IsTopLevel() const { return m_params.kind == WindowKind::kDialog; }
  bool NativeControl() const {
    return m_params.kind == WindowKind::kPushButton || m_params.kind == WindowKind::kHotkeyField;
  }

  void MakeDialog() {
    m_widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(m_widget);
    gtk_window_set_decorated(window, m_params.frame ? TRUE : FALSE);
    // With a visual that has alpha, a layered look can show what lies below where a compositing
    // manager runs; the opaque paint of other dialogs is unchanged by it.
    if (!m_params.frame) {
      if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(m_widget)))
        gtk_widget_set_visual(m_widget, rgba);
    }
    gtk_window_set_skip_taskbar_hint(window, m_params.taskbar ? FALSE : TRUE);
    gtk_window_set_skip_pager_hint(window, m_params.taskbar ? FALSE : TRUE);
    gtk_window_set_default_size(window, std::max(m_params.rect.width, 1), std::max(m_params.rect.height, 1));
    gtk_widget_set_size_request(m_widget, 1, 1);
    gtk_window_move(window, m_params.rect.x, m_params.rect.y);
    gtk_window_set_title(window, ToUtf8(m_params.title).c_str());
    if (m_params.parent)
      gtk_window_set_transient_for(window, GTK_WINDOW(gtk_widget_get_toplevel(WidgetOf(m_params.parent))));
    m_container = GTK_WIDGET(g_object_new(client_layer_get_type(), nullptr));
    gtk_container_add(GTK_CONTAINER(m_widget), m_container);
    g_signal_connect(m_widget, "delete-event", G_CALLBACK(OnDeleteEvent), this);
    g_signal_connect(m_widget, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(m_widget, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect(m_widget, "window-state-event", G_CALLBACK(OnWindowState), this);
    g_signal_connect(m_widget, "realize", G_CALLBACK(OnRealize), this);
    g_signal_connect(m_widget, "map-event", G_CALLBACK(OnMapped), this);
    // The dialog's own painting goes under its children, which the GtkFixed draws after it.
    g_signal_connect(m_container, "draw", G_CALLBACK(OnDraw), this);
    gtk_widget_show(m_container);
  }

  GdkWindowState State() const {
    GdkWindow* window = gtk_widget_get_window(m_widget);
    return window ? gdk_window_get_state(window) : GdkWindowState(0);
  }

  // The window is at `now` in the given state, as far as the window system has told: the core
  // reports what changed; `resized` when the size is news to the program though it did not change.
  void Report(const Rect& now, bool minimized, bool maximized, bool resized = false) {
    if (!minimized) m_rect = now;
    core::Placement placement;
    placement.rect = now;
    placement.minimized = minimized;
    placement.maximized = maximized;
    WindowCore::Report(placement, resized);
  }

  static bool SameRect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }

  // The window system answers the program's moves one after another and late: the answer to a
  // move that a newer one already replaced is not the window's place any more, and reporting it
  // would give the program an old rectangle to go on from (an edge drag would lose its steps).
  // The newest move's answer is reported; one that matches no move (the window manager's own
  // choice, the player's doing) is reported as it comes.
  bool Superseded(const Rect& now, GdkWindowState state) {
    if (state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_FULLSCREEN)) {
      m_requests.clear();
      return false;
    }
    auto answered = std::find_if(m_requests.begin(), m_requests.end(), [&](const Rect& r) { return SameRect(r, now); });
    if (answered == m_requests.end()) {
      m_requests.clear();
      return false;
    }
    m_requests.erase(m_requests.begin(), answered + 1);
    return !m_requests.empty();
  }

  // The window manager answers a maximize with a new size and a new state in separate events;
  // both are judged together once the window system has delivered all it has.
  void ScheduleReport() {
    if (!m_flushSource) m_flushSource = g_idle_add(OnFlush, this);
  }

  static gboolean OnFlush(gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    gdk_display_sync(gtk_widget_get_display(w->m_widget));
    if (gdk_events_pending()) return G_SOURCE_CONTINUE;
    w->m_flushSource = 0;
    if (w->m_placeSource) return G_SOURCE_REMOVE;  // the window manager's word comes yet
    GdkWindowState state = w->State();
    if (w->Superseded(w->m_actual, state)) return G_SOURCE_REMOVE;
    // The window manager answers the program's newest move of a maximized window by keeping the
    // window where it is (openbox keeps it on the work area, whatever the size asked for): the
    // program laid itself out for the size it asked for, so it hears the size the window has,
    // changed since the last report or not, as Windows reports the size a move gave. Only a
    // maximized window is judged so: GTK sends a move at once and the resize with the next frame,
    // and an ordinary window's answer to the move alone still has the old size.
    bool kept = w->m_asking && w->m_askAnswered &&
                (state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) &&
                (w->m_asked.width != w->m_actual.width || w->m_asked.height != w->m_actual.height);
    if (w->m_askAnswered) w->m_asking = false;
    w->Report(w->m_actual, state & GDK_WINDOW_STATE_ICONIFIED, state & GDK_WINDOW_STATE_MAXIMIZED, kept);
    return G_SOURCE_REMOVE;
  }

  // A window manager that resizes a window it framed sends the real event of the resize, whose
  // position may be the old one, and then its own event with the final place (ICCCM 4.1.5).
  // The report waits for the latter; a manager that sends none is asked after a while.
  void AwaitPlace() {
    if (m_placeSource) g_source_remove(m_placeSource);
    m_placeSource = g_timeout_add(250, OnPlaceLate, this);
  }

  void PlaceKnown() {
    if (!m_placeSource) return;
    g_source_remove(m_placeSource);
    m_placeSource = 0;
  }

  static gboolean OnPlaceLate(gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    w->m_placeSource = 0;
    if (GdkWindow* window = gtk_widget_get_window(w->m_widget)) {
      GdkRectangle frame;
      gdk_window_get_frame_extents(window, &frame);
      w->m_actual.x = frame.x;
      w->m_actual.y = frame.y;
    }
    w->ScheduleReport();
    return G_SOURCE_REMOVE;
  }

  static gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    Rect now{event->x, event->y, event->width, event->height};
    GdkWindow* window = gtk_widget_get_window(widget);
    if (w->m_params.frame && window) {
      // A framed dialog's rectangle is its frame's, as the window system's own dialogs have it.
      GdkRectangle frame;
      gdk_window_get_frame_extents(window, &frame);
      w->m_frameExtra = {frame.width - event->width, frame.height - event->height};
      now = {frame.x, frame.y, frame.width, frame.height};
    }
    if (!event->send_event && WindowManagerRuns(widget)) {
      now.x = w->m_actual.x;
      now.y = w->m_actual.y;
      w->AwaitPlace();
    } else {
      w->PlaceKnown();
    }
    w->m_actual = now;
    if (w->m_asking) w->m_askAnswered = true;
    w->ScheduleReport();
    return FALSE;
  }

  static bool WindowManagerRuns(GtkWidget* widget) {
    return gdk_x11_screen_supports_net_wm_hint(gtk_widget_get_screen(widget),
                                               gdk_atom_intern_static_string("_NET_WM_STATE"));
  }

  static gboolean OnWindowState(GtkWidget* widget, GdkEventWindowState* event, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    // The manager has put back the maximized state of a window that left fullscreen.
    GdkWindowState now = event->new_window_state;
    if ((event->changed_mask & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) &&
        (now & GDK_WINDOW_STATE_MAXIMIZED) && !(now & GDK_WINDOW_STATE_FULLSCREEN))
      w->m_maximizedBeforeFullscreen = false;
    // The manager announces a maximize (or its end) before it gives the window its new place.
    if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) && WindowManagerRuns(widget)) w->AwaitPlace();
    w->ScheduleReport();
    return FALSE;
  }

  // An owned dialog shown before its owner was on screen was taken by the window manager for a
  // window of its own, and the owner mapped later would cover it. Once the owner is there, its
  // shown dialogs are owned again and put back above it.
  static gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer self) {
    auto* owner = static_cast<GtkWindowImpl*>(self);
    for (const GtkWindowImpl* live : LiveWindows()) {
      auto* w = const_cast<GtkWindowImpl*>(live);
      if (w == owner || !w->IsTopLevel() || w->m_owner != owner || !gtk_widget_get_mapped(w->m_widget)) continue;
      gtk_window_set_transient_for(GTK_WINDOW(w->m_widget), nullptr);
      gtk_window_set_transient_for(GTK_WINDOW(w->m_widget), GTK_WINDOW(owner->m_widget));
      if (GdkWindow* window = gtk_widget_get_window(w->m_widget)) gdk_window_raise(window);
    }
    return FALSE;
  }

  static void OnRealize(GtkWidget*, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    w->m_actual = w->Reported().rect;
    w->ApplyCursor();
    w->ApplyShape();
  }

  void ApplyCursor() {
    GdkWindow* window = gtk_widget_get_window(m_widget);
    if (!window) return;
    g_autoptr(GdkCursor) cursor = gdk_cursor_new_from_name(gdk_window_get_display(window), CursorName(m_cursor));
    gdk_window_set_cursor(window, cursor);
  }

  // Whether the rectangle lies wholly outside every monitor. Windows shows nothing of such a
  // window; a window manager may pull it back until a strip of it is on screen.
  bool OutOfSight(const Rect& rect) const {
    GdkDisplay* display = gtk_widget_get_display(m_widget);
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
      GdkRectangle screen;
      gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &screen);
      if (rect.x < screen.x + screen.width && rect.x + rect.width > screen.x &&
          rect.y < screen.y + screen.height && rect.y + rect.height > screen.y)
        return false;
    }
    return true;
  }

  // A window the program placed out of sight keeps running (its pages, their timers) but has an
  // empty shape, for the eye and for the mouse, wherever the window manager keeps it. Transparent pixels of a
  // layered window let the mouse through; where no compositing manager blends the window with
  // what lies below, they are cut out of the window's shape as well, so they never show as
  // black.
  void ApplyShape() {
    if (!gtk_widget_get_realized(m_widget)) return;
    if (m_placedOutOfSight) {
      cairo_region_t* none = cairo_region_create();
      gtk_widget_input_shape_combine_region(m_widget, none);
      gtk_widget_shape_combine_region(m_widget, none);
      cairo_region_destroy(none);
      m_shapedAway = true;
      return;
    }
    if (!m_layered) {
      if (m_shapedAway) {
        gtk_widget_input_shape_combine_region(m_widget, nullptr);
        gtk_widget_shape_combine_region(m_widget, nullptr);
      }
      m_shapedAway = false;
      return;
    }
    m_shapedAway = false;
    cairo_region_t* region = gdk_cairo_region_create_from_surface(m_layered);
    gtk_widget_input_shape_combine_region(m_widget, region);
    bool composited = gdk_screen_is_composited(gtk_widget_get_screen(m_widget));
    gtk_widget_shape_combine_region(m_widget, composited ? nullptr : region);
    cairo_region_destroy(region);
  }

  static void OnCompositedChanged(GdkScreen*, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    w->ApplyShape();
    gtk_widget_queue_draw(w->m_widget);
  }

  static gboolean OnLayeredDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (w->m_layered) cairo_set_source_surface(cr, w->m_layered, 0, 0);
    else cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return TRUE;  // the look is the surface alone
  }

  static gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    if (w->handler()) w->handler()->OnCancel();
    return TRUE;  // the window decides itself whether it closes
  }

  // The dialog's whole answer to a key press: nothing is left for GtkWindow's own handler, which
  // would hand the key to the focused child a second time. A web view takes each key from here
  // once, gives the page the key asynchronously and brings back what the page left through the
  // toplevel; that second arrival is the view's to pass on (it forwards it, answering false), so
  // a second hand-over from GTK's handler would be a new key press for the page, and the page's
  // next leftover another, without end.
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    if (!w->handler()) return FALSE;
    GtkWindow* window = GTK_WINDOW(w->m_widget);
    // A focused child (a page, an entry) gets its keys first, Esc and Enter included, as the
    // page does on Windows; only what it leaves is the dialog's.
    GtkWidget* focus = gtk_window_get_focus(window);
    if (focus && focus != w->m_widget && gtk_window_propagate_key_event(window, event)) return TRUE;
    // What the page of a window that leaves every key to it did not take goes nowhere.
    if (w->m_params.keysToPage) return TRUE;
    if (event->keyval == GDK_KEY_Escape) {
      w->handler()->OnCancel();
      return TRUE;
    }
    if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
      // Enter presses the default push button; a dialog without one hears OnOK.
      GtkWindowImpl* button = IsAlive(w->m_defaultButton) ? w->m_defaultButton : nullptr;
      if (button && button->IsEnabled() && button->IsVisible()) gtk_widget_activate(button->m_widget);
      else w->handler()->OnOK();
      return TRUE;
    }
    // The rest of what GtkWindow does with a key, in its order without the focused child:
    // mnemonics, then the window's bindings (Tab moving the focus).
    if (!gtk_window_activate_key(window, event)) gtk_bindings_activate_event(G_OBJECT(window), event);
    return TRUE;
  }

  static void OnClicked(GtkButton*, gpointer self) { static_cast<GtkWindowImpl*>(self)->NotifyParentCommand(); }

  static gboolean OnForeignButton(GtkWidget* widget, GdkEventButton* event, gpointer) {
    MouseKind kind;
    TranslateButtonEvent(widget, event, &kind);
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
  // disabled child lets them go on to its parent, and so does a label that does not report
  // clicks, as a static control is transparent to the mouse then.
  gboolean Consumed() const {
    if (IsTopLevel() || !m_enabled) return FALSE;
    if (Transparent()) return FALSE;
    return TRUE;
  }
  // Such a label hears nothing of the mouse itself; it all goes to the dialog.
  bool Transparent() const { return m_params.kind == WindowKind::kLabel && !m_params.reportsClicks; }

  static gboolean OnButton(GtkWidget* widget, GdkEventButton* event, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    MouseKind kind;
    if (!TranslateButtonEvent(widget, event, &kind)) return FALSE;
    if (!w->handler() || !w->IsEnabled() || w->Transparent()) return FALSE;
    MouseEvent mouse;
    w->ClientPoint(event->window, event->x, event->y, event->x_root, event->y_root, &mouse);
    mouse.kind = kind;
    gboolean consumed = w->IsTopLevel() ? TRUE : w->Consumed();
    w->handler()->OnMouse(mouse);
    return consumed;
  }

  static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    if (!w->handler() || !w->IsEnabled() || w->Transparent()) return FALSE;
    MouseEvent mouse;
    mouse.kind = MouseKind::kMove;
    w->ClientPoint(event->window, event->x, event->y, event->x_root, event->y_root, &mouse);
    if (!w->IsTopLevel()) {
      w->m_inside = mouse.x >= 0 && mouse.y >= 0 && mouse.x < w->m_rect.width && mouse.y < w->m_rect.height;
      w->m_last = {mouse.x, mouse.y};
      if (w->m_inside) w->RearmHover();
    }
    gboolean consumed = w->Consumed();
    w->handler()->OnMouse(mouse);
    return consumed;
  }

  static gboolean OnEnter(GtkWidget*, GdkEventCrossing* event, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    if (w->IsTopLevel()) return FALSE;
    w->m_inside = true;
    w->m_last = {int(event->x), int(event->y)};
    // The pointer also comes in without moving, when a window above goes or a shape changes;
    // the child hears a move then, as a child window does, so that it can ask for its hover.
    if (w->handler() && w->IsEnabled() && !w->Transparent() && event->mode == GDK_CROSSING_NORMAL) {
      MouseEvent mouse;
      mouse.kind = MouseKind::kMove;
      mouse.x = w->m_last.x;
      mouse.y = w->m_last.y;
      w->handler()->OnMouse(mouse);
      if (IsAlive(w)) w->RearmHover();
    }
    return w->Consumed();
  }

  // A hover asked for while the pointer was away is timed again from its return.
  void RearmHover() {
    if (m_hoverRequested && !m_hoverSource) m_hoverSource = g_timeout_add(m_hoverMs, OnHoverTime, this);
  }

  // Where the pointer is now, in the child's coordinates, if it is on the child; the events
  // that told of it may have been crossings the window system made up for a shape change.
  bool PointerOnChild(Point* at) const {
    GdkWindow* window = gtk_widget_get_window(m_widget);
    if (!window || !gtk_widget_get_mapped(m_widget)) return false;
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
    GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
    if (!under || gdk_window_get_toplevel(under) != gdk_window_get_toplevel(window)) return false;
    int x = 0, y = 0;
    gdk_window_get_device_position(window, pointer, &x, &y, nullptr);
    if (!gtk_widget_get_has_window(m_widget)) {
      GtkAllocation allocation;
      gtk_widget_get_allocation(m_widget, &allocation);
      x -= allocation.x;
      y -= allocation.y;
    }
    if (x < 0 || y < 0 || x >= m_rect.width || y >= m_rect.height) return false;
    *at = {x, y};
    return true;
  }

  static gboolean OnGrabBroken(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkWindowImpl*>(self)->LoseCapture();
    return FALSE;
  }

  static gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    // The window manager or another program grabbed the pointer from under the press.
    if (event->mode == GDK_CROSSING_GRAB && w->m_capture) w->LoseCapture();
    if (!w->handler() || event->detail == GDK_NOTIFY_INFERIOR || w->Transparent()) return FALSE;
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
    w->handler()->OnMouse(mouse);
    return consumed;
  }

  // The hover notification: the pointer is still inside once the requested time has passed.
  static gboolean OnHoverTime(gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    w->m_hoverSource = 0;
    Point at;
    // Not on the child now: the request waits for the pointer's next move on it.
    if (!w->PointerOnChild(&at)) return G_SOURCE_REMOVE;
    w->m_inside = true;
    w->m_last = at;
    if (w->m_hoverRequested && w->handler() && w->IsEnabled()) {
      w->m_hoverRequested = false;
      MouseEvent mouse;
      mouse.kind = MouseKind::kHover;
      mouse.x = at.x;
      mouse.y = at.y;
      w->handler()->OnMouse(mouse);
    }
    return G_SOURCE_REMOVE;
  }

  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    if (!w->handler()) return FALSE;
    if (w->m_params.kind == WindowKind::kLabel) {
      w->PaintLabel(widget, cr);
      return FALSE;
    }
    if (w->m_layeredMode) return FALSE;  // a layered dialog shows its surface, not paint
    if (w->IsTopLevel()) {
      // The dialog's background is erased with the brush its handler answers.
      ControlColors colors;
      const Brush* brush = w->handler()->OnControlColor(colors);
      if (brush && !brush->IsHollow())
        CairoCanvas(cr).Fill({0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)},
                             ColorFromRef(brush->GetColor()));
    }
    CairoCanvas canvas(cr);
    w->handler()->OnPaint(canvas);
    return FALSE;
  }

  void PaintLabel(GtkWidget* widget, cairo_t* cr) {
    gtk::PaintLabel(cr, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget), m_title,
                    m_font, handler());
  }

  Rect m_rect;      // where the program put the window, or where it was last seen
  Rect m_actual;    // what the window system last said
  Point m_frameExtra;  // a framed dialog's frame beyond its client area
  std::u16string m_title;
  GtkWidget* m_widget = nullptr;
  GtkWidget* m_container = nullptr;
  GtkWindowImpl* m_owner = nullptr;          // a dialog's owner, which it is kept above
  GtkWindowImpl* m_defaultButton = nullptr;  // a dialog's push button that Enter presses
  const Font* m_font = nullptr;
  CursorKind m_cursor = CursorKind::kArrow;
  bool m_layeredMode = false;
  cairo_surface_t* m_layered = nullptr;  // the look of a layered dialog, premultiplied
  bool m_enabled = true;  // children only; a dialog uses GTK's sensitivity
  bool m_capture = false;
  bool m_inside = false;  // the pointer is over this child
  Point m_last;           // where it was last seen, in client coordinates
  bool m_hoverRequested = false;
  bool m_maximizing = false;  // asked to maximize by the program, under a window manager
  bool m_fullscreen = false;  // asked to cover its monitor by the program
  bool m_maximizedBeforeFullscreen = false;  // and the manager has not put that back yet
  bool m_placedOutOfSight = false;  // where the program last put it, not where the manager keeps it
  bool m_shapedAway = false;        // its shape was emptied for that
  std::vector<Rect> m_requests;  // the program's moves of a shown dialog not answered yet
  Rect m_asked;               // the newest of them,
  bool m_asking = false;      // not judged yet against the answer,
  bool m_askAnswered = false;  // which the window system has given
  int m_hoverMs = 1;
  guint m_hoverSource = 0;
  guint m_flushSource = 0;
  guint m_placeSource = 0;
};

namespace {
bool IsAlive(const GtkWindowImpl* window) { return core::WindowCore::Alive(window); }
}  // namespace

GtkWidget* WidgetOf(const Window* window) {
  return static_cast<const GtkWindowImpl*>(window)->widget();
}

GtkWidget* ContainerOf(const Window* window) {
  return static_cast<const GtkWindowImpl*>(window)->container();
}

bool SizeSettled(GtkWidget* toplevel) {
  auto* w = static_cast<const GtkWindowImpl*>(g_object_get_data(G_OBJECT(toplevel), kWindowKey));
  return !w || w->SizeSettled();
}

void LayOutNow(GtkWidget* toplevel) {
  auto* w = static_cast<const GtkWindowImpl*>(g_object_get_data(G_OBJECT(toplevel), kWindowKey));
  if (!w) return;
  GtkRequisition minimum;
  gtk_widget_get_preferred_size(toplevel, &minimum, nullptr);  // GTK allocates only what it has measured
  GtkAllocation allocation;
  if (gtk_widget_get_visible(toplevel)) {
    gtk_widget_get_allocation(toplevel, &allocation);  // the size the window system gave it
  } else {
    Rect client = w->GetClientRect();
    allocation = {0, 0, client.width, client.height};
  }
  allocation.width = std::max(allocation.width, minimum.width);
  allocation.height = std::max(allocation.height, minimum.height);
  gtk_widget_size_allocate(toplevel, &allocation);
}


WindowHandler* HandlerOf(const Window* window) {
  return window ? static_cast<const GtkWindowImpl*>(window)->handler() : nullptr;
}

namespace {
// The event last judged, so that the widgets it bubbles through see one judgement.
struct Judged {
  bool valid = false;
  GdkEventType type = GDK_NOTHING;
  guint32 time = 0;
  double rootX = 0, rootY = 0;
  GdkDevice* device = nullptr;
  MouseKind kind = MouseKind::kMove;
  guint button = 0;  // the button it became
  guint raw = 0;     // the button the X server has held
};
Judged g_judged;

// The button the window system reports for a press that was judged (and maybe turned into
// another button's), as it was before the judgement.
guint PhysicalButton(const GdkEventButton* event) {
  if (g_judged.valid && g_judged.type == event->type && g_judged.time == event->time &&
      g_judged.rootX == event->x_root && g_judged.rootY == event->y_root && g_judged.device == event->device)
    return g_judged.raw;
  return event->button;
}

// The last single press, to recognise the second press of a double-click.
struct LastPress {
  GtkWidget* widget = nullptr;
  guint button = 0;
  guint32 time = 0;
  double rootX = 0, rootY = 0;
  bool valid = false;
};
LastPress g_lastPress;
guint g_pressButton[8] = {0, 1, 2, 3, 4, 5, 6, 7};  // what each raw button's last press became

bool IsSecondPress(GtkWidget* widget, const GdkEventButton* event) {
  if (!g_lastPress.valid || g_lastPress.widget != widget || g_lastPress.button != event->button) return false;
  gint time = 400, distance = 5;
  g_object_get(gtk_widget_get_settings(widget), "gtk-double-click-time", &time, "gtk-double-click-distance",
               &distance, nullptr);
  guint32 elapsed = event->time - g_lastPress.time;
  return elapsed <= guint32(time) && std::abs(event->x_root - g_lastPress.rootX) <= distance &&
         std::abs(event->y_root - g_lastPress.rootY) <= distance;
}
}  // namespace

bool TranslateButtonEvent(GtkWidget* target, GdkEventButton* event, MouseKind* kind) {
  if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) {
    if (event->button < 8) event->button = g_pressButton[event->button];
    return false;
  }
  if (g_judged.valid && g_judged.type == event->type && g_judged.time == event->time &&
      g_judged.rootX == event->x_root && g_judged.rootY == event->y_root && g_judged.device == event->device) {
    *kind = g_judged.kind;
    event->button = g_judged.button;
    return true;
  }
  bool press = event->type == GDK_BUTTON_PRESS;
  guint raw = event->button;
  if (raw != 1 && raw != 3) return false;
  MouseKind k;
  if (press) {
    bool twice = IsSecondPress(target, event);
    g_lastPress = {target, raw, event->time, event->x_root, event->y_root, !twice};
    k = raw == 1 ? (twice ? MouseKind::kLeftDouble : MouseKind::kLeftDown)
                 : (twice ? MouseKind::kRightDouble : MouseKind::kRightDown);
  } else {
    k = raw == 1 ? MouseKind::kLeftUp : MouseKind::kRightUp;
  }
  GtkWidget* top = gtk_widget_get_toplevel(target);
  auto* dialog = top ? static_cast<GtkWindowImpl*>(g_object_get_data(G_OBJECT(top), kWindowKey)) : nullptr;
  if (IsAlive(dialog) && dialog->handler()) k = dialog->handler()->TranslateMouse(k);
  event->button = IsLeft(k) ? 1 : 3;
  if (press) g_pressButton[raw] = event->button;
  g_judged = {true, event->type, event->time, event->x_root, event->y_root, event->device, k, event->button, raw};
  *kind = k;
  return true;
}

GtkModalLoop::GtkModalLoop() : m_loop(g_main_loop_new(nullptr, FALSE)) {}
GtkModalLoop::~GtkModalLoop() { g_main_loop_unref(m_loop); }
int GtkModalLoop::Spin() {
  g_main_loop_run(m_loop);
  return 0;
}
void GtkModalLoop::Stop() { g_main_loop_quit(m_loop); }

}  // namespace gtk

std::unique_ptr<Window> Window::Create(const WindowParams& params, WindowHandler* handler) {
  return std::make_unique<gtk::GtkWindowImpl>(params, handler);
}

int RunModal(Window& window) {
  gtk::GtkModalLoop loop;
  return core::RunModal(&window, static_cast<gtk::GtkWindowImpl&>(window).ModalOwner(), loop);
}

void EndModal(Window& window, int code) { core::EndModal(window, code); }

void QuitProgram() { core::QuitRuns(); }

// The window manager decides how a moved window looks; nothing to ask of it.
void EnableFullWindowDrag() {}

// GTK follows the desktop's keyboard focus on each of its windows.
bool ProgramIsActive() {
  gtk::EnsureInitialised();
  g_autoptr(GList) windows = gtk_window_list_toplevels();
  bool active = false;
  for (GList* w = windows; w && !active; w = w->next) active = gtk_window_is_active(GTK_WINDOW(w->data));
  return active;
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

namespace {

// The display's monitors with the primary first, and the one the core picks for `rect`.
GdkMonitor* MonitorOfRect(GdkDisplay* display, const Rect& rect) {
  std::vector<GdkMonitor*> monitors;
  if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) monitors.push_back(primary);
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (std::find(monitors.begin(), monitors.end(), monitor) == monitors.end()) monitors.push_back(monitor);
  }
  if (monitors.empty()) return nullptr;
  std::vector<Rect> screens;
  for (GdkMonitor* monitor : monitors) {
    GdkRectangle screen;
    gdk_monitor_get_geometry(monitor, &screen);
    screens.push_back({screen.x, screen.y, screen.width, screen.height});
  }
  return monitors[core::MonitorOf(rect, screens)];
}

}  // namespace

Rect WorkAreaOf(const Window& window) {
  gtk::EnsureInitialised();
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {0, 0, 0, 0};
  // A shown window is where the window manager put it (a maximize included); one not yet shown
  // is where the program placed it.
  GtkWidget* widget = gtk::WidgetOf(&window);
  GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
  GdkWindow* shown = top && gtk_widget_get_mapped(top) ? gtk_widget_get_window(top) : nullptr;
  GdkMonitor* monitor =
      shown ? gdk_display_get_monitor_at_window(display, shown) : MonitorOfRect(display, window.GetRect());
  if (!monitor) return WorkArea();
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return {area.x, area.y, area.width, area.height};
}

// Windows measures a dialog font by the mean width of the 52 Latin letters and the font's
// height; the same measure of the same face (or the desktop's stand-in for it) keeps templates
// in proportion.
Point DialogUnitsToPixels(int x, int y, int fontPoints) {
  static std::map<int, Point> measured;
  auto it = measured.find(fontPoints);
  if (it == measured.end()) {
    gtk::EnsureInitialised();
    PangoFontMap* map = pango_cairo_font_map_get_default();
    const gtk::ObjectRef<PangoContext> context(pango_font_map_create_context(map));
    pango_cairo_context_set_resolution(context.get(), 96);
    g_autoptr(PangoLayout) layout = pango_layout_new(context.get());
    std::string face = "MS Shell Dlg, Tahoma, Sans " + std::to_string(fontPoints);
    g_autoptr(PangoFontDescription) font = pango_font_description_from_string(face.c_str());
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    Point units{(width / 26 + 1) / 2, height};
    if (units.x <= 0 || units.y <= 0) units = {7, 15};
    it = measured.emplace(fontPoints, units).first;
  }
  return {x * it->second.x / 4, y * it->second.y / 8};
}

}  // namespace plat
