// Fake platform: web views that record what the program does to them and let a test raise the
// pre-navigation event and ask the document host what a page would ask.
#pragma once
#include <string>
#include <vector>

#include "platform/webview.h"

namespace fake {

class FakeWebView : public plat::WebView {
 public:
  FakeWebView(const plat::WebViewParams& params, plat::WebViewHandler* handler);
  ~FakeWebView() override;

  int Id() const override { return m_params.id; }
  void Move(const plat::Rect& rect, bool repaint) override;
  plat::Rect GetRect() const override { return m_rect; }
  void Show(bool visible) override;
  void Focus() override;
  void Navigate(const std::u16string& address, const plat::Variant* flags, const plat::Variant* targetFrameName,
                const plat::Variant* postData, const plat::Variant* headers) override;
  void Refresh() override;
  void ShowPage(const std::string& html, const std::u16string& address) override;
  void Raise() override;
  // Recorded; the page's fullscreen, if any, ends with OnLeaveFullscreen.
  void LeaveFullscreen() override;

  // A mouse button event on the page: what the page gets after the top-level dialog around the
  // view has seen it.
  plat::MouseKind PageMouse(plat::MouseKind kind) const;

  // What the view's page would see: the pre-navigation event with its cancel flag as the
  // handler left it. Without `info`, as WebKit first tells of a navigation: no word of whether it
  // is the page's own or a frame's, nor of a gesture; sent by a page of the portal's.
  bool RaiseBeforeNavigate(const std::u16string& address);
  bool RaiseBeforeNavigate(const std::u16string& address, const plat::NavigationInfo& info);
  // The view's other events, as the engine would raise them; a new window as one of the portal's
  // pages asks for it.
  void RaiseNewWindow(const std::u16string& address, bool userGesture);
  void RaiseNewWindow(const std::u16string& address, const plat::NavigationInfo& info);
  void RaiseDownload(const std::u16string& address, bool userGesture);
  void RaiseLoadFailed(const std::u16string& address, plat::LoadError error);
  void RaisePageCrashed(const std::u16string& address);
  // A page's script dialog and what the page's script got back.
  struct DialogAnswer {
    bool ok = false;
    std::u16string text;
  };
  DialogAnswer RaiseScriptDialog(const plat::ScriptDialog& dialog);
  bool RaiseAuthenticate(const std::u16string& address, std::u16string* user, std::u16string* password);
  // The page asks for fullscreen: true when it was given it.
  bool RaiseEnterFullscreen();
  // The engine ends the page's fullscreen by itself (the player's Esc, the page's exit request).
  void RaiseLeaveFullscreen();
  bool fullscreen() const { return m_fullscreen; }

  // The page ShowPage last gave the view; empty when none.
  const std::string& shownPage() const { return m_shownPage; }

  const plat::WebViewParams& params() const { return m_params; }
  plat::DocHostUIHandler* host() const { return m_params.host; }
  bool visible() const { return m_visible; }

 private:
  plat::WebViewParams m_params;
  plat::WebViewHandler* m_handler;
  plat::Rect m_rect;
  bool m_visible;
  std::string m_shownPage;
  bool m_fullscreen = false;
};

// The live web views, oldest first.
std::vector<FakeWebView*>& WebViews();

// How a recorded call shows an optional argument: "null", "empty", "i4:<n>" or "str:<text>".
std::string VariantText(const plat::Variant* value);

}  // namespace fake
