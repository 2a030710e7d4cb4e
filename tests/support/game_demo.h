// The game window on a real backend before the launcher hands a game over: a stand-in for the
// login dialog owns it, and the login values and the game address come from the command line.
// Portable: the GTK and the Win32 probe both run it.
//
//   probe [--sid <server id>] [--acc <account>] [--url <address>] [--hotkey <code>]
//
// --hotkey stores a boss-key code in the settings first (decimal or 0x hex; the settings key is
// made as installation makes it). Standard output gets one line per event:
//   game window ready <x> <y> <width> <height>   the window is shown (its screen rectangle)
//   PLACE <id> <x> <y> <width> <height>           each toolbar button, the label (1005) and the
//                                                 page (1000), client coordinates
//   DIALOG <id> <x> <y> <width> <height>         the boss-key dialog's OK button (1) and hot key
//                                                 field (1003), in its client coordinates
//   SIZE <type> <width> <height>                  the window's client size changed, after the
//                                                 PLACE lines of the new layout
//   COMMAND <id>                                  a toolbar command is about to run
//   HOTKEY <id> SHOWN <0|1>                       a global hotkey, and the shown flag after it
//   BOSSKEY <code> REGISTERED <0|1>               after the boss-key command: the stored code
//   MOUSE <kind> <x> <y> MODE <m> [RESIZING] RECT <x> <y> <w> <h>
//                                                 a mouse event on the window's own surface, the
//                                                 resize state and the window rectangle after it
//   OK, CANCEL                                    Enter, or Esc and a close request, reached the
//                                                 window itself (not a page that took the key)
//   END <code>                                    the program's modal run has ended
//   GONE                                          everything is released; the program returns
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "browser/custom_occ_manager.h"
#include "browser/imp_idispatch.h"
#include "game/boss_key.h"
#include "game/game_dialog.h"
#include "game/hotkey_dlg.h"
#include "install/settings_store.h"
#include "platform/automation.h"
#include "platform/dialog_units.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/window.h"

namespace game_demo {

inline void Line(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

inline void Place(const plat::Window* w) {
  if (!w) return;
  plat::Rect r = w->GetRect();
  Line("PLACE " + std::to_string(w->Id()) + " " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
       std::to_string(r.width) + " " + std::to_string(r.height));
}

// Where the toolbar buttons, the label and the page are now.
inline void PlaceAll(const CGameDialog& game) {
#define GAME_DEMO_PLACE(constant, id, member, ...) Place(game.member ? game.member->GetWindow() : nullptr);
  VELMORA_TOOLBAR_BUTTONS(GAME_DEMO_PLACE)
#undef GAME_DEMO_PLACE
  Place(game.m_label.GetWindow());
  plat::Rect page = game.m_browser.GetRect();
  Line("PLACE 1000 " + std::to_string(page.x) + " " + std::to_string(page.y) + " " + std::to_string(page.width) +
       " " + std::to_string(page.height));
}

// The game window as the probe watches it: every report goes on to the window's own handling.
class ProbeGame : public CGameDialog {
 public:
  void OnCommand(int id) override {
    Line("COMMAND " + std::to_string(id));
    if (id == kCmdExit) {
      CGameDialog::OnCommand(id);  // Yes deletes this object: nothing may follow
      return;
    }
    CGameDialog::OnCommand(id);
    if (id == kCmdBossKey)
      Line("BOSSKEY " + std::to_string(ReadHotkey()) + " REGISTERED " + (m_bHotkeyRegistered ? "1" : "0"));
  }
  // Enter, Esc and a close request that the window itself hears: logged, so that a check that
  // they changed nothing first sees that they arrived.
  void OnOK() override {
    Line("OK");
    CGameDialog::OnOK();
  }
  void OnCancel() override {
    Line("CANCEL");
    CGameDialog::OnCancel();
  }
  void OnHotkey(int id) override {
    CGameDialog::OnHotkey(id);
    Line("HOTKEY " + std::to_string(id) + " SHOWN " + (ShownFlag() ? "1" : "0"));
  }
  void OnMouse(const plat::MouseEvent& event) override {
    CGameDialog::OnMouse(event);
    plat::Rect r = GetWindow() ? GetWindow()->GetRect() : plat::Rect();
    Line("MOUSE " + std::to_string(int(event.kind)) + " " + std::to_string(event.x) + " " + std::to_string(event.y) +
         " MODE " + std::to_string(m_nResizeMode) + (m_bResizing ? " RESIZING" : "") + " RECT " +
         std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
         std::to_string(r.height));
  }
  void OnSize(plat::SizeType type, int width, int height) override {
    CGameDialog::OnSize(type, width, height);
    if (type == plat::SizeType::kMinimized || !m_pRefreshButton) return;
    PlaceAll(*this);
    Line("SIZE " + std::to_string(int(type)) + " " + std::to_string(m_rcClient.width) + " " +
         std::to_string(m_rcClient.height));
  }
};

struct LoginStandIn : plat::WindowHandler {
  void OnOK() override {}
  void OnCancel() override {}
};

inline int Run(const std::vector<std::u16string>& args) {
  std::u16string serverId = u"12", account = u"player", url = u"about:blank";
  for (size_t i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == u"--sid") serverId = args[i + 1];
    else if (args[i] == u"--acc") account = args[i + 1];
    else if (args[i] == u"--url") url = args[i + 1];
    else if (args[i] == u"--hotkey") {
      MarkInstalled();
      WriteHotkey(static_cast<uint32_t>(std::strtoul(plat::ToUtf8(args[i + 1]).c_str(), nullptr, 0)));
    }
  }

  // The start-up's steps that the game window needs: the toolkit, the control container with
  // the external object, the pictures.
  plat::InitCommonControls();
  plat::InitOle();
  CImpIDispatch* external = new CImpIDispatch();
  EnableControlContainer(new CCustomOccManager([external] { return external; }));
  plat::UseNativeLook();
  uintptr_t graphics = plat::StartGraphics();
  MarkInstalled();  // the settings key exists once the launcher has installed the program

  LoginStandIn login;
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.id = 154;
  params.rect = {100, 100, 660, 440};
  params.title = u"Velmora login";
  params.visible = false;  // the hand-off leaves it out of sight
  std::unique_ptr<plat::Window> loginWindow = plat::Window::Create(params, &login);
  if (!loginWindow) return 2;

  CGameDialog* game = new ProbeGame();
  game->SetOwnerPointer(&game);
  game->m_szServerId = plat::CutToUnits(serverId, kLoginValueUnits);
  game->m_szAccount = plat::CutToUnits(account, kLoginValueUnits);
  if (!game->Create(loginWindow.get())) return 3;
  game->GetWindow()->SetTitle(u"Velmora");
  game->GetWindow()->Show(plat::ShowCommand::kShow);
  plat::Variant empty;
  game->m_browser.Navigate(url, &empty, &empty, &empty, &empty);
  game->m_browser.SetFocus();

  PlaceAll(*game);
  for (const dialogs::Control& c : {dialogs::kHotkeyOkButton, dialogs::kHotkeyField}) {
    plat::Point at = plat::DialogUnitsToPixels(c.x, c.y);
    plat::Point size = plat::DialogUnitsToPixels(c.width, c.height);
    Line("DIALOG " + std::to_string(c.id) + " " + std::to_string(at.x) + " " + std::to_string(at.y) + " " +
         std::to_string(size.x) + " " + std::to_string(size.y));
  }
  plat::Rect r = game->GetWindow()->GetRect();
  Line("game window ready " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) +
       " " + std::to_string(r.height));

  int code = plat::RunModal(*loginWindow);
  Line("END " + std::to_string(code));
  delete game;  // null when the exit command has deleted it
  loginWindow.reset();
  plat::StopGraphics(graphics);
  delete external;
  plat::ShutdownOle();
  Line("GONE");
  return 0;
}

}  // namespace game_demo
