// Loading a page in a WebKit view and waiting until it is there, for the GTK tests.
#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace webkit_load {

// Runs `start` (which begins a load) and waits, with `waitFor`, for the engine's word that the
// page whose address contains `part` finished loading. The view's address is no sign of that:
// right after a request it already names the new address while the old page is still shown, not
// loading, and may even finish loading then.
inline bool LoadPage(WebKitWebView* view, const std::string& part, const std::function<void()>& start,
                     const std::function<bool(const std::function<bool()>&)>& waitFor) {
  struct Wait {
    std::string part;
    bool finished = false;
  } wait{part};
  gulong id = g_signal_connect(
      view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        WebKitWebResource* page = webkit_web_view_get_main_resource(v);
        const char* uri = page ? webkit_web_resource_get_uri(page) : nullptr;
        if (event == WEBKIT_LOAD_FINISHED && uri && std::string(uri).find(w->part) != std::string::npos)
          w->finished = true;
      }),
      &wait);
  start();
  bool done = waitFor([&] { return wait.finished; });
  g_signal_handler_disconnect(view, id);
  return done;
}

}  // namespace webkit_load
