// The boss-key dialog: a small captioned dialog with a hot key field, in which the player types
// the new combination, and an OK button. The caller sets m_dwHotkey before the run and reads the
// three values after an OK.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/window.h"
#include "res/dialogs.h"

// Dialog template 181 and its controls (res/dialogs.h).
constexpr int kHotkeyTemplateId = dialogs::kHotkeyDialog.id;
constexpr int kHotkeyFieldId = dialogs::kHotkeyField.id;
constexpr int kIdOk = dialogs::kHotkeyOkButton.id;
constexpr int kIdCancel = 2;

class CHotkeyDlg : public plat::WindowHandler {
 public:
  // `parent` owns the dialog: it takes no input while the dialog runs.
  explicit CHotkeyDlg(plat::Window* parent);
  ~CHotkeyDlg() override;
  CHotkeyDlg(const CHotkeyDlg&) = delete;
  CHotkeyDlg& operator=(const CHotkeyDlg&) = delete;

  // Makes the dialog, runs it modally and destroys it; kIdOk when OK ended it, kIdCancel when
  // it was cancelled, -1 when it could not be made or the program is quitting.
  int DoModal();

  // plat::WindowHandler
  void OnCreate(plat::Window& window) override;
  void OnCommand(int id) override;
  void OnOK() override;
  void OnCancel() override;

  plat::Window* GetWindow() const { return m_pWindow; }

  std::unique_ptr<plat::Window> m_hotkeyCtrl;  // control 1003
  uint32_t m_dwHotkey = 0;      // in: the code shown at start; out: the field's word after OK
  uint16_t m_wVirtualKey = 0;   // after OK: the field's virtual key
  uint16_t m_wModifiers = 0;    // after OK: the field's modifier flags

 private:
  void OnInitDialog();

  plat::Window* m_pParent;
  std::unique_ptr<plat::Window> m_okButton;  // control 1
  plat::Window* m_pWindow = nullptr;         // valid from OnCreate until the dialog is destroyed
};
