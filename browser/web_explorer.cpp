#include "browser/web_explorer.h"

#include <algorithm>

#include "browser/custom_occ_manager.h"
#include "browser/error_page.h"
#include "portal/portal_links.h"
#include "portal/publisher_hosts.h"
#include "platform/system.h"

void OpenAskedAddress(const std::u16string& address, bool userGesture) {
  if (userGesture && IsWebAddress(address)) OpenInDefaultBrowser(address);
}

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

std::u16string SchemeOf(const std::u16string& address) {
  size_t colon = address.find(u':');
  std::u16string scheme;
  if (colon == std::u16string::npos) return scheme;
  for (size_t i = 0; i < colon; ++i) scheme += Lower(address[i]);
  return scheme;
}

// What the engines show themselves; any other scheme (mailto:, a program's own) only leaves the
// engine's text that it cannot.
bool ViewCanShow(const std::u16string& scheme) {
  static const char16_t* const kSchemes[] = {u"http", u"https", u"about", u"data", u"blob", u"javascript", u"file"};
  for (const char16_t* known : kSchemes)
    if (scheme == known) return true;
  return false;
}

}  // namespace

// An http or https address whose host cannot be read for certain is no page of the publisher's.
bool StaysOnItsPages(const std::u16string& address, const plat::NavigationInfo& info) {
  std::u16string scheme = SchemeOf(address);
  if (!ViewCanShow(scheme)) return false;
  if (!info.topLevel || (scheme != u"http" && scheme != u"https")) return true;
  return IsPageAddress(address);
}

bool RefusedOffItsPages(const std::u16string& address, const plat::NavigationInfo& info, bool* cancel) {
  if (StaysOnItsPages(address, info)) return false;
  *cancel = true;
  OpenAskedAddress(address, info.userGesture);
  return true;
}

CWebExplorer::CWebExplorer() = default;

CWebExplorer::~CWebExplorer() { DestroyWindow(); }

bool CWebExplorer::Create(plat::Window* parent, const plat::Rect& rect, int id, IWebExplorerEvents* events,
                          bool visible) {
  DestroyWindow();
  m_pEvents = events;
  CCustomOccManager* manager = ControlContainerManager();
  if (manager) m_site.reset(manager->CreateSite(parent));
  plat::WebViewParams params;
  params.parent = parent;
  params.id = id;
  params.rect = rect;
  params.visible = visible;
  params.host = m_site ? m_site->GetDocHostUIHandler() : nullptr;
  params.background = m_background;
  m_view = plat::WebView::Create(params, this);
  if (!m_view) m_site.reset();
  if (m_site) m_site->SetReload([this] { Refresh(); });
  return m_view != nullptr;
}

void CWebExplorer::DestroyWindow() {
  // The view goes first: its page may still ask the site until it is closed.
  m_view.reset();
  m_site.reset();
}

void CWebExplorer::Navigate(const std::u16string& url, const plat::Variant* flags,
                            const plat::Variant* targetFrameName, const plat::Variant* postData,
                            const plat::Variant* headers) {
  if (m_view) m_view->Navigate(url, flags, targetFrameName, postData, headers);
}

void CWebExplorer::Refresh() {
  if (m_view) m_view->Refresh();
}

void CWebExplorer::MoveWindow(const plat::Rect& rect, bool repaint) {
  if (m_view) m_view->Move(rect, repaint);
}

plat::Rect CWebExplorer::GetRect() const { return m_view ? m_view->GetRect() : plat::Rect(); }

void CWebExplorer::ShowWindow(bool visible) {
  if (m_view) m_view->Show(visible);
}

void CWebExplorer::SetFocus() {
  if (m_view) m_view->Focus();
}

void CWebExplorer::OnBeforeNavigate(const std::u16string& address, const plat::NavigationInfo& info, bool* cancel) {
  // The page the error page is written into (about:blank on Windows) keeps it.
  if (!m_failedAddress.empty() && IsWebAddress(address)) {
    std::u16string failed;
    failed.swap(m_failedAddress);
    if (address != failed && address == RetryAddress(failed)) {
      *cancel = true;
      Navigate(failed);
      return;
    }
  }
  // An engine's own page saying it cannot show the address would have no way back.
  if (!ViewCanShow(SchemeOf(address))) {
    *cancel = true;
    return;
  }
  if (m_pEvents) m_pEvents->OnBeforeNavigate2(address, info, cancel);
}

void CWebExplorer::OnNewWindow(const std::u16string& address, const plat::NavigationInfo& info) {
  if (m_pEvents && m_pEvents->OnNewWindow3(address, info)) return;
  OpenAskedAddress(address, info.userGesture);
}

void CWebExplorer::OnDownload(const std::u16string& address, bool userGesture) {
  OpenAskedAddress(address, userGesture);
}

void CWebExplorer::OnLoadFailed(const std::u16string& address, plat::LoadError error) {
  if (!m_view) return;
  m_view->ShowPage(ErrorPageHtml(address, ProblemOf(error)), address);
  m_failedAddress = address;
}

// A page that crashes its process at once would otherwise be loaded again forever.
void CWebExplorer::OnPageCrashed(const std::u16string& address) {
  if (!m_view) return;
  uint64_t now = plat::MonotonicMilliseconds();
  m_crashTimes.erase(std::remove_if(m_crashTimes.begin(), m_crashTimes.end(),
                                    [now](uint64_t t) { return now - t >= kCrashWindowMs; }),
                     m_crashTimes.end());
  m_crashTimes.push_back(now);
  if (m_crashTimes.size() < kCrashesBeforeGivingUp) {
    m_view->Refresh();
    return;
  }
  // The player's retry starts the count afresh.
  m_crashTimes.clear();
  m_view->ShowPage(ErrorPageHtml(address, PageProblem::kCrashes), address);
  m_failedAddress = address;
}
