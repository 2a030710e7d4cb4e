// GTK backend: the embedded web view. A WebKitWebView placed in its parent's GtkFixed; the
// document host's answers become WebKit settings: the context-menu signal, a user style sheet
// without scroll bars, no border or focus ring on the widget, keys left to the page unless the
// host takes them, and the external object's script face injected into every frame before the
// page's own scripts. Navigation policy decisions become the pre-navigation event, with what WebKit
// tells of who sent the navigation; the answer to the page's own request raises it again, and
// so does a load of the page off its hosts that the engine stopped before sending it. Pages get
// nothing beyond the view: a new window, a response the view would save as a file and a failed
// or crashed page are reported to the owner, never acted on by the engine.
// Stands on GTK 3 and WebKitGTK 4.1 (libsoup 3 for request headers).
#include "platform/gtk/gtk_webview.h"

#include <algorithm>
#include <deque>
#include <list>
#include <vector>
#include <string>

#include "platform/desktop.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_ref.h"
#include "platform/gtk/virtual_keys.h"
#include "platform/text.h"

namespace plat {
namespace gtk {

namespace {

// Scroll bars are hidden but the page still scrolls, with the wheel and the keyboard.
const char kNoScrollBarsSheet[] =
    "::-webkit-scrollbar{display:none !important;width:0 !important;height:0 !important}"
    "html,body{scrollbar-width:none !important}";

const char kNoBorderCss[] =
    "webkitwebview{border:none;border-width:0;outline:none;outline-width:0;box-shadow:none}";

// Puts the object on window.external in place of the engine's own, in every frame, before any
// script of the page runs.
std::string ExternalInstallScript(const std::string& object) {
  return "(function(){var external=" + object + ";"
         "try{Object.defineProperty(window,'external',{value:external,configurable:false,writable:false,"
         "enumerable:true});}catch(e){try{window.external=external;}catch(e2){}}})();";
}

// Cookies that carry an expiry outlive the program, as in a browser, so that a remembered login is
// still there at the next start; WebKit keeps them in memory only unless given a file. The file
// lies in the program's own web data folder, which the clean-up empties and /uninst removes.
// The engine's store writes only cookies that expire: session cookies end with the program.
// The accept policy stays the engine's own (no third-party cookies).
void KeepCookies() {
  static bool kept = false;
  if (kept) return;
  kept = true;
  const char* base = g_get_user_data_dir();
  const char* program = g_get_prgname();
  if (!base || !program) return;
  std::string folder = std::string(base) + "/" + program;
  const std::vector<std::string> own = WebDataFolders();
  if (std::find(own.begin(), own.end(), folder) == own.end()) return;
  // Web data folders that are not the user's own keep nothing on disk: no cookie either.
  if (ProgramWebContext() != webkit_web_context_get_default()) return;
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return;
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(ProgramWebContext()),
                                               (folder + "/cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

// Pages may start sound and Web Audio without a gesture, as in the Windows control, which has no
// such rule; the program's mute still silences them while the game is hidden.
WebKitWebsitePolicies* SoundPolicies() {
  static WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  return policies;
}

// Tells the host, from a world of its own that no page script sees, once the page's first frame
// after its load is on screen (two animation frames after the load event: the first is drawn,
// the second comes after it). Until then the view shows its window's colour.
constexpr char kPaintedHandler[] = "clientPainted";
constexpr char kScriptWorld[] = "client";
const char kPaintedScript[] =
    "(function(){function told(){requestAnimationFrame(function(){requestAnimationFrame(function(){"
    "window.webkit.messageHandlers.clientPainted.postMessage(0);});});}"
    "if(document.readyState==='complete')told();else window.addEventListener('load',told,{once:true});})();";

GdkRGBA RgbaOf(uint32_t colorRef) {
  return {(colorRef & 0xFF) / 255.0, ((colorRef >> 8) & 0xFF) / 255.0, ((colorRef >> 16) & 0xFF) / 255.0, 1.0};
}

// Which document asks for a page dialog: the engine's dialog signal does not say. The page's
// own world wraps alert, confirm and prompt so that each call first raises an event in its
// frame; the program's own world, which the page cannot reach or change, hears it there and
// reports that frame's real origin and whether it is the top one, right before the engine's
// dialog (the frame's script waits in it, and nothing else of the page runs meanwhile). The
// report is cleared once the call has returned. A frame that calls the engine's functions some
// other way sends no report, and its dialog counts as one of a frame of no host. The question
// before unloading is heard the same way, from the frame's own beforeunload event.
constexpr const char* kDialogWorld = "client";
constexpr const char* kDialogChannel = "clientPageDialog";

const char kDialogWrapScript[] =
    "(function(){var w=window,fire=EventTarget.prototype.dispatchEvent,E=Event,apply=Reflect.apply;"
    "['alert','confirm','prompt'].forEach(function(n){var f=w[n];if(typeof f!=='function')return;"
    "w[n]=function(){try{apply(fire,w,[new E('client-page-dialog')]);}catch(e){}"
    "return apply(f,w,arguments);};});})();";

const char kDialogReportScript[] =
    "(function(){var h=window.webkit.messageHandlers.clientPageDialog;"
    "function me(kind){return kind+(window===window.top?'1':'0')+location.origin;}"
    "window.addEventListener('client-page-dialog',function(){h.postMessage(me('a'));"
    "queueMicrotask(function(){h.postMessage('');});},true);"
    "window.addEventListener('beforeunload',function(){h.postMessage(me('u'));},true);})();";

const char kLeaveFullscreenScript[] = "if(document.fullscreenElement)document.exitFullscreen();";

// The page's own loads off its hosts are stopped by the engine before their request is sent: a
// content rule list blocks every http and https document of the top frame, then lets through
// those on the page's hosts. Frames load from anywhere. The engine reads an address as the URL
// standard writes it (lower-case host, the scheme's own port left out, a path that starts with a
// slash), which the patterns rely on; user information before the host matches none of them.
std::string PatternText(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':';
    // No host has any other character; a host that had could match more than itself.
    if (!plain && c != '.' && c != '[' && c != ']') return {};
    // A backslash of the pattern is written twice in the rule's JSON string.
    if (!plain) escaped += "\\\\";
    escaped += c;
  }
  return escaped;
}

std::string PageRules(const std::vector<PageHost>& hosts) {
  if (hosts.empty()) return {};
  const std::string top = R"("resource-type":["document"],"load-context":["top-frame"])";
  std::string rules = R"([{"trigger":{"url-filter":"^https?:",)" + top + R"(},"action":{"type":"block"}})";
  for (const PageHost& page : hosts) {
    std::string scheme = ToUtf8(page.scheme), port = ToUtf8(page.port);
    std::string host = PatternText(ToUtf8(page.host));
    if (host.empty()) continue;
    if (page.subdomains) host = "([-a-z0-9_]+\\\\.)+" + host;
    for (const char* each : {"http", "https"}) {
      if (!scheme.empty() && scheme != each) continue;
      std::string own = std::string(each) == "https" ? "443" : "80";
      std::string at = port.empty() ? "(:[0-9]+)?" : port == own ? "" : ":" + port;
      rules += R"(,{"trigger":{"url-filter":"^)" + std::string(each) + "://" + host + at + "/\",";
      rules += top + R"(},"action":{"type":"ignore-previous-rules"}})";
    }
  }
  return rules + "]";
}

// WebKit's error for a load its content rules blocked; its public list of codes has no name for it.
constexpr int kBlockedByContentRules = 104;

// The views share one web process, and the engine holds that process to the fullscreen setting
// of one of its pages: a page that asks for fullscreen where that setting says no gets the whole
// process ended as a faulty one (every page of the program loads again, the game from its start).
// So every view has the engine's fullscreen, and a view whose owner offers none takes the ways
// to ask for it away from its pages, in every frame, before any script of theirs runs: its pages
// see what an engine without fullscreen offers. A request that still comes is refused by the
// view itself (OnEnterFullscreen).
const char kNoFullscreenScript[] =
    "(function(){function drop(o,names){names.forEach(function(n){delete o[n];});}"
    "drop(Element.prototype,['requestFullscreen','webkitRequestFullscreen','webkitRequestFullScreen']);"
    "drop(Document.prototype,['fullscreenEnabled','webkitFullscreenEnabled']);"
    "if(window.HTMLVideoElement)drop(HTMLVideoElement.prototype,['webkitEnterFullscreen','webkitEnterFullScreen']);"
    "})();";

}  // namespace

class GtkWebViewImpl : public WebView {
 public:
  GtkWebViewImpl(const WebViewParams& params, WebViewHandler* handler)
      : m_params(params), m_handler(handler), m_rect(params.rect) {
    EnsureInitialised();
    KeepCookies();
    m_content.reset(webkit_user_content_manager_new());
    WebKitUserContentManager* content = m_content.get();
    bool noBorder = false;
    if (DocHostUIHandler* host = params.host) {
      HostInfo info;
      if (host->GetHostInfo(&info) == kOk) {
        noBorder = (info.flags & kHostNo3dBorder) != 0;
        if (info.flags & kHostScrollNo) {
          g_autoptr(WebKitUserStyleSheet) sheet = webkit_user_style_sheet_new(
              kNoScrollBarsSheet, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr,
              nullptr);
          webkit_user_content_manager_add_style_sheet(content, sheet);
        }
      }
      // The page's script face is all the engine keeps, so the reference goes back at once.
      AutomationObject* external = nullptr;
      if (host->GetExternal(&external) == kOk && external) {
        std::string object = external->PageScriptObject();
        external->Release();
        if (!object.empty()) {
          g_autoptr(WebKitUserScript) script = webkit_user_script_new(
              ExternalInstallScript(object).c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
          webkit_user_content_manager_add_script(content, script);
        }
      }
    }
    if (!params.fullscreen) {
      g_autoptr(WebKitUserScript) script = webkit_user_script_new(
          kNoFullscreenScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
          nullptr, nullptr);
      webkit_user_content_manager_add_script(content, script);
    }
    for (WebKitUserScript* made :
         {webkit_user_script_new(kDialogWrapScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr),
          webkit_user_script_new_for_world(kDialogReportScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kDialogWorld, nullptr,
                                           nullptr)}) {
      g_autoptr(WebKitUserScript) script = made;
      webkit_user_content_manager_add_script(content, script);
    }
    webkit_user_content_manager_register_script_message_handler_in_world(content, kDialogChannel, kDialogWorld);
    g_signal_connect(content, (std::string("script-message-received::") + kDialogChannel).c_str(),
                     G_CALLBACK(OnDialogReport), this);
    m_pageRules = PageRules(params.pageHosts);
    // Every view of the program shares one web process, as the Windows engine's pages share the
    // program's own: a second page starts without waiting for an engine process of its own, and
    // the program's memory stays that of one engine. Each keeps its own content manager.
    if (params.background != kWhite) {
      g_autoptr(WebKitUserScript) painted = webkit_user_script_new_for_world(
          kPaintedScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kScriptWorld,
          nullptr, nullptr);
      webkit_user_content_manager_add_script(content, painted);
      webkit_user_content_manager_register_script_message_handler_in_world(content, kPaintedHandler, kScriptWorld);
      g_signal_connect(content, (std::string("script-message-received::") + kPaintedHandler).c_str(),
                       G_CALLBACK(OnPainted), this);
    }
    WebKitWebView* related = LiveViews().empty() ? nullptr : LiveViews().front()->m_view;
    m_view = related ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content,
                                                    "website-policies", SoundPolicies(), "related-view", related,
                                                    nullptr))
                     : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content,
                                                    "website-policies", SoundPolicies(), "web-context",
                                                    ProgramWebContext(), nullptr));
    LiveViews().push_back(this);
    UsePageRules();
    if (params.background != kWhite) {
      GdkRGBA ground = RgbaOf(params.background);
      webkit_web_view_set_background_color(m_view, &ground);
    }
    if (ProgramMuted()) webkit_web_view_set_is_muted(m_view, TRUE);
    g_object_ref_sink(m_view);
    GtkWidget* widget = GTK_WIDGET(m_view);
    if (noBorder) {
      g_autoptr(GtkCssProvider) css = gtk_css_provider_new();
      gtk_css_provider_load_from_data(css, kNoBorderCss, -1, nullptr);
      gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    webkit_settings_set_enable_fullscreen(webkit_web_view_get_settings(m_view), TRUE);  // see kNoFullscreenScript
    gtk_widget_set_can_focus(widget, TRUE);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
    g_signal_connect(m_view, "script-dialog", G_CALLBACK(OnScriptDialog), this);
    g_signal_connect(m_view, "authenticate", G_CALLBACK(OnAuthenticate), this);
    g_signal_connect(m_view, "enter-fullscreen", G_CALLBACK(OnEnterFullscreen), this);
    g_signal_connect(m_view, "leave-fullscreen", G_CALLBACK(OnLeaveFullscreen), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    ConnectGuards();
    g_signal_connect(m_view, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_view, "key-release-event", G_CALLBACK(OnKey), this);
    // Connected before WebKit's own class handler runs, so the page gets the button the dialog
    // around the view made of the press (a right press it turns left acts as a left one).
    g_signal_connect(m_view, "button-press-event", G_CALLBACK(OnButton), this);
    g_signal_connect(m_view, "button-release-event", G_CALLBACK(OnButton), this);
    gtk_widget_set_size_request(widget, Positive(params.rect.width), Positive(params.rect.height));
    if (params.parent) gtk_fixed_put(GTK_FIXED(ContainerOf(params.parent)), widget, params.rect.x, params.rect.y);
    if (params.visible) gtk_widget_show(widget);
  }

  ~GtkWebViewImpl() override {
    DropPendingLoad();
    LiveViews().remove(this);
    if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(m_view)))
      if (auto* raised = static_cast<std::vector<GtkWidget*>*>(g_object_get_data(G_OBJECT(parent), kRaisedKey)))
        raised->erase(std::remove(raised->begin(), raised->end(), GTK_WIDGET(m_view)), raised->end());
    g_signal_handlers_disconnect_by_data(m_view, this);
    if (m_content) {
      g_signal_handlers_disconnect_by_data(m_content.get(), this);
      webkit_user_content_manager_unregister_script_message_handler_in_world(m_content.get(), kDialogChannel,
                                                                             kDialogWorld);
    }
    gtk_widget_destroy(GTK_WIDGET(m_view));
    g_object_unref(m_view);
  }

  int Id() const override { return m_params.id; }

  void Move(const Rect& rect, bool repaint) override {
    m_rect = rect;
    GtkWidget* widget = GTK_WIDGET(m_view);
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (parent && GTK_IS_FIXED(parent)) gtk_fixed_move(GTK_FIXED(parent), widget, rect.x, rect.y);
    gtk_widget_set_size_request(widget, Positive(rect.width), Positive(rect.height));
    if (repaint) gtk_widget_queue_draw(widget);
    GtkWidget* top = parent ? gtk_widget_get_toplevel(widget) : nullptr;
    if (top && gtk_widget_is_toplevel(top) && !gtk_widget_get_visible(top)) m_sizedHidden = true;
    // A load that waits for this size need not wait for the next frame's layout as well.
    if (m_pendingLoad && parent) {
      if (gtk_widget_is_toplevel(top) && gtk_widget_get_visible(top)) {
        LayOutNow(top);
        if (SizeFinal()) StartPendingLoad();
      }
    }
  }

  Rect GetRect() const override { return m_rect; }

  void Show(bool visible) override {
    if (visible) gtk_widget_show(GTK_WIDGET(m_view));
    else gtk_widget_hide(GTK_WIDGET(m_view));
  }

  void Focus() override { gtk_widget_grab_focus(GTK_WIDGET(m_view)); }

  // The frame name and post data have no place in a WebKit load request; headers do.
  // A page sizes itself (a game its canvas) from the view's size when its first script runs, and
  // the engine learns that size only from the view's allocation. On Windows the view has its
  // final size before it navigates; here the allocation comes later, after the window manager
  // has mapped and maximized the window: the load waits for it, and for no longer than a second.
  void Navigate(const std::u16string& address, const Variant*, const Variant*, const Variant*,
                const Variant* headers) override {
    WebKitURIRequest* request = webkit_uri_request_new(ToUtf8(address).c_str());
    if (headers && headers->type == VarType::kString) AddHeaders(request, ToUtf8(headers->text));
    DropPendingLoad();
    m_pendingLoad.reset(request);
    if (SizeFinal()) {
      StartPendingLoad();
      return;
    }
    // In a hidden window the size the program gave the view is the one it is shown at (its
    // container places children at their own sizes): a page asked for after that starts at once,
    // laid out at that size, before the window is mapped.
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(m_view));
    if (m_sizedHidden && gtk_widget_is_toplevel(top) && !gtk_widget_get_visible(top)) {
      LayOutNow(top);
      if (Allocated()) {
        StartPendingLoad();
        return;
      }
    }
    GtkWidget* widget = GTK_WIDGET(m_view);
    m_sizeHandler = g_signal_connect_after(widget, "size-allocate", G_CALLBACK(OnSizeChanged), this);
    m_mapHandler = g_signal_connect_after(widget, "map", G_CALLBACK(OnMapChanged), this);
    m_deadlineSource = g_timeout_add(kSizeWaitMs, OnSizeWaitOver, this);
  }

  void Refresh() override { webkit_web_view_reload(m_view); }

  // The page takes the failed address's place in the history, so that a retry loads it anew.
  void ShowPage(const std::string& html, const std::u16string& address) override {
    std::string uri = ToUtf8(address);
    webkit_web_view_load_alternate_html(m_view, html.c_str(), uri.c_str(), uri.c_str());
  }

  // GtkFixed draws its children, and stacks their input, in the order they were put; before the
  // view is realized it goes in again last. A realized view is not taken out and put back, which
  // would re-create the engine's whole surface (tens of milliseconds, right when the game window
  // opens): its window goes over its siblings' windows for input, and the container draws it
  // after its other children from then on.
  void Raise() override {
    GtkWidget* widget = GTK_WIDGET(m_view);
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (!parent || !GTK_IS_FIXED(parent)) return;
    if (gtk_widget_get_realized(widget) && gtk_widget_get_has_window(widget)) {
      gdk_window_raise(gtk_widget_get_window(widget));
      DrawLast(parent, widget);
      return;
    }
    gtk_container_remove(GTK_CONTAINER(parent), widget);
    gtk_fixed_put(GTK_FIXED(parent), widget, m_rect.x, m_rect.y);
  }

  void LeaveFullscreen() override { ExitPageFullscreen(); }

  void ExitPageFullscreen() {
    webkit_web_view_evaluate_javascript(m_view, kLeaveFullscreenScript, -1, kDialogWorld, nullptr, nullptr, nullptr,
                                        nullptr);
  }

  WebKitWebView* view() const { return m_view; }

  // Its window, hidden, has been placed by the program: that size is final.
  static void StartLoadsIn(GtkWidget* toplevel) {
    bool laidOut = false;
    for (GtkWebViewImpl* view : LiveViews()) {
      if (!view->m_pendingLoad || gtk_widget_get_toplevel(GTK_WIDGET(view->m_view)) != toplevel) continue;
      if (!laidOut) LayOutNow(toplevel);
      laidOut = true;
      if (view->Allocated()) view->StartPendingLoad();
    }
  }

 private:
  static constexpr guint kSizeWaitMs = 1000;

  // Shown, allocated at the size the program last gave it, in a window whose own size has
  // settled; or in no window of the program's at all, where nothing will change it.
  bool SizeFinal() const {
    GtkWidget* widget = GTK_WIDGET(m_view);
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    if (!gtk_widget_is_toplevel(top)) return true;
    if (!gtk_widget_get_mapped(widget)) return false;
    return Allocated() && SizeSettled(top);
  }

  bool Allocated() const {
    GtkAllocation allocation;
    gtk_widget_get_allocation(GTK_WIDGET(m_view), &allocation);
    return allocation.width == Positive(m_rect.width) && allocation.height == Positive(m_rect.height);
  }

  void StartPendingLoad() {
    StopWaiting();
    g_autoptr(WebKitURIRequest) request = m_pendingLoad.release();
    if (!request) return;
    webkit_web_view_load_request(m_view, request);
  }

  void StopWaiting() {
    if (m_sizeHandler) g_signal_handler_disconnect(m_view, m_sizeHandler);
    if (m_mapHandler) g_signal_handler_disconnect(m_view, m_mapHandler);
    if (m_deadlineSource) g_source_remove(m_deadlineSource);
    if (m_checkSource) g_source_remove(m_checkSource);
    if (m_pollSource) g_source_remove(m_pollSource);
    m_sizeHandler = m_mapHandler = 0;
    m_deadlineSource = m_checkSource = m_pollSource = 0;
  }

  void DropPendingLoad() {
    StopWaiting();
    m_pendingLoad.reset();
  }

  // The window's own report of a new size comes from an idle handler: the check follows it.
  void CheckSoon() {
    if (!m_checkSource) m_checkSource = g_idle_add_full(G_PRIORITY_LOW, OnCheck, this, nullptr);
  }
  static gboolean OnCheck(gpointer self) {
    auto* v = static_cast<GtkWebViewImpl*>(self);
    v->m_checkSource = 0;
    if (v->SizeFinal()) v->StartPendingLoad();
    else if (!v->m_pollSource) v->m_pollSource = g_timeout_add(20, OnPoll, v);
    return G_SOURCE_REMOVE;
  }
  // A maximize that leaves the view's size as it was allocates nothing anew: the window's state
  // is looked at again until it has settled.
  static gboolean OnPoll(gpointer self) {
    auto* v = static_cast<GtkWebViewImpl*>(self);
    if (!v->m_pendingLoad) {
      v->m_pollSource = 0;
      return G_SOURCE_REMOVE;
    }
    if (!v->SizeFinal()) return G_SOURCE_CONTINUE;
    v->m_pollSource = 0;
    v->StartPendingLoad();
    return G_SOURCE_REMOVE;
  }
  static void OnSizeChanged(GtkWidget*, GdkRectangle*, gpointer self) { static_cast<GtkWebViewImpl*>(self)->CheckSoon(); }
  static void OnMapChanged(GtkWidget*, gpointer self) { static_cast<GtkWebViewImpl*>(self)->CheckSoon(); }
  static gboolean OnSizeWaitOver(gpointer self) {
    auto* v = static_cast<GtkWebViewImpl*>(self);
    v->m_deadlineSource = 0;
    v->StartPendingLoad();
    return G_SOURCE_REMOVE;
  }

  static int Positive(int n) { return n > 0 ? n : 1; }

  static constexpr uint32_t kWhite = 0xFFFFFF;

  // The page is on screen: from now on it shows as a browser shows it, on white where it has no
  // background of its own; a later load keeps the last page's picture until its own first paint.
  static void OnPainted(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self) {
    auto* v = static_cast<GtkWebViewImpl*>(self);
    GdkRGBA white = RgbaOf(kWhite);
    webkit_web_view_set_background_color(v->m_view, &white);
    g_signal_handlers_disconnect_by_func(v->m_content.get(), reinterpret_cast<gpointer>(OnPainted), v);
  }

  // The children a container draws after all others, in the order they were raised; the
  // container's own drawing is replaced by one in that order the first time.
  static constexpr const char* kRaisedKey = "client-raised";
  static void DrawLast(GtkWidget* container, GtkWidget* child) {
    auto* raised = static_cast<std::vector<GtkWidget*>*>(g_object_get_data(G_OBJECT(container), kRaisedKey));
    if (!raised) {
      raised = new std::vector<GtkWidget*>();
      g_object_set_data_full(G_OBJECT(container), kRaisedKey, raised,
                             [](gpointer list) { delete static_cast<std::vector<GtkWidget*>*>(list); });
      g_signal_connect(container, "draw", G_CALLBACK(DrawInRaiseOrder), nullptr);
    }
    raised->erase(std::remove(raised->begin(), raised->end(), child), raised->end());
    raised->push_back(child);
    gtk_widget_queue_draw(container);
  }

  static gboolean DrawInRaiseOrder(GtkWidget* container, cairo_t* cr, gpointer) {
    const auto* raised = static_cast<std::vector<GtkWidget*>*>(g_object_get_data(G_OBJECT(container), kRaisedKey));
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(container));
    for (GList* c = children; c; c = c->next)
      if (std::find(raised->begin(), raised->end(), c->data) == raised->end())
        gtk_container_propagate_draw(GTK_CONTAINER(container), GTK_WIDGET(c->data), cr);
    for (GtkWidget* child : *raised)
      if (g_list_find(children, child)) gtk_container_propagate_draw(GTK_CONTAINER(container), child, cr);
    return TRUE;
  }

  static bool& ProgramMuted() {
    static bool muted = false;
    return muted;
  }

 public:
  static void MuteAll(bool muted) {
    ProgramMuted() = muted;
    for (GtkWebViewImpl* view : LiveViews()) webkit_web_view_set_is_muted(view->m_view, muted);
  }

 private:
  static std::list<GtkWebViewImpl*>& LiveViews() {
    static std::list<GtkWebViewImpl*> views;
    return views;
  }

  // ------------------------------------------------ the page's hosts, kept by the engine

  // A rule list the engine compiled, for every view given the same hosts; compiled once.
  struct PageFilter {
    std::string rules;
    std::string folder;  // where the engine compiles it, gone once it has
    WebKitUserContentFilter* filter = nullptr;
  };
  static std::list<PageFilter>& PageFilters() {
    static std::list<PageFilter> filters;
    return filters;
  }

  // The engine compiles a list in a thread of its own; the view's first load (the portal's own
  // page) does not wait for it, which would delay every start. Until the list is in, and where
  // it fails to compile, the pre-navigation event alone keeps the page to its hosts, at the
  // answer. It compiles into a folder: a new one of the program's own under
  // the temporary folder, removed as soon as the list is in memory, so that nothing of it
  // outlives the program.
  void UsePageRules() {
    if (m_pageRules.empty()) return;
    for (PageFilter& known : PageFilters())
      if (known.rules == m_pageRules) {
        if (known.filter) webkit_user_content_manager_add_filter(m_content.get(), known.filter);
        return;
      }
    g_autofree gchar* folder = g_dir_make_tmp((std::string(kProgramName) + "-pages-XXXXXX").c_str(), nullptr);
    if (!folder) return;
    PageFilters().push_back({m_pageRules, folder, nullptr});
    PageFilter& added = PageFilters().back();
    // The store's reference goes with the call; OnPageRulesCompiled takes it over.
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(added.folder.c_str());
    g_autoptr(GBytes) source = g_bytes_new(added.rules.data(), added.rules.size());
    std::string name = "pages" + std::to_string(PageFilters().size());
    webkit_user_content_filter_store_save(store, name.c_str(), source, nullptr, OnPageRulesCompiled, &added);
  }

  static void OnPageRulesCompiled(GObject* store, GAsyncResult* result, gpointer data) {
    auto* compiled = static_cast<PageFilter*>(data);
    ObjectRef<WebKitUserContentFilterStore> owned(WEBKIT_USER_CONTENT_FILTER_STORE(store));
    g_autoptr(GError) error = nullptr;
    compiled->filter = webkit_user_content_filter_store_save_finish(owned.get(), result, &error);
    RemoveOwnFolder(compiled->folder);
    if (!compiled->filter) {
      g_warning("%s: the page's hosts cannot be kept by the engine: %s", kProgramName, error ? error->message : "");
    }
    if (!compiled->filter) return;
    for (GtkWebViewImpl* view : LiveViews())
      if (view->m_pageRules == compiled->rules)
        webkit_user_content_manager_add_filter(view->m_content.get(), compiled->filter);
  }

  // "Name: value" lines, separated by CR LF as the automation method takes them.
  static void AddHeaders(WebKitURIRequest* request, const std::string& text) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    if (!headers) return;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t colon = line.find(':');
      if (colon != std::string::npos && colon > 0) {
        std::string name = line.substr(0, colon);
        size_t value = line.find_first_not_of(" \t", colon + 1);
        soup_message_headers_append(headers, name.c_str(),
                                    value == std::string::npos ? "" : line.c_str() + value);
      }
      start = end + 1;
    }
  }

  // What WebKit tells of who asked. The request of a navigation carries the Referer of the
  // document that started it (only its origin across origins; none when that page withholds
  // it). A redirect's hop keeps the first page's Referer whichever host answered with the
  // redirect: only a chain that never left the page's origin (Sec-Fetch-Site "same-origin", which
  // WebKit reckons over every hop) still names its sender. Only a hop tells whether it is the
  // page's own (Sec-Fetch-Dest "document"); the first request of a navigation says nothing of it.
  static NavigationInfo InfoOf(WebKitNavigationAction* action) {
    NavigationInfo info;
    info.userGesture = webkit_navigation_action_is_user_gesture(action);
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(webkit_navigation_action_get_request(action));
    const char* referer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
    if (webkit_navigation_action_is_redirect(action)) {
      const char* site = headers ? soup_message_headers_get_one(headers, "Sec-Fetch-Site") : nullptr;
      const char* dest = headers ? soup_message_headers_get_one(headers, "Sec-Fetch-Dest") : nullptr;
      if (!site || g_ascii_strcasecmp(site, "same-origin") != 0) referer = nullptr;
      info.topLevel = dest && g_ascii_strcasecmp(dest, "document") == 0;
    }
    if (referer) info.initiator = FromUtf8(referer);
    return info;
  }

  // Top-level and frame navigations alike. A new window is not a navigation of this view.
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
      return DecideResponse(static_cast<GtkWebViewImpl*>(self), WEBKIT_RESPONSE_POLICY_DECISION(decision));
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    static_cast<GtkWebViewImpl*>(self)->NoteGesture(uri, webkit_navigation_action_is_user_gesture(action));
    WebViewHandler* handler = static_cast<GtkWebViewImpl*>(self)->m_handler;
    NavigationInfo info = InfoOf(action);
    bool cancel = false;
    // The handler may do anything, even close this view: keep the decision, and touch nothing
    // of the view afterwards.
    g_autoptr(WebKitPolicyDecision) kept = WEBKIT_POLICY_DECISION(g_object_ref(decision));
    if (handler) handler->OnBeforeNavigate(FromUtf8(uri ? uri : ""), info, &cancel);
    if (cancel) webkit_policy_decision_ignore(kept);
    else webkit_policy_decision_use(kept);
    return TRUE;
  }

  // A web process that crashed (or ran out of memory) takes its page with it; the page comes back
  // in a new one, as the Windows engine brings back a crashed tab. The view, its window and all
  // the program's state stay as they were. An ending the program asked for is left alone.
  // The owner decides whether it comes back at once (see CWebExplorer::OnPageCrashed).
  static void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    WebViewHandler* handler = static_cast<GtkWebViewImpl*>(self)->m_handler;
    const char* uri = webkit_web_view_get_uri(view);
    if (handler) handler->OnPageCrashed(FromUtf8(uri ? uri : ""));
    else webkit_web_view_reload(view);
  }

  // ------------------------------------------------ page dialogs and fullscreen

  // "a" or "u" (a call of alert, confirm or prompt; the question before unloading), "1" for the
  // top frame or "0", then the frame's origin; empty clears the last report.
  static void OnDialogReport(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    auto* v = static_cast<GtkWebViewImpl*>(self);
    v->m_dialogReport.clear();
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!value || !jsc_value_is_string(value)) return;
    g_autofree char* text = jsc_value_to_string(value);
    if (text) v->m_dialogReport = text;
  }

  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<GtkWebViewImpl*>(self)->m_dialogReport.clear();
  }

  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* native, gpointer self) {
    auto* v = static_cast<GtkWebViewImpl*>(self);
    ScriptDialog dialog;
    char reportKind = 'a';
    switch (webkit_script_dialog_get_dialog_type(native)) {
      case WEBKIT_SCRIPT_DIALOG_ALERT: dialog.kind = ScriptDialogKind::kAlert; break;
      case WEBKIT_SCRIPT_DIALOG_CONFIRM: dialog.kind = ScriptDialogKind::kConfirm; break;
      case WEBKIT_SCRIPT_DIALOG_PROMPT: dialog.kind = ScriptDialogKind::kPrompt; break;
      default:
        dialog.kind = ScriptDialogKind::kBeforeUnload;
        reportKind = 'u';
        break;
    }
    const char* message = webkit_script_dialog_get_message(native);
    dialog.message = FromUtf8(message ? message : "");
    if (dialog.kind == ScriptDialogKind::kPrompt) {
      const char* text = webkit_script_dialog_prompt_get_default_text(native);
      dialog.defaultText = FromUtf8(text ? text : "");
    }
    // A report is good for the one dialog it announced.
    std::string report;
    report.swap(v->m_dialogReport);
    if (report.size() >= 2 && report[0] == reportKind) {
      dialog.topFrame = report[1] == '1';
      dialog.frameAddress = FromUtf8(report.substr(2) + "/");
    }
    WebViewHandler* handler = v->m_handler;
    std::u16string text;
    // The handler's box runs a loop of its own, in which this view may go: the dialog is kept,
    // and nothing of the view is touched afterwards.
    const Owned<WebKitScriptDialog, webkit_script_dialog_unref> kept(webkit_script_dialog_ref(native));
    bool ok = handler && handler->OnScriptDialog(dialog, &text);
    if (dialog.kind == ScriptDialogKind::kPrompt) {
      if (ok) webkit_script_dialog_prompt_set_text(kept.get(), ToUtf8(text).c_str());
    } else if (dialog.kind != ScriptDialogKind::kAlert) {
      webkit_script_dialog_confirm_set_confirmed(kept.get(), ok);
    }
    return TRUE;
  }

  static gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer self) {
    WebViewHandler* handler = static_cast<GtkWebViewImpl*>(self)->m_handler;
    std::string address;
    g_autoptr(WebKitSecurityOrigin) origin = webkit_authentication_request_get_security_origin(request);
    g_autofree char* text = origin ? webkit_security_origin_to_string(origin) : nullptr;
    if (text) address = std::string(text) + "/";
    std::u16string user, password;
    // The handler's box runs a loop of its own, in which this view may go.
    g_autoptr(WebKitAuthenticationRequest) kept = WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(request));
    bool answer = handler && !webkit_authentication_request_is_for_proxy(kept) &&
                  handler->OnAuthenticate(FromUtf8(address), &user, &password);
    if (answer) {
      g_autoptr(WebKitCredential) credential = webkit_credential_new(
          ToUtf8(user).c_str(), ToUtf8(password).c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
      webkit_authentication_request_authenticate(kept, credential);
    } else {
      webkit_authentication_request_cancel(kept);
    }
    return TRUE;
  }

  // Allowed, the owner has asked for its window to cover the monitor and the engine goes on to
  // ask the same and to fill the view, which then covers the window; refused (a view whose owner
  // offers none, whatever way its page found to ask; a view that offers it, in a window out of
  // sight), the page's fullscreen ends at once.
  static gboolean OnEnterFullscreen(WebKitWebView*, gpointer self) {
    auto* v = static_cast<GtkWebViewImpl*>(self);
    if (v->m_params.fullscreen && v->m_handler && v->m_handler->OnEnterFullscreen()) return FALSE;
    v->ExitPageFullscreen();
    return TRUE;
  }

  // The owner puts its window back; the engine's own end of the window's fullscreen is the same.
  static gboolean OnLeaveFullscreen(WebKitWebView*, gpointer self) {
    if (WebViewHandler* handler = static_cast<GtkWebViewImpl*>(self)->m_handler) handler->OnLeaveFullscreen();
    return FALSE;
  }

  // ------------------------------------------------ what a page may not do to the program

  void ConnectGuards() {
    g_signal_connect(m_view, "create", G_CALLBACK(OnCreateWindow), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(m_view, "load-failed-with-tls-errors", G_CALLBACK(OnTlsErrors), this);
    // A download the engine starts on its own (a link with a download attribute) never gets
    // to choose a file: the context is shared by every view, so it is watched once.
    static bool watching = false;
    if (!watching) {
      watching = true;
      g_signal_connect(webkit_web_view_get_context(m_view), "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
    }
  }

  // Whether the player's gesture made the navigation that asked for this address; the last
  // few navigations of the view are kept, which is as far as a response can be from its request.
  void NoteGesture(const char* uri, bool gesture) {
    if (!uri) return;
    m_gestures.emplace_back(uri, gesture);
    if (m_gestures.size() > 64) m_gestures.pop_front();
  }
  bool GestureFor(const char* uri) const {
    if (!uri) return false;
    for (auto it = m_gestures.rbegin(); it != m_gestures.rend(); ++it)
      if (it->first == uri) return it->second;
    return false;
  }

  // No window of the program's: the owner gets the address, the engine gets no view.
  static GtkWidget* OnCreateWindow(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    NavigationInfo info = InfoOf(action);
    if (WebViewHandler* handler = static_cast<GtkWebViewImpl*>(self)->m_handler)
      handler->OnNewWindow(FromUtf8(uri ? uri : ""), info);
    return nullptr;
  }

  static bool IsAttachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    g_autofree char* disposition = nullptr;
    if (!headers || !soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) return false;
    return disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
  }

  // Unhandled, a response the engine cannot show is saved without asking: it is dropped here,
  // and its address handed on.
  // The answer to the page's own request is where WebKit first tells that it is the page's: the
  // owner gets the navigation again, and may still refuse it.
  static gboolean DecideResponse(GtkWebViewImpl* self, WebKitResponsePolicyDecision* decision) {
    if (webkit_response_policy_decision_is_main_frame_main_resource(decision) && self->m_handler) {
      const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
      NavigationInfo info;
      info.topLevel = info.answered = true;
      info.userGesture = self->GestureFor(uri);
      bool cancel = false;
      {
        g_autoptr(WebKitResponsePolicyDecision) kept = WEBKIT_RESPONSE_POLICY_DECISION(g_object_ref(decision));
        self->m_handler->OnBeforeNavigate(FromUtf8(uri ? uri : ""), info, &cancel);
        if (cancel) webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(kept));
      }
      // The handler may have closed the view.
      if (cancel) return TRUE;
    }
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    if (!IsAttachment(response) && webkit_response_policy_decision_is_mime_type_supported(decision)) return FALSE;
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
    bool gesture = self->GestureFor(uri);
    WebViewHandler* handler = self->m_handler;
    g_autoptr(WebKitResponsePolicyDecision) kept = WEBKIT_RESPONSE_POLICY_DECISION(g_object_ref(decision));
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(kept));
    if (handler) handler->OnDownload(FromUtf8(uri ? uri : ""), gesture);
    return TRUE;
  }

  // The engine stopped a load of the page off its hosts before sending it, and shows nothing for
  // it: the owner hears of it as of the page's own navigation that was answered, and refuses it
  // as it would have refused the answer (the player's click goes to the default browser). The
  // address is the one the load started with, a hop's own only when it was the first.
  static void ReportBlockedLoad(GtkWebViewImpl* self, const char* uri) {
    if (!self->m_handler) return;
    NavigationInfo info;
    info.topLevel = info.answered = true;
    info.userGesture = self->GestureFor(uri);
    bool cancel = false;
    self->m_handler->OnBeforeNavigate(FromUtf8(uri ? uri : ""), info, &cancel);
  }

  static void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
    webkit_download_cancel(download);
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    WebKitWebView* from = webkit_download_get_web_view(download);
    for (GtkWebViewImpl* view : LiveViews())
      if (view->m_view == from && view->m_handler) {
        view->m_handler->OnDownload(FromUtf8(uri ? uri : ""), view->GestureFor(uri));
        return;
      }
  }

  static LoadError ErrorOf(const GError* error) {
    if (error->domain == G_RESOLVER_ERROR) return LoadError::kNameNotResolved;
    if (error->domain == G_IO_ERROR) {
      switch (error->code) {
        case G_IO_ERROR_CONNECTION_REFUSED:
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_NETWORK_UNREACHABLE:
        case G_IO_ERROR_TIMED_OUT:
          return LoadError::kNoConnection;
        case G_IO_ERROR_CONNECTION_CLOSED:  // also the broken pipe
        case G_IO_ERROR_PARTIAL_INPUT:
          return LoadError::kConnectionClosed;
        case G_IO_ERROR_HOST_NOT_FOUND:
          return LoadError::kNameNotResolved;
        default:
          break;
      }
    }
    if (error->domain == G_TLS_ERROR) return LoadError::kCertificate;
    return LoadError::kOther;
  }

  // Only a page that was meant to load and did not: a navigation that was cancelled (the game
  // start address is) or replaced by another, and a response dropped above, are no failure.
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
    if (error && g_error_matches(error, WEBKIT_POLICY_ERROR, kBlockedByContentRules)) {
      ReportBlockedLoad(static_cast<GtkWebViewImpl*>(self), uri);
      return TRUE;
    }
    if (!error || g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        error->domain == WEBKIT_POLICY_ERROR)
      return FALSE;
    WebViewHandler* handler = static_cast<GtkWebViewImpl*>(self)->m_handler;
    if (!handler) return FALSE;
    g_debug("%s: load of %s failed: %s %d %s", kProgramName, uri ? uri : "", g_quark_to_string(error->domain), error->code,
              error->message);
    handler->OnLoadFailed(FromUtf8(uri ? uri : ""), ErrorOf(error));
    return TRUE;
  }

  // The engine refuses the page; what is shown instead is the owner's, never the engine's text.
  static gboolean OnTlsErrors(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags, gpointer self) {
    WebViewHandler* handler = static_cast<GtkWebViewImpl*>(self)->m_handler;
    if (!handler) return FALSE;
    handler->OnLoadFailed(FromUtf8(uri ? uri : ""), LoadError::kCertificate);
    return TRUE;
  }

  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent* event, WebKitHitTestResult*,
                                gpointer self) {
    DocHostUIHandler* host = static_cast<GtkWebViewImpl*>(self)->m_params.host;
    if (!host) return FALSE;
    Point at;
    gdouble x = 0, y = 0;
    if (event && gdk_event_get_root_coords(event, &x, &y)) at = {int(x), int(y)};
    // The host showing the menu itself means the engine shows none.
    return host->ShowContextMenu(0, at) == kOk ? TRUE : FALSE;
  }

  static gboolean OnButton(GtkWidget* widget, GdkEventButton* event, gpointer) {
    MouseKind kind;
    TranslateButtonEvent(widget, event, &kind);
    return FALSE;
  }

  // The host judges the key as Windows names it: the key's own symbol with no modifier applied
  // (= for Shift+=, r for Ctrl+Shift+R) gives the virtual key.
  static gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer self) {
    DocHostUIHandler* host = static_cast<GtkWebViewImpl*>(self)->m_params.host;
    if (!host) return FALSE;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(widget));
    guint bare = event->keyval;
    GdkModifierType state = GdkModifierType(event->state & ~(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK));
    gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, state, event->group, &bare, nullptr,
                                        nullptr, nullptr);
    uint8_t virtualKey = 0;
    bool extended = false;
    if (!VirtualKeyOfKeysym(bare, &virtualKey, &extended)) return FALSE;
    KeyMessage key;
    key.key = virtualKey;
    key.pressed = event->type == GDK_KEY_PRESS;
    key.control = (event->state & GDK_CONTROL_MASK) != 0;
    key.alt = (event->state & GDK_MOD1_MASK) != 0;
    key.shift = (event->state & GDK_SHIFT_MASK) != 0;
    return host->TranslateAccelerator(key) == kOk ? TRUE : FALSE;
  }

  WebViewParams m_params;
  WebViewHandler* m_handler;
  Rect m_rect;
  WebKitWebView* m_view = nullptr;
  ObjectRef<WebKitUserContentManager> m_content;  // its scripts' messages come from it
  std::string m_dialogReport;  // the last frame that announced a page dialog, if any
  ObjectRef<WebKitURIRequest> m_pendingLoad;  // waits for the view's final size
  bool m_sizedHidden = false;  // the program has sized the view while its window was hidden
  gulong m_sizeHandler = 0;
  gulong m_mapHandler = 0;
  guint m_deadlineSource = 0;
  guint m_checkSource = 0;
  guint m_pollSource = 0;
  std::deque<std::pair<std::string, bool>> m_gestures;
  std::string m_pageRules;  // the engine's rules for the page's hosts; empty for none
};

void StartLoadsOfPlacedWindow(GtkWidget* toplevel) { GtkWebViewImpl::StartLoadsIn(toplevel); }

WebKitWebView* WebKitViewOf(const WebView* view) { return static_cast<const GtkWebViewImpl*>(view)->view(); }

}  // namespace gtk

void MuteProgram(bool muted) { gtk::GtkWebViewImpl::MuteAll(muted); }

std::unique_ptr<WebView> WebView::Create(const WebViewParams& params, WebViewHandler* handler) {
  return std::make_unique<gtk::GtkWebViewImpl>(params, handler);
}

}  // namespace plat
