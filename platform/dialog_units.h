// Dialog templates are laid out in dialog units of the template's font ("MS Shell Dlg" at the
// template's size, 9 or 8 points); each backend knows that font's base units on its desktop.
#pragma once
#include "platform/window.h"

namespace plat {
Point DialogUnitsToPixels(int x, int y, int fontPoints = 9);
}  // namespace plat
