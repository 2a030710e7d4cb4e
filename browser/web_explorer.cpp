#include "browser/web_explorer.h"

#include "browser/custom_occ_manager.h"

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
