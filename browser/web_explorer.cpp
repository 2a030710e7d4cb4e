#include "browser/web_explorer.h"

#include "brand_config.h"

#include <algorithm>

#include "browser/custom_occ_manager.h"
#include "browser/error_page.h"
#include "portal/portal_links.h"
#include "portal/publisher_hosts.h"
#include "platform/shell.h"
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

const char16_t* const kPageDialogCaption = brand::kProduct;

namespace {
// Engines no longer show a page's own text before it is left, which could only mislead.
const char16_t* const kLeavePageText = brand::text::kPageLeaveQuestion;
const char16_t* const kAuthenticationText = brand::text::kPageAuthentication;
}  // namespace

CWebExplorer::CWebExplorer() = default;

CWebExplorer::~CWebExplorer() {
  *m_alive = false;
  DestroyWindow();
}

bool CWebExplorer::Create(plat::Window* parent, const plat::Rect& rect, int id, IWebExplorerEvents* events,
                          bool visible) {
  DestroyWindow();
  m_pEvents = events;
  m_pParent = parent;
  m_bVisible = visible;
  CCustomOccManager* manager = ControlContainerManager();
  if (manager) m_site.reset(manager->CreateSite(parent));
  plat::WebViewParams params;
  params.parent = parent;
  params.id = id;
  params.rect = rect;
  params.visible = visible;
  params.host = m_site ? m_site->GetDocHostUIHandler() : nullptr;
  params.background = m_background;
  params.fullscreen = events && events->AllowsPageFullscreen();
  // The engine's own stop comes before the first request reaches another host, with its
  // cookies, where the event may come only with the answer.
  if (events && events->KeepsToItsPages())
    for (const PageHostRule& rule : PageHostRules())
      params.pageHosts.push_back({rule.scheme, rule.host, rule.subdomains, rule.port});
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
  m_bVisible = visible;
  if (m_view) m_view->Show(visible);
}

void CWebExplorer::LeaveFullscreen() {
  if (m_view) m_view->LeaveFullscreen();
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

bool CWebExplorer::PlayerSeesPage() {
  if (!m_view || !m_bVisible || !m_pParent) return false;
  if (!m_pParent->IsVisible() || m_pParent->IsMinimised()) return false;
  return !m_pEvents || m_pEvents->IsPageInSight();
}

// A dialog is the player's to answer only when it comes from what the player sees: the page
// itself, or a frame of the publisher's. An advert frame's box would speak with the program's
// voice (and a prompt would send what the player types to the advert), and a page out of sight
// would ask a question nobody sees: each gets its default answer at once.
bool CWebExplorer::OnScriptDialog(const plat::ScriptDialog& dialog, std::u16string* text) {
  if (!dialog.topFrame && !IsPublisherAddress(dialog.frameAddress)) return false;
  if (!PlayerSeesPage()) return false;
  std::shared_ptr<bool> alive = m_alive;
  bool ok = false;
  switch (dialog.kind) {
    case plat::ScriptDialogKind::kAlert:
      plat::ShowMessageBox(m_pParent, dialog.message, kPageDialogCaption, plat::MessageButtons::Ok);
      ok = true;
      break;
    case plat::ScriptDialogKind::kConfirm:
      ok = plat::ShowMessageBox(m_pParent, dialog.message, kPageDialogCaption, plat::MessageButtons::OkCancel) ==
           plat::kAnswerOk;
      break;
    case plat::ScriptDialogKind::kBeforeUnload:
      ok = plat::ShowMessageBox(m_pParent, kLeavePageText, kPageDialogCaption, plat::MessageButtons::OkCancel) ==
           plat::kAnswerOk;
      break;
    case plat::ScriptDialogKind::kPrompt: {
      std::vector<plat::InputField> fields{{u"", dialog.defaultText, false}};
      ok = plat::ShowInputBox(m_pParent, dialog.message, kPageDialogCaption, &fields);
      if (ok && text) *text = fields[0].value;
      break;
    }
  }
  // The box's run may have ended the page (the program quit meanwhile): nobody is left to answer.
  return *alive && ok;
}

// The server that asks is all that is known of the request: only the publisher's may ask the
// player, and only while the player sees the page.
bool CWebExplorer::OnAuthenticate(const std::u16string& address, std::u16string* user, std::u16string* password) {
  if (!IsPublisherAddress(address) || !PlayerSeesPage()) return false;
  std::shared_ptr<bool> alive = m_alive;
  std::vector<plat::InputField> fields{{brand::text::kPageUser, u"", false}, {brand::text::kPagePassword, u"", true}};
  if (!plat::ShowInputBox(m_pParent, kAuthenticationText, kPageDialogCaption, &fields) || !*alive) return false;
  if (user) *user = fields[0].value;
  if (password) *password = fields[1].value;
  return true;
}

bool CWebExplorer::OnEnterFullscreen() { return m_pEvents && PlayerSeesPage() && m_pEvents->OnPageFullscreen(true); }

void CWebExplorer::OnLeaveFullscreen() {
  if (m_pEvents) m_pEvents->OnPageFullscreen(false);
}
