// The game window: a borderless top-level dialog, maximized over the work area, with the game
// page in a web browser under a 40-pixel black band that holds the toolbar and the server label.
// It replaces the missing system frame with mouse handling of its own (a press moves it, the
// edges resize it, a double-click toggles maximized) and carries the boss key.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "browser/web_explorer.h"
#include "buttons.h"
#include "controls/image_button.h"
#include "controls/s_text.h"
#include "game/login_text.h"
#include "platform/graphics.h"
#include "platform/window.h"
#include "res/dialogs.h"

// Dialog template 174 and its controls.
constexpr int kGameTemplateId = dialogs::kGameDialog.id;
constexpr int kGameBrowserId = 1000;
constexpr int kGameLabelId = 1005;
constexpr uint32_t kGameLabelStyle = 0x50020000;  // WS_CHILD | WS_VISIBLE | WS_GROUP, no notify

// The server label's place in the game window's client area, in pixels.
plat::Rect ServerLabelRect();
// Gives `label` the server label's colours, font and text for `serverId`, as the game window's
// start-up does (the desktop checks draw the same label to compare the screen with).
void StyleServerLabel(CSText& label, const std::u16string& serverId);

// Toolbar commands (and the logo's id), one per button of res/buttons.json.
#define VELMORA_TOOLBAR_ID(constant, id, ...) constexpr int constant = id;
VELMORA_TOOLBAR_BUTTONS(VELMORA_TOOLBAR_ID)
#undef VELMORA_TOOLBAR_ID

class CGameDialog : public plat::WindowHandler, public IWebExplorerEvents {
  // First, so that it goes last: the controls below live in it.
  std::unique_ptr<plat::Window> m_window;
  CGameDialog** m_ppOwnerPointer = nullptr;

 public:
  CGameDialog();
  ~CGameDialog() override;
  CGameDialog(const CGameDialog&) = delete;
  CGameDialog& operator=(const CGameDialog&) = delete;

  // Makes the window from template 174, owned by `parent` (the login dialog), and runs the
  // start-up: the program's icon, top-level with its own taskbar button, maximized over the work area, toolbar,
  // boss key, focus to the page, the server label. m_szServerId and m_szAccount must be set
  // first. The window is shown by the start-up. False when no window could be made.
  // With a `startAddress` the page goes there first of all, as soon as its view has the size
  // it keeps once the window is maximized; the rest of the start-up runs while it loads.
  bool Create(plat::Window* parent, const std::u16string& startAddress = std::u16string());
  plat::Window* GetWindow() const { return m_window.get(); }

  // Releases the toolbar and the boss key, then destroys the window (the object stays).
  virtual bool DestroyWindow();

  // `*pointer` is set to null when this object is deleted, or when its exit command has taken
  // the window down (the object then deletes itself once the event loop is back), so that an
  // owner's pointer to the game window never outlives it.
  void SetOwnerPointer(CGameDialog** pointer) { m_ppOwnerPointer = pointer; }

  // Places the browser at (2, 40, width - 4, height - 42) and the toolbar buttons in their rows
  // against the right edge.
  void LayoutControls(int width, int height);
  // The ten toolbar buttons, once, by the start-up.
  void CreateToolbar();

  // plat::WindowHandler
  void OnCreate(plat::Window& window) override;
  void OnSize(plat::SizeType type, int width, int height) override;
  void OnMouse(const plat::MouseEvent& event) override;
  void OnCaptureLost() override;
  void OnCommand(int id) override;
  void OnHotkey(int id) override;
  const plat::Brush* OnControlColor(plat::ControlColors& colors) override;
  plat::MouseKind TranslateMouse(plat::MouseKind kind) override;
  // Enter, Esc and the close request never close the game window.
  void OnOK() override {}
  void OnCancel() override {}

  // IWebExplorerEvents. The game page keeps to the publisher's pages as the landing page does: a
  // chat frame that sends the page to its own host does not put it inside the game window.
  void OnBeforeNavigate2(const std::u16string& url, const plat::NavigationInfo& info, bool* cancel) override {
    RefusedOffItsPages(url, info, cancel);
  }
  bool KeepsToItsPages() override { return true; }
  // The game page may fill the monitor: the window goes fullscreen and the page covers it, the
  // toolbar and the frame out of sight; leaving puts back the window and the layout as they were.
  bool AllowsPageFullscreen() override { return true; }
  bool OnPageFullscreen(bool enter) override;

  // Shows or hides the game window as the boss key, 隐藏 and the notification icon do: a
  // fullscreen page leaves its fullscreen first, so that the window comes back as the player
  // had it around the page.
  void ToggleShown();

  // Frame state.
  int m_nResizeMode = 0;
  bool m_bResizing = false;
  plat::Point m_ptAnchor;
  std::unique_ptr<plat::Brush> m_hBackgroundBrush;
  plat::Rect m_rcClient;  // {0, 0, W, H} as last stored
  bool m_bMaximized = false;
  bool m_bHotkeyRegistered = false;
  bool m_bFullscreen = false;  // the page fills the monitor

  // The toolbar, in creation order, by the members' names in the table.
#define VELMORA_TOOLBAR_MEMBER(constant, id, member, ...) std::unique_ptr<CImageButton> member;
  VELMORA_TOOLBAR_BUTTONS(VELMORA_TOOLBAR_MEMBER)
#undef VELMORA_TOOLBAR_MEMBER

  CSText m_label;
  CWebExplorer m_browser;
  std::u16string m_szServerId;  // at most 99 units, empty when absent
  std::u16string m_szAccount;   // likewise

 private:
  void ToggleMaximized();
  void LeavePageFullscreen();
  void OnTopUp();
  void OnExit();
  void OnBossKey();
  void OnClearCache();
};
