// The login dialog: a borderless popup glued over the launcher's centre panel that shows the
// publisher's landing page. It watches every navigation of that page; when the page heads for
// the game start address it cancels it and hands the game over to a game window of its own.
#pragma once
#include <memory>
#include <string>

#include "browser/web_explorer.h"
#include "platform/graphics.h"
#include "platform/window.h"
#include "res/dialogs.h"

class CQuorvelDlg;

// Dialog template 154 and its one control, the page, which the dialog makes itself.
constexpr int kBrowserTemplateId = dialogs::kLoginDialog.id;
constexpr int kLoginBrowserId = 1000;

// The launcher's picture where the login dialog covers it, on average (0x00BBGGRR): what the
// login page shows until it has painted, so that the dialog looks like part of the picture
// while the page loads rather than a white box on it.
constexpr uint32_t kLoginPageGround = 0x130C10;

// How far the launcher and the login dialog step aside once the game window has opened.
constexpr int kOutOfSightShift = 2000;

class CBrowserDlg : public plat::WindowHandler, public IWebExplorerEvents {
 public:
  CBrowserDlg();
  ~CBrowserDlg() override;
  CBrowserDlg(const CBrowserDlg&) = delete;
  CBrowserDlg& operator=(const CBrowserDlg&) = delete;

  // Makes the dialog's window, hidden, owned by `parent`; the landing page starts inside.
  bool Create(plat::Window* parent);
  // Takes the window down, and with it the game window that it owns if one is still open.
  virtual bool DestroyWindow();
  // Deletes the game window that this dialog handed the game to, if it is still open.
  void DeleteGameWindow();
  plat::Window* GetWindow() const { return m_pWnd; }

  // plat::WindowHandler
  void OnCreate(plat::Window& window) override;
  void OnSize(plat::SizeType type, int width, int height) override;
  const plat::Brush* OnControlColor(plat::ControlColors& colors) override;
  // Enter, Esc and the close request never close the login dialog.
  void OnOK() override {}
  void OnCancel() override {}

  // IWebExplorerEvents: every navigation of the page and of its frames alike.
  void OnBeforeNavigate2(const std::u16string& url, const plat::NavigationInfo& info, bool* cancel) override;
  // A new window for the game start address is taken as a navigation of the page; every other
  // one is left to the browser's own rule.
  bool OnNewWindow3(const std::u16string& url, const plat::NavigationInfo& info) override;
  // Once the game has its own window the landing page runs on out of sight.
  bool IsPageInSight() override { return !m_bHandedOff; }
  bool KeepsToItsPages() override { return true; }

  CWebExplorer m_loginBrowser;
  std::unique_ptr<plat::Brush> m_hBlackBrush;
  CQuorvelDlg* m_pLauncher = nullptr;  // not owned; set by the launcher once it has placed us

 private:
  bool OnInitDialog();
  // Steps 5 to 13 of a login: the game window opens and the launcher steps out of sight.
  void HandOff(const std::u16string& address);
  static bool StartsTheGame(const std::u16string& url);

  plat::Window* m_pWnd = nullptr;
  std::unique_ptr<plat::Window> m_window;
  // The game has been handed over once; later game start addresses never open another window.
  bool m_bHandedOff = false;
};
