// The launcher: the program's main window, run modally for the whole life of a normal start. Its
// look is one picture with six buttons drawn into it, pushed to the screen with per-pixel alpha;
// the login dialog sits glued over its centre panel, and after the hand-off to the game window it
// stays hidden, keeping only its notification icon.
#pragma once
#include <cstdint>
#include <list>
#include <memory>

#include "buttons.h"
#include "controls/layered_button.h"
#include "launcher/browser_dlg.h"
#include "platform/desktop.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "platform/window.h"
#include "res/dialogs.h"
#include "res/resource.h"

class CGameDialog;

// Dialog template 102 (the picture's size replaces the template's at once).
constexpr int kLauncherTemplateId = dialogs::kLauncher.id;

// The launcher's picture and where the login dialog sits on it.
constexpr uint16_t kLauncherPictureId = 153;
constexpr int kLoginOffsetX = 470;
constexpr int kLoginOffsetY = 214;
constexpr int kLoginWidth = 660;
constexpr int kLoginHeight = 440;

// The program's icon, also the notification icon's id.
constexpr int kProgramIconId = IDR_MAINFRAME;

// The launcher's commands, one per button of res/buttons.json.
enum LauncherCommand {
#define VELMORA_LAUNCHER_COMMAND(constant, id, ...) constant = id,
  VELMORA_LAUNCHER_BUTTONS(VELMORA_LAUNCHER_COMMAND)
#undef VELMORA_LAUNCHER_COMMAND
};

// The launcher's buttons in the order they are made and registered: command, place in the
// launcher's client area, pictures for normal, disabled, hover and pressed (none for checked).
struct LauncherButtonPlace {
  int command;
  int x, y;
  uint32_t images[CLayeredButton::kSlotCount];
};
#define VELMORA_LAUNCHER_ONE(...) +1
constexpr int kLauncherButtonCount = 0 VELMORA_LAUNCHER_BUTTONS(VELMORA_LAUNCHER_ONE);
#undef VELMORA_LAUNCHER_ONE
extern const LauncherButtonPlace kLauncherButtons[kLauncherButtonCount];

// The launcher's look pushed to `window` as one layered surface: the picture, then every visible
// button over it in order. Nothing is kept between two compositions.
bool ComposeLauncher(plat::Window& window, const plat::Image* picture, const std::list<CLayeredButton*>& buttons);

// The token of the drawing library's start, for the whole process.
extern uintptr_t g_gdiplusToken;

class CQuorvelDlg : public plat::WindowHandler, public IRenderListener {
 public:
  CQuorvelDlg();
  ~CQuorvelDlg() override;
  CQuorvelDlg(const CQuorvelDlg&) = delete;
  CQuorvelDlg& operator=(const CQuorvelDlg&) = delete;

  // Creates the window (its start-up runs inside), runs it modally until the program is asked to
  // quit, then takes it down with DestroyWindow.
  int DoModal();
  // Buttons, picture, the drawing library and the icon go, then the window itself.
  virtual bool DestroyWindow();

  // Composition of the layered surface.
  void RegisterButton(CLayeredButton* button);
  bool ComposeLayeredWindow();
  bool OnRenderRequest(CLayeredButton* button) override;

  plat::Window* GetWindow() const { return m_pWnd; }
  // Returns once the start-up's installation has ended; the game window reads the settings it
  // writes.
  void FinishInstall();
  // Another start of the program asked for this copy's window: the game window when there is
  // one, else the launcher, comes to the front.
  void BringForward();

  // plat::WindowHandler
  void OnCreate(plat::Window& window) override;
  void OnMouse(const plat::MouseEvent& event) override;
  void OnMove(int x, int y) override;
  void OnCommand(int id) override;
  // Enter, Esc and the close request never close the launcher.
  void OnOK() override {}
  void OnCancel() override {}
  void OnTrayMouse(int iconId, plat::MouseKind kind) override;
  void OnTrayIconShown(int iconId, bool shown) override;

  std::unique_ptr<plat::Image> m_pBackground;
  CBrowserDlg m_loginDlg;
  std::unique_ptr<plat::TrayIcon> m_nid;
  std::list<CLayeredButton*> m_buttons;  // registration order; the members below own them
  // One per button of the table, by its member's name.
#define VELMORA_LAUNCHER_MEMBER(constant, id, member, ...) std::unique_ptr<CLayeredButton> member;
  VELMORA_LAUNCHER_BUTTONS(VELMORA_LAUNCHER_MEMBER)
#undef VELMORA_LAUNCHER_MEMBER
  // Not owned. The game window clears it when it is deleted, so it never dangles.
  CGameDialog* m_pGameDlg = nullptr;

 private:
  // The start-up sequence, run inside the window's creation.
  bool OnInitDialog();
  void CreateButtons();
  std::unique_ptr<CLayeredButton>* OwnerOf(const CLayeredButton* button);

  plat::Window* m_pWnd = nullptr;          // valid from OnCreate until DestroyWindow
  std::unique_ptr<plat::AsideWork> m_install;  // the start-up's installation, beside the GUI thread
  std::unique_ptr<plat::Window> m_window;  // owns m_pWnd once Create has returned
};
