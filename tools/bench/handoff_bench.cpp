// Times the hand-off in the real program: from the login page's pre-navigation event for a game
// start address to the game window shown (mapped on the X server) with its web view loading.
// The program starts as velmora does (platform/gtk/main_gtk.cpp, then RunApplication: its own
// settings, the control container manager and the external object every page gets), and the
// event is raised once the login page has loaded, the earliest a player can pick a server.
// One hand-off per process, as in the program; tools/bench/run.sh starts it again and again.
// Prints "HANDOFF <return ms> <shown ms>": the event handler's return (window shown and
// navigation requested, synchronously) and the first moment both are visible to GTK.
#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

#include "app/quorvel_app.h"
#include "launcher/quorvel_dlg.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/text.h"
#include "portal/portal_links.h"

namespace {

double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

const char* g_address = nullptr;
double g_start = 0, g_returned = 0;

WebKitWebView* FindView(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  WebKitWebView* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) found = FindView(GTK_WIDGET(c->data));
  g_list_free(children);
  return found;
}

// Whether a viewable top level holds a web view that `test` accepts.
template <typename Test>
bool AnyShownView(Test test) {
  bool found = false;
  GList* tops = gtk_window_list_toplevels();
  for (GList* t = tops; t && !found; t = t->next) {
    GtkWidget* top = GTK_WIDGET(t->data);
    GdkWindow* gdk = gtk_widget_get_mapped(top) ? gtk_widget_get_window(top) : nullptr;
    if (!gdk || !gdk_window_is_viewable(gdk)) continue;
    WebKitWebView* view = FindView(top);
    found = view && test(view);
  }
  g_list_free(tops);
  return found;
}

// The game window: shown, its web view on the game start address and loading.
bool GameWindowLoading() {
  return AnyShownView([](WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    return uri && std::strcmp(uri, g_address) == 0 && webkit_web_view_is_loading(view);
  });
}

gboolean Poll(gpointer) {
  if (!GameWindowLoading()) return G_SOURCE_CONTINUE;
  std::printf("HANDOFF %.3f %.3f\n", g_returned - g_start, NowMs() - g_start);
  std::fflush(stdout);
  _exit(0);
}

// The login page has been shown and its load is over (a player picks a server on it).
bool LoginPageLoaded() {
  return AnyShownView(
      [](WebKitWebView* view) { return webkit_web_view_get_uri(view) && !webkit_web_view_is_loading(view); });
}

gboolean Fire(gpointer) {
  // The launcher and its login page must be up, as when a player picks a server.
  CQuorvelDlg* launcher = TheApp().m_pMainWnd;
  if (!launcher || !launcher->GetWindow() || !launcher->m_loginDlg.GetWindow() || !LoginPageLoaded())
    return G_SOURCE_CONTINUE;
  bool cancel = false;
  // As the landing page's own click sends it.
  plat::NavigationInfo info;
  info.initiator = LandingPageAddress();
  info.topLevel = info.userGesture = true;
  g_start = NowMs();
  launcher->m_loginDlg.OnBeforeNavigate2(plat::FromUtf8(g_address), info, &cancel);
  g_returned = NowMs();
  // Looked at every millisecond, beside the program's own work: the game window is shown once
  // the window manager has mapped it, which takes events and timeouts of the default priority;
  // a busy source above them would hold it back for ever.
  g_timeout_add(1, Poll, nullptr);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s GAME-START-ADDRESS\n", argv[0]);
    return 2;
  }
  g_address = argv[1];
  // As platform/gtk/main_gtk.cpp starts the program, with no switches on its command line.
  gdk_set_allowed_backends("x11");
  plat::gtk::NameProgram();
  plat::gtk::SetArguments(1, argv);
  g_timeout_add(100, Fire, nullptr);
  RunApplication();
  return 1;
}
