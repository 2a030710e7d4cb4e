// The program's own per-user settings: one key with "Installed" and "hotkey".
#pragma once
#include <cstdint>

bool ReadInstalledFlag();
// False only when the key can neither be opened nor created.
bool MarkInstalled();
// Bits 0-7 the virtual-key code, bits 8-15 the hot key control's modifier flags; 0: no boss key.
uint32_t ReadHotkey();
// Stores the code only in an existing key; the key is made by installation, never here.
void WriteHotkey(uint32_t code);
void DeleteSettingsKey();
