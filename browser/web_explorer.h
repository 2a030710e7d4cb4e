// The thin wrapper through which the program drives an embedded web browser: a child view that
// fills the rectangle it is given, Navigate, Refresh and the pre-navigation event. It adds no
// behaviour of its own; how pages are presented comes from the site that the installed
// control-container manager makes for it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/webview.h"

class CCustomControlSite;

// The events of a web browser that an owner may watch.
class IWebExplorerEvents {
 public:
  virtual ~IWebExplorerEvents() = default;
  // Before every navigation of the page or of any frame in it, on the GUI thread, to a scheme a
  // view can show; again when the engine tells only with its answer that it is the page's own
  // (info.answered). Setting *cancel to true stops it.
  virtual void OnBeforeNavigate2(const std::u16string& url, const plat::NavigationInfo& info, bool* cancel) = 0;
  // A page asked for a new window, which the program never opens. True when the owner has
  // dealt with the address; false leaves it to the browser's own rule (OpenAskedAddress).
  virtual bool OnNewWindow3(const std::u16string& /*url*/, const plat::NavigationInfo& /*info*/) { return false; }
  // Whether the player can see the page now, beyond its window being shown (a page left
  // running out of sight cannot be seen). Page dialogs are shown only for a page in sight.
  virtual bool IsPageInSight() { return true; }
  // Whether the page may ask to fill the screen at all; asked once, as the browser is made.
  virtual bool AllowsPageFullscreen() { return false; }
  // Whether the page keeps to its pages (StaysOnItsPages): the engine is then asked to stop a
  // load of the page off them before it is sent. Asked once, as the browser is made.
  virtual bool KeepsToItsPages() { return false; }
  // The page asks to fill the screen (`enter`), or has left it. On asking, true when the owner
  // has made the view cover the whole monitor; false refuses, which is the default.
  virtual bool OnPageFullscreen(bool /*enter*/) { return false; }
};

// What page dialogs are captioned with: the program's product name, never a page's address.
extern const char16_t* const kPageDialogCaption;

// The address of a new window or a download goes to the player's default browser when the
// player asked for it (a click, a key) and it is http or https; anything else is dropped, so
// that no page can open a browser, a file or another program by itself.
void OpenAskedAddress(const std::u16string& address, bool userGesture);

// The program's views keep to their pages: a scheme a view cannot show is refused for the page
// and its frames alike (the browser does so itself), and the page itself goes nowhere but the
// publisher's hosts and the page hosts (IsPageAddress); frames may show any host (adverts, chat).
bool StaysOnItsPages(const std::u16string& address, const plat::NavigationInfo& info);
// An owner's first step: true, with *cancel set, for a navigation that leaves the pages; the
// address goes to the default browser when the player asked for it (OpenAskedAddress).
bool RefusedOffItsPages(const std::u16string& address, const plat::NavigationInfo& info, bool* cancel);

class CWebExplorer : private plat::WebViewHandler {
 public:
  CWebExplorer();
  ~CWebExplorer() override;
  CWebExplorer(const CWebExplorer&) = delete;
  CWebExplorer& operator=(const CWebExplorer&) = delete;

  // Creates the browser as control `id` of `parent`, in the parent's client coordinates, on a
  // site from the installed manager. `events` may be null (nobody watches). False when the
  // platform could not create it; the wrapper then stays inert.
  bool Create(plat::Window* parent, const plat::Rect& rect, int id, IWebExplorerEvents* events = nullptr,
              bool visible = true);
  // What the browser shows until its page has painted (0x00BBGGRR): the colour of its window
  // around it, so that a page that is still loading never shows as a white box. Given before
  // Create; white, as a plain browser, when never given.
  void SetBackgroundColor(uint32_t color) { m_background = color; }
  void DestroyWindow();
  bool HasWindow() const { return m_view != nullptr; }

  // Address and the four optional arguments (flags, target frame name, post data, headers),
  // each of which may be null. Loading starts and the call returns at once.
  void Navigate(const std::u16string& url, const plat::Variant* flags = nullptr,
                const plat::Variant* targetFrameName = nullptr, const plat::Variant* postData = nullptr,
                const plat::Variant* headers = nullptr);
  void Refresh();

  void MoveWindow(const plat::Rect& rect, bool repaint = true);
  void MoveWindow(int x, int y, int width, int height, bool repaint = true) {
    MoveWindow(plat::Rect{x, y, width, height}, repaint);
  }
  plat::Rect GetRect() const;
  void ShowWindow(bool visible);
  void SetFocus();
  // Ends the page's fullscreen, if it has one; the owner hears of it as the page leaving it.
  void LeaveFullscreen();

  plat::WebView* GetWebView() const { return m_view.get(); }
  CCustomControlSite* GetSite() const { return m_site.get(); }

 private:
  void OnBeforeNavigate(const std::u16string& address, const plat::NavigationInfo& info, bool* cancel) override;
  void OnNewWindow(const std::u16string& address, const plat::NavigationInfo& info) override;
  void OnDownload(const std::u16string& address, bool userGesture) override;
  void OnLoadFailed(const std::u16string& address, plat::LoadError error) override;
  void OnPageCrashed(const std::u16string& address) override;
  bool OnScriptDialog(const plat::ScriptDialog& dialog, std::u16string* text) override;
  bool OnAuthenticate(const std::u16string& address, std::u16string* user, std::u16string* password) override;
  bool OnEnterFullscreen() override;
  void OnLeaveFullscreen() override;
  // The player sees the page: its window is shown and not minimized, the view is shown, and
  // the owner has it in sight.
  bool PlayerSeesPage();

  std::unique_ptr<CCustomControlSite> m_site;
  plat::Window* m_pParent = nullptr;
  bool m_bVisible = false;
  // Cleared when the wrapper goes: a page dialog's nested run may outlive it.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  std::unique_ptr<plat::WebView> m_view;
  IWebExplorerEvents* m_pEvents = nullptr;
  // The address the error page stands for, until the next navigation: its 重试 names it without
  // the fragment, which a link to the page's own address would only scroll to.
  std::u16string m_failedAddress;
  uint32_t m_background = 0xFFFFFF;
  // When the page's process last ended unexpectedly, oldest first, within the last minute.
  std::vector<uint64_t> m_crashTimes;
};

// A page whose process ends this many times within kCrashWindowMs is not loaded again by itself.
constexpr size_t kCrashesBeforeGivingUp = 3;
constexpr uint64_t kCrashWindowMs = 60000;
