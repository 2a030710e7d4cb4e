// The message box on the real GTK backend, driven with real key presses from xdotool: each key
// answers what it answers on Windows. Enter is the first button (Yes, or OK); a Yes/No box has
// no answer for Esc or a close request and stays open; an OK box answers OK to both.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gtk/gtk_backend.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "support/message_box_keys.h"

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

}  // namespace
