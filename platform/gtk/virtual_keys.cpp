// GTK backend: the table between Windows virtual keys and X key symbols.
// Stands on X11's key symbol numbers (X11/keysym.h).
#include "platform/gtk/virtual_keys.h"

#include <X11/keysym.h>

namespace plat {
namespace gtk {

namespace {

struct KeyRow {
  uint8_t virtualKey;
  unsigned long keysym;
  bool extended;     // Windows sets the extended bit for this key (its scan code has the E0 prefix)
  const char* name;  // Windows' key name text for it, US layout
};

// Each virtual key's own key, both ways. The generic Shift, Ctrl and Alt come before their
// left and right forms, so that a modifier's symbol reads as the generic key, as Windows sends it.
const KeyRow kKeys[] = {
    {0x10, XK_Shift_L, false, "Shift"},
    {0x11, XK_Control_L, false, "Ctrl"},
    {0x12, XK_Alt_L, false, "Alt"},
    {0x03, XK_Break, true, "Break"},
    {0x08, XK_BackSpace, false, "Backspace"},
    {0x09, XK_Tab, false, "Tab"},
    {0x0C, XK_Clear, false, "Num 5"},
    {0x0D, XK_Return, false, "Enter"},
    {0x13, XK_Pause, false, "Pause"},
    {0x14, XK_Caps_Lock, false, "Caps Lock"},
    {0x1B, XK_Escape, false, "Esc"},
    {0x20, XK_space, false, "Space"},
    {0x21, XK_Prior, true, "Page Up"},
    {0x22, XK_Next, true, "Page Down"},
    {0x23, XK_End, true, "End"},
    {0x24, XK_Home, true, "Home"},
    {0x25, XK_Left, true, "Left"},
    {0x26, XK_Up, true, "Up"},
    {0x27, XK_Right, true, "Right"},
    {0x28, XK_Down, true, "Down"},
    {0x2C, XK_Print, true, "Prnt Scrn"},
    {0x2D, XK_Insert, true, "Insert"},
    {0x2E, XK_Delete, true, "Delete"},
    {0x30, XK_0, false, "0"},
    {0x31, XK_1, false, "1"},
    {0x32, XK_2, false, "2"},
    {0x33, XK_3, false, "3"},
    {0x34, XK_4, false, "4"},
    {0x35, XK_5, false, "5"},
    {0x36, XK_6, false, "6"},
    {0x37, XK_7, false, "7"},
    {0x38, XK_8, false, "8"},
    {0x39, XK_9, false, "9"},
    {0x41, XK_a, false, "A"},
    {0x42, XK_b, false, "B"},
    {0x43, XK_c, false, "C"},
    {0x44, XK_d, false, "D"},
    {0x45, XK_e, false, "E"},
    {0x46, XK_f, false, "F"},
    {0x47, XK_g, false, "G"},
    {0x48, XK_h, false, "H"},
    {0x49, XK_i, false, "I"},
    {0x4A, XK_j, false, "J"},
    {0x4B, XK_k, false, "K"},
    {0x4C, XK_l, false, "L"},
    {0x4D, XK_m, false, "M"},
    {0x4E, XK_n, false, "N"},
    {0x4F, XK_o, false, "O"},
    {0x50, XK_p, false, "P"},
    {0x51, XK_q, false, "Q"},
    {0x52, XK_r, false, "R"},
    {0x53, XK_s, false, "S"},
    {0x54, XK_t, false, "T"},
    {0x55, XK_u, false, "U"},
    {0x56, XK_v, false, "V"},
    {0x57, XK_w, false, "W"},
    {0x58, XK_x, false, "X"},
    {0x59, XK_y, false, "Y"},
    {0x5A, XK_z, false, "Z"},
    {0x5B, XK_Super_L, true, "Left Windows"},
    {0x5C, XK_Super_R, true, "Right Windows"},
    {0x5D, XK_Menu, true, "Application"},
    {0x60, XK_KP_0, false, "Num 0"},
    {0x61, XK_KP_1, false, "Num 1"},
    {0x62, XK_KP_2, false, "Num 2"},
    {0x63, XK_KP_3, false, "Num 3"},
    {0x64, XK_KP_4, false, "Num 4"},
    {0x65, XK_KP_5, false, "Num 5"},
    {0x66, XK_KP_6, false, "Num 6"},
    {0x67, XK_KP_7, false, "Num 7"},
    {0x68, XK_KP_8, false, "Num 8"},
    {0x69, XK_KP_9, false, "Num 9"},
    {0x6A, XK_KP_Multiply, false, "Num *"},
    {0x6B, XK_KP_Add, false, "Num +"},
    {0x6D, XK_KP_Subtract, false, "Num -"},
    {0x6E, XK_KP_Decimal, false, "Num Del"},
    {0x6F, XK_KP_Divide, true, "Num /"},
    {0x70, XK_F1, false, "F1"},
    {0x71, XK_F2, false, "F2"},
    {0x72, XK_F3, false, "F3"},
    {0x73, XK_F4, false, "F4"},
    {0x74, XK_F5, false, "F5"},
    {0x75, XK_F6, false, "F6"},
    {0x76, XK_F7, false, "F7"},
    {0x77, XK_F8, false, "F8"},
    {0x78, XK_F9, false, "F9"},
    {0x79, XK_F10, false, "F10"},
    {0x7A, XK_F11, false, "F11"},
    {0x7B, XK_F12, false, "F12"},
    {0x7C, XK_F13, false, "F13"},
    {0x7D, XK_F14, false, "F14"},
    {0x7E, XK_F15, false, "F15"},
    {0x7F, XK_F16, false, "F16"},
    {0x80, XK_F17, false, "F17"},
    {0x81, XK_F18, false, "F18"},
    {0x82, XK_F19, false, "F19"},
    {0x83, XK_F20, false, "F20"},
    {0x84, XK_F21, false, "F21"},
    {0x85, XK_F22, false, "F22"},
    {0x86, XK_F23, false, "F23"},
    {0x87, XK_F24, false, "F24"},
    {0x90, XK_Num_Lock, true, "Num Lock"},
    {0x91, XK_Scroll_Lock, false, "Scroll Lock"},
    {0xA0, XK_Shift_L, false, "Shift"},
    {0xA1, XK_Shift_R, false, "Right Shift"},
    {0xA2, XK_Control_L, false, "Ctrl"},
    {0xA3, XK_Control_R, true, "Right Ctrl"},
    {0xA4, XK_Alt_L, false, "Alt"},
    {0xA5, XK_Alt_R, true, "Right Alt"},
    {0xBA, XK_semicolon, false, ";"},
    {0xBB, XK_equal, false, "="},
    {0xBC, XK_comma, false, ","},
    {0xBD, XK_minus, false, "-"},
    {0xBE, XK_period, false, "."},
    {0xBF, XK_slash, false, "/"},
    {0xC0, XK_grave, false, "`"},
    {0xDB, XK_bracketleft, false, "["},
    {0xDC, XK_backslash, false, "\\"},
    {0xDD, XK_bracketright, false, "]"},
    {0xDE, XK_apostrophe, false, "'"},
    {0xE2, XK_less, false, "\\"},
};

// Other symbols of keys that Windows reports as one of the virtual keys above. Looked at first
// when a symbol is read, never when a virtual key is grabbed.
const KeyRow kOtherKeys[] = {
    // The keypad with Num Lock off: Windows' navigation keys without the extended bit.
    {0x21, XK_KP_Prior, false, "Num 9"},
    {0x22, XK_KP_Next, false, "Num 3"},
    {0x23, XK_KP_End, false, "Num 1"},
    {0x24, XK_KP_Home, false, "Num 7"},
    {0x25, XK_KP_Left, false, "Num 4"},
    {0x26, XK_KP_Up, false, "Num 8"},
    {0x27, XK_KP_Right, false, "Num 6"},
    {0x28, XK_KP_Down, false, "Num 2"},
    {0x2D, XK_KP_Insert, false, "Num 0"},
    {0x2E, XK_KP_Delete, false, "Num Del"},
    {0x0C, XK_KP_Begin, false, "Num 5"},
    {0x0D, XK_KP_Enter, true, "Num Enter"},
    {0x20, XK_KP_Space, false, "Space"},
    {0x09, XK_KP_Tab, false, "Tab"},
    {0x09, XK_ISO_Left_Tab, false, "Tab"},
    {0x10, XK_Shift_R, false, "Shift"},
    {0x11, XK_Control_R, true, "Right Ctrl"},
    {0x12, XK_Alt_R, true, "Right Alt"},
    {0x12, XK_Meta_L, false, "Alt"},
    {0x12, XK_Meta_R, true, "Right Alt"},
    {0x2C, XK_Sys_Req, false, "Sys Req"},
};

const KeyRow* FindByVirtualKey(uint8_t virtualKey) {
  for (const KeyRow& row : kKeys)
    if (row.virtualKey == virtualKey) return &row;
  return nullptr;
}

}  // namespace

unsigned long KeysymOfVirtualKey(uint8_t virtualKey) {
  const KeyRow* row = FindByVirtualKey(virtualKey);
  return row ? row->keysym : 0;
}

bool VirtualKeyOfKeysym(unsigned long keysym, uint8_t* virtualKey, bool* extended) {
  // Caps Lock or Shift make letters capital; the key is the same.
  if (keysym >= XK_A && keysym <= XK_Z) keysym += XK_a - XK_A;
  for (const KeyRow* table : {kOtherKeys, kKeys}) {
    size_t count = table == kKeys ? sizeof kKeys / sizeof *kKeys : sizeof kOtherKeys / sizeof *kOtherKeys;
    for (size_t i = 0; i < count; ++i)
      if (table[i].keysym == keysym) {
        *virtualKey = table[i].virtualKey;
        *extended = table[i].extended;
        return true;
      }
  }
  return false;
}

std::string KeyName(uint8_t virtualKey, bool extended) {
  // The name follows the physical key: the same virtual key with and without the extended bit
  // are two keys (Home and Num 7). A combination of both that no key gives keeps the key's name.
  for (const KeyRow& row : kKeys)
    if (row.virtualKey == virtualKey && row.extended == extended) return row.name;
  for (const KeyRow& row : kOtherKeys)
    if (row.virtualKey == virtualKey && row.extended == extended) return row.name;
  const KeyRow* row = FindByVirtualKey(virtualKey);
  return row ? row->name : "";
}

std::string HotkeyText(uint16_t word, uint8_t heldFlags) {
  uint8_t virtualKey = word & 0xFF;
  uint8_t flags = word ? uint8_t(word >> 8) : heldFlags;
  if (!word && !heldFlags) return "None";
  std::string text;
  if (flags & kHotkeyControl) text += "Ctrl + ";
  if (flags & kHotkeyShift) text += "Shift + ";
  if (flags & kHotkeyAlt) text += "Alt + ";
  if (word) text += KeyName(virtualKey, (flags & kHotkeyExtended) != 0);
  return text;
}

}  // namespace gtk
}  // namespace plat
