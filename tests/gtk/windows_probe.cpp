// Windows of the real GTK backend for the desktop check (tests/gtk/windows_e2e.sh): one scene
// per argument, each logging what its handlers hear on standard output, one line a event:
//   maximize  a dialog shown maximized
//   drag      a dialog that hands every left press to the desktop's move loop
//   frame     a dialog with the desktop's caption bar
//   buttons   push buttons, one of them the default
//   modal     an owner and the dialog whose modal run disables it
//   layered   a layered dialog with a transparent border over a red dialog
//   clicks    a dialog that makes right buttons left ones, with a child that takes the mouse
//   kept      a maximized dialog that moves itself onto the work area whenever it hears it was
//             maximized, as the game window does; each line of standard input "X Y W H" is a
//             Move to that rectangle, and "where" logs the window's place as X has it (PLACE)
// "READY" comes once the scene's windows are up and its run has started.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/graphics.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/window.h"

namespace {

void Log(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

const char* KindName(plat::MouseKind kind) {
  switch (kind) {
    case plat::MouseKind::kLeftDown: return "left-down";
    case plat::MouseKind::kLeftUp: return "left-up";
    case plat::MouseKind::kLeftDouble: return "left-double";
    case plat::MouseKind::kRightDown: return "right-down";
    case plat::MouseKind::kRightUp: return "right-up";
    case plat::MouseKind::kRightDouble: return "right-double";
    default: return nullptr;
  }
}

class Scene : public plat::WindowHandler {
 public:
  Scene(std::string name, std::string mode) : m_name(std::move(name)), m_mode(std::move(mode)) {}

  void OnCreate(plat::Window& window) override { m_window = &window; }
  void OnMove(int x, int y) override { Log(m_name + " MOVE " + std::to_string(x) + " " + std::to_string(y)); }
  void OnSize(plat::SizeType type, int w, int h) override {
    plat::Rect r = m_window->GetRect();
    Log(m_name + " SIZE " + std::to_string(int(type)) + " " + std::to_string(w) + " " + std::to_string(h) +
        " RECT " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
        std::to_string(r.height));
    if (m_mode == "kept" && type == plat::SizeType::kMaximized) m_window->Move(plat::WorkArea(), true);
  }
  void OnMouse(const plat::MouseEvent& event) override {
    const char* kind = KindName(event.kind);
    if (!kind) return;
    Log(m_name + " MOUSE " + kind);
    if (m_mode == "drag" && event.kind == plat::MouseKind::kLeftDown) {
      m_window->BeginMoveDrag({event.x, event.y});
      Log(m_name + " DRAG");
    }
    if (m_mode == "modal-child" && event.kind == plat::MouseKind::kLeftDown) plat::EndModal(*m_window, 3);
  }
  void OnCommand(int id) override { Log(m_name + " COMMAND " + std::to_string(id)); }
  void OnEnable(bool enabled) override { Log(m_name + " ENABLE " + std::to_string(enabled)); }
  void OnOK() override { Log(m_name + " OK"); }
  void OnCancel() override { Log(m_name + " CANCEL"); }
  const plat::Brush* OnControlColor(plat::ControlColors&) override { return m_erase.get(); }
  plat::MouseKind TranslateMouse(plat::MouseKind kind) override {
    if (m_mode != "clicks") return kind;
    Log(m_name + " TRANSLATE " + KindName(kind));
    if (!m_rightIsLeft) return kind;
    if (kind == plat::MouseKind::kRightDown) return plat::MouseKind::kLeftDown;
    if (kind == plat::MouseKind::kRightUp) return plat::MouseKind::kLeftUp;
    if (kind == plat::MouseKind::kRightDouble) return plat::MouseKind::kLeftDouble;
    return kind;
  }

  bool m_rightIsLeft = false;

  std::unique_ptr<plat::Brush> m_erase;

 private:
  std::string m_name;
  std::string m_mode;
  plat::Window* m_window = nullptr;
};

std::unique_ptr<plat::Window> Dialog(const char16_t* title, plat::Rect rect, plat::WindowHandler* handler,
                                     plat::Window* owner = nullptr, bool frame = false) {
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.id = 100;
  params.rect = rect;
  params.title = title;
  params.taskbar = true;
  params.parent = owner;
  params.frame = frame;
  return plat::Window::Create(params, handler);
}

// READY once the run has begun and the window system has shown what it was asked to.
void ReadySoon() {
  g_timeout_add(50, [](gpointer) -> gboolean {
    if (gtk_events_pending()) return G_SOURCE_CONTINUE;
    Log("READY");
    return G_SOURCE_REMOVE;
  }, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  plat::gtk::SetArguments(argc, argv);
  plat::gtk::EnsureInitialised();
  std::string mode = argc > 1 ? argv[1] : "";
  Scene main("main", mode);
  if (mode == "maximize") {
    auto w = Dialog(u"Velmora maximize", {300, 200, 400, 300}, &main);
    w->Show(plat::ShowCommand::kShowMaximized);
    ReadySoon();
    return plat::RunModal(*w);
  }
  if (mode == "drag") {
    auto w = Dialog(u"Velmora drag", {300, 200, 400, 300}, &main);
    ReadySoon();
    return plat::RunModal(*w);
  }
  if (mode == "frame") {
    auto w = Dialog(u"Velmora frame", {300, 200, 400, 300}, &main, nullptr, true);
    ReadySoon();
    return plat::RunModal(*w);
  }
  if (mode == "buttons") {
    auto w = Dialog(u"Velmora buttons", {300, 200, 400, 300}, &main);
    plat::WindowParams b;
    b.kind = plat::WindowKind::kPushButton;
    b.parent = w.get();
    b.id = 7;
    b.rect = {20, 20, 120, 40};
    b.title = u"Press";
    auto press = plat::Window::Create(b, nullptr);
    b.id = 8;
    b.rect = {200, 20, 120, 40};
    b.title = u"Default";
    b.defaultButton = true;
    auto byDefault = plat::Window::Create(b, nullptr);
    ReadySoon();
    return plat::RunModal(*w);
  }
  if (mode == "modal") {
    auto owner = Dialog(u"Velmora owner", {100, 100, 400, 300}, &main);
    Scene child("child", "modal-child");
    auto modal = Dialog(u"Velmora modal", {700, 100, 300, 200}, &child, owner.get());
    struct Runs {
      plat::Window* modal;
    } runs{modal.get()};
    g_idle_add([](gpointer data) -> gboolean {
      auto* r = static_cast<Runs*>(data);
      ReadySoon();
      int code = plat::RunModal(*r->modal);
      Log("MODAL " + std::to_string(code));
      return G_SOURCE_REMOVE;
    }, &runs);
    Scene* ownerScene = &main;
    (void)ownerScene;
    return plat::RunModal(*owner);
  }
  if (mode == "layered") {
    main.m_erase = plat::Brush::Create(0x0000FF);  // red, as 0x00BBGGRR
    auto ground = Dialog(u"Velmora ground", {200, 200, 400, 400}, &main);
    Scene top("layered", "layered");
    auto layered = Dialog(u"Velmora layered", {300, 300, 200, 200}, &top);
    layered->MakeLayered();
    auto surface = plat::Surface::Create(200, 200);
    // A transparent border of 40 pixels around an opaque blue square.
    surface->GetCanvas().Fill({40, 40, 120, 120}, 0xFF0000FF);
    bool shown = layered->UpdateLayered(*surface);
    Log(std::string("LAYERED ") + (shown ? "1" : "0"));
    Log(std::string("COMPOSITED ") + (gdk_screen_is_composited(gdk_screen_get_default()) ? "1" : "0"));
    ReadySoon();
    return plat::RunModal(*ground);
  }
  if (mode == "clicks") {
    // The left half of the dialog is its own; a child covers the right half.
    main.m_rightIsLeft = true;
    auto w = Dialog(u"Velmora clicks", {300, 200, 400, 300}, &main);
    Scene childScene("child", "child");
    plat::WindowParams c;
    c.kind = plat::WindowKind::kChild;
    c.parent = w.get();
    c.id = 9;
    c.rect = {200, 0, 200, 300};
    auto child = plat::Window::Create(c, &childScene);
    // Two labels on the dialog's own half: one reports clicks, the other lets them through.
    Scene quietScene("quiet", "label"), loudScene("loud", "label");
    plat::WindowParams l;
    l.kind = plat::WindowKind::kLabel;
    l.parent = w.get();
    l.id = 10;
    l.rect = {0, 0, 100, 40};
    l.title = u"quiet";
    auto quiet = plat::Window::Create(l, &quietScene);
    l.id = 11;
    l.rect = {0, 60, 100, 40};
    l.title = u"loud";
    l.reportsClicks = true;
    auto loud = plat::Window::Create(l, &loudScene);
    ReadySoon();
    return plat::RunModal(*w);
  }
  if (mode == "kept") {
    auto w = Dialog(u"Velmora kept", {300, 200, 400, 300}, &main);
    w->Show(plat::ShowCommand::kShowMaximized);
    GIOChannel* in = g_io_channel_unix_new(0);
    g_io_add_watch(in, GIOCondition(G_IO_IN | G_IO_HUP), [](GIOChannel* channel, GIOCondition, gpointer data) -> gboolean {
      auto* window = static_cast<plat::Window*>(data);
      gchar* line = nullptr;
      if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) return G_SOURCE_REMOVE;
      plat::Rect r;
      if (std::strncmp(line, "where", 5) == 0) {
        GdkWindow* gdk = gtk_widget_get_window(plat::gtk::WidgetOf(window));
        int x = 0, y = 0;
        gdk_window_get_origin(gdk, &x, &y);
        Log("PLACE " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(gdk_window_get_width(gdk)) +
            " " + std::to_string(gdk_window_get_height(gdk)));
      } else if (std::sscanf(line, "%d %d %d %d", &r.x, &r.y, &r.width, &r.height) == 4) {
        Log("ASK " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
            std::to_string(r.height));
        window->Move(r, true);
      }
      g_free(line);
      return G_SOURCE_CONTINUE;
    }, w.get());
    ReadySoon();
    return plat::RunModal(*w);
  }
  std::fprintf(stderr, "usage: %s maximize|drag|frame|buttons|modal|layered|clicks|kept\n", argv[0]);
  return 2;
}
