// Windows of the real GTK backend in this process, under the test's X server: the pointer's
// shapes, the client area, ownership and taskbar hints, the stacking of children, the hot key
// field, a dialog's erase brush, and the label that reports clicks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/system.h"
// The event loop functions come with the window contract test of this program.
#include "support/window_contract.h"

namespace {

using window_contract::DeliverEventsUntil;

struct Quiet : plat::WindowHandler {
  std::unique_ptr<plat::Brush> erase;
  const plat::Brush* OnControlColor(plat::ControlColors&) override { return erase.get(); }
};

std::unique_ptr<plat::Window> Dialog(plat::WindowHandler* handler, plat::Window* owner = nullptr,
                                     plat::Rect rect = {120, 110, 300, 200}) {
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.id = 50;
  params.rect = rect;
  params.title = u"window test";
  params.parent = owner;
  return plat::Window::Create(params, handler);
}

std::unique_ptr<plat::Window> Child(plat::Window* parent, plat::WindowKind kind, int id, plat::Rect rect,
                                    plat::WindowHandler* handler = nullptr) {
  plat::WindowParams params;
  params.kind = kind;
  params.id = id;
  params.rect = rect;
  params.parent = parent;
  return plat::Window::Create(params, handler);
}

bool Mapped(plat::Window& w) {
  return DeliverEventsUntil([&] { return gtk_widget_get_mapped(plat::gtk::WidgetOf(&w)) != 0; }, 5000);
}

// The program's icon reaches a top-level window with every frame the icon file holds, the
// large one stored as PNG among them.
TEST(GtkWindow, TheProgramsIconGivesEveryFrame) {
  plat::gtk::EnsureInitialised();
  std::vector<GdkPixbuf*> frames = plat::gtk::IconFrames(128);
  std::vector<int> sizes;
  for (GdkPixbuf* frame : frames) {
    sizes.push_back(gdk_pixbuf_get_width(frame));
    EXPECT_EQ(gdk_pixbuf_get_width(frame), gdk_pixbuf_get_height(frame));
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(frame));
    g_object_unref(frame);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));
  EXPECT_TRUE(plat::gtk::IconFrames(999).empty());
}

TEST(GtkWindow, CursorShapesAreTheDesktopsNamedOnesOnTheTopLevel) {
  plat::gtk::EnsureInitialised();
  Quiet handler;
  auto dialog = Dialog(&handler);
  auto child = Child(dialog.get(), plat::WindowKind::kChild, 7, {10, 10, 50, 50});
  ASSERT_TRUE(Mapped(*dialog));
  GdkWindow* top = gtk_widget_get_window(plat::gtk::WidgetOf(dialog.get()));
  GdkDisplay* display = gdk_window_get_display(top);
  const struct {
    plat::CursorKind kind;
    const char* name;
  } cases[] = {{plat::CursorKind::kSizeWE, "ew-resize"},
               {plat::CursorKind::kSizeNS, "ns-resize"},
               {plat::CursorKind::kSizeNWSE, "nwse-resize"},
               {plat::CursorKind::kSizeNESW, "nesw-resize"},
               {plat::CursorKind::kArrow, "default"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    child->SetCursor(c.kind);  // a child's shape is its top-level's
    GdkCursor* expected = gdk_cursor_new_from_name(display, c.name);
    ASSERT_NE(expected, nullptr) << "the desktop's cursor theme has the shape";
    // GDK keeps one cursor object per name, so the window holds that very object.
    EXPECT_EQ(gdk_window_get_cursor(top), expected);
    g_object_unref(expected);
  }
}

TEST(GtkWindow, ClientRectOwnershipAndTaskbar) {
  plat::gtk::EnsureInitialised();
  Quiet ownerHandler, ownedHandler;
  auto owner = Dialog(&ownerHandler);
  auto owned = Dialog(&ownedHandler, owner.get(), {160, 150, 240, 130});
  auto child = Child(owned.get(), plat::WindowKind::kChild, 7, {10, 10, 50, 40});
  EXPECT_EQ(owned->GetClientRect(), (plat::Rect{0, 0, 240, 130}));
  EXPECT_EQ(child->GetClientRect(), (plat::Rect{0, 0, 50, 40}));
  GtkWindow* ownedWindow = GTK_WINDOW(plat::gtk::WidgetOf(owned.get()));
  EXPECT_EQ(gtk_window_get_transient_for(ownedWindow), GTK_WINDOW(plat::gtk::WidgetOf(owner.get())));
  EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(ownedWindow)) << "no taskbar button unless asked for";
  owned->MakeTopLevel();
  EXPECT_EQ(gtk_window_get_transient_for(ownedWindow), nullptr);
  owned->ShowInTaskbar();
  EXPECT_FALSE(gtk_window_get_skip_taskbar_hint(ownedWindow));
  // No longer owned: its modal run leaves the former owner alone.
  window_contract::RunSoon([&] { plat::EndModal(*owned, 4); });
  EXPECT_EQ(plat::RunModal(*owned), 4);
  EXPECT_TRUE(owner->IsEnabled());
}

TEST(GtkWindow, RaisePutsAChildOnTopOfItsSiblings) {
  plat::gtk::EnsureInitialised();
  Quiet handler;
  auto dialog = Dialog(&handler);
  auto a = Child(dialog.get(), plat::WindowKind::kChild, 1, {0, 0, 50, 50});
  auto b = Child(dialog.get(), plat::WindowKind::kChild, 2, {20, 20, 50, 50});
  GtkWidget* fixed = plat::gtk::ContainerOf(dialog.get());
  auto last = [&] {
    GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
    GtkWidget* w = children ? GTK_WIDGET(g_list_last(children)->data) : nullptr;
    g_list_free(children);
    return w;
  };
  EXPECT_EQ(last(), plat::gtk::WidgetOf(b.get()));
  a->Raise();
  EXPECT_EQ(last(), plat::gtk::WidgetOf(a.get()));
  EXPECT_EQ(a->GetRect(), (plat::Rect{0, 0, 50, 50})) << "in the same place";
  ASSERT_TRUE(Mapped(*dialog));
  GtkWidget* raised = plat::gtk::WidgetOf(a.get());
  EXPECT_TRUE(DeliverEventsUntil(
      [&] { return gtk_widget_get_mapped(raised) && gtk_widget_get_allocated_width(raised) == 50; }, 5000))
      << "shown again with its size";
}

TEST(GtkWindow, TheHotkeyFieldKeepsItsCombination) {
  plat::gtk::EnsureInitialised();
  Quiet handler;
  auto dialog = Dialog(&handler);
  auto field = Child(dialog.get(), plat::WindowKind::kHotkeyField, 1010, {10, 10, 150, 24});
  EXPECT_EQ(field->GetHotkey(), 0);
  for (uint16_t word : {uint16_t(0x0241), uint16_t(0x0670), uint16_t(0)}) {
    field->SetHotkey(word);
    EXPECT_EQ(field->GetHotkey(), word);
  }
}

// The dialog's background is erased with its handler's brush: a surface of the window's look.
TEST(GtkWindow, ADialogIsErasedWithItsHandlersBrush) {
  plat::gtk::EnsureInitialised();
  Quiet handler;
  handler.erase = plat::Brush::Create(0x00FF00);  // green
  auto dialog = Dialog(&handler);
  ASSERT_TRUE(Mapped(*dialog));
  GtkWidget* widget = plat::gtk::WidgetOf(dialog.get());
  ASSERT_TRUE(DeliverEventsUntil([&] { return gtk_widget_get_allocated_width(widget) == 300; }, 5000));
  cairo_surface_t* look = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 200);
  cairo_t* cr = cairo_create(look);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(look);
  auto pixel = [&](int x, int y) {
    const unsigned char* row = cairo_image_surface_get_data(look) + y * cairo_image_surface_get_stride(look);
    return *reinterpret_cast<const uint32_t*>(row + 4 * x) & 0xFFFFFF;
  };
  EXPECT_EQ(pixel(5, 5), 0x00FF00u);
  EXPECT_EQ(pixel(290, 190), 0x00FF00u);
  cairo_surface_destroy(look);
}

// A push button's title is the desktop button's label; a click (here the button's own
// activation) is the parent's OnCommand.
TEST(GtkWindow, APushButtonTellsItsParent) {
  plat::gtk::EnsureInitialised();
  struct Commands : plat::WindowHandler {
    std::string heard;
    void OnCommand(int id) override { heard += std::to_string(id) + " "; }
  } handler;
  auto dialog = Dialog(&handler);
  plat::WindowParams params;
  params.kind = plat::WindowKind::kPushButton;
  params.id = 1;
  params.rect = {10, 10, 100, 30};
  params.title = u"确定";
  params.parent = dialog.get();
  auto button = plat::Window::Create(params, nullptr);
  GtkWidget* widget = plat::gtk::WidgetOf(button.get());
  ASSERT_TRUE(GTK_IS_BUTTON(widget));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(widget)), "确定");
  gtk_button_clicked(GTK_BUTTON(widget));
  EXPECT_EQ(handler.heard, "1 ");
  button->Enable(false);
  EXPECT_FALSE(button->IsEnabled());
  EXPECT_FALSE(gtk_widget_get_sensitive(widget)) << "the desktop's button shows it is disabled";
}

// What a handler posts runs once the loop is back from it, never inside it, and once: from the
// loop while the run goes on, or, when the handler quit the program, when the program runs what
// its last run left.
TEST(GtkWindow, APostedTaskRunsOnceTheLoopIsBack) {
  plat::gtk::EnsureInitialised();
  const struct {
    const char* name;
    bool quits;
  } cases[] = {
      {"the run goes on", false},
      {"the handler quits the program", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int ran = 0;
    bool ranInHandler = false;
    struct Posting : plat::WindowHandler {
      std::function<void()> command;
      void OnCommand(int) override { command(); }
    } handler;
    auto dialog = Dialog(&handler);
    handler.command = [&] {
      plat::PostTask([&] { ++ran; });
      ranInHandler = ran != 0;
      if (c.quits) plat::QuitProgram();
      else plat::EndModal(*dialog, 1);
    };
    plat::WindowParams params;
    params.kind = plat::WindowKind::kPushButton;
    params.id = 1;
    params.rect = {10, 10, 100, 30};
    params.parent = dialog.get();
    auto button = plat::Window::Create(params, nullptr);
    window_contract::RunSoon([&] { gtk_button_clicked(GTK_BUTTON(plat::gtk::WidgetOf(button.get()))); });
    EXPECT_EQ(plat::RunModal(*dialog), c.quits ? -1 : 1);
    if (c.quits) plat::RunPostedTasks();
    else EXPECT_TRUE(DeliverEventsUntil([&] { return ran != 0; }, 5000)) << "the loop never ran it";
    EXPECT_FALSE(ranInHandler);
    EXPECT_EQ(ran, 1);
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(ran, 1) << "a second time from the loop";
  }
}

}  // namespace
