// The dialog templates of res/dialogs.rc as portable data, for the backends that build their
// dialogs without templates (GTK) and for the code that makes controls on them. Positions and
// sizes are dialog units of the template's font. The Wine tests read the compiled templates back
// and check them against this file.
#pragma once
#include <cstdint>

#include "brand_config.h"

namespace dialogs {

struct Template {
  int id;
  uint32_t style;    // window style bits as the template has them
  uint32_t exStyle;
  int width;         // dialog units
  int height;
  int fontPoints;    // "MS Shell Dlg" at this size
  const char16_t* caption;
  // The desktop's caption bar and close button (WindowParams::frame).
  constexpr bool Framed() const { return (style & 0x00C00000u) == 0x00C00000u; }
  constexpr bool Visible() const { return (style & 0x10000000u) != 0; }
};

constexpr Template kLauncher{102, 0x90000048u, 0x00040000u, 444, 289, 9, u""};
constexpr Template kLoginDialog{154, 0x80080048u, 0, 413, 239, 8, u""};
constexpr Template kGameDialog{174, 0x80080048u, 0, 865, 433, 8, u""};
constexpr Template kHotkeyDialog{181, 0x80C800C8u, 0, 217, 68, 8, brand::text::kHotkeyCaption};

// A control the program makes itself on one of the templates.
struct Control {
  int id;
  int x;  // dialog units
  int y;
  int width;
  int height;
  const char16_t* title;
};

// The boss-key dialog's OK button (the default button) and its hot key field.
constexpr Control kHotkeyOkButton{1, 131, 26, 55, 17, brand::text::kHotkeyOk};
constexpr Control kHotkeyField{1003, 23, 26, 96, 16, u""};

}  // namespace dialogs
