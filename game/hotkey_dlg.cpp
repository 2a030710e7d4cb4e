#include "game/hotkey_dlg.h"

#include "platform/dialog_units.h"

namespace {

plat::Rect DluRect(const plat::Rect& dlu) {
  plat::Point origin = plat::DialogUnitsToPixels(dlu.x, dlu.y);
  plat::Point size = plat::DialogUnitsToPixels(dlu.width, dlu.height);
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
  // The template places the dialog at (0, 0) of its owner's client area.
  plat::Point size = plat::DialogUnitsToPixels(kHotkeyTemplateWidthDlu, kHotkeyTemplateHeightDlu);
  plat::Rect owner = m_pParent ? m_pParent->GetRect() : plat::Rect();
  params.rect = {owner.x, owner.y, size.x, size.y};
  params.title = u"设置老板键";
  params.frame = true;
  std::unique_ptr<plat::Window> window = plat::Window::Create(params, this);
  if (!window) return -1;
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
  ok.rect = DluRect(kHotkeyOkDlu);
  ok.title = u"确定";
  ok.defaultButton = true;
  m_okButton = plat::Window::Create(ok, nullptr);

  plat::WindowParams field;
  field.kind = plat::WindowKind::kHotkeyField;
  field.parent = &window;
  field.id = kHotkeyFieldId;
  field.rect = DluRect(kHotkeyFieldDlu);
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
