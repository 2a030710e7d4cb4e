// GTK backend: the WebKit view behind a plat::WebView, for the backend's own tests.
#pragma once
#include <webkit2/webkit2.h>

#include "platform/webview.h"

namespace plat {
namespace gtk {

WebKitWebView* WebKitViewOf(const WebView* view);

}  // namespace gtk
}  // namespace plat
