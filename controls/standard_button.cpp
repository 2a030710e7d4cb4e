/*
 * Pairs a left press with its release through m_pushed and mouse capture, so that one click is
 * reported only when both belong to this button.
 */
#include "controls/standard_button.h"

bool InsideClient(const plat::Window& window, int x, int y) {
  plat::Rect r = window.GetRect();
  // The far edges are exclusive: at width 100, x = 99 is inside and x = 100 is not.
  return x >= 0 && y >= 0 && x < r.width && y < r.height;
}

void StandardButton::OnMouse(plat::Window& window, const plat::MouseEvent& event) {
  switch (event.kind) {
    case plat::MouseKind::kLeftDouble:
      if (m_ownerDrawn) break;
      [[fallthrough]];
    case plat::MouseKind::kLeftDown:
      m_pushed = true;
      window.SetCapture();
      break;
    case plat::MouseKind::kLeftUp: {
      if (!m_pushed) break;
      m_pushed = false;
      bool inside = InsideClient(window, event.x, event.y);
      if (window.HasCapture()) window.ReleaseCapture();
      // The parent may destroy the button in its command handler, so this comes last.
      if (inside) window.NotifyParentCommand();
      break;
    }
    default:
      break;
  }
}
