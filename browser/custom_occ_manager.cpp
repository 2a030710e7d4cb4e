#include "browser/custom_occ_manager.h"

#include <new>

#include "browser/imp_idispatch.h"

namespace {
CCustomOccManager* g_occManager = nullptr;
}

void EnableControlContainer(CCustomOccManager* manager) { g_occManager = manager; }
CCustomOccManager* ControlContainerManager() { return g_occManager; }

CCustomControlSite* CCustomOccManager::CreateSite(plat::Window* container) {
  return new (std::nothrow) CCustomControlSite(container, m_external);
}

using Handler = CCustomControlSite::XDocHostUIHandler;

// The document takes the menu as shown by the host, so none is shown.
plat::Result Handler::ShowContextMenu(uint32_t, plat::Point) { return plat::kOk; }

plat::Result Handler::GetHostInfo(plat::HostInfo* info) {
  info->flags = plat::kHostNo3dBorder | plat::kHostScrollNo;
  info->doubleClick = plat::kHostDoubleClickDefault;
  return plat::kOk;
}

// The host takes over the user interface and shows none.
plat::Result Handler::ShowUI(uint32_t) { return plat::kOk; }
plat::Result Handler::HideUI() { return plat::kOk; }
plat::Result Handler::UpdateUI() { return plat::kOk; }
plat::Result Handler::EnableModeless(bool) { return plat::kNotImplemented; }
plat::Result Handler::OnDocWindowActivate(bool) { return plat::kNotImplemented; }
plat::Result Handler::OnFrameWindowActivate(bool) { return plat::kNotImplemented; }
plat::Result Handler::ResizeBorder(const plat::Rect&, bool) { return plat::kNotImplemented; }
// Every keystroke goes on to the page.
plat::Result Handler::TranslateAccelerator(const plat::KeyMessage&) { return plat::kFalse; }
plat::Result Handler::GetOptionKeyPath(std::u16string*) { return plat::kNotImplemented; }
plat::Result Handler::GetDropTarget() { return plat::kNotImplemented; }

// Each call hands out one more reference. The external object exists from before any web view
// until the application's exit, after every window is gone; a view made outside that span gets
// no external object rather than a null one.
plat::Result Handler::GetExternal(plat::AutomationObject** external) {
  CImpIDispatch* object = m_external ? m_external() : nullptr;
  if (object == nullptr) return plat::kNotImplemented;
  object->AddRef();
  *external = object;
  return plat::kOk;
}

plat::Result Handler::TranslateUrl(const std::u16string&, std::u16string*) { return plat::kNotImplemented; }
plat::Result Handler::FilterDataObject() { return plat::kNotImplemented; }
