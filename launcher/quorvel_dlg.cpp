#include "launcher/quorvel_dlg.h"

#include "platform/dialog_units.h"

int CQuorvelDlg::DoModal() {
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.id = kLauncherTemplateId;
  plat::Point size = plat::DialogUnitsToPixels(kLauncherTemplateWidthDlu, kLauncherTemplateHeightDlu);
  plat::Rect work = plat::WorkArea();
  params.rect = {work.x + (work.width - size.x) / 2, work.y + (work.height - size.y) / 2, size.x, size.y};
  params.taskbar = true;
  m_window = plat::Window::Create(params, this);
  int result = m_window ? plat::RunModal(*m_window) : -1;
  m_window.reset();
  return result;
}
