// The left-button handling that a window system's own push button does by default, for the
// skinned buttons that stand on plain child windows: the press captures the mouse, and the
// release over the button reports a click to the parent.
#pragma once
#include "platform/window.h"

class StandardButton {
 public:
  // `ownerDrawn`: an owner-drawn button reports a double click as its own notification, which
  // is no click, instead of treating it as a second press.
  explicit StandardButton(bool ownerDrawn) : m_ownerDrawn(ownerDrawn) {}

  void OnMouse(plat::Window& window, const plat::MouseEvent& event);

 private:
  bool m_ownerDrawn;
  bool m_pushed = false;  // the press came to this button and its release has not
};

// Whether a point in client coordinates lies inside the window's client area.
bool InsideClient(const plat::Window& window, int x, int y);
