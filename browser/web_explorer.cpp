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

void CWebExplorer::OnBeforeNavigate(const std::u16string& address, bool* cancel) {
  if (m_pEvents) m_pEvents->OnBeforeNavigate2(address, cancel);
}

void CWebExplorer::OnNewWindow(const std::u16string& address, bool userGesture) {
  if (m_pEvents && m_pEvents->OnNewWindow3(address, userGesture)) return;
  OpenAskedAddress(address, userGesture);
}

void CWebExplorer::OnDownload(const std::u16string& address, bool userGesture) {
  OpenAskedAddress(address, userGesture);
}

void CWebExplorer::OnLoadFailed(const std::u16string& address, plat::LoadError error) {
  if (m_view) m_view->ShowPage(ErrorPageHtml(address, ProblemOf(error)), address);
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
}
