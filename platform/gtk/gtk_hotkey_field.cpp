// GTK backend: the hot key field, a widget of our own that works like the Windows hot key control.
// It looks like an entry (the theme draws it under the CSS name "entry") and shows the
// combination as Windows writes it; every key pressed in it starts a new combination: a modifier
// shows while it is held, any other key sets the value with the modifiers held with it, Backspace
// and an unmodified Delete clear it. Tab, Enter and Esc belong to the dialog around it, as the
// Windows dialog manager takes them before the control sees them.
// Stands on GTK 3 (a GtkDrawingArea subclass, the style context for the look) and GDK's key map.
#include "platform/gtk/gtk_hotkey_field.h"

#include <cstring>

#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/virtual_keys.h"

struct ClientHotkeyField {
  GtkDrawingArea parent;
  uint16_t value;      // the Windows word
  uint8_t heldFlags;   // the modifiers held while no key has been pressed with them
};

struct ClientHotkeyFieldClass {
  GtkDrawingAreaClass parentClass;
};

G_DEFINE_TYPE(ClientHotkeyField, client_hotkey_field, GTK_TYPE_DRAWING_AREA)

namespace plat {
namespace gtk {

namespace {

ClientHotkeyField* FieldOf(GtkWidget* widget) {
  return G_TYPE_CHECK_INSTANCE_TYPE(widget, client_hotkey_field_get_type())
             ? reinterpret_cast<ClientHotkeyField*>(widget)
             : nullptr;
}

std::string TextOf(const ClientHotkeyField* field) { return HotkeyText(field->value, field->heldFlags); }

// The text changed: repaint, and let assistive tools read it as the control's name.
void Changed(ClientHotkeyField* field) {
  GtkWidget* widget = GTK_WIDGET(field);
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  if (accessible) atk_object_set_name(accessible, TextOf(field).c_str());
  gtk_widget_queue_draw(widget);
}

// The modifier a key symbol is, as the hot key flags count it; 0 for any other key.
uint8_t ModifierFlagOf(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
      return kHotkeyShift;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
      return kHotkeyControl;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
      return kHotkeyAlt;
    default:
      return 0;
  }
}

uint8_t FlagsOfState(guint state) {
  uint8_t flags = 0;
  if (state & GDK_SHIFT_MASK) flags |= kHotkeyShift;
  if (state & GDK_CONTROL_MASK) flags |= kHotkeyControl;
  if (state & GDK_MOD1_MASK) flags |= kHotkeyAlt;
  return flags;
}

// The key's own symbol, as if Shift, Ctrl and Alt were not held ("1" for Shift+1, not "!"):
// Windows names the key, not the character. Num Lock still chooses between the keypad's digits
// and its navigation keys.
guint BareKeyval(GdkEventKey* event) {
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
  guint keyval = 0;
  GdkModifierType state = GdkModifierType(event->state & ~(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK));
  if (gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, state, event->group, &keyval, nullptr,
                                          nullptr, nullptr))
    return keyval;
  return event->keyval;
}

gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event) {
  ClientHotkeyField* field = FieldOf(widget);
  if (!gtk_widget_is_sensitive(widget)) return FALSE;
  guint keyval = event->keyval;
  if (keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab || keyval == GDK_KEY_KP_Tab ||
      keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter ||
      keyval == GDK_KEY_Escape)
    return FALSE;
  uint8_t held = FlagsOfState(event->state);
  // Every key pressed starts over: the old combination goes, even for a modifier.
  field->value = 0;
  if (uint8_t flag = ModifierFlagOf(keyval)) {
    field->heldFlags = held | flag;
  } else {
    field->heldFlags = held;
    guint bare = BareKeyval(event);
    uint8_t virtualKey = 0;
    bool extended = false;
    bool clears = bare == GDK_KEY_BackSpace || ((bare == GDK_KEY_Delete || bare == GDK_KEY_KP_Delete) && !held);
    if (!clears && VirtualKeyOfKeysym(bare, &virtualKey, &extended))
      field->value = uint16_t(virtualKey | (held | (extended ? kHotkeyExtended : 0)) << 8);
  }
  Changed(field);
  return TRUE;
}

gboolean OnKeyRelease(GtkWidget* widget, GdkEventKey* event) {
  ClientHotkeyField* field = FieldOf(widget);
  if (!gtk_widget_is_sensitive(widget)) return FALSE;
  uint8_t flag = ModifierFlagOf(event->keyval);
  if (!flag) return FALSE;
  field->heldFlags = FlagsOfState(event->state) & ~flag;
  Changed(field);
  return TRUE;
}

// Releases that happen elsewhere never reach the field.
gboolean OnFocusOut(GtkWidget* widget, GdkEventFocus*) {
  ClientHotkeyField* field = FieldOf(widget);
  if (field->heldFlags) {
    field->heldFlags = 0;
    Changed(field);
  } else {
    gtk_widget_queue_draw(widget);
  }
  return FALSE;
}

gboolean OnFocusIn(GtkWidget* widget, GdkEventFocus*) {
  gtk_widget_queue_draw(widget);
  return FALSE;
}

gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event) {
  if (event->button == 1 && gtk_widget_is_sensitive(widget)) gtk_widget_grab_focus(widget);
  return TRUE;
}

gboolean OnDraw(GtkWidget* widget, cairo_t* cr) {
  ClientHotkeyField* field = FieldOf(widget);
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
  gtk_render_background(style, cr, 0, 0, width, height);
  gtk_render_frame(style, cr, 0, 0, width, height);
  GtkBorder border;
  gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
  std::string text = TextOf(field);
  g_autoptr(PangoLayout) layout = gtk_widget_create_pango_layout(widget, text.c_str());
  int textWidth = 0, textHeight = 0;
  pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
  // The text starts just inside the frame, as in the Windows control; a theme's roomy entry
  // padding would not leave it space in a field of a dialog's size.
  double x = border.left + 2, y = (height - textHeight) / 2.0;
  gtk_render_layout(style, cr, x, y, layout);
  if (gtk_widget_has_focus(widget))
    gtk_render_insertion_cursor(style, cr, x, y, layout, int(text.size()), PANGO_DIRECTION_LTR);
  return TRUE;
}

void PreferredWidth(GtkWidget* widget, gint* minimum, gint* natural) {
  g_autoptr(PangoLayout) layout = gtk_widget_create_pango_layout(widget, "Ctrl + Shift + Alt + Page Down");
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  *minimum = 1;
  *natural = width + 8;
}

void PreferredHeight(GtkWidget* widget, gint* minimum, gint* natural) {
  g_autoptr(PangoLayout) layout = gtk_widget_create_pango_layout(widget, "Ctrl");
  int height = 0;
  pango_layout_get_pixel_size(layout, nullptr, &height);
  *minimum = 1;
  *natural = height + 8;
}

}  // namespace

GtkWidget* NewHotkeyField() {
  EnsureInitialised();
  GtkWidget* widget = GTK_WIDGET(g_object_new(client_hotkey_field_get_type(), nullptr));
  Changed(FieldOf(widget));
  return widget;
}

void SetHotkeyFieldValue(GtkWidget* widget, uint16_t word) {
  ClientHotkeyField* field = FieldOf(widget);
  if (!field) return;
  field->value = word;
  Changed(field);
}

uint16_t HotkeyFieldValue(GtkWidget* widget) {
  ClientHotkeyField* field = FieldOf(widget);
  return field ? field->value : 0;
}

std::string HotkeyFieldText(GtkWidget* widget) {
  ClientHotkeyField* field = FieldOf(widget);
  return field ? TextOf(field) : std::string();
}

}  // namespace gtk
}  // namespace plat

static void client_hotkey_field_class_init(ClientHotkeyFieldClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->draw = plat::gtk::OnDraw;
  widget->key_press_event = plat::gtk::OnKeyPress;
  widget->key_release_event = plat::gtk::OnKeyRelease;
  widget->focus_in_event = plat::gtk::OnFocusIn;
  widget->focus_out_event = plat::gtk::OnFocusOut;
  widget->button_press_event = plat::gtk::OnButtonPress;
  widget->get_preferred_width = plat::gtk::PreferredWidth;
  widget->get_preferred_height = plat::gtk::PreferredHeight;
  gtk_widget_class_set_css_name(widget, "entry");
}

static void client_hotkey_field_init(ClientHotkeyField* field) {
  field->value = 0;
  field->heldFlags = 0;
  GtkWidget* widget = GTK_WIDGET(field);
  gtk_widget_set_can_focus(widget, TRUE);
  gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                    GDK_FOCUS_CHANGE_MASK);
}
