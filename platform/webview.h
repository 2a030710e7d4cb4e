// The embedded web view: a child of a program window that shows pages, and the document host
// through which the page asks its host how to present itself. Each backend implements the view
// in its own folder (the WebBrowser control on Windows, WebKitGTK on Linux); the program's
// classes give the host's answers and receive the pre-navigation event.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/window.h"

namespace plat {

// Document host flags and double-click actions with the values MSHTML gives them.
constexpr uint32_t kHostNo3dBorder = 0x00000004;
constexpr uint32_t kHostScrollNo = 0x00000008;
constexpr uint32_t kHostDoubleClickDefault = 0;

// The part of the host information the host fills in; the size, style sheet and namespace
// fields belong to the caller and are never written.
struct HostInfo {
  uint32_t flags = 0;
  uint32_t doubleClick = 0;
};

// A key as the page is about to receive it, on every system by its Windows virtual-key code
// (the key itself, whatever Shift makes of it: 'R' for r and R) with the modifiers held.
struct KeyMessage {
  uint32_t key = 0;
  bool pressed = true;
  bool control = false;
  bool alt = false;
  bool shift = false;
};

// The document host interface in portable terms, method for method in the order the HTML
// document calls them. Identity (QueryInterface, AddRef, Release) is the site's and stays with
// the backend's native site. Every result is a COM result code; `kOk` from ShowContextMenu means
// the host showed the menu itself, `kFalse` from TranslateAccelerator leaves the key to the page.
class DocHostUIHandler {
 public:
  virtual ~DocHostUIHandler() = default;
  virtual Result ShowContextMenu(uint32_t menuId, Point screen) = 0;
  virtual Result GetHostInfo(HostInfo* info) = 0;
  virtual Result ShowUI(uint32_t id) = 0;
  virtual Result HideUI() = 0;
  virtual Result UpdateUI() = 0;
  virtual Result EnableModeless(bool enable) = 0;
  virtual Result OnDocWindowActivate(bool activate) = 0;
  virtual Result OnFrameWindowActivate(bool activate) = 0;
  virtual Result ResizeBorder(const Rect& border, bool frameWindow) = 0;
  virtual Result TranslateAccelerator(const KeyMessage& key) = 0;
  // Writes *path only on kOk.
  virtual Result GetOptionKeyPath(std::u16string* path) = 0;
  virtual Result GetDropTarget() = 0;
  // On kOk *external is the object with one reference added for the caller, who releases it.
  virtual Result GetExternal(AutomationObject** external) = 0;
  // Writes *translated only on kOk.
  virtual Result TranslateUrl(const std::u16string& url, std::u16string* translated) = 0;
  virtual Result FilterDataObject() = 0;
};

// Why a page could not be loaded.
enum class LoadError {
  kNoConnection,      // refused, unreachable, timed out
  kNameNotResolved,   // the host name does not resolve
  kCertificate,       // the server's certificate is not valid for it: never shown
  kConnectionClosed,  // the server closed the connection before answering
  kOther,
};

// Who asked for a navigation, as far as the engine tells.
struct NavigationInfo {
  // The address of the page that sent it: WebKit names the document that started it (its
  // Referer; none for a hop of a redirect that left that page's origin), the Windows control
  // the document the navigated frame or view shows. Empty when the engine does not tell.
  std::u16string initiator;
  bool topLevel = false;     // the view's own page, not a frame in it
  bool userGesture = false;  // the player's click or key made it, not a script on its own
  // WebKit tells that a navigation is the page's own only once its answer comes: the event comes
  // again then, topLevel set, and cancelling it drops the answer.
  bool answered = false;
};

// The page's own dialogs: alert, confirm, prompt and the question before it is left.
enum class ScriptDialogKind { kAlert, kConfirm, kPrompt, kBeforeUnload };

struct ScriptDialog {
  ScriptDialogKind kind = ScriptDialogKind::kAlert;
  std::u16string message;      // the page's text; the engine may give none before unloading
  std::u16string defaultText;  // what a prompt's line starts with
  // Which document asked: the page itself (not a frame in it), and the asking document's
  // address. false and empty where the engine cannot tell, which counts as a frame of no host.
  bool topFrame = false;
  std::u16string frameAddress;
};

// What a web view reports to its owner.
class WebViewHandler {
 public:
  virtual ~WebViewHandler() = default;
  // Raised on the GUI thread before every navigation of the page or of any frame in it; the
  // navigation stops when *cancel is true on return. *cancel starts false.
  virtual void OnBeforeNavigate(const std::u16string& /*address*/, const NavigationInfo& /*info*/,
                                bool* /*cancel*/) {}
  // A page (or a frame in it) asked for a new window (a target=_blank link, window.open). The
  // backend never opens one: it tells the owner and refuses. `info.userGesture` is true when the
  // player's click or key made the request, false when a script did it on its own.
  virtual void OnNewWindow(const std::u16string& /*address*/, const NavigationInfo& /*info*/) {}
  // A response the view would save as a file rather than show (an attachment, a type it cannot
  // show). The backend never saves it: it tells the owner and drops the response.
  // `userGesture` as for OnNewWindow, from the navigation that asked for the response; where
  // the engine does not tell (the Windows control), true only when the program's window is in
  // front and the player's last key or click was a moment (two seconds) ago.
  virtual void OnDownload(const std::u16string& /*address*/, bool /*userGesture*/) {}
  // The page itself (not a frame) could not be loaded. The backend shows nothing of the
  // engine's own for it; a navigation that was cancelled or replaced is no failure.
  virtual void OnLoadFailed(const std::u16string& /*address*/, LoadError /*error*/) {}
  // The engine's process that ran the page ended unexpectedly; the page is gone until the
  // owner loads it again or shows a page of its own.
  virtual void OnPageCrashed(const std::u16string& /*address*/) {}
  // A page's script dialog, on the GUI thread; the page's script waits for the answer. True
  // answers OK (a prompt's text in *text), false Cancel (a prompt's null). Unhandled, every
  // dialog gets that default answer at once: the engine never shows one of its own.
  virtual bool OnScriptDialog(const ScriptDialog& /*dialog*/, std::u16string* /*text*/) { return false; }
  // A server asks for a user name and password (HTTP authentication) for `address`, the
  // request's address. True with both filled in answers it; false cancels it.
  virtual bool OnAuthenticate(const std::u16string& /*address*/, std::u16string* /*user*/,
                              std::u16string* /*password*/) {
    return false;
  }
  // The page asks for one of its elements to fill the screen (element.requestFullscreen). True
  // lets it: the owner has given the view the whole monitor. false refuses the request.
  virtual bool OnEnterFullscreen() { return false; }
  // The page left the fullscreen it was given (Esc, its own exit request, or LeaveFullscreen).
  virtual void OnLeaveFullscreen() {}
};

// A host the page of a view may be on (WebViewParams::pageHosts): one scheme ("http" or
// "https"; empty for either), the host (lower case) itself or only its subdomains, one port
// (digits without leading zeros, the scheme's own when an address names none; empty for any).
struct PageHost {
  std::u16string scheme;
  std::u16string host;
  bool subdomains = false;
  std::u16string port;
};

struct WebViewParams {
  Window* parent = nullptr;
  int id = 0;          // the control id in the parent
  Rect rect;           // in the parent's client area
  bool visible = true;
  // The host the document asks; null for a view that presents pages as a plain browser does.
  DocHostUIHandler* host = nullptr;
  // What the view shows where no page has painted yet (a new view, a page still loading): the
  // colour of what lies behind it in its window, 0x00BBGGRR as a brush's colour. Once a page has
  // painted it shows as any browser shows it, on white where it gives no background of its own.
  uint32_t background = 0xFFFFFF;
  // Pages may ask to fill the screen (OnEnterFullscreen); otherwise the engine refuses them.
  bool fullscreen = false;
  // Where the page itself (not a frame in it) may go over http and https; empty for anywhere.
  // An engine that can stops a load of the page anywhere else, redirect hops included, before
  // its request is sent, and reports it as a navigation of the page's own that was answered
  // (NavigationInfo::answered), which the owner refuses as it refuses any other. The
  // pre-navigation event stays the rule: where the engine stops nothing itself, the owner does.
  std::vector<PageHost> pageHosts;
};

class WebView {
 public:
  // Creates the view as a child of params.parent; null when the platform has no web engine.
  static std::unique_ptr<WebView> Create(const WebViewParams& params, WebViewHandler* handler);
  virtual ~WebView() = default;  // closes the page and destroys the child window

  virtual int Id() const = 0;
  // Places the view in its parent's client area; the page fills it.
  virtual void Move(const Rect& rect, bool repaint) = 0;
  virtual Rect GetRect() const = 0;
  virtual void Show(bool visible) = 0;
  virtual void Focus() = 0;
  // Starts loading and returns at once; the page's first script sees the view at the size it was
  // last given (its window's maximize included), as on Windows, where that size is final before
  // the navigation. Each optional argument may be null (absent).
  virtual void Navigate(const std::u16string& address, const Variant* flags, const Variant* targetFrameName,
                        const Variant* postData, const Variant* headers) = 0;
  // Loads the current page again.
  virtual void Refresh() = 0;
  // Shows a page of the program's own (UTF-8 HTML, no scripts) in place of a page that failed,
  // with `address` as the view's address: the page's relative links and its history entry
  // belong to it. Loading another address replaces it as usual.
  virtual void ShowPage(const std::string& html, const std::u16string& address) = 0;
  // The view goes on top of its siblings in the parent.
  virtual void Raise() = 0;
  // Ends the page's fullscreen, if it has one: OnLeaveFullscreen follows.
  virtual void LeaveFullscreen() = 0;
};

}  // namespace plat
