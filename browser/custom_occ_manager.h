// The control-container manager every web view's site comes from, and the site it makes: a
// site that answers the document host interface so that pages look like part of the program,
// not of a browser: no context menu, no 3-D border, no scroll bars, no browser user interface,
// no browser key but reloading (KeyUseOf), and the external object for page scripts.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <utility>

#include "platform/webview.h"

class CImpIDispatch;

// Where a site finds the external object it hands to pages: asked at each request, so the
// object may come into being after the manager; null when there is none.
using ExternalObjectSource = std::function<CImpIDispatch*()>;

// What becomes of a key before the page gets it. The views are pages of the program, not a
// browser: F5 and Ctrl+R load the page again, as the game window's 刷新 does; the engine's other
// browser keys (back and forward, zoom, find, print, open, save, a new window) do nothing at
// all; every other key is the page's, Backspace included (in a text field it deletes). A key's
// press decides for its release: the page gets both or neither (the modifiers may be up first).
enum class KeyUse {
  kPage,    // the page gets it
  kReload,  // the view loads its page again; the page never sees the key
  kInert,   // nobody gets it
};
KeyUse KeyUseOf(const plat::KeyMessage& key);

class CCustomControlSite {
 public:
  // The site of a control placed in `container`, handing out what `external` gives.
  explicit CCustomControlSite(plat::Window* container, ExternalObjectSource external = {})
      : m_pContainer(container) {
    m_xDocHostUIHandler.m_external = std::move(external);
  }
  virtual ~CCustomControlSite() = default;

  // The document host interface; its identity is the site's.
  class XDocHostUIHandler : public plat::DocHostUIHandler {
   public:
    ExternalObjectSource m_external;
    // Loads the view's page again; empty until the view exists.
    std::function<void()> m_reload;
    // The keys whose press nobody got, until their release.
    std::set<uint32_t> m_taken;

    plat::Result ShowContextMenu(uint32_t menuId, plat::Point screen) override;
    plat::Result GetHostInfo(plat::HostInfo* info) override;
    plat::Result ShowUI(uint32_t id) override;
    plat::Result HideUI() override;
    plat::Result UpdateUI() override;
    plat::Result EnableModeless(bool enable) override;
    plat::Result OnDocWindowActivate(bool activate) override;
    plat::Result OnFrameWindowActivate(bool activate) override;
    plat::Result ResizeBorder(const plat::Rect& border, bool frameWindow) override;
    plat::Result TranslateAccelerator(const plat::KeyMessage& key) override;
    plat::Result GetOptionKeyPath(std::u16string* path) override;
    plat::Result GetDropTarget() override;
    plat::Result GetExternal(plat::AutomationObject** external) override;
    plat::Result TranslateUrl(const std::u16string& url, std::u16string* translated) override;
    plat::Result FilterDataObject() override;
  };

  // The site's interface map: the document host interface, for the page to ask.
  virtual plat::DocHostUIHandler* GetDocHostUIHandler() { return &m_xDocHostUIHandler; }
  plat::Window* GetContainer() const { return m_pContainer; }
  // What the reload keys do: the owner's own reload of the view.
  void SetReload(std::function<void()> reload) { m_xDocHostUIHandler.m_reload = std::move(reload); }

 private:
  plat::Window* m_pContainer;
  XDocHostUIHandler m_xDocHostUIHandler;
};

class CCustomOccManager {
 public:
  // Every site it makes hands out what `external` gives (the application's external object).
  explicit CCustomOccManager(ExternalObjectSource external = {}) : m_external(std::move(external)) {}
  virtual ~CCustomOccManager() = default;

  // A new site for a control in `container`, owned by the caller from then on; null when it
  // cannot be allocated.
  virtual CCustomControlSite* CreateSite(plat::Window* container);

 private:
  ExternalObjectSource m_external;
};

// Makes `manager` the source of the sites of every web view created from now on.
void EnableControlContainer(CCustomOccManager* manager);
CCustomOccManager* ControlContainerManager();
