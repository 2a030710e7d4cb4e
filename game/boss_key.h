// The boss key: a global hotkey that hides the game window and shows it again, whichever
// program has the focus. The code is stored as the Windows hot key control reports it (virtual
// key in bits 0-7, the control's modifier flags in bits 8-15) on every system, and converted
// here into what a hotkey registration takes.
#pragma once
#include <cstdint>

#include "platform/window.h"

// The id under which the game window registers the boss key.
constexpr int kBossKeyHotkeyId = 1001;

// Modifier flags of the hot key control, as they stand in the high byte of its word.
constexpr uint16_t kHotkeyFlagShift = 0x01;
constexpr uint16_t kHotkeyFlagControl = 0x02;
constexpr uint16_t kHotkeyFlagAlt = 0x04;
constexpr uint16_t kHotkeyFlagExtended = 0x08;  // dropped: a registration has no such modifier

// What plat::RegisterHotkey takes for one combination.
struct HotkeyRegistration {
  uint32_t modifiers = 0;  // plat::kModShift, kModControl, kModAlt
  uint32_t virtualKey = 0;
};

// From the stored code (the settings value "hotkey").
HotkeyRegistration RegistrationFromCode(uint32_t code);
// From the hot key field's word split into its flags (high byte) and virtual key (low byte).
HotkeyRegistration RegistrationFromParts(uint16_t modifiers, uint16_t virtualKey);

// Registers `code` for `window` under kBossKeyHotkeyId; false for code 0 (no boss key, nothing
// is asked) and when the desktop refuses the combination.
bool RegisterBossKey(plat::Window& window, uint32_t code);

// The shown flag: one for the whole process, true at start. The boss key, the toolbar's hide
// button and the notification icon flip it through ToggleShownFlag, which then shows the window
// when the flag is true and hides it when false, whatever state the window is really in.
bool ShownFlag();
void ToggleShownFlag(plat::Window& window);
// Whether the notification icon is in the desktop's notification area, where a press on it shows
// a hidden game window again; the launcher says so when it adds or removes it.
void SetTrayIconPresent(bool present);
bool TrayIconPresent();
// The program never resets the flag; unit tests start each case from a new process's state.
void ResetShownFlagForTests();
