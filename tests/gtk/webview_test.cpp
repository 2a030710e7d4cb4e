// The web view on the real GTK backend: WebKit pages served on loopback by the tests' own server
// (support/loopback_server.h), which logs every request with its headers, the document host's
// decisions seen on screen, the external object seen by page scripts, and the pre-navigation
// event with its cancel flag.
#include <gtest/gtest.h>
#include <gdk/gdkx.h>

#include <signal.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "browser/custom_occ_manager.h"
#include "browser/external_name.h"
#include "browser/imp_idispatch.h"
#include "browser/web_explorer.h"
#include "game/boss_key.h"
#include "platform/desktop.h"
#include "game/game_dialog.h"
#include "launcher/browser_dlg.h"
#include "launcher/quorvel_dlg.h"
#include "platform/graphics.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_webview.h"
#include "platform/text.h"
#include "portal/portal_links.h"
#include "support/external_names.h"
#include "support/header_case.h"
#include "support/loopback_server.h"
#include "support/recording_browser.h"
#include "support/recording_events.h"
#include "support/scoped_env.h"
#include "support/webkit_load.h"

namespace {

// ---------------------------------------------------------------- the pages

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
      // Counts what reaches the page, so that a test knows its input arrived before judging what
      // the screen shows.
      // Names, in its title, the size its first script saw.
      {"/first-size.html",
       "<!doctype html><html><head><script>document.title=innerWidth+'x'+innerHeight</script></head>"
       "<body></body></html>"},
      {"/green.html",
       "<!doctype html><html><body style='margin:0;background:#00ff00'>"
       "<script>var menus=0,downs=0;document.addEventListener('contextmenu',function(){menus++});"
       "document.addEventListener('mousedown',function(e){if(e.button==0)downs++});</script></body></html>"},
      {"/buttons.html",
       "<!doctype html><html><body style='margin:0;background:#00ff00;width:100vw;height:100vh'>"
       "<script>var presses=[];document.addEventListener('mousedown',function(e){presses.push(e.button)});"
       "document.addEventListener('contextmenu',function(e){e.preventDefault()});</script></body></html>"},
      {"/big.html",
       "<!doctype html><html><body style='margin:0;background:#ff0000'>"
       "<div style='width:3000px;height:3000px;background:#ff0000'></div>"
       "<script>var moves=0;document.addEventListener('mousemove',function(){moves++});</script></body></html>"},
      {"/input.html",
       "<!doctype html><html><body style='margin:0;background:#ffffff'>"
       "<input id='i' style='width:300px;font-size:20px' autofocus>"
       "<script>var keys=[];document.addEventListener('keydown',function(e){"
       "if(['Shift','Control','Alt','Meta'].indexOf(e.key)<0)keys.push(e.key);});</script>"
       "</body></html>"},
      // Counts each key's keydown and keyup ("x:1/1,Shift:1/1"), and takes none of them.
      {"/count.html",
       "<!doctype html><html><body style='margin:0;background:#00ff00'>"
       "<script>var counts={},order=[];function seen(kind,e){var c=counts[e.key];"
       "if(!c){c=counts[e.key]={down:0,up:0};order.push(e.key);}c[kind]++;}"
       "document.addEventListener('keydown',function(e){seen('down',e)});"
       "document.addEventListener('keyup',function(e){seen('up',e)});"
       "function told(){return order.map(function(k){return k+':'+counts[k].down+'/'+counts[k].up}).join(',')}"
       "</script></body></html>"},
      // A landing page whose frame comes from another host (localhost, not 127.0.0.1) and
      // heads for an address with all four game keys on its own host.
      {"/landing.html",
       "<!doctype html><html><body style='margin:0;background:#00ff00'><script>"
       "var f=document.createElement('iframe');f.src='http://localhost:'+location.port+'/hostile-frame.html';"
       "document.body.appendChild(f);</script></body></html>"},
      {"/hostile-frame.html",
       "<!doctype html><html><body><script>"
       "location.href='/hostile-game.html?uid=1&token=2&sid=66&acc=evil&isclient=1'</script></body></html>"},
      // One link over the whole page that asks for a new window, and a window the page opens
      // by itself once loaded.
      {"/new-window.html",
       "<!doctype html><html><body style='margin:0'>"
       "<a id='a' target='_blank' href='/asked-window.html' style='display:block;width:100vw;height:100vh;"
       "background:#00ff00'>x</a><script>onload=function(){window.open('/unasked-window.html');window.tried=true}</script>"
       "</body></html>"},
      // A frame that serves a file, and a link over the whole page to another.
      {"/attachment-frame.html",
       "<!doctype html><html><body style='margin:0'><iframe src='/unasked.bin'></iframe>"
       "<a href='/asked.bin' style='display:block;width:100vw;height:90vh;background:#00ff00'>x</a>"
       "</body></html>"},
  };
  return pages;
}

// A response the engine would save: an attachment of a type it could show, or a type it cannot.
std::string FileAnswer(const char* type, bool attachment) {
  std::string body = "velmora-download-probe";
  return std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + type + "\r\n" +
         (attachment ? "Content-Disposition: attachment; filename=\"velmora-download-probe.txt\"\r\n" : "") +
         "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// ---------------------------------------------------------------- helpers

unsigned short PortalPort() {
  const std::u16string& base = PortalBaseAddress();
  size_t colon = base.rfind(u':');
  return static_cast<unsigned short>(atoi(plat::ToUtf8(base.substr(colon + 1)).c_str()));
}

bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
  gint64 end = g_get_monotonic_time() + gint64(ms) * 1000;
  while (!done()) {
    if (g_get_monotonic_time() > end) return false;
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    g_usleep(5000);
  }
  return true;
}

// Handles what is pending now, without waiting for anything to come.
void Drain() {
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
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

// Whether the screen inside `rect` shows only that colour; the shot stays under the build
// folder for a look after a failure.
bool OnlyColourShown(const plat::Rect& rect, int r, int g, int b, const std::string& name) {
  Drain();
  GdkPixbuf* shot = Screenshot(rect, name);
  if (!shot) return false;
  int other = PixelsOtherThan(shot, r, g, b);
  g_object_unref(shot);
  return other == 0;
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

// The web-engine processes this test program started, at any depth (a sandbox may stand between).
std::vector<pid_t> WebProcesses() {
  std::map<pid_t, pid_t> parentOf;
  std::map<pid_t, std::string> nameOf;
  GDir* dir = g_dir_open("/proc", 0, nullptr);
  if (!dir) return {};
  while (const char* entry = g_dir_read_name(dir)) {
    pid_t pid = atoi(entry);
    if (pid <= 0) continue;
    std::ifstream in(std::string("/proc/") + entry + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    parentOf[pid] = parent;
    nameOf[pid] = stat.substr(open + 1, close - open - 1);
  }
  g_dir_close(dir);
  std::vector<pid_t> found;
  for (const auto& [pid, name] : nameOf) {
    if (name.rfind("WebKitWebProces", 0) != 0) continue;
    for (pid_t up = parentOf[pid]; up > 1; up = parentOf.count(up) ? parentOf[up] : 0)
      if (up == getpid()) { found.push_back(pid); break; }
  }
  return found;
}

// A dialog at a fixed place on the screen with one browser filling the given rectangle, on a
// site of the installed manager (or on a plain one, to show what the host changes).
class WebViewTest : public ::testing::Test {
 protected:
  static constexpr int kLeft = 100, kTop = 80, kWidth = 480, kHeight = 360;

  void SetUp() override {
    ASSERT_TRUE(m_server.Listening());
    m_server.AddRedirect("/redirect", "/cancelme-redirected.html");
    m_server.AddRawAnswer("/unasked.bin", FileAnswer("text/plain", true));
    m_server.AddRawAnswer("/asked.bin", FileAnswer("application/x-velmora-unknown", false));
    m_server.AddRawAnswer("/closes", "");
    plat::gtk::EnsureInitialised();
    m_savedManager = ControlContainerManager();
    EnableControlContainer(&m_manager);
  }
  void TearDown() override {
    m_browser.DestroyWindow();
    m_window.reset();
    Drain();
    EnableControlContainer(m_savedManager);
  }

  void Open(bool customSite = true, plat::Rect browserRect = {0, 0, kWidth, kHeight}, bool keysToPage = false) {
    if (!customSite) EnableControlContainer(nullptr);
    plat::WindowParams params;
    params.kind = plat::WindowKind::kDialog;
    params.id = 154;
    params.rect = {kLeft, kTop, kWidth, kHeight};
    params.keysToPage = keysToPage;
    m_window = plat::Window::Create(params, &m_dialog);
    ASSERT_TRUE(m_browser.Create(m_window.get(), browserRect, 1000, &m_events));
    EnableControlContainer(&m_manager);
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(GTK_WIDGET(View())); }));
  }

  // Loads a page and waits until the engine has finished it.
  bool Load(const std::string& path) {
    return webkit_load::LoadPage(
        View(), path, [&] { m_browser.Navigate(U(m_server.Base() + path)); },
        [](const std::function<bool()>& done) { return WaitFor(done); });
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

  LoopbackServer m_server{Pages()};
  DialogKeys m_dialog;
  CImpIDispatch m_external;
  CCustomOccManager m_manager{[this] { return &m_external; }};
  RecordingEvents m_events;
  std::unique_ptr<plat::Window> m_window;
  CWebExplorer m_browser;
  CCustomOccManager* m_savedManager = nullptr;
};

// ---------------------------------------------------------------- the rule in a page's engine

// The page script is generated from the C++ rule's table; both must answer every name alike.
// (Run inside the page's engine: a script context of the program's own process would set up
// the engine there too, which the web view does not expect.)
TEST_F(WebViewTest, ThePageScriptAgreesWithTheNameRuleAndAnswersLikeTheObject) {
  Open(false);
  ASSERT_TRUE(Load("/plain.html"));
  std::string setup = "window.rule=" + ExternalMemberRuleScript() + ";window.object=" +
                      CImpIDispatch().PageScriptObject() +
                      ";window.read=function(n){try{return 'value:'+object[n]}catch(e){return 'threw:'+e.name}};1";
  ASSERT_EQ(Eval(View(), setup), "1");
  for (const ExternalNameCase& c : kExternalNameCases) {
    std::u16string text = c.name;
    std::string literal = "\"";
    for (char16_t c : text) {
      char unit[8];
      g_snprintf(unit, sizeof unit, "\\u%04x", unsigned(c));
      literal += unit;
    }
    literal += "\"";
    bool member = c.member;
    EXPECT_EQ(IsExternalMemberName(text), member) << plat::ToUtf8(text);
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
  // The engine has no window.external of its own: reading the member throws.
  EXPECT_EQ(Eval(View(), "String(early)"), "threw");
  EXPECT_EQ(Eval(View(), "String(window.external)"), "undefined");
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
  EXPECT_TRUE(m_events.AllStartedFalse()) << "the cancel flag starts false";
  EXPECT_TRUE(m_events.allOnGuiThread);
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

// A web process that dies (as in a crash) takes the page along; the same view in the same dialog
// asks the server for it again and shows it, with its document host's additions in place.
TEST_F(WebViewTest, APageWhoseWebProcessDiesComesBackInTheSameView) {
  Open();
  ASSERT_TRUE(Load("/plain.html"));
  ASSERT_EQ(m_server.Count("/plain.html"), 1);
  WebKitWebView* view = View();
  std::vector<pid_t> before = WebProcesses();
  ASSERT_FALSE(before.empty()) << "no web process of this program found";
  for (pid_t pid : before) kill(pid, SIGKILL);
  EXPECT_TRUE(WaitFor([&] { return m_server.Count("/plain.html") == 2; })) << "the page was not asked for again";
  EXPECT_TRUE(WaitFor([&] {
    return !webkit_web_view_is_loading(View()) && webkit_web_view_get_uri(View()) &&
           std::string(webkit_web_view_get_uri(View())).find("/plain.html") != std::string::npos;
  }));
  EXPECT_EQ(View(), view);
  EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(View())));
  EXPECT_TRUE(WaitFor([&] { return OnlyColourShown({kLeft, kTop, kWidth, kHeight}, 0, 255, 0, "webview_crash_back"); }))
      << "the page is not shown again";
  // And the page once more runs in a live process of its own.
  std::vector<pid_t> after = WebProcesses();
  EXPECT_FALSE(after.empty());
  for (pid_t pid : after) EXPECT_EQ(std::count(before.begin(), before.end(), pid), 0);
}

// The program's views share one engine process, as the Windows engine's pages share the
// program's: a second page starts without an engine process of its own, and a crash of that
// process brings every page back.
TEST_F(WebViewTest, TheProgramsViewsShareOneWebProcess) {
  Open();
  ASSERT_TRUE(Load("/plain.html"));
  ASSERT_EQ(WebProcesses().size(), 1u);
  CWebExplorer second;
  ASSERT_TRUE(second.Create(m_window.get(), {0, 0, 100, 100}, 1001, nullptr));
  second.Navigate(U(m_server.Base() + "/frame.html"));
  WebKitWebView* secondView = plat::gtk::WebKitViewOf(second.GetWebView());
  ASSERT_TRUE(WaitFor([&] {
    return !webkit_web_view_is_loading(secondView) && m_server.Saw("/frame.html");
  }));
  EXPECT_EQ(WebProcesses().size(), 1u);
  // A crash of the shared process takes both pages; both come back, each in its own view.
  for (pid_t pid : WebProcesses()) kill(pid, SIGKILL);
  EXPECT_TRUE(WaitFor([&] { return m_server.Count("/plain.html") == 2 && m_server.Count("/frame.html") == 2; }))
      << "not every page was asked for again";
  EXPECT_TRUE(WaitFor([&] { return !webkit_web_view_is_loading(View()) && !webkit_web_view_is_loading(secondView); }));
  // The first view's end leaves the second one working.
  m_browser.DestroyWindow();
  Drain();
  second.Refresh();
  EXPECT_TRUE(WaitFor([&] { return m_server.Count("/frame.html") == 3 && !webkit_web_view_is_loading(secondView); }));
  second.DestroyWindow();
}

// A hidden game is a silent one: the shown flag mutes every view of the program, one made while
// it holds included, and gives the sound back when the window shows again.
TEST_F(WebViewTest, EveryViewIsSilentWhileTheShownFlagSaysHidden) {
  Open();
  ResetShownFlagForTests();
  ASSERT_FALSE(webkit_web_view_get_is_muted(View()));
  ToggleShownFlag(*m_window);
  EXPECT_FALSE(m_window->IsVisible());
  EXPECT_TRUE(webkit_web_view_get_is_muted(View()));
  CWebExplorer later;
  ASSERT_TRUE(later.Create(m_window.get(), {0, 0, 100, 100}, 1001, nullptr));
  WebKitWebView* laterView = plat::gtk::WebKitViewOf(later.GetWebView());
  EXPECT_TRUE(webkit_web_view_get_is_muted(laterView)) << "a view made while hidden plays";
  ToggleShownFlag(*m_window);
  EXPECT_TRUE(m_window->IsVisible());
  EXPECT_FALSE(webkit_web_view_get_is_muted(View()));
  EXPECT_FALSE(webkit_web_view_get_is_muted(laterView));
  later.DestroyWindow();
  ResetShownFlagForTests();
}

// Raising a shown view puts it over a sibling that covers it, in place, without reloading it.
// A view given its window's colour shows it only until a page has painted (the player's checks
// see it while the game page loads): from then on a page with no background of its own shows on
// white, as in a browser.
TEST_F(WebViewTest, APageWithoutABackgroundShowsOnWhiteInAViewOfAnotherColour) {
  m_browser.SetBackgroundColor(0x000000);
  Open();
  const plat::Rect view{kLeft, kTop, kWidth, kHeight};
  ASSERT_TRUE(Load("/plain.html"));
  ASSERT_TRUE(WaitFor([&] { return OnlyColourShown(view, 0, 255, 0, "webview_green"); }));
  ASSERT_TRUE(Load("/first-size.html"));
  EXPECT_TRUE(WaitFor([&] { return OnlyColourShown(view, 255, 255, 255, "webview_unstyled"); }))
      << "the page without a background does not show on white";
}

TEST_F(WebViewTest, RaisingAShownViewPutsItOverACoveringSibling) {
  Open();
  ASSERT_TRUE(Load("/plain.html"));
  struct Red : plat::WindowHandler {
    void OnPaint(plat::Canvas& canvas) override { canvas.Fill({0, 0, 100, 100}, 0xFFFF0000); }
  } red;
  plat::WindowParams params;
  params.kind = plat::WindowKind::kChild;
  params.parent = m_window.get();
  params.id = 7;
  params.rect = {0, 0, 100, 100};
  auto cover = plat::Window::Create(params, &red);
  ASSERT_TRUE(cover);
  const plat::Rect covered{kLeft, kTop, 100, 100};
  ASSERT_TRUE(WaitFor([&] { return OnlyColourShown(covered, 255, 0, 0, "webview_covered"); }))
      << "the sibling made later does not cover the view";
  m_browser.GetWebView()->Raise();
  EXPECT_TRUE(WaitFor([&] { return OnlyColourShown(covered, 0, 255, 0, "webview_raised"); }));
  EXPECT_EQ(m_server.Count("/plain.html"), 1) << "raising reloaded the page";
  EXPECT_EQ(m_browser.GetRect(), (plat::Rect{0, 0, kWidth, kHeight}));
}

TEST_F(WebViewTest, NavigateSendsTheHeadersArgument) {
  Open();
  plat::Variant headers = TwoHeaderLines();
  m_browser.Navigate(U(m_server.Base() + "/plain.html?headers"), nullptr, nullptr, nullptr, &headers);
  ASSERT_TRUE(WaitFor([&] { return m_server.Saw("/plain.html?headers"); }));
  ExpectTwoHeaderLines(m_server, "/plain.html?headers");

  // Four pointers to one empty value, as the hand-off passes them: the page loads, with no
  // header of ours.
  plat::Variant empty;
  m_browser.Navigate(U(m_server.Base() + "/plain.html?empty"), &empty, &empty, &empty, &empty);
  ASSERT_TRUE(WaitFor([&] { return m_server.Saw("/plain.html?empty"); }));
  LoopbackServer::Request request;
  ASSERT_TRUE(m_server.Find("/plain.html?empty", &request));
  bool found = true;
  request.Header("X-Velmora-One", &found);
  EXPECT_FALSE(found);
}

// As on Windows, a page navigated in a hidden window loads while the window is hidden, and its
// first script sees the size the program gives it before the window shows: when the program
// places the window (the login dialog), or when it has placed the view and then navigates (the
// game window, whose view gets its place in the maximized window first).
TEST_F(WebViewTest, APageInAHiddenWindowLoadsAtTheSizeTheProgramGaveItBeforeTheWindowShows) {
  struct Filling : plat::WindowHandler {
    CWebExplorer* browser = nullptr;
    void OnSize(plat::SizeType, int width, int height) override {
      if (browser->HasWindow()) browser->MoveWindow(0, 0, width, height);
    }
  };
  const struct {
    const char* name;
    bool viewPlacedFirst;  // else the window is placed after the navigation
    const char* size;
  } cases[] = {
      {"navigated, then the window placed", false, "660x440"},
      {"the view placed, then navigated", true, "716x398"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Filling dialog;
    dialog.browser = &m_browser;
    plat::WindowParams params;
    params.kind = plat::WindowKind::kDialog;
    params.rect = {0, 0, 620, 388};
    params.visible = false;
    m_window = plat::Window::Create(params, &dialog);
    ASSERT_TRUE(m_browser.Create(m_window.get(), {60, 63, 453, 247}, 1000, &m_events));
    bool loaded = false;
    gulong watch = g_signal_connect(View(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer flag) {
      if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
    }), &loaded);
    // Larger than the hidden window, as the game's view is before the maximize.
    if (c.viewPlacedFirst) m_browser.MoveWindow(2, 40, 716, 398);
    m_browser.Navigate(U(m_server.Base() + "/first-size.html"));
    if (!c.viewPlacedFirst) m_window->Move({kLeft, kTop, 660, 440}, true);
    ASSERT_TRUE(WaitFor([&] { return loaded; }));
    g_signal_handler_disconnect(View(), watch);
    EXPECT_FALSE(gtk_widget_get_mapped(plat::gtk::WidgetOf(m_window.get()))) << "loaded before the window shows";
    EXPECT_STREQ(webkit_web_view_get_title(View()), c.size);
    m_window->Show(plat::ShowCommand::kShow);
    EXPECT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(GTK_WIDGET(View())); }));
    EXPECT_EQ(Eval(View(), "innerWidth+'x'+innerHeight"), c.size) << "shown at the size it loaded at";
    m_browser.DestroyWindow();
    m_window.reset();  // before the handler it reports to goes
  }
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
    ASSERT_TRUE(Load("/green.html"));
    const plat::Rect area = {kLeft, kTop, kWidth, kHeight};
    const std::string name = custom ? "webview-right-click" : "webview-right-click-plain";
    ASSERT_TRUE(WaitFor([&] { return OnlyColourShown(area, 0, 255, 0, name); })) << "the green page on screen";
    Spawn("xdotool mousemove " + std::to_string(kLeft + 200) + " " + std::to_string(kTop + 150) + " click 3");
    ASSERT_TRUE(WaitFor([&] { return Eval(View(), "String(menus)") == "1"; })) << "the right click reached the page";
    if (custom) {
      // A left click after it reaches the page only when no menu took the pointer.
      Spawn("xdotool click 1");
      EXPECT_TRUE(WaitFor([&] { return Eval(View(), "String(downs)") == "1"; })) << "a menu took the click";
      EXPECT_FALSE(AnyPopupShown());
      EXPECT_TRUE(OnlyColourShown(area, 0, 255, 0, name)) << "the page is all green: no menu over it";
    } else {
      EXPECT_TRUE(WaitFor([] { return AnyPopupShown(); })) << "the engine's own menu, which our site turns off";
      EXPECT_TRUE(WaitFor([&] { return !OnlyColourShown(area, 0, 255, 0, name); })) << "the menu on screen";
      Spawn("xdotool key Escape");
      EXPECT_TRUE(WaitFor([] { return !AnyPopupShown(); }));
    }
    m_browser.DestroyWindow();
    m_window.reset();
    Drain();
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
    ASSERT_TRUE(WaitFor([&] { return OnlyColourShown({kLeft, kTop, kWidth, kHeight}, 0, 255, 0, "webview-buttons"); }))
        << "the green page on screen";
    Spawn("xdotool mousemove " + std::to_string(kLeft + 200) + " " + std::to_string(kTop + 150) + " click 3");
    ASSERT_TRUE(WaitFor([&] { return Eval(View(), "String(presses.length)") == "1"; }, 5000));
    EXPECT_EQ(Eval(View(), "String(presses[0])"), translate ? "0" : "2");
    m_browser.DestroyWindow();
    m_window.reset();
    Drain();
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
    const plat::Rect area = {kLeft, kTop, kWidth, kHeight};
    const std::string name = custom ? "webview-scroll" : "webview-scroll-plain";
    // The pointer over the corner, where overlay scroll bars show themselves.
    Spawn("xdotool mousemove " + std::to_string(kLeft + kWidth - 5) + " " + std::to_string(kTop + kHeight - 5));
    ASSERT_TRUE(WaitFor([&] { return Eval(View(), "String(moves>0)") == "true"; })) << "the pointer reached the page";
    if (custom) {
      // The page has drawn two frames since the pointer came: scroll bars would be in them.
      Eval(View(), "window.drawn=false;requestAnimationFrame(function(){requestAnimationFrame(function(){drawn=true})});1");
      ASSERT_TRUE(WaitFor([&] { return Eval(View(), "String(drawn)") == "true"; }));
      EXPECT_TRUE(WaitFor([&] { return OnlyColourShown(area, 255, 0, 0, name); }))
          << "all red: no scroll bars and no border";
      EXPECT_EQ(Eval(View(), "window.scrollTo(0,500);String(window.scrollY)"), "500");
    } else {
      EXPECT_TRUE(WaitFor([&] { return !OnlyColourShown(area, 255, 0, 0, name); }))
          << "the engine's scroll bars, which our site turns off";
    }
    m_browser.DestroyWindow();
    m_window.reset();
    Drain();
  }
}

TEST_F(WebViewTest, KeysTypedIntoAPageArriveInThePage) {
  Open();
  ASSERT_TRUE(Load("/input.html"));
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(View()));
  gtk_window_present(GTK_WINDOW(top));
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(top) && gtk_widget_get_window(top); }));
  unsigned long xid = gdk_x11_window_get_xid(gtk_widget_get_window(top));
  ASSERT_TRUE(Spawn("timeout 10 xdotool windowfocus --sync " + std::to_string(xid)));
  m_browser.SetFocus();
  Eval(View(), "document.getElementById('i').focus();1");
  ASSERT_TRUE(WaitFor([&] {
    return Eval(View(), "String(document.hasFocus()&&document.activeElement.id=='i')") == "true";
  })) << "the input field has the keyboard";
  Spawn("xdotool type --delay 30 'Hello xy 42'");
  EXPECT_TRUE(WaitFor([&] { return Eval(View(), "document.getElementById('i').value") == "Hello xy 42"; }, 5000))
      << Eval(View(), "document.getElementById('i').value");
  Spawn("xdotool key BackSpace BackSpace Tab");
  EXPECT_TRUE(WaitFor([&] { return Eval(View(), "document.getElementById('i').value") == "Hello xy "; }, 5000));

  // Esc and Enter reach the focused page first; the dialog around it (which has a handler for
  // them) only gets what the page leaves.
  Eval(View(), "document.getElementById('i').focus();keys=[];1");
  Spawn("xdotool key Escape Return");
  // Keys of the earlier steps may still be on their way (a Tab the page left unhandled has been
  // seen to come back after them); ours must come, in their order, one after the other.
  EXPECT_TRUE(WaitFor([&] { return Eval(View(), "(','+keys.join(',')+',').includes(',Escape,Enter,')") == "true"; }, 5000))
      << Eval(View(), "keys.join(',')");
}

// The engine gives back through the toplevel what the page left of a key; the key must reach
// the page once, down and up, and what the page left is the dialog's at most once: its Esc and
// Enter in a dialog that has them, nothing in one that leaves every key to its page.
TEST_F(WebViewTest, EachKeyReachesThePageOnceAndWhatItLeavesIsTheDialogsOnce) {
  const struct {
    const char* name;
    bool keysToPage;
    int oks, cancels;
  } cases[] = {{"a dialog with Enter and Esc", false, 1, 1}, {"a dialog that leaves every key to its page", true, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_dialog.oks = m_dialog.cancels = 0;
    Open(true, {0, 0, kWidth, kHeight}, c.keysToPage);
    ASSERT_TRUE(Load("/count.html"));
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(View()));
    gtk_window_present(GTK_WINDOW(top));
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(top) && gtk_widget_get_window(top); }));
    unsigned long xid = gdk_x11_window_get_xid(gtk_widget_get_window(top));
    ASSERT_TRUE(Spawn("timeout 10 xdotool windowfocus --sync " + std::to_string(xid)));
    m_browser.SetFocus();
    ASSERT_TRUE(WaitFor([&] { return Eval(View(), "String(document.hasFocus())") == "true"; }));
    Spawn("xdotool key shift ctrl x Left Escape Return F2");
    // F2 is the last key: once it is up in the page, the keys before it have come round, and
    // a second F2 later still they would have come round again.
    ASSERT_TRUE(WaitFor([&] { return Eval(View(), "String(counts.F2&&counts.F2.up)") == "1"; }, 5000))
        << Eval(View(), "told()");
    Spawn("xdotool key F2");
    ASSERT_TRUE(WaitFor([&] { return Eval(View(), "String(counts.F2.up)") == "2"; }, 5000)) << Eval(View(), "told()");
    EXPECT_EQ(Eval(View(), "told()"), "Shift:1/1,Control:1/1,x:1/1,ArrowLeft:1/1,Escape:1/1,Enter:1/1,F2:2/2");
    EXPECT_EQ(m_dialog.oks, c.oks) << "Enter, which the page left";
    EXPECT_EQ(m_dialog.cancels, c.cancels) << "Esc, which the page left";
    m_browser.DestroyWindow();
    m_window.reset();
    Drain();
  }
}

}  // namespace

namespace {

// ---------------------------------------------------------------- hostile pages

// Every file under a folder, with its size.
std::map<std::string, long> FilesUnder(const std::string& folder) {
  std::map<std::string, long> files;
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return files;
  while (const char* name = g_dir_read_name(dir)) {
    std::string path = folder + "/" + name;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) continue;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
      for (const auto& [inner, size] : FilesUnder(path)) files[inner] = size;
    } else {
      std::ifstream in(path, std::ios::binary | std::ios::ate);
      files[path] = long(in.tellg());
    }
  }
  g_dir_close(dir);
  return files;
}

// The files a download could land in: the home folder's own files and the downloads folder.
std::map<std::string, long> DownloadPlaces() {
  std::map<std::string, long> found;
  GDir* dir = g_dir_open(g_get_home_dir(), 0, nullptr);
  if (dir) {
    while (const char* name = g_dir_read_name(dir)) found[std::string(g_get_home_dir()) + "/" + name] = 0;
    g_dir_close(dir);
  }
  if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD))
    for (const auto& [path, size] : FilesUnder(downloads)) found[path] = size;
  return found;
}

// A loopback port that nothing listens on: one the system just gave out and took back.
int ClosedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(s);
  return port;
}

// The text of the program's error page in the view, or "" when it shows another page.
std::string ProblemShown(WebKitWebView* view) {
  std::string text = Eval(view, "(function(){var p=document.getElementById('problem');"
                                "return p&&document.getElementById('retry')?p.textContent:''})()");
  return text.rfind("ERROR:", 0) == 0 ? "" : text;
}

TEST_F(WebViewTest, ANewWindowOpensNoViewAndOnlyThePlayersOwnGoesToTheDefaultBrowser) {
  RecordingBrowser browser;
  Open();
  ASSERT_TRUE(Load("/new-window.html"));
  ASSERT_TRUE(WaitFor([&] { return Eval(View(), "String(window.tried)") == "true"; })) << "the page's own window.open";
  Spawn("xdotool mousemove " + std::to_string(kLeft + kWidth / 2) + " " + std::to_string(kTop + kHeight / 2) +
        " click 1");
  ASSERT_TRUE(WaitFor([&] { return !browser.Opened().empty(); })) << "the clicked link did not reach the browser";
  // The engine itself may already refuse a window no gesture asked for; when it does not, the
  // request arrives without the gesture.
  ASSERT_FALSE(m_events.newWindows.empty());
  for (const auto& w : m_events.newWindows)
    EXPECT_EQ(w.userGesture, plat::ToUtf8(w.url) == m_server.Base() + "/asked-window.html") << plat::ToUtf8(w.url);
  EXPECT_EQ(plat::ToUtf8(m_events.newWindows.back().url), m_server.Base() + "/asked-window.html");
  EXPECT_EQ(browser.Opened(), std::vector<std::string>{m_server.Base() + "/asked-window.html"});
  EXPECT_FALSE(m_server.Saw("asked-window")) << "no view of the engine's own loaded either: " << m_server.LogText();
  EXPECT_EQ(std::string(webkit_web_view_get_uri(View())), m_server.Base() + "/new-window.html")
      << "the page itself stays";
  GList* toplevels = gtk_window_list_toplevels();
  int shown = 0;
  for (GList* l = toplevels; l; l = l->next) shown += gtk_widget_get_mapped(GTK_WIDGET(l->data)) ? 1 : 0;
  g_list_free(toplevels);
  EXPECT_EQ(shown, 1) << "no window besides the dialog";
  EXPECT_TRUE(m_events.allOnGuiThread);
}

TEST_F(WebViewTest, NothingIsSavedAndOnlyTheFileThePlayerAskedForGoesToTheDefaultBrowser) {
  RecordingBrowser browser;
  Open();
  ASSERT_TRUE(Load("/plain.html"));
  std::map<std::string, long> before = DownloadPlaces();
  ASSERT_TRUE(Load("/attachment-frame.html"));
  ASSERT_TRUE(WaitFor([&] { return m_server.Saw("/unasked.bin"); }));
  Spawn("xdotool mousemove " + std::to_string(kLeft + kWidth / 2) + " " + std::to_string(kTop + kHeight / 2) +
        " click 1");
  ASSERT_TRUE(WaitFor([&] { return !browser.Opened().empty(); })) << "the clicked file did not reach the browser";
  EXPECT_EQ(browser.Opened(), std::vector<std::string>{m_server.Base() + "/asked.bin"})
      << "the frame's own file goes nowhere";
  EXPECT_TRUE(WaitFor([&] { return !webkit_web_view_is_loading(View()); }));
  EXPECT_EQ(DownloadPlaces(), before) << "a file was saved";
  EXPECT_EQ(std::string(webkit_web_view_get_uri(View())), m_server.Base() + "/attachment-frame.html");
}

// A page that cannot load shows the program's page; its retry asks the server again.
TEST_F(WebViewTest, APageThatCannotLoadShowsTheProgramsPageAndItsRetryLoadsItAgain) {
  Open();
  const struct {
    std::string address;
    const char* line;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/closed-port.html", "无法连接到服务器。"},
      {m_server.Base() + "/closes", "服务器断开了连接。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    m_browser.Navigate(U(c.address));
    ASSERT_TRUE(WaitFor([&] { return ProblemShown(View()) == c.line; })) << ProblemShown(View());
    EXPECT_EQ(webkit_web_view_get_uri(View()), c.address);
  }
  // The retry asks again, a fragment or not (a link to the page's own address with a fragment
  // would only scroll), and the failed address, fragment and all, stays the view's.
  for (const std::string& failed : {m_server.Base() + "/closes", m_server.Base() + "/closes#part"}) {
    SCOPED_TRACE(failed);
    ASSERT_TRUE(Load("/plain.html"));  // from another page: from the same one, a fragment only scrolls
    m_browser.Navigate(U(failed));
    ASSERT_TRUE(WaitFor([&] {
      const char* uri = webkit_web_view_get_uri(View());
      return ProblemShown(View()) == "服务器断开了连接。" && uri && failed == uri;
    }));
    int asked = m_server.Count("/closes");
    Eval(View(), "document.getElementById('retry').click();1");
    EXPECT_TRUE(WaitFor([&] { return m_server.Count("/closes") == asked + 1; })) << "the retry did not ask again";
    EXPECT_TRUE(WaitFor([&] { return ProblemShown(View()) == "服务器断开了连接。" && !webkit_web_view_is_loading(View()); }));
    EXPECT_EQ(webkit_web_view_get_uri(View()), failed);
  }
  // The page's look: the program's dark page, not the engine's white one.
  EXPECT_EQ(Eval(View(), "getComputedStyle(document.body).backgroundColor"), "rgb(0, 0, 0)");
  EXPECT_EQ(Eval(View(), "document.documentElement.lang"), "zh-CN");
}

// After the third crash within a minute the page is not loaded again by itself: the program's
// page shows, and its retry brings the page back.
TEST_F(WebViewTest, APageThatKeepsCrashingStopsAfterTheThirdCrashAndRetryBringsItBack) {
  Open();
  ASSERT_TRUE(Load("/plain.html"));
  for (int crash = 1; crash <= 3; ++crash) {
    SCOPED_TRACE("crash " + std::to_string(crash));
    std::vector<pid_t> processes = WebProcesses();
    ASSERT_FALSE(processes.empty());
    for (pid_t pid : processes) kill(pid, SIGKILL);
    if (crash < 3) {
      ASSERT_TRUE(WaitFor([&] { return m_server.Count("/plain.html") == crash + 1 && !webkit_web_view_is_loading(View()); }))
          << "the page did not come back";
      ASSERT_TRUE(WaitFor([&] { return Eval(View(), "document.readyState") == "complete"; }));
    }
  }
  ASSERT_TRUE(WaitFor([&] { return ProblemShown(View()) == "页面多次意外关闭，已停止自动重新载入。"; }))
      << ProblemShown(View());
  EXPECT_EQ(m_server.Count("/plain.html"), 3) << "not loaded after the third crash";
  Eval(View(), "document.getElementById('retry').click();1");
  EXPECT_TRUE(WaitFor([&] { return m_server.Count("/plain.html") == 4 && !webkit_web_view_is_loading(View()); }));
  EXPECT_TRUE(WaitFor([&] { return OnlyColourShown({kLeft, kTop, kWidth, kHeight}, 0, 255, 0, "webview_crash_retry"); }));
}

// The landing page's frame from another host heads for an address with all four game keys on
// its own host: it loads where it is and no game window opens; the landing page's own game start
// address afterwards hands the game over as always. The real login dialog, on this backend.
TEST_F(WebViewTest, AFrameFromAnotherHostCannotStartTheGame) {
  // The landing page must be the publisher's: served on the portal's own host and port.
  LoopbackServer portal(Pages(), PortalPort());
  ASSERT_TRUE(portal.Listening()) << "the portal's port is taken";
  CQuorvelDlg launcher;  // never shown: the dialog only keeps the game window in it
  CBrowserDlg login;
  login.m_pLauncher = &launcher;
  ASSERT_TRUE(login.Create(nullptr));
  WebKitWebView* page = plat::gtk::WebKitViewOf(login.m_loginBrowser.GetWebView());
  login.m_loginBrowser.Navigate(U(portal.Base() + "/landing.html"));
  ASSERT_TRUE(WaitFor([&] { return portal.Saw("/hostile-game.html?uid=1&token=2&sid=66&acc=evil&isclient=1"); }))
      << "the frame's navigation was stopped: " << portal.LogText();
  ASSERT_TRUE(WaitFor([&] { return !webkit_web_view_is_loading(page); }));
  EXPECT_EQ(launcher.m_pGameDlg, nullptr) << "a frame of another host opened the game window";

  Eval(page, "location.href='/url/weiduan.php?uid=1&token=abc&sid=12&acc=bob&isclient=1';1");
  ASSERT_TRUE(WaitFor([&] { return launcher.m_pGameDlg != nullptr; })) << "the publisher's own address did not hand off";
  EXPECT_EQ(launcher.m_pGameDlg->m_szServerId, u"12");
  EXPECT_EQ(launcher.m_pGameDlg->m_szAccount, u"bob");
  WebKitWebView* game = plat::gtk::WebKitViewOf(launcher.m_pGameDlg->m_browser.GetWebView());
  EXPECT_TRUE(WaitFor([&] {
    return webkit_web_view_get_uri(game) && std::string(webkit_web_view_get_uri(game)).find("sid=12") != std::string::npos;
  })) << "the game page is not in the game window";
  EXPECT_EQ(std::string(webkit_web_view_get_uri(page)), portal.Base() + "/landing.html")
      << "the landing page stays where it was";
  login.DestroyWindow();
  Drain();
}

// What WebKit tells of who sent a navigation: a frame's own navigation names the frame's
// document (its Referer) and is no top-level one; a redirect's hop is the page's own when it is,
// and names its sender only while the chain stays on the sender's origin (a 302 from another host
// names none); the page's own first request is told again with its answer. (A script the test
// runs counts as the player's gesture: gestures are the desktop checks'.)
TEST_F(WebViewTest, TheEngineTellsWhoSentANavigation) {
  const std::string base = m_server.Base();
  const std::string other = "http://localhost:" + base.substr(base.rfind(':') + 1);
  m_server.AddRedirect("/hop-home", base + "/plain.html?home");
  m_server.AddRedirect("/hop-away", base + "/plain.html?away");
  Open();
  ASSERT_TRUE(Load("/landing.html"));
  ASSERT_TRUE(WaitFor([&] { return m_events.Saw("/hostile-game.html"); }));
  ASSERT_TRUE(Load("/plain.html"));
  Eval(View(), "location.href='/hop-home';1");
  ASSERT_TRUE(WaitFor([&] { return m_server.Saw("/plain.html?home") && !webkit_web_view_is_loading(View()); }));
  Eval(View(), "location.href='" + other + "/hop-away';1");
  ASSERT_TRUE(WaitFor([&] { return m_server.Saw("/plain.html?away") && !webkit_web_view_is_loading(View()); }));
  const struct {
    std::string address;
    std::string initiator;
    bool topLevel;
  } expected[] = {
      {other + "/hostile-frame.html", base + "/", false},  // only the origin across origins
      {other + "/hostile-game.html?uid=1&token=2&sid=66&acc=evil&isclient=1", other + "/hostile-frame.html", false},
      {base + "/hop-home", base + "/plain.html", false},
      {base + "/plain.html?home", base + "/plain.html", true},
      {other + "/hop-away", base + "/", false},
      {base + "/plain.html?away", "", true},  // the hop came from another host
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.address);
    auto at = std::find(m_events.seen.begin(), m_events.seen.end(), U(e.address));
    ASSERT_NE(at, m_events.seen.end()) << m_server.LogText();
    const plat::NavigationInfo& info = m_events.infos[at - m_events.seen.begin()];
    EXPECT_EQ(plat::ToUtf8(info.initiator), e.initiator);
    EXPECT_EQ(info.topLevel, e.topLevel);
  }
  for (const char* page : {"/landing.html", "/plain.html?home", "/plain.html?away"})
    EXPECT_NE(std::find(m_events.answered.begin(), m_events.answered.end(), U(base + page)), m_events.answered.end())
        << page << " was not told again with its answer";
  EXPECT_EQ(std::find(m_events.answered.begin(), m_events.answered.end(), U(other + "/hostile-frame.html")),
            m_events.answered.end())
      << "a frame's answer is no page's own";
}

// A view given the hosts its page keeps to has the engine stop the page's own load of any other
// address before its request is sent (the owner hears of it as an answered navigation of the
// page's own), for each form of a host; an address on them loads. Frames are not the page's.
TEST_F(WebViewTest, TheEngineStopsThePagesOwnLoadsOffItsHostsBeforeTheyAreSent) {
  struct Answers : plat::WebViewHandler {
    std::vector<std::string> answered;
    void OnBeforeNavigate(const std::u16string& address, const plat::NavigationInfo& info, bool*) override {
      if (info.answered) answered.push_back(plat::ToUtf8(address));
    }
    bool Answered(const std::string& address) const {
      return std::find(answered.begin(), answered.end(), address) != answered.end();
    }
  };
  const std::string base = m_server.Base();
  const std::string port = base.substr(base.rfind(':') + 1);
  const std::u16string port16 = U(port);
  const std::string other = "http://localhost:" + port;
  const plat::PageHost start = {u"http", u"127.0.0.1", false, port16};
  const struct {
    const char* name;
    plat::PageHost host;
    std::string address;  // where the page goes; its query names the case for the server
    bool loads;
  } cases[] = {
      {"on its host and port", {u"http", u"localhost", false, port16}, other + "/plain.html?c01", true},
      {"on its host, another port", {u"http", u"localhost", false, u"1"}, other + "/plain.html?c02", false},
      {"on its host, the scheme's own port", {u"http", u"localhost", false, u"80"}, other + "/plain.html?c03", false},
      {"on its host, any port", {u"", u"localhost", false, u""}, other + "/plain.html?c04", true},
      {"on its host, any port, over http", {u"http", u"localhost", false, u""}, other + "/plain.html?c05", true},
      {"on its host, https only", {u"https", u"localhost", false, u""}, other + "/plain.html?c06", false},
      {"on a host whose subdomains are listed", {u"", u"localhost", true, u""}, other + "/plain.html?c07", false},
      {"on another host", {u"", u"localhost.example", false, u""}, other + "/plain.html?c08", false},
      {"through user information", {u"", u"localhost", false, u""},
       "http://localhost:" + port + "@127.0.0.1:" + port + "/plain.html?c09", false},
      {"by a frame", {u"", u"localhost.example", false, u""}, "frame:" + other + "/plain.html?c10", true},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Answers answers;
    plat::WebViewParams params;
    params.parent = m_window.get();
    params.id = 1001;
    params.rect = {0, 0, kWidth, kHeight};
    params.pageHosts = {start, c.host};
    std::unique_ptr<plat::WebView> view = plat::WebView::Create(params, &answers);
    WebKitWebView* page = plat::gtk::WebKitViewOf(view.get());
    const std::string token = c.address.substr(c.address.rfind('?') + 1);
    view->Navigate(U(base + "/plain.html?start-" + token), nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(WaitFor([&] { return m_server.Saw("?start-" + token) && !webkit_web_view_is_loading(page); }))
        << m_server.LogText();
    bool frame = c.address.compare(0, 6, "frame:") == 0;
    std::string address = frame ? c.address.substr(6) : c.address;
    Eval(page, frame ? "var f=document.createElement('iframe');f.src='" + address + "';document.body.appendChild(f);1"
                     : "location.href='" + address + "';1");
    ASSERT_TRUE(WaitFor([&] { return m_server.Saw("?" + token) || answers.Answered(address); }));
    EXPECT_EQ(m_server.Saw("?" + token), c.loads) << m_server.LogText();
    view.reset();
    Drain();
  }
}

// A certificate that is not valid for the host: the page is never shown, and neither is the
// engine's own text; the program's page says what happened.
TEST_F(WebViewTest, ACertificateErrorShowsTheProgramsPageNeverThePage) {
  gchar* argv[] = {const_cast<gchar*>("/usr/bin/python3"),
                   const_cast<gchar*>(VELMORA_SOURCE_DIR "/tests/support/tls_server.py"), nullptr};
  GPid pid = 0;
  gint out = -1;
  ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                                       nullptr, &out, nullptr, nullptr));
  char line[32] = {};
  size_t got = 0;
  while (got + 1 < sizeof line && read(out, line + got, 1) == 1 && line[got] != '\n') ++got;
  close(out);
  int port = atoi(line);
  Open();
  if (port > 0) {
    std::string address = "https://127.0.0.1:" + std::to_string(port) + "/secret.html";
    m_browser.Navigate(U(address));
    EXPECT_TRUE(WaitFor([&] { return ProblemShown(View()) == "服务器的安全证书无效，页面没有打开。"; }))
        << ProblemShown(View());
    EXPECT_EQ(Eval(View(), "document.body.innerText.indexOf('served')"), "-1") << "the page was shown";
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  g_spawn_close_pid(pid);
  ASSERT_GT(port, 0) << "the TLS server did not start";
}

}  // namespace
