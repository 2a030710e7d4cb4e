// Fake platform: web views.
#include "platform/fake/fake_webview.h"

#include <algorithm>

#include "platform/fake/fake.h"
#include "platform/text.h"
#include "portal/portal_links.h"

namespace fake {

namespace {
std::string RectText(const plat::Rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}
}  // namespace

std::vector<FakeWebView*>& WebViews() {
  static std::vector<FakeWebView*> views;
  return views;
}

std::string VariantText(const plat::Variant* value) {
  if (value == nullptr) return "null";
  switch (value->type) {
    case plat::VarType::kEmpty: return "empty";
    case plat::VarType::kI4: return "i4:" + std::to_string(value->number);
    case plat::VarType::kString: return "str:" + plat::ToUtf8(value->text);
  }
  return "?";
}

FakeWebView::FakeWebView(const plat::WebViewParams& params, plat::WebViewHandler* handler)
    : m_params(params), m_handler(handler), m_rect(params.rect), m_visible(params.visible) {
  Calls().push_back("WebView.Create id=" + std::to_string(params.id) + " parent=" +
                    std::to_string(params.parent ? params.parent->Id() : 0) + " " + RectText(params.rect) +
                    (params.visible ? " visible" : " hidden") + (params.host ? " host" : " no-host"));
  WebViews().push_back(this);
}

FakeWebView::~FakeWebView() {
  Calls().push_back("WebView.Destroy id=" + std::to_string(m_params.id));
  auto& all = WebViews();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void FakeWebView::Move(const plat::Rect& rect, bool repaint) {
  Calls().push_back("WebView.Move id=" + std::to_string(m_params.id) + " " + RectText(rect) +
                    (repaint ? " repaint" : ""));
  m_rect = rect;
}

void FakeWebView::Show(bool visible) {
  Calls().push_back("WebView.Show id=" + std::to_string(m_params.id) + (visible ? " 1" : " 0"));
  m_visible = visible;
}

void FakeWebView::Focus() { Calls().push_back("WebView.Focus id=" + std::to_string(m_params.id)); }

void FakeWebView::Navigate(const std::u16string& address, const plat::Variant* flags,
                           const plat::Variant* targetFrameName, const plat::Variant* postData,
                           const plat::Variant* headers) {
  Calls().push_back("WebView.Navigate id=" + std::to_string(m_params.id) + " " + plat::ToUtf8(address) + " " +
                    VariantText(flags) + "," + VariantText(targetFrameName) + "," + VariantText(postData) + "," +
                    VariantText(headers));
}

void FakeWebView::Refresh() { Calls().push_back("WebView.Refresh id=" + std::to_string(m_params.id)); }

void FakeWebView::ShowPage(const std::string& html, const std::u16string& address) {
  Calls().push_back("WebView.ShowPage id=" + std::to_string(m_params.id) + " " + plat::ToUtf8(address));
  m_shownPage = html;
}

void FakeWebView::Raise() { Calls().push_back("WebView.Raise id=" + std::to_string(m_params.id)); }

void FakeWebView::LeaveFullscreen() {
  Calls().push_back("WebView.LeaveFullscreen id=" + std::to_string(m_params.id));
  if (!m_fullscreen) return;
  m_fullscreen = false;
  if (m_handler) m_handler->OnLeaveFullscreen();
}

plat::MouseKind FakeWebView::PageMouse(plat::MouseKind kind) const {
  auto* top = static_cast<FakeWindow*>(m_params.parent);
  while (top && top->params().kind != plat::WindowKind::kDialog && top->params().parent)
    top = static_cast<FakeWindow*>(top->params().parent);
  return top && top->handler() ? top->handler()->TranslateMouse(kind) : kind;
}

namespace {
plat::NavigationInfo FromThePortal(bool topLevel, bool userGesture) {
  plat::NavigationInfo info;
  info.initiator = PortalBaseAddress() + u"/";
  info.topLevel = topLevel;
  info.userGesture = userGesture;
  return info;
}
}  // namespace

bool FakeWebView::RaiseBeforeNavigate(const std::u16string& address) {
  return RaiseBeforeNavigate(address, FromThePortal(false, false));
}

bool FakeWebView::RaiseBeforeNavigate(const std::u16string& address, const plat::NavigationInfo& info) {
  bool cancel = false;
  if (m_handler) m_handler->OnBeforeNavigate(address, info, &cancel);
  return cancel;
}

void FakeWebView::RaiseNewWindow(const std::u16string& address, bool userGesture) {
  RaiseNewWindow(address, FromThePortal(false, userGesture));
}

void FakeWebView::RaiseNewWindow(const std::u16string& address, const plat::NavigationInfo& info) {
  if (m_handler) m_handler->OnNewWindow(address, info);
}

void FakeWebView::RaiseDownload(const std::u16string& address, bool userGesture) {
  if (m_handler) m_handler->OnDownload(address, userGesture);
}

void FakeWebView::RaiseLoadFailed(const std::u16string& address, plat::LoadError error) {
  if (m_handler) m_handler->OnLoadFailed(address, error);
}

void FakeWebView::RaisePageCrashed(const std::u16string& address) {
  if (m_handler) m_handler->OnPageCrashed(address);
}

FakeWebView::DialogAnswer FakeWebView::RaiseScriptDialog(const plat::ScriptDialog& dialog) {
  DialogAnswer answer;
  if (m_handler) answer.ok = m_handler->OnScriptDialog(dialog, &answer.text);
  return answer;
}

bool FakeWebView::RaiseAuthenticate(const std::u16string& address, std::u16string* user, std::u16string* password) {
  return m_handler && m_handler->OnAuthenticate(address, user, password);
}

bool FakeWebView::RaiseEnterFullscreen() {
  m_fullscreen = m_handler && m_handler->OnEnterFullscreen();
  return m_fullscreen;
}

void FakeWebView::RaiseLeaveFullscreen() {
  m_fullscreen = false;
  if (m_handler) m_handler->OnLeaveFullscreen();
}

}  // namespace fake

namespace plat {

std::unique_ptr<WebView> WebView::Create(const WebViewParams& params, WebViewHandler* handler) {
  return std::make_unique<fake::FakeWebView>(params, handler);
}

}  // namespace plat
