// The web view on the real GTK backend: WebKit pages served on loopback by a small server in
// this process that logs every request, the document host's decisions seen on screen, the
// external object seen by page scripts, and the pre-navigation event with its cancel flag.
#include <gtest/gtest.h>
#include <gdk/gdkx.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/quorvel_app.h"
#include "browser/custom_occ_manager.h"
#include "browser/external_name.h"
#include "browser/imp_idispatch.h"
#include "browser/web_explorer.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_webview.h"
#include "platform/text.h"

namespace {

// ---------------------------------------------------------------- the page server

const std::map<std::string, std::string>& Pages() {
  static const std::map<std::string, std::string> pages = {
      {"/top.html",
       "<!doctype html><html><body style='margin:0;background:#00ff00'>"
       "<script>var early;try{early=String(window.external.xxyyzz)}catch(e){early='threw'}</script>"
       "<iframe id='f' name='f' src='/frame.html' style='border:0;width:200px;height:100px'></iframe>"
       "</body></html>"},
      {"/frame.html",
       "<!doctype html><html><body style='margin:0;background:#00ff00'>"
       "<script>var early;try{early=String(window.external.xxyyzz)}catch(e){early='threw'}</script>"
       "frame</body></html>"},
      {"/plain.html", "<!doctype html><html><body style='margin:0;background:#00ff00'></body></html>"},
      {"/buttons.html",
       "<!doctype html><html><body style='margin:0;background:#00ff00;width:100vw;height:100vh'>"
       "<script>var presses=[];document.addEventListener('mousedown',function(e){presses.push(e.button)});"
       "document.addEventListener('contextmenu',function(e){e.preventDefault()});</script></body></html>"},
      {"/big.html",
       "<!doctype html><html><body style='margin:0;background:#ff0000'>"
       "<div style='width:3000px;height:3000px;background:#ff0000'></div></body></html>"},
      {"/input.html",
       "<!doctype html><html><body style='margin:0;background:#ffffff'>"
       "<input id='i' style='width:300px;font-size:20px' autofocus>"
       "<script>var keys=[];document.addEventListener('keydown',function(e){"
       "if(['Shift','Control','Alt','Meta'].indexOf(e.key)<0)keys.push(e.key);});</script>"
       "</body></html>"},
  };
  return pages;
}

class PageServer {
 public:
  PageServer() {
    m_service = g_threaded_socket_service_new(4);
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* effective = nullptr;
    g_socket_listener_add_address(G_SOCKET_LISTENER(m_service), address, G_SOCKET_TYPE_STREAM,
                                  G_SOCKET_PROTOCOL_TCP, nullptr, &effective, nullptr);
    m_port = effective ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective)) : 0;
    if (effective) g_object_unref(effective);
    g_object_unref(address);
    g_object_unref(loopback);
    g_signal_connect(m_service, "run", G_CALLBACK(OnRun), this);
    g_socket_service_start(G_SOCKET_SERVICE(m_service));
  }
  ~PageServer() {
    g_socket_service_stop(G_SOCKET_SERVICE(m_service));
    g_socket_listener_close(G_SOCKET_LISTENER(m_service));
    g_object_unref(m_service);
  }

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
  }
  int Count(const std::string& path) {
    int n = 0;
    for (const std::string& p : Log()) n += p == path;
    return n;
  }
  bool Saw(const std::string& part) {
    for (const std::string& p : Log())
      if (p.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  // Runs on a service thread for each connection: one request, one answer.
  static gboolean OnRun(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer self) {
    auto* server = static_cast<PageServer*>(self);
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      gssize n = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr);
      if (n <= 0) break;
      request.append(buffer, size_t(n));
    }
    size_t sp1 = request.find(' ');
    size_t sp2 = sp1 == std::string::npos ? std::string::npos : request.find(' ', sp1 + 1);
    if (sp2 == std::string::npos) return TRUE;
    std::string target = request.substr(sp1 + 1, sp2 - sp1 - 1);
    {
      std::lock_guard<std::mutex> lock(server->m_mutex);
      server->m_log.push_back(target);
    }
    std::string path = target.substr(0, target.find('?'));
    if (path == "/redirect") {
      std::string answer = "HTTP/1.1 302 Found\r\nLocation: /cancelme-redirected.html"
                           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      g_output_stream_write_all(out, answer.data(), answer.size(), nullptr, nullptr, nullptr);
      g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
      return TRUE;
    }
    auto page = Pages().find(path);
    std::string body = page != Pages().end() ? page->second
                                             : "<!doctype html><html><body style='background:#00ff00'>" + path +
                                                   "</body></html>";
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                         "Connection: close\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body;
    g_output_stream_write_all(out, answer.data(), answer.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
  }

  GSocketService* m_service = nullptr;
  uint16_t m_port = 0;
  std::mutex m_mutex;
  std::vector<std::string> m_log;
};

// ---------------------------------------------------------------- helpers

bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
  gint64 end = g_get_monotonic_time() + gint64(ms) * 1000;
  while (!done()) {
    if (g_get_monotonic_time() > end) return false;
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    g_usleep(5000);
  }
  return true;
}

void Pump(int ms) {
  WaitFor([] { return false; }, ms);
}

// Runs a script in the top page and gives its value as a string, or "ERROR: ..." when it
// throws.
std::string Eval(WebKitWebView* view, const std::string& script) {
  struct Call {
    bool done = false;
    std::string value;
  } call;
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        auto* c = static_cast<Call*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
        if (!value) {
          c->value = std::string("ERROR: ") + (error ? error->message : "?");
          g_clear_error(&error);
        } else {
          char* text = jsc_value_to_string(value);
          c->value = text ? text : "";
          g_free(text);
          g_object_unref(value);
        }
        c->done = true;
      },
      &call);
  WaitFor([&] { return call.done; });
  return call.done ? call.value : "ERROR: timeout";
}

bool Spawn(const std::string& command) {
  int status = 0;
  gchar* out = nullptr;
  gchar* err = nullptr;
  gboolean ok = g_spawn_command_line_sync(command.c_str(), &out, &err, &status, nullptr);
  g_free(out);
  g_free(err);
  return ok && status == 0;
}

std::string ScreenshotPath(const std::string& name) {
  std::string folder = std::string(VELMORA_BINARY_DIR) + "/screenshots";
  g_mkdir_with_parents(folder.c_str(), 0755);
  return folder + "/" + name + ".png";
}

// The screen inside `rect` (root coordinates), saved under the build folder.
GdkPixbuf* Screenshot(const plat::Rect& rect, const std::string& name) {
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width, rect.height);
  if (shot) gdk_pixbuf_save(shot, ScreenshotPath(name).c_str(), "png", nullptr, nullptr);
  return shot;
}

// How many pixels of the shot are not within a small distance of the colour.
int PixelsOtherThan(GdkPixbuf* shot, int r, int g, int b) {
  int width = gdk_pixbuf_get_width(shot), height = gdk_pixbuf_get_height(shot);
  int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  int other = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      if (std::abs(p[0] - r) > 24 || std::abs(p[1] - g) > 24 || std::abs(p[2] - b) > 24) ++other;
    }
  return other;
}

bool AnyPopupShown() {
  bool shown = false;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    GtkWindow* window = GTK_WINDOW(l->data);
    if (gtk_window_get_window_type(window) == GTK_WINDOW_POPUP && gtk_widget_get_mapped(GTK_WIDGET(window)))
      shown = true;
  }
  g_list_free(all);
  return shown;
}

std::u16string U(const std::string& text) { return plat::FromUtf8(text); }

class RecordingEvents : public IWebExplorerEvents {
 public:
  void OnBeforeNavigate2(const std::u16string& url, bool* cancel) override {
    std::string address = plat::ToUtf8(url);
    seen.push_back(address);
    startedFalse = startedFalse && !*cancel;
    onGuiThread = onGuiThread && std::this_thread::get_id() == guiThread;
    *cancel = address.find("cancelme") != std::string::npos;
  }
  bool Saw(const std::string& part) const {
    for (const std::string& s : seen)
      if (s.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> seen;
  bool startedFalse = true;
  bool onGuiThread = true;
  std::thread::id guiThread = std::this_thread::get_id();
};

// A dialog at a fixed place on the screen with one browser filling the given rectangle, on a
// site of the installed manager (or on a plain one, to show what the host changes).
class WebViewTest : public ::testing::Test {
 protected:
  static constexpr int kLeft = 100, kTop = 80, kWidth = 480, kHeight = 360;

  void SetUp() override {
    plat::gtk::EnsureInitialised();
    m_savedManager = ControlContainerManager();
    m_savedExternal = TheApp().m_pExternalDispatch;
    EnableControlContainer(&m_manager);
    TheApp().m_pExternalDispatch = &m_external;
  }
  void TearDown() override {
    m_browser.DestroyWindow();
    m_window.reset();
    Pump(100);
    EnableControlContainer(m_savedManager);
    TheApp().m_pExternalDispatch = m_savedExternal;
  }

  void Open(bool customSite = true, plat::Rect browserRect = {0, 0, kWidth, kHeight}) {
    if (!customSite) EnableControlContainer(nullptr);
    plat::WindowParams params;
    params.kind = plat::WindowKind::kDialog;
    params.id = 154;
    params.rect = {kLeft, kTop, kWidth, kHeight};
    m_window = plat::Window::Create(params, &m_dialog);
    ASSERT_TRUE(m_browser.Create(m_window.get(), browserRect, 1000, &m_events));
    EnableControlContainer(&m_manager);
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(GTK_WIDGET(View())); }));
  }

  // Loads a page and waits until the engine has finished it.
  bool Load(const std::string& path) {
    m_browser.Navigate(U(m_server.Base() + path));
    return WaitFor([&] {
      return !webkit_web_view_is_loading(View()) && webkit_web_view_get_uri(View()) &&
             std::string(webkit_web_view_get_uri(View())).find(path) != std::string::npos;
    });
  }

  WebKitWebView* View() { return plat::gtk::WebKitViewOf(m_browser.GetWebView()); }

  // The dialog around the page: counts the Enter and Esc that reach it; may make every right
  // button event a left one, as the game's window does.
  struct DialogKeys : plat::WindowHandler {
    int oks = 0;
    int cancels = 0;
    bool rightIsLeft = false;
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
    plat::MouseKind TranslateMouse(plat::MouseKind kind) override {
      if (!rightIsLeft) return kind;
      if (kind == plat::MouseKind::kRightDown) return plat::MouseKind::kLeftDown;
      if (kind == plat::MouseKind::kRightUp) return plat::MouseKind::kLeftUp;
      if (kind == plat::MouseKind::kRightDouble) return plat::MouseKind::kLeftDouble;
      return kind;
    }
  };

  PageServer m_server;
  DialogKeys m_dialog;
  CCustomOccManager m_manager;
  CImpIDispatch m_external;
  RecordingEvents m_events;
  std::unique_ptr<plat::Window> m_window;
  CWebExplorer m_browser;
  CCustomOccManager* m_savedManager = nullptr;
  CImpIDispatch* m_savedExternal = nullptr;
};

// ---------------------------------------------------------------- the rule in a page's engine

// The page script is generated from the C++ rule's table; both must answer every name alike.
// (Run inside the page's engine: a script context of the program's own process would set up
// the engine there too, which the web view does not expect.)
TEST_F(WebViewTest, ThePageScriptAgreesWithTheNameRuleAndAnswersLikeTheObject) {
  const char16_t* names[] = {u"xxyyzz", u"xxy", u"xxyanything", u"xxyab", u"\uff58\uff58\uff59\uff59\uff5a\uff5a",
                             u"\uff58x\uff59", u"xx\uff59", u"XXYYZZ", u"xXy", u"\uff38\uff58\uff59", u"xxz", u"xx",
                             u"x", u"", u" xxy", u"\u3000xxy", u"\u1e8bxy", u"xx\u3000", u"toString", u"then",
                             u"constructor", u"__proto__", u"valueOf", u"\u3000\uff58\uff58\uff59"};
  Open(false);
  ASSERT_TRUE(Load("/plain.html"));
  std::string setup = "window.rule=" + ExternalMemberRuleScript() + ";window.object=" +
                      CImpIDispatch().PageScriptObject() +
                      ";window.read=function(n){try{return 'value:'+object[n]}catch(e){return 'threw:'+e.name}};1";
  ASSERT_EQ(Eval(View(), setup), "1");
  for (const char16_t* name : names) {
    std::u16string text = name;
    std::string literal = "\"";
    for (char16_t c : text) {
      char unit[8];
      g_snprintf(unit, sizeof unit, "\\u%04x", unsigned(c));
      literal += unit;
    }
    literal += "\"";
    bool member = IsExternalMemberName(text);
    EXPECT_EQ(Eval(View(), "String(rule(" + literal + "))"), member ? "true" : "false") << plat::ToUtf8(text);
    EXPECT_EQ(Eval(View(), "read(" + literal + ")"), member ? "value:Wibble" : "threw:TypeError")
        << plat::ToUtf8(text);
  }
}

// ---------------------------------------------------------------- pages

TEST_F(WebViewTest, PagesSeeTheExternalObjectInTheTopPageAndInAFrame) {
  Open();
  EXPECT_EQ(m_external.RefCount(), 0u) << "the reference the view took went back";
  ASSERT_TRUE(Load("/top.html"));
  ASSERT_TRUE(WaitFor([&] { return Eval(View(), "String(document.getElementById('f').contentWindow.early)") != "undefined"; }));
  const struct {
    const char* where;
    const char* prefix;
  } scopes[] = {{"top", "window"}, {"frame", "document.getElementById('f').contentWindow"}};
  for (const auto& scope : scopes) {
    SCOPED_TRACE(scope.where);
    std::string w = scope.prefix;
    EXPECT_EQ(Eval(View(), "String(" + w + ".early)"), "Wibble") << "read by the page's own first script";
    EXPECT_EQ(Eval(View(), w + ".external.xxyyzz"), "Wibble");
    EXPECT_EQ(Eval(View(), w + ".external.xxyanything"), "Wibble");
    EXPECT_EQ(Eval(View(), w + ".external.xxy"), "Wibble");
    EXPECT_EQ(Eval(View(), w + ".external['\\uff58\\uff58\\uff59\\uff59\\uff5a\\uff5a']"), "Wibble");
    std::string failed = Eval(View(), w + ".external.XXYYZZ");
    EXPECT_EQ(failed.rfind("ERROR:", 0), 0u) << failed;
    EXPECT_NE(failed.find("XXYYZZ"), std::string::npos) << failed;
    EXPECT_EQ(Eval(View(), "(function(){try{" + w + ".external.xx;return 'read'}catch(e){return e.name}})()"),
              "TypeError");
    EXPECT_EQ(Eval(View(), "(function(){" + w + ".external.xxyyzz='x';return " + w + ".external.xxyyzz})()"),
              "Wibble")
        << "a write to the member changes nothing";
    EXPECT_EQ(Eval(View(), "typeof " + w + ".external"), "object");
  }
}

TEST_F(WebViewTest, APlainSiteGivesPagesNoExternalObjectOfOurs) {
  Open(false);
  ASSERT_TRUE(Load("/top.html"));
  EXPECT_NE(Eval(View(), "String(early)"), "Wibble");
  EXPECT_NE(Eval(View(), "String(window.external && window.external.xxyyzz)"), "Wibble");
}

TEST_F(WebViewTest, BeforeNavigate2ComesForTheTopPageAndFramesAndCancelKeepsTheRequestFromTheServer) {
  Open();
  ASSERT_TRUE(Load("/top.html"));
  ASSERT_TRUE(WaitFor([&] { return m_server.Count("/frame.html") == 1; }));
  EXPECT_TRUE(m_events.Saw("/top.html"));
  EXPECT_TRUE(m_events.Saw("/frame.html")) << "the frame's navigation is raised as well";

  // Each cancelled navigation is followed by an allowed one; once that one reached the server,
  // the cancelled one would have too.
  const struct {
    const char* name;
    std::string start;     // script that starts the cancelled navigation
    std::string cancelled;
    std::string next;      // script that starts the allowed one
    std::string allowed;
  } cases[] = {
      {"top, by script", "location.href='/cancelme-top.html?a=1'", "cancelme-top", "location.href='/after-top.html'",
       "/after-top.html"},
      {"frame, by script", "document.getElementById('f').contentWindow.location.href='/cancelme-frame.html'",
       "cancelme-frame", "document.getElementById('f').contentWindow.location.href='/after-frame.html'",
       "/after-frame.html"},
  };
  ASSERT_TRUE(Load("/top.html"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Eval(View(), c.start + ";1");
    ASSERT_TRUE(WaitFor([&] { return m_events.Saw(c.cancelled); }));
    Eval(View(), c.next + ";1");
    ASSERT_TRUE(WaitFor([&] { return m_server.Saw(c.allowed); }));
    EXPECT_FALSE(m_server.Saw(c.cancelled));
    if (std::string(c.name).find("top") != std::string::npos) ASSERT_TRUE(Load("/top.html"));
  }

  // A server's redirect is a navigation of its own: the event comes for its target too.
  Eval(View(), "location.href='/redirect';1");
  ASSERT_TRUE(WaitFor([&] { return m_events.Saw("cancelme-redirected"); }));
  ASSERT_TRUE(Load("/top.html"));
  EXPECT_TRUE(m_server.Saw("/redirect"));
  EXPECT_FALSE(m_server.Saw("cancelme-redirected"));

  // Navigate from the program goes through the same event.
  m_browser.Navigate(U(m_server.Base() + "/cancelme-api.html"));
  ASSERT_TRUE(WaitFor([&] { return m_events.Saw("cancelme-api"); }));
  ASSERT_TRUE(Load("/plain.html"));
  EXPECT_FALSE(m_server.Saw("cancelme"));
  EXPECT_TRUE(m_events.startedFalse) << "the cancel flag starts false";
  EXPECT_TRUE(m_events.onGuiThread);
}

TEST_F(WebViewTest, RefreshLoadsThePageFromTheServerAgain) {
  Open();
  ASSERT_TRUE(Load("/plain.html"));
  ASSERT_EQ(m_server.Count("/plain.html"), 1);
  m_browser.Refresh();
  EXPECT_TRUE(WaitFor([&] { return m_server.Count("/plain.html") == 2; }));
  m_browser.Refresh();
  EXPECT_TRUE(WaitFor([&] { return m_server.Count("/plain.html") == 3; }));
}

TEST_F(WebViewTest, NavigateSendsTheHeadersArgument) {
  Open();
  plat::Variant empty;
  m_browser.Navigate(U(m_server.Base() + "/plain.html?empty"), &empty, &empty, &empty, &empty);
  EXPECT_TRUE(WaitFor([&] { return m_server.Saw("/plain.html?empty"); }));
}

TEST_F(WebViewTest, TheViewFillsTheRectangleItIsGivenAndFollowsMoves) {
  Open(true, {20, 30, 200, 100});
  ASSERT_TRUE(WaitFor([&] {
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(View()), &a);
    return a.x == 20 && a.y == 30 && a.width == 200 && a.height == 100;
  }));
  m_browser.MoveWindow(0, 0, kWidth, kHeight);
  EXPECT_TRUE(WaitFor([&] {
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(View()), &a);
    return a.x == 0 && a.y == 0 && a.width == kWidth && a.height == kHeight;
  }));
  EXPECT_EQ(m_browser.GetRect(), (plat::Rect{0, 0, kWidth, kHeight}));
}

// ---------------------------------------------------------------- on screen

// A right click shows the engine's menu on a plain site and nothing on ours.
TEST_F(WebViewTest, ARightClickShowsNoMenu) {
  for (bool custom : {false, true}) {
    SCOPED_TRACE(custom ? "custom site" : "plain site");
    Open(custom);
    ASSERT_TRUE(Load("/plain.html"));
    Pump(500);
    Spawn("xdotool mousemove " + std::to_string(kLeft + 200) + " " + std::to_string(kTop + 150) + " click 3");
    bool shown = WaitFor([] { return AnyPopupShown(); }, custom ? 1500 : 5000);
    Pump(300);
    GdkPixbuf* shot = Screenshot({kLeft, kTop, kWidth, kHeight}, custom ? "webview-right-click" : "webview-right-click-plain");
    ASSERT_NE(shot, nullptr);
    int other = PixelsOtherThan(shot, 0, 255, 0);
    g_object_unref(shot);
    if (custom) {
      EXPECT_FALSE(shown);
      EXPECT_EQ(other, 0) << "the page is all green: no menu over it";
    } else {
      EXPECT_TRUE(shown) << "the engine's own menu, which our site turns off";
      EXPECT_GT(other, 0);
      Spawn("xdotool key Escape");
      WaitFor([] { return !AnyPopupShown(); }, 2000);
    }
    m_browser.DestroyWindow();
    m_window.reset();
    Pump(200);
  }
}

// The dialog around a view sees its button events first: a right press it makes a left one is
// a left press for the page (button 0); left as it is, the page sees the right button (2).
TEST_F(WebViewTest, ADialogThatMakesRightPressesLeftOnesDoesSoForThePage) {
  for (bool translate : {false, true}) {
    SCOPED_TRACE(translate ? "right is left" : "as it is");
    m_dialog.rightIsLeft = translate;
    Open(false);
    ASSERT_TRUE(Load("/buttons.html"));
    Pump(300);
    Spawn("xdotool mousemove " + std::to_string(kLeft + 200) + " " + std::to_string(kTop + 150) + " click 3");
    ASSERT_TRUE(WaitFor([&] { return Eval(View(), "String(presses.length)") == "1"; }, 5000));
    EXPECT_EQ(Eval(View(), "String(presses[0])"), translate ? "0" : "2");
    m_browser.DestroyWindow();
    m_window.reset();
    Pump(200);
  }
  m_dialog.rightIsLeft = false;
}

// Content larger than the view: scroll bars on a plain site, none on ours, and the page still
// scrolls.
TEST_F(WebViewTest, ContentLargerThanTheViewShowsNoScrollBars) {
  for (bool custom : {false, true}) {
    SCOPED_TRACE(custom ? "custom site" : "plain site");
    Open(custom);
    ASSERT_TRUE(Load("/big.html"));
    Spawn("xdotool mousemove " + std::to_string(kLeft + kWidth - 5) + " " + std::to_string(kTop + kHeight - 5));
    Pump(800);
    GdkPixbuf* shot = Screenshot({kLeft, kTop, kWidth, kHeight}, custom ? "webview-scroll" : "webview-scroll-plain");
    ASSERT_NE(shot, nullptr);
    int other = PixelsOtherThan(shot, 255, 0, 0);
    g_object_unref(shot);
    if (custom) {
      EXPECT_EQ(other, 0) << "all red: no scroll bars and no border";
      EXPECT_EQ(Eval(View(), "window.scrollTo(0,500);String(window.scrollY)"), "500");
    } else {
      EXPECT_GT(other, 0) << "the engine's scroll bars, which our site turns off";
    }
    m_browser.DestroyWindow();
    m_window.reset();
    Pump(200);
  }
}

TEST_F(WebViewTest, KeysTypedIntoAPageArriveInThePage) {
  Open();
  ASSERT_TRUE(Load("/input.html"));
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(View()));
  gtk_window_present(GTK_WINDOW(top));
  Pump(300);
  unsigned long xid = gdk_x11_window_get_xid(gtk_widget_get_window(top));
  Spawn("xdotool windowfocus --sync " + std::to_string(xid));
  m_browser.SetFocus();
  Eval(View(), "document.getElementById('i').focus();1");
  Pump(300);
  Spawn("xdotool type --delay 30 'Hello xy 42'");
  EXPECT_TRUE(WaitFor([&] { return Eval(View(), "document.getElementById('i').value") == "Hello xy 42"; }, 5000))
      << Eval(View(), "document.getElementById('i').value");
  Spawn("xdotool key BackSpace BackSpace Tab");
  EXPECT_TRUE(WaitFor([&] { return Eval(View(), "document.getElementById('i').value") == "Hello xy "; }, 5000));

  // Esc and Enter reach the focused page first; the dialog around it (which has a handler for
  // them) only gets what the page leaves.
  Eval(View(), "document.getElementById('i').focus();keys=[];1");
  Spawn("xdotool key Escape Return");
  // Keys of the earlier steps may still be on their way; the last two must be ours.
  EXPECT_TRUE(WaitFor([&] { return Eval(View(), "keys.slice(-2).join(',')") == "Escape,Enter"; }, 5000))
      << Eval(View(), "keys.join(',')");
}

}  // namespace
