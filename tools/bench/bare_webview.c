/* The least a WebKitGTK program can be: one window with one web view per address given, each
 * loading its address, nothing else. The benchmarks weigh the real program against it.
 *   velmora_bare_webview [--size WIDTHxHEIGHT] ADDRESS ...   (a size applies to the views after it) */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

static void on_load(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)data;
  if (event == WEBKIT_LOAD_FINISHED) {
    printf("LOADED %s\n", webkit_web_view_get_uri(view));
    fflush(stdout);
  }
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
  }
  gtk_main();
  return 0;
}
