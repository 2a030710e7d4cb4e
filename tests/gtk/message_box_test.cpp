// The message box on the real GTK backend, driven with real key presses from xdotool: each key
// answers what it answers on Windows. Enter is the first button (Yes, or OK); a Yes/No box has
// no answer for Esc or a close request and stays open; an OK box answers OK to both.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/gtk/gtk_backend.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "support/message_box_keys.h"
#include "support/window_contract.h"

#include <gdk/gdkx.h>

namespace {

using message_box_keys::Key;

// The keys as a player types them here. Alt+F4 is the window manager's shortcut for its close
// request, and no window manager runs in these tests: both come as the close request.
const char* KeysFor(Key key) {
  switch (key) {
    case Key::kEnter: return "Return";
    case Key::kEscape: return "Escape";
    default: return "close";
  }
}

bool Run(const std::string& command) {
  int status = 0;
  return g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr) && status == 0;
}

// The program's open message box, or null.
GtkWindow* OpenBox() {
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* w = all; w; w = w->next)
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) found = GTK_WINDOW(w->data);
  g_list_free(all);
  return found;
}

// What the test does while the box runs its own loop: one step each time the loop comes round.
struct Driver {
  const message_box_keys::Case* c;
  int keysSeen = 0;  // key presses and close requests that reached the box
  bool sent = false;
  bool stayedOpen = false;
  std::string failure;
  gint64 deadline = 0;
  guint source = 0;
  GtkWindow* box = nullptr;
};

// Every event reaches a window's "event" signal before its own one, where the box's modal run
// already stops a close request.
gboolean CountArrival(GtkWidget*, GdkEvent* event, gpointer data) {
  if (event->type == GDK_KEY_PRESS || event->type == GDK_DELETE) static_cast<Driver*>(data)->keysSeen++;
  return FALSE;
}

gboolean Step(gpointer data) {
  auto* d = static_cast<Driver*>(data);
  if (g_get_monotonic_time() > d->deadline) {
    d->failure = d->sent ? "the box did not answer" : "the box never showed with the focus";
    if (GtkWindow* box = OpenBox()) gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_NONE);
    d->source = 0;
    return G_SOURCE_REMOVE;
  }
  if (!d->sent) {
    GtkWindow* box = OpenBox();
    if (!box || !gtk_window_has_toplevel_focus(box)) {
      if (box) {
        // No window manager here: the box is given the input focus as one would give it.
        std::string id = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(box))));
        Run("xdotool windowfocus --sync " + id);
      }
      return G_SOURCE_CONTINUE;
    }
    d->box = box;
    g_signal_connect(box, "event", G_CALLBACK(CountArrival), d);
    d->sent = true;
    if (std::string(KeysFor(d->c->key)) == "close") {
      gtk_window_close(box);
    } else {
      Run(std::string("xdotool key ") + KeysFor(d->c->key));
    }
    return G_SOURCE_CONTINUE;
  }
  // A box that must stay open: once its key has arrived and the loop has gone round, it is
  // still there, and No ends it.
  if (d->c->answer == message_box_keys::kStaysOpen && d->keysSeen > 0 && !d->stayedOpen) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    if (OpenBox() != d->box) {
      d->failure = "the box closed";
      return G_SOURCE_CONTINUE;
    }
    d->stayedOpen = true;
    Run("xdotool key alt+n");
  }
  return G_SOURCE_CONTINUE;
}

TEST(MessageBoxKeys, EachKeyAnswersAsOnWindows) {
  plat::gtk::EnsureInitialised();
  for (const message_box_keys::Case& c : message_box_keys::kCases) {
    SCOPED_TRACE(c.name);
    Driver d;
    d.c = &c;
    d.deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
    d.source = g_timeout_add(20, Step, &d);
    int answer = plat::ShowMessageBox(nullptr, u"你确定要退出微端？", u"登录器", c.buttons);
    if (d.source) g_source_remove(d.source);
    EXPECT_EQ(d.failure, "");
    EXPECT_TRUE(d.sent) << "no key was typed into the box";
    EXPECT_GT(d.keysSeen, 0) << "the key never reached the box";
    if (c.answer == message_box_keys::kStaysOpen) {
      EXPECT_TRUE(d.stayedOpen);
      EXPECT_EQ(answer, plat::kAnswerNo) << "only the No that ended it answers";
    } else {
      EXPECT_EQ(answer, c.answer);
    }
    // The box is gone before the next one opens.
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (OpenBox() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(OpenBox(), nullptr);
  }
}

// A top-level window that counts the left presses that reach it.
struct Pressed : plat::WindowHandler {
  int presses = 0;
  void OnMouse(const plat::MouseEvent& e) override {
    if (e.kind == plat::MouseKind::kLeftDown) presses++;
  }
};

std::unique_ptr<plat::Window> TopLevel(plat::WindowHandler* handler, plat::Rect rect) {
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.id = 50;
  params.rect = rect;
  params.title = u"message box owner test";
  return plat::Window::Create(params, handler);
}

// A press at the middle of `window` as the player's pointer gives it.
void PressOn(plat::Window& window) {
  GdkWindow* gdk = gtk_widget_get_window(plat::gtk::WidgetOf(&window));
  int x = 0, y = 0;
  gdk_window_get_origin(gdk, &x, &y);
  x += gdk_window_get_width(gdk) / 2;
  y += gdk_window_get_height(gdk) / 2;
  Run("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

// As a Windows message box does, the box takes the input of its owner alone while it waits: the
// owner takes no press, another window of the program takes its presses as before (the login
// page beside the launcher's question), and the owner takes them again once it is answered.
TEST(MessageBoxOwner, OnlyTheOwnerWaitsForTheAnswer) {
  plat::gtk::EnsureInitialised();
  Pressed ownerSeen, otherSeen;
  auto owner = TopLevel(&ownerSeen, {100, 100, 300, 200});
  auto other = TopLevel(&otherSeen, {1000, 100, 300, 200});
  ASSERT_TRUE(window_contract::DeliverEventsUntil(
      [&] {
        return gtk_widget_get_mapped(plat::gtk::WidgetOf(owner.get())) &&
               gtk_widget_get_mapped(plat::gtk::WidgetOf(other.get()));
      },
      5000));
  // Both take presses before the box.
  PressOn(*owner);
  PressOn(*other);
  ASSERT_TRUE(window_contract::DeliverEventsUntil([&] { return ownerSeen.presses == 1 && otherSeen.presses == 1; },
                                                  5000));

  struct During {
    plat::Window* owner;
    plat::Window* other;
    Pressed* ownerSeen;
    Pressed* otherSeen;
    gint64 deadline;
    int stage = 0;
    bool ownerEnabled = true, otherEnabled = false, modalHint = false, transient = false;
    int ownerPresses = -1, otherPresses = -1;
  } d{owner.get(), other.get(), &ownerSeen, &otherSeen, g_get_monotonic_time() + 20 * G_USEC_PER_SEC};
  g_timeout_add(
      20,
      +[](gpointer data) -> gboolean {
        auto* d = static_cast<During*>(data);
        GtkWindow* box = OpenBox();
        if (!box) return g_get_monotonic_time() < d->deadline;
        if (d->stage == 0) {
          d->ownerEnabled = d->owner->IsEnabled();
          d->otherEnabled = d->other->IsEnabled();
          d->modalHint = gdk_window_get_modal_hint(gtk_widget_get_window(GTK_WIDGET(box)));
          d->transient = gtk_window_get_transient_for(box) == GTK_WINDOW(plat::gtk::WidgetOf(d->owner));
          // The owner's press first: had it gone through, it would be counted by the time the
          // other window's is.
          PressOn(*d->owner);
          PressOn(*d->other);
          d->stage = 1;
        }
        if (d->otherSeen->presses < 2 && g_get_monotonic_time() < d->deadline) return G_SOURCE_CONTINUE;
        d->ownerPresses = d->ownerSeen->presses;
        d->otherPresses = d->otherSeen->presses;
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_YES);
        return G_SOURCE_REMOVE;
      },
      &d);
  int answer = plat::ShowMessageBox(owner.get(), u"你确定要退出微端？", u"登录器", plat::MessageButtons::YesNo);
  EXPECT_EQ(answer, plat::kAnswerYes);
  EXPECT_FALSE(d.ownerEnabled) << "the owner takes input while the box waits";
  EXPECT_TRUE(d.otherEnabled);
  EXPECT_TRUE(d.transient) << "the box stays above its owner";
  EXPECT_TRUE(d.modalHint) << "the window manager hears the box is modal";
  EXPECT_EQ(d.otherPresses, 2) << "another window's press did not arrive while the box waited";
  EXPECT_EQ(d.ownerPresses, 1) << "the owner's press arrived while the box waited";
  // Answered, the owner takes presses again.
  EXPECT_TRUE(owner->IsEnabled());
  PressOn(*owner);
  EXPECT_TRUE(window_contract::DeliverEventsUntil([&] { return ownerSeen.presses == 2; }, 5000));
}

}  // namespace
