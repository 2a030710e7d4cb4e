#include "game/hotkey_dlg.h"

#include "platform/dialog_units.h"

namespace {

plat::Rect PixelRect(const dialogs::Control& control) {
  const int points = dialogs::kHotkeyDialog.fontPoints;
  plat::Point origin = plat::DialogUnitsToPixels(control.x, control.y, points);
  plat::Point size = plat::DialogUnitsToPixels(control.width, control.height, points);
  return {origin.x, origin.y, size.x, size.y};
}

}  // namespace

CHotkeyDlg::CHotkeyDlg(plat::Window* parent) : m_pParent(parent) {}

CHotkeyDlg::~CHotkeyDlg() = default;

int CHotkeyDlg::DoModal() {
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.parent = m_pParent;
  params.id = kHotkeyTemplateId;
  // The template places the dialog at (0, 0) of its owner's client area; its size is that of the
  // client area, inside the desktop's frame.
  const dialogs::Template& t = dialogs::kHotkeyDialog;
  plat::Point size = plat::DialogUnitsToPixels(t.width, t.height, t.fontPoints);
  plat::Rect owner = m_pParent ? m_pParent->GetRect() : plat::Rect();
  params.rect = {owner.x, owner.y, size.x, size.y};
  params.title = t.caption;
  params.frame = t.Framed();
  std::unique_ptr<plat::Window> window = plat::Window::Create(params, this);
  if (!window) return -1;
  plat::Rect outer = window->GetRect();
  plat::Rect client = window->GetClientRect();
  if (client.width != size.x || client.height != size.y)
    window->Move({outer.x, outer.y, size.x + outer.width - client.width, size.y + outer.height - client.height},
                 true);
  OnInitDialog();
  int result = plat::RunModal(*window);
  // The controls go before the dialog they live in.
  m_okButton.reset();
  m_hotkeyCtrl.reset();
  window.reset();
  m_pWindow = nullptr;
  return result;
}

void CHotkeyDlg::OnCreate(plat::Window& window) {
  m_pWindow = &window;
  // In the template's order: the OK button, then the hot key field.
  plat::WindowParams ok;
  ok.kind = plat::WindowKind::kPushButton;
  ok.parent = &window;
  ok.id = kIdOk;
  ok.rect = PixelRect(dialogs::kHotkeyOkButton);
  ok.title = dialogs::kHotkeyOkButton.title;
  ok.defaultButton = true;
  m_okButton = plat::Window::Create(ok, nullptr);

  plat::WindowParams field;
  field.kind = plat::WindowKind::kHotkeyField;
  field.parent = &window;
  field.id = kHotkeyFieldId;
  field.rect = PixelRect(dialogs::kHotkeyField);
  m_hotkeyCtrl = plat::Window::Create(field, nullptr);
}

void CHotkeyDlg::OnInitDialog() {
  if (m_hotkeyCtrl) m_hotkeyCtrl->SetHotkey(static_cast<uint16_t>(m_dwHotkey & 0xFFFF));
}

void CHotkeyDlg::OnCommand(int id) {
  if (id == kIdOk) OnOK();
}

void CHotkeyDlg::OnOK() {
  uint16_t word = m_hotkeyCtrl ? m_hotkeyCtrl->GetHotkey() : 0;
  m_dwHotkey = word;
  m_wVirtualKey = static_cast<uint16_t>(word & 0xFF);
  m_wModifiers = static_cast<uint16_t>(word >> 8);
  if (m_pWindow) plat::EndModal(*m_pWindow, kIdOk);
}

void CHotkeyDlg::OnCancel() {
  if (m_pWindow) plat::EndModal(*m_pWindow, kIdCancel);
}
