#include "launcher/browser_dlg.h"

#include "brand_config.h"
#include "portal/portal_links.h"
#include "game/game_dialog.h"
#include "launcher/game_start_address.h"
#include "launcher/quorvel_dlg.h"
#include "portal/publisher_hosts.h"
#include "platform/dialog_units.h"

CBrowserDlg::CBrowserDlg() = default;

CBrowserDlg::~CBrowserDlg() { DestroyWindow(); }

bool CBrowserDlg::Create(plat::Window* parent) {
  DestroyWindow();
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.parent = parent;
  params.id = kBrowserTemplateId;
  plat::Point size = plat::DialogUnitsToPixels(dialogs::kLoginDialog.width, dialogs::kLoginDialog.height,
                                                dialogs::kLoginDialog.fontPoints);
  params.rect = {0, 0, size.x, size.y};
  params.visible = false;
  m_window = plat::Window::Create(params, this);
  if (!m_window) m_pWnd = nullptr;
  return m_window != nullptr;
}

void CBrowserDlg::OnCreate(plat::Window& window) {
  m_pWnd = &window;
  OnInitDialog();
}

bool CBrowserDlg::OnInitDialog() {
  // The page sits where the template puts its control until the first size change makes it
  // fill the dialog.
  plat::Point at = plat::DialogUnitsToPixels(40, 39, dialogs::kLoginDialog.fontPoints);
  plat::Point size = plat::DialogUnitsToPixels(302, 152, dialogs::kLoginDialog.fontPoints);
  m_loginBrowser.SetBackgroundColor(kLoginPageGround);
  m_loginBrowser.Create(m_pWnd, {at.x, at.y, size.x, size.y}, kLoginBrowserId, this);
  m_hBlackBrush = plat::Brush::Create(0x000000);
  m_loginBrowser.Navigate(LandingPageAddress());
  return true;
}

void CBrowserDlg::OnSize(plat::SizeType type, int width, int height) {
  if (type == plat::SizeType::kMinimized || !m_loginBrowser.HasWindow()) return;
  m_loginBrowser.MoveWindow(0, 0, width, height, true);
}

const plat::Brush* CBrowserDlg::OnControlColor(plat::ControlColors& /*colors*/) { return m_hBlackBrush.get(); }

void CBrowserDlg::OnBeforeNavigate2(const std::u16string& url, const plat::NavigationInfo& info, bool* cancel) {
  *cancel = false;
  if (RefusedOffItsPages(url, info, cancel)) return;
  // Seen once already, when it started.
  if (info.answered) return;
  if (!StartsTheGame(url)) return;
  *cancel = true;
  // The address names the account the game opens in: only a page of the publisher's may send
  // it, never a frame of another host that chose its own values.
  if (!IsPublisherAddress(info.initiator)) return;
  if (m_pLauncher == nullptr) return;
  if (CGameDialog* game = m_pLauncher->m_pGameDlg) {
    // The login page runs on out of sight: it never takes the player from another program.
    if (plat::Window* window = game->GetWindow())
      if (plat::ProgramIsActive()) window->Focus();
    return;
  }
  // The game window has come and gone (its exit command ends the program): nothing opens again.
  if (m_bHandedOff) return;
  HandOff(url);
}

// Any frame of the landing page may come from another host (adverts, counters, chat), and any
// of them can name an address with the game's keys: only the publisher's hosts start the game.
bool CBrowserDlg::StartsTheGame(const std::u16string& url) {
  return IsGameStartAddress(url) && IsPublisherAddress(url);
}

bool CBrowserDlg::OnNewWindow3(const std::u16string& url, const plat::NavigationInfo& info) {
  if (!StartsTheGame(url)) return false;
  bool cancel = false;
  OnBeforeNavigate2(url, info, &cancel);
  return true;
}

void CBrowserDlg::HandOff(const std::u16string& address) {
  m_pLauncher->FinishInstall();
  CGameDialog* game = new CGameDialog();
  // The game window's start-up shows the server id, so the values go in before it is created.
  if (address.find(u"sid=") != std::u16string::npos) game->m_szServerId = TakeLoginValue(address, u"sid=");
  if (address.find(u"acc=") != std::u16string::npos) game->m_szAccount = TakeLoginValue(address, u"acc=");
  game->SetOwnerPointer(&m_pLauncher->m_pGameDlg);
  // The game page is asked for as soon as its view exists, before the rest of the game window's
  // start-up (toolbar, boss key, label) and before the window shows.
  if (!game->Create(m_pWnd, address) || game->GetWindow() == nullptr) {
    delete game;
    return;
  }
  m_pLauncher->m_pGameDlg = game;
  m_bHandedOff = true;

  plat::Window* gameWindow = game->GetWindow();
  gameWindow->SetTitle(brand::kProduct);
  gameWindow->Show(plat::ShowCommand::kShow);
  game->m_browser.SetFocus();

  // Out of sight, not hidden: the login page keeps running, 2000 pixels to the left. The
  // launcher's own move puts the login dialog at the same place once more.
  plat::Window* launcher = m_pLauncher->GetWindow();
  plat::Rect login = m_pWnd->GetRect();
  plat::Rect launcherRect = launcher ? launcher->GetRect() : plat::Rect();
  m_pWnd->SetPosition(login.x - kOutOfSightShift, login.y);
  if (launcher) {
    launcher->SetPosition(launcherRect.x - kOutOfSightShift, launcherRect.y);
    launcher->Show(plat::ShowCommand::kHide);
  }
}

// The game window clears the launcher's pointer to it as it goes.
void CBrowserDlg::DeleteGameWindow() {
  if (m_pLauncher && m_pLauncher->m_pGameDlg) delete m_pLauncher->m_pGameDlg;
}

bool CBrowserDlg::DestroyWindow() {
  if (!m_window && !m_pWnd) return false;
  // The game window is owned by this dialog's window and goes with it when it is still open.
  DeleteGameWindow();
  m_loginBrowser.DestroyWindow();
  m_pWnd = nullptr;
  m_window.reset();
  m_hBlackBrush.reset();
  return true;
}
