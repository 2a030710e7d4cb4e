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

// Windows virtual-key codes of the keys the rule names.
namespace vk {
constexpr uint32_t kHome = 0x24, kLeft = 0x25, kRight = 0x27, kZero = 0x30, kNumpadZero = 0x60;
constexpr uint32_t kAdd = 0x6B, kSubtract = 0x6D, kF3 = 0x72, kF5 = 0x74, kPlus = 0xBB, kMinus = 0xBD;
constexpr uint32_t kBrowserBack = 0xA6, kBrowserRefresh = 0xA8, kBrowserHome = 0xAC;
}  // namespace vk

KeyUse KeyUseOf(const plat::KeyMessage& key) {
  const bool control = key.control && !key.alt;
  if ((key.key == vk::kF5 && !key.alt) || (key.key == 'R' && control) || key.key == vk::kBrowserRefresh)
    return KeyUse::kReload;
  if (key.key >= vk::kBrowserBack && key.key <= vk::kBrowserHome) return KeyUse::kInert;
  // Back, forward and the home page.
  if (key.alt && !key.control && (key.key == vk::kLeft || key.key == vk::kRight || key.key == vk::kHome))
    return KeyUse::kInert;
  if (control) {
    switch (key.key) {
      case vk::kPlus: case vk::kMinus: case vk::kZero: case vk::kAdd: case vk::kSubtract: case vk::kNumpadZero:
      case 'F': case 'P': case 'N': case 'O': case 'L': case 'S':
        return KeyUse::kInert;
      default:
        break;
    }
  }
  if (key.key == vk::kF3 && !key.control && !key.alt) return KeyUse::kInert;  // find
  return KeyUse::kPage;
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
plat::Result Handler::TranslateAccelerator(const plat::KeyMessage& key) {
  if (!key.pressed) return m_taken.erase(key.key) ? plat::kOk : plat::kFalse;
  KeyUse use = KeyUseOf(key);
  if (use == KeyUse::kPage) {
    m_taken.erase(key.key);
    return plat::kFalse;
  }
  m_taken.insert(key.key);
  if (use == KeyUse::kReload && m_reload) m_reload();
  return plat::kOk;
}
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
