// The launcher: the program's main window, run modally for the whole life of a normal start.
#pragma once
#include <memory>

#include "platform/window.h"

// Dialog template 102, in dialog units.
constexpr int kLauncherTemplateId = 102;
constexpr int kLauncherTemplateWidthDlu = 444;
constexpr int kLauncherTemplateHeightDlu = 289;

class CQuorvelDlg : public plat::WindowHandler {
 public:
  CQuorvelDlg() = default;
  ~CQuorvelDlg() override = default;

  // Creates the window, runs it modally until the program is asked to quit, then destroys it.
  int DoModal();

  // Enter, Esc and the close request never close the launcher.
  void OnOK() override {}
  void OnCancel() override {}

  plat::Window* GetWindow() const { return m_window.get(); }

 private:
  std::unique_ptr<plat::Window> m_window;
};
