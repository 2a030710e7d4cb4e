#include "game/game_dialog.h"

#include <iterator>

#include "brand_config.h"
#include "portal/portal_links.h"
#include "controls/png_resource.h"
#include "game/boss_key.h"
#include "game/frame_sizing.h"
#include "game/hotkey_dlg.h"
#include "install/self_install.h"
#include "install/settings_store.h"
#include "platform/desktop.h"
#include "platform/dialog_units.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/text.h"
#include "res/resource.h"

#ifndef VELMORA_PORTAL_BASE
#error "the build must define VELMORA_PORTAL_BASE"
#endif

namespace {

// Two login values of 99 units that need no escaping (digits, letters: what the portal gives)
// add 215 units to the top-up page: "?server=", "&account=" and the values. A portal base address
// that leaves less room than that is refused by the build, so such values always reach the page.
// An escaped value can grow ninefold and no buffer of 500 holds two such; a parameter that would
// not fit is left out whole by TopUpAddress, never cut, and the page asks for it.
constexpr size_t kPayPathUnits = sizeof(u"/url/pay.php") / sizeof(char16_t) - 1;
constexpr size_t kPortalBaseUnits = sizeof(VELMORA_PORTAL_BASE) / sizeof(char16_t) - 1;
constexpr size_t kTopUpQueryUnits = 8 + 9 + 2 * (kLoginValueUnits - 1);
static_assert(kTopUpQueryUnits == 215, "the query's longest unescaped form");
static_assert(kPortalBaseUnits + kPayPathUnits + kTopUpQueryUnits <= kTopUpUnits - 1,
              "PORTAL_BASE_ADDRESS is too long for the top-up address with both login values");

constexpr plat::ColorRef kBlack = 0x000000;
constexpr uint32_t kButtonStyle = 0x50000000;  // WS_CHILD | WS_VISIBLE
constexpr int kBandHeight = 40;
constexpr int kFrame = 2;

plat::Rect DluRect(int x, int y, int width, int height) {
  const int points = dialogs::kGameDialog.fontPoints;
  plat::Point origin = plat::DialogUnitsToPixels(x, y, points);
  plat::Point size = plat::DialogUnitsToPixels(width, height, points);
  return {origin.x, origin.y, size.x, size.y};
}

struct ButtonSpec {
  std::unique_ptr<CImageButton> CGameDialog::*member;
  int id;
  const char16_t* caption;
  int left, top, width, height;
  uint16_t normal, hover, disabled;  // 0: none
  bool enabled;
  int row, slot;  // in buttons::kToolbarRows; buttons::kStays: where it is made
};

// In member order, which is the order of creation.
const ButtonSpec kToolbar[] = {
#define VELMORA_TOOLBAR_SPEC(constant, id, member, what, ...) {&CGameDialog::member, constant, __VA_ARGS__},
    VELMORA_TOOLBAR_BUTTONS(VELMORA_TOOLBAR_SPEC)
#undef VELMORA_TOOLBAR_SPEC
};

const ButtonSpec* InSlot(int row, int slot) {
  for (const ButtonSpec& spec : kToolbar)
    if (spec.row == row && spec.slot == slot) return &spec;
  return nullptr;
}

void PlaceButton(CImageButton* button, int x, int y) {
  if (button && button->GetWindow()) button->GetWindow()->SetPosition(x, y);
}

}  // namespace

CGameDialog::CGameDialog() = default;

CGameDialog::~CGameDialog() {
  if (m_window) DestroyWindow();
  if (m_ppOwnerPointer) *m_ppOwnerPointer = nullptr;
}

bool CGameDialog::Create(plat::Window* parent, const std::u16string& startAddress) {
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.parent = parent;
  params.id = kGameTemplateId;
  plat::Point size = plat::DialogUnitsToPixels(dialogs::kGameDialog.width, dialogs::kGameDialog.height,
                                                dialogs::kGameDialog.fontPoints);
  params.rect = {0, 0, size.x, size.y};
  params.visible = false;
  // Tab, the arrows, Enter and Esc belong to the game page, never to the dialog around it.
  params.keysToPage = true;
  m_window = plat::Window::Create(params, this);
  if (!m_window) return false;

  // The page's first layout is its last: while the window is still hidden, the view gets the
  // size it keeps once the window is maximized over the work area, and the page is asked for at
  // that size before the slower rest of the start-up. The window itself keeps the template's
  // size, to which a restore goes back.
  plat::Rect work = plat::WorkAreaOf(*m_window);
  LayoutControls(work.width, work.height);
  if (!startAddress.empty()) {
    plat::Variant empty;
    m_browser.Navigate(startAddress, &empty, &empty, &empty, &empty);
  }
  m_window->SetIcon(IDR_MAINFRAME);
  m_hBackgroundBrush = plat::Brush::Create(kBlack);
  m_window->ShowInTaskbar();
  m_window->MakeTopLevel();
  m_window->Show(plat::ShowCommand::kShowMaximized);  // its size change moves it onto the work area
  m_bMaximized = true;
  m_rcClient = m_window->GetClientRect();
  m_bResizing = false;
  m_nResizeMode = kResizeNone;
  CreateToolbar();
  // Where the maximized window puts them, as the maximize's own size change does: a desktop
  // that answers the maximize later would otherwise see one layout at the template's size first.
  work = plat::WorkAreaOf(*m_window);
  LayoutControls(work.width, work.height);
  m_bHotkeyRegistered = RegisterBossKey(*m_window, ReadHotkey());
  m_browser.SetFocus();
  StyleServerLabel(m_label, m_szServerId);
  return true;
}

plat::Rect ServerLabelRect() { return DluRect(44, 2, 50, 20); }

void StyleServerLabel(CSText& label, const std::u16string& serverId) {
  label.SetBkColor(kBlack);
  label.SetTextColor(0xFFFFFF);
  label.SetTextFont(16, 0, 400, 0, 0, 0, u"宋体");
  label.SetWindowText(ServerLabelText(serverId));
}

void CGameDialog::OnCreate(plat::Window& window) {
  // The template's two controls: the browser and the label, which keeps the template's style so
  // that presses on it reach the window.
  // Until the game page paints, its place is the window's own black.
  m_browser.SetBackgroundColor(kBlack);
  m_browser.Create(&window, DluRect(37, 53, 290, 120), kGameBrowserId, this);
  m_label.CreateWithStyle(u"Static", kGameLabelStyle, ServerLabelRect(), &window, kGameLabelId);
}

bool CGameDialog::DestroyWindow() {
  for (const ButtonSpec& spec : kToolbar) (this->*spec.member).reset();
  if (m_bHotkeyRegistered && m_window) plat::UnregisterHotkey(*m_window, kBossKeyHotkeyId);
  m_bHotkeyRegistered = false;
  m_browser.DestroyWindow();
  if (!m_window) return false;
  m_window.reset();
  return true;
}

void CGameDialog::CreateToolbar() {
  for (const ButtonSpec& spec : kToolbar) {
    std::unique_ptr<CImageButton>& button = this->*spec.member;
    button = std::make_unique<CImageButton>();
    button->Create(spec.caption, kButtonStyle, {spec.left, spec.top, spec.width, spec.height}, m_window.get(), spec.id);
    if (spec.normal) button->m_pNormalImage = LoadPngResource(spec.normal);
    if (spec.hover) button->m_pHoverImage = LoadPngResource(spec.hover);
    if (spec.disabled) button->m_pDisabledImage = LoadPngResource(spec.disabled);
    if (button->m_bAutoSize) button->AutoSize();
    if (!spec.enabled && button->GetWindow()) button->GetWindow()->Enable(false);
  }
  if (m_browser.GetWebView()) m_browser.GetWebView()->Raise();
}

void CGameDialog::LayoutControls(int width, int height) {
  if (m_browser.HasWindow()) {
    if (m_bFullscreen) m_browser.MoveWindow(0, 0, width, height, true);
    else m_browser.MoveWindow(kFrame, kBandHeight, width - 2 * kFrame, height - kBandHeight - kFrame, true);
  }
  // Each row from the right edge, slot by slot.
  for (int row = 0; row < int(std::size(buttons::kToolbarRows)); ++row) {
    const buttons::ToolbarRow& place = buttons::kToolbarRows[row];
    int x = width - place.fromRight;
    for (int slot = 0; const ButtonSpec* spec = InSlot(row, slot); ++slot) {
      CImageButton* button = (this->*spec->member).get();
      if (button) PlaceButton(button, x, place.top);
      if (button || !place.packs) x -= place.step;
    }
  }
}

void CGameDialog::OnSize(plat::SizeType type, int width, int height) {
  if (type == plat::SizeType::kMinimized) return;
  // Fullscreen covers the panels too: a maximized state that the desktop still reports under it
  // is not put back onto the work area.
  if (type == plat::SizeType::kMaximized && m_window && !m_bFullscreen) {
    // Maximized, the window never covers a taskbar or panel, on whichever monitor it is.
    plat::Rect work = plat::WorkAreaOf(*m_window);
    m_window->Move(work, true);
    width = work.width;
    height = work.height;
  }
  LayoutControls(width, height);
  if (m_window) m_rcClient = m_window->GetClientRect();
}

const plat::Brush* CGameDialog::OnControlColor(plat::ControlColors&) { return m_hBackgroundBrush.get(); }

plat::MouseKind CGameDialog::TranslateMouse(plat::MouseKind kind) {
  // Right presses act as left presses, on the page as on the window's own surface.
  if (kind == plat::MouseKind::kRightDown) return plat::MouseKind::kLeftDown;
  if (kind == plat::MouseKind::kRightUp) return plat::MouseKind::kLeftUp;
  return kind;
}

void CGameDialog::OnMouse(const plat::MouseEvent& event) {
  if (!m_window) return;
  const plat::Point p{event.x, event.y};
  switch (event.kind) {
    case plat::MouseKind::kMove:
      if (!m_bResizing) {
        m_nResizeMode = ResizeModeAt(p.x, p.y, m_rcClient.width, m_rcClient.height);
        m_window->SetCursor(CursorOfResizeMode(m_nResizeMode));
      } else {
        plat::Rect r = m_window->GetRect();
        EdgeDragStep step = EdgeDrag(m_nResizeMode, m_ptAnchor, p, {r.x, r.y, r.x + r.width, r.y + r.height});
        m_ptAnchor = step.anchor;
        if (step.move)
          m_window->Move({step.rect.left, step.rect.top, step.rect.right - step.rect.left,
                          step.rect.bottom - step.rect.top},
                         true);
      }
      break;
    case plat::MouseKind::kLeftDown:
      m_window->Show(plat::ShowCommand::kShow);
      if (m_nResizeMode != kResizeNone && !m_bResizing) {
        m_bResizing = true;
        m_ptAnchor = p;
        m_window->SetCapture();
      } else {
        m_window->BeginMoveDrag(p);
      }
      break;
    case plat::MouseKind::kLeftUp:
      if (m_bResizing) {
        m_bResizing = false;
        m_nResizeMode = kResizeNone;
        m_window->ReleaseCapture();
      }
      break;
    case plat::MouseKind::kLeftDouble:
      ToggleMaximized();
      break;
    default:
      break;
  }
}

// An edge drag lives exactly as long as the capture: once the window loses it (hidden by the boss
// key, the pointer taken by the window manager) the button's release may never come, and a
// later move must not go on sizing the window.
void CGameDialog::OnCaptureLost() {
  m_bResizing = false;
  m_nResizeMode = kResizeNone;
}

void CGameDialog::ToggleMaximized() {
  m_window->Show(m_bMaximized ? plat::ShowCommand::kShowNormal : plat::ShowCommand::kShowMaximized);
  m_bMaximized = !m_bMaximized;
}

void CGameDialog::OnHotkey(int id) {
  if (id == kBossKeyHotkeyId && m_window) ToggleShown();
}

void CGameDialog::ToggleShown() {
  if (!m_window) return;
  LeavePageFullscreen();
  ToggleShownFlag(*m_window);
}

// The game view watches no navigation of its own.
bool CGameDialog::OnPageFullscreen(bool enter) {
  if (!m_window) return false;
  if (enter) {
    if (!m_bFullscreen) {
      m_bFullscreen = true;
      m_window->SetFullscreen(true);  // its size change lays the page over the whole window
      plat::Rect client = m_window->GetClientRect();
      LayoutControls(client.width, client.height);
    }
    return true;
  }
  if (!m_bFullscreen) return false;
  m_bFullscreen = false;
  m_window->SetFullscreen(false);
  m_rcClient = m_window->GetClientRect();
  LayoutControls(m_rcClient.width, m_rcClient.height);
  return false;
}

// The window is put back at once; the page hears of it as its own exit, which finds nothing
// left to put back.
void CGameDialog::LeavePageFullscreen() {
  if (!m_bFullscreen) return;
  OnPageFullscreen(false);
  m_browser.LeaveFullscreen();
}

void CGameDialog::OnCommand(int id) {
  if (!m_window) return;
  switch (id) {
    case kCmdRefresh:
      m_browser.Refresh();
      break;
    case kCmdTopUp:
      OnTopUp();
      break;
    case kCmdOfficialSite:
      OpenInDefaultBrowser(OfficialSiteAddress());
      break;
    case kCmdMinimize:
      m_window->Show(plat::ShowCommand::kMinimize);
      break;
    case kCmdMaximize:
      ToggleMaximized();
      break;
    case kCmdExit:
      OnExit();
      return;
    case kCmdHide:
      // Hidden with neither the boss key nor a notification icon to bring it back, the game
      // would run on with no way to reach it: it goes to the taskbar instead, and stays shown.
      if (!m_bHotkeyRegistered && !TrayIconPresent()) m_window->Show(plat::ShowCommand::kMinimize);
      else ToggleShown();
      break;
    case kCmdBossKey:
      OnBossKey();
      break;
    case kCmdClearCache:
      OnClearCache();
      break;
    default:
      break;
  }
}

void CGameDialog::OnTopUp() { OpenInDefaultBrowser(TopUpAddress(PayPageAddress(), m_szServerId, m_szAccount)); }

void CGameDialog::OnExit() {
  int answer = plat::ShowMessageBox(m_window.get(), brand::text::kGameExitQuestion, brand::text::kGameExitCaption,
                                    plat::MessageButtons::YesNo);
  if (answer != plat::kAnswerYes) return;
  // Everything the player and the desktop see goes now, and the owner's pointer with it; the
  // object itself goes once the event loop is back: the backend that called this handler, and
  // the handlers around it in a nested run, are still on the stack.
  DestroyWindow();
  m_label.DestroyWindow();
  m_hBackgroundBrush.reset();
  if (m_ppOwnerPointer) *m_ppOwnerPointer = nullptr;
  m_ppOwnerPointer = nullptr;
  plat::PostTask([self = this] { delete self; });
  plat::QuitProgram();
}

void CGameDialog::OnBossKey() {
  CHotkeyDlg dialog(m_window.get());
  dialog.m_dwHotkey = ReadHotkey();
  if (dialog.DoModal() != kIdOk) return;
  WriteHotkey(dialog.m_dwHotkey);
  if (m_bHotkeyRegistered) plat::UnregisterHotkey(*m_window, kBossKeyHotkeyId);
  if (dialog.m_dwHotkey != 0) {
    HotkeyRegistration r = RegistrationFromParts(dialog.m_wModifiers, dialog.m_wVirtualKey);
    m_bHotkeyRegistered = plat::RegisterHotkey(*m_window, kBossKeyHotkeyId, r.modifiers, r.virtualKey);
  }
}

void CGameDialog::OnClearCache() {
  plat::ClearInternetCache();
  plat::ShowMessageBox(m_window.get(), brand::text::kCacheCleared, ProgramTitle(GetProgramFileName()), plat::MessageButtons::Ok);
}
