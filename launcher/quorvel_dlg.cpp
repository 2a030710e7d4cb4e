#include "launcher/quorvel_dlg.h"

#include <algorithm>
#include <vector>

#include "brand_config.h"
#include "portal/portal_links.h"
#include "controls/png_resource.h"
#include "game/boss_key.h"
#include "game/game_dialog.h"
#include "install/self_install.h"
#include "install/settings_store.h"
#include "platform/dialog_units.h"
#include "platform/shell.h"
#include "platform/system.h"

uintptr_t g_gdiplusToken = 0;

namespace {

constexpr uint32_t kChildVisibleStyle = 0x50000000;  // a visible child push button

// The members that own the buttons, in the table's order.
std::unique_ptr<CLayeredButton> CQuorvelDlg::* const kLauncherMembers[kLauncherButtonCount] = {
#define VELMORA_LAUNCHER_OWNER(constant, id, member, ...) &CQuorvelDlg::member,
    VELMORA_LAUNCHER_BUTTONS(VELMORA_LAUNCHER_OWNER)
#undef VELMORA_LAUNCHER_OWNER
};

}  // namespace

const LauncherButtonPlace kLauncherButtons[kLauncherButtonCount] = {
#define VELMORA_LAUNCHER_PLACE(constant, id, member, what, x, y, normal, disabled, hover, pressed) \
  {constant, x, y, {normal, disabled, hover, pressed, 0}},
    VELMORA_LAUNCHER_BUTTONS(VELMORA_LAUNCHER_PLACE)
#undef VELMORA_LAUNCHER_PLACE
};

CQuorvelDlg::CQuorvelDlg() = default;

CQuorvelDlg::~CQuorvelDlg() {
  if (m_pWnd) DestroyWindow();
}

int CQuorvelDlg::DoModal() {
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.id = kLauncherTemplateId;
  plat::Point size = plat::DialogUnitsToPixels(dialogs::kLauncher.width, dialogs::kLauncher.height);
  params.rect = {0, 0, size.x, size.y};
  params.taskbar = true;
  m_window = plat::Window::Create(params, this);
  int result = m_window ? plat::RunModal(*m_window) : -1;
  DestroyWindow();
  return result;
}

void CQuorvelDlg::OnCreate(plat::Window& window) {
  m_pWnd = &window;
  OnInitDialog();
}

bool CQuorvelDlg::OnInitDialog() {
  m_pWnd->SetIcon(kProgramIconId);
  g_gdiplusToken = plat::StartGraphics();

  // Of the whole start-up, the web engine takes longest before the login page is there (its
  // processes start, the page is fetched). So the login dialog and its page are made first, out
  // of sight, while the picture decodes beside them; the player still sees the launcher composed
  // before the login dialog appears on it.
  std::unique_ptr<plat::Image> picture;
  std::unique_ptr<plat::AsideWork> decoding =
      plat::AsideWork::Start([&picture] { picture = LoadPngResource(kLauncherPictureId); });
  bool login = m_loginDlg.Create(m_pWnd);
  decoding->Wait();
  m_pBackground = std::move(picture);
  int width = m_pBackground ? m_pBackground->Width() : 0;
  int height = m_pBackground ? m_pBackground->Height() : 0;

  // Centred on a span as large as the work area but starting at the screen's origin: the work
  // area's own left and top are subtracted, never added back. The launcher is placed before it is
  // on any monitor, so on the primary one, where the desktop puts a new program's window (and
  // where that span starts at the origin); it is never placed again.
  plat::Rect work = plat::WorkArea();
  int left = work.x, top = work.y, right = work.x + work.width, bottom = work.y + work.height;
  int x = (right - width - left) / 2;
  int y = (bottom - height - top) / 2;
  m_pWnd->Move({x, y, width, height}, true);
  // Placed while still hidden, the login page has its final size before its first script runs.
  plat::Window* loginWindow = login ? m_loginDlg.GetWindow() : nullptr;
  if (loginWindow) loginWindow->Move({x + kLoginOffsetX, y + kLoginOffsetY, kLoginWidth, kLoginHeight}, true);

  m_pWnd->MakeLayered();
  CreateButtons();
  ComposeLayeredWindow();

  if (loginWindow) {
    loginWindow->Show(plat::ShowCommand::kShow);
    loginWindow->Focus();
  }
  m_loginDlg.m_pLauncher = this;

  // The installation's disk writes (the program's copy among them) run beside the login page's
  // load. Until the game window opens, which waits for them, nothing else of the program reads
  // or writes the settings or the install folder; the names it shares are worked out first.
  const std::u16string stem = ProgramStem(GetProgramFileName());
  const bool installed = ReadInstalledFlag();
  m_install = plat::AsideWork::Start([installed] { SelfInstall(installed); });

  m_nid = plat::TrayIcon::Add(*m_pWnd, kProgramIconId, kProgramIconId, stem);
  // A tray may show the icon only later, or never: a hidden game must have a way back.
  SetTrayIconPresent(m_nid && m_nid->IsShown());
  m_pWnd->SetTitle(brand::kProduct);
  return true;
}

void CQuorvelDlg::BringForward() {
  plat::Window* game = m_pGameDlg ? m_pGameDlg->GetWindow() : nullptr;
  if (game) {
    // A game hidden by the boss key, the hide button or the tray comes back the way they bring
    // it back, so that the flag still says what the player sees and the sound returns with it.
    if (!ShownFlag()) ToggleShownFlag(*game);
    plat::BringToFront(*game);
    return;
  }
  if (m_pWnd) plat::BringToFront(*m_pWnd);
}

void CQuorvelDlg::FinishInstall() {
  if (m_install) m_install->Wait();
}

void CQuorvelDlg::CreateButtons() {
  for (int i = 0; i < kLauncherButtonCount; ++i) {
    const LauncherButtonPlace& place = kLauncherButtons[i];
    std::unique_ptr<CLayeredButton>* member = &(this->*kLauncherMembers[i]);
    *member = std::make_unique<CLayeredButton>();
    CLayeredButton* button = member->get();
    button->Create(u"", kChildVisibleStyle, {place.x, place.y, 0, 0}, m_pWnd, place.command);
    button->LoadStateImages(place.images);
    RegisterButton(button);
  }
}

void CQuorvelDlg::RegisterButton(CLayeredButton* button) {
  button->m_pRenderListener = this;
  m_buttons.push_back(button);
}

bool ComposeLauncher(plat::Window& window, const plat::Image* picture, const std::list<CLayeredButton*>& buttons) {
  int width = picture ? picture->Width() : 0;
  int height = picture ? picture->Height() : 0;
  std::unique_ptr<plat::Surface> surface = plat::Surface::Create(width, height);
  if (!surface) return false;
  plat::Canvas& graphics = surface->GetCanvas();
  graphics.DrawImage(picture, plat::Rect{0, 0, width, height});
  for (CLayeredButton* button : buttons)
    if (button->m_bVisible) button->Draw(graphics);
  return window.UpdateLayered(*surface);
}

// The whole surface is built anew every time.
bool CQuorvelDlg::ComposeLayeredWindow() {
  return m_pWnd && ComposeLauncher(*m_pWnd, m_pBackground.get(), m_buttons);
}

bool CQuorvelDlg::OnRenderRequest(CLayeredButton* /*button*/) { return ComposeLayeredWindow(); }

void CQuorvelDlg::OnMouse(const plat::MouseEvent& event) {
  // A press on the picture itself (not on a button or the login page) grabs the whole window;
  // the login dialog, glued to it, follows at every step only when the desktop moves windows
  // whole rather than as an outline.
  if (event.kind != plat::MouseKind::kLeftDown || !m_pWnd) return;
  plat::EnableFullWindowDrag();
  m_pWnd->BeginMoveDrag({event.x, event.y});
}

void CQuorvelDlg::OnMove(int x, int y) {
  if (plat::Window* login = m_loginDlg.GetWindow()) login->SetPosition(x + kLoginOffsetX, y + kLoginOffsetY);
}

void CQuorvelDlg::OnCommand(int id) {
  switch (id) {
    case kLauncherOfficialSite:
    case kLauncherForum:
      OpenInDefaultBrowser(OfficialSiteAddress());
      break;
    case kLauncherTopUp:
      OpenInDefaultBrowser(PayPageAddress());
      break;
    case kLauncherService:
      OpenInDefaultBrowser(ServicePageAddress());
      break;
    case kLauncherMinimize:
      if (m_pWnd) m_pWnd->Show(plat::ShowCommand::kMinimize);
      break;
    case kLauncherExit:
      if (plat::ShowMessageBox(m_pWnd, brand::text::kLauncherExitQuestion, brand::text::kLauncherExitCaption, plat::MessageButtons::YesNo) ==
          plat::kAnswerYes)
        plat::QuitProgram();
      break;
    default:
      break;
  }
}

void CQuorvelDlg::OnTrayMouse(int /*iconId*/, plat::MouseKind kind) {
  if (kind != plat::MouseKind::kLeftDown) return;
  if (m_pGameDlg == nullptr || m_pGameDlg->GetWindow() == nullptr) return;
  m_pGameDlg->ToggleShown();
}

void CQuorvelDlg::OnTrayIconShown(int /*iconId*/, bool shown) { SetTrayIconPresent(shown && m_nid); }

std::unique_ptr<CLayeredButton>* CQuorvelDlg::OwnerOf(const CLayeredButton* button) {
  for (auto owner : kLauncherMembers) {
    std::unique_ptr<CLayeredButton>* member = &(this->*owner);
    if (*member && member->get() == button) return member;
  }
  return nullptr;
}

bool CQuorvelDlg::DestroyWindow() {
  FinishInstall();
  m_install.reset();
  // A game window still open goes first: its toolbar's pictures need the drawing library.
  m_loginDlg.DeleteGameWindow();
  // Each button stops asking for compositions before it goes, so that none reaches a launcher
  // whose buttons are half taken down. A button registered twice is only touched once; one
  // that the launcher does not own only stops asking.
  std::vector<const CLayeredButton*> done;
  for (CLayeredButton* button : m_buttons) {
    if (std::find(done.begin(), done.end(), button) != done.end()) continue;
    done.push_back(button);
    button->m_pRenderListener = nullptr;
    if (std::unique_ptr<CLayeredButton>* member = OwnerOf(button)) member->reset();
  }
  m_buttons.clear();
  if (m_pBackground) {
    m_pBackground.reset();
    plat::StopGraphics(g_gdiplusToken);
  }
  m_nid.reset();
  SetTrayIconPresent(false);
  // Owned windows go before their owner, as the window system takes them down.
  m_loginDlg.DestroyWindow();
  bool existed = m_pWnd != nullptr;
  m_pWnd = nullptr;
  m_window.reset();
  return existed;
}
