// GTK backend: Windows virtual keys and X key symbols. The program stores and passes key
// combinations as Windows words (virtual key | hot key flags << 8) on every system, so the X side
// needs the way from one to the other, the extended-key flag Windows gives each key, and the names
// Windows writes for them. Stands on X11's key symbol numbers only.
#pragma once
#include <cstdint>
#include <string>

namespace plat {
namespace gtk {

// The flags of a hot key control's word, in its high byte.
enum HotkeyFlag : uint8_t {
  kHotkeyShift = 0x01,
  kHotkeyControl = 0x02,
  kHotkeyAlt = 0x04,
  kHotkeyExtended = 0x08,
};

// The key symbol of the key that gives `virtualKey` (without Shift: XK_z for 'Z'); 0 for none.
unsigned long KeysymOfVirtualKey(uint8_t virtualKey);

// The virtual key a key symbol gives and whether Windows marks that key extended (Insert, Delete,
// Home, End, Page Up/Down and the arrows of the separate block, keypad Divide and Enter, Num Lock,
// right Ctrl and Alt, ...). The keypad's own keys give the navigation keys unmarked, as Windows
// has them with Num Lock off. False when no virtual key has that symbol.
bool VirtualKeyOfKeysym(unsigned long keysym, uint8_t* virtualKey, bool* extended);

// What Windows calls the key on a US layout: "Z", "F12", "Home" for the extended key, "Num 7"
// for the keypad key that gives the same virtual key; empty for a key without a name.
std::string KeyName(uint8_t virtualKey, bool extended);

// The text of a hot key control: "Ctrl + Alt + Z" for a combination (Ctrl, Shift, Alt, key),
// the held modifiers followed by " + " while no key is set ("Ctrl + Alt + "), "None" otherwise.
std::string HotkeyText(uint16_t word, uint8_t heldFlags = 0);

}  // namespace gtk
}  // namespace plat
