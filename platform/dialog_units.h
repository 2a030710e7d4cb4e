// Dialog templates are laid out in dialog units of the template font ("MS Shell Dlg", 9 points);
// each backend knows that font's base units on its desktop.
#pragma once
#include "platform/window.h"

namespace plat {
Point DialogUnitsToPixels(int x, int y);
}  // namespace plat
