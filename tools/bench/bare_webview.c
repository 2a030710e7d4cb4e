/* The least a WebKitGTK program can be: one window with one web view per address given, each
 * loading its address, nothing else. The benchmarks weigh the real program against it.
 *   velmora_bare_webview [--size WIDTHxHEIGHT] ADDRESS ...   (a size applies to the views after it)
 * Lines on its standard input steer the last view, as a page or a player would: "LOAD ADDRESS"
 * navigates it (as a link the page follows), "RELOAD" reloads it. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static WebKitWebView *last_view;

static void on_load(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)data;
  if (event == WEBKIT_LOAD_FINISHED) {
    printf("LOADED %s\n", webkit_web_view_get_uri(view));
    fflush(stdout);
  }
}

static gboolean on_command(GIOChannel *input, GIOCondition condition, gpointer data) {
  (void)condition;
  (void)data;
  gchar *line = NULL;
  if (g_io_channel_read_line(input, &line, NULL, NULL, NULL) != G_IO_STATUS_NORMAL) return G_SOURCE_REMOVE;
  g_strchomp(line);
  if (last_view && strncmp(line, "LOAD ", 5) == 0)
    webkit_web_view_load_uri(last_view, line + 5);
  else if (last_view && strcmp(line, "RELOAD") == 0)
    webkit_web_view_reload(last_view);
  g_free(line);
  return G_SOURCE_CONTINUE;
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  int width = 1000, height = 600;
  for (int i = 1; i < argc; ++i) {
    if (g_strcmp0(argv[i], "--size") == 0 && i + 1 < argc) {
      sscanf(argv[++i], "%dx%d", &width, &height);
      continue;
    }
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    GtkWidget *view = webkit_web_view_new();
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[i]);
    gtk_widget_show_all(window);
    last_view = WEBKIT_WEB_VIEW(view);
  }
  GIOChannel *input = g_io_channel_unix_new(0);
  g_io_add_watch(input, G_IO_IN | G_IO_HUP, on_command, NULL);
  gtk_main();
  return 0;
}
