/*
 * Converts the stored key code into a hotkey registration and keeps two process-wide flags, one
 * for the window being shown and one for the tray icon. ToggleShownFlag applies the flipped flag
 * to both the window and the sound, so the two stay in step.
 */
#include "game/boss_key.h"

#include "platform/desktop.h"

namespace {
bool g_bShown = true;
bool g_bTrayIcon = false;
}  // namespace

HotkeyRegistration RegistrationFromParts(uint16_t modifiers, uint16_t virtualKey) {
  HotkeyRegistration r;
  if (modifiers & kHotkeyFlagShift) r.modifiers |= plat::kModShift;
  if (modifiers & kHotkeyFlagControl) r.modifiers |= plat::kModControl;
  if (modifiers & kHotkeyFlagAlt) r.modifiers |= plat::kModAlt;
  r.virtualKey = virtualKey;
  return r;
}

HotkeyRegistration RegistrationFromCode(uint32_t code) {
  // Code 0x0341 splits into modifiers 0x03, shift and control, and virtual key 0x41, the letter A;
  // bits above 15 are ignored.
  return RegistrationFromParts(static_cast<uint16_t>((code >> 8) & 0xFF), static_cast<uint16_t>(code & 0xFF));
}

bool RegisterBossKey(plat::Window& window, uint32_t code) {
  if (code == 0) return false;
  HotkeyRegistration r = RegistrationFromCode(code);
  return plat::RegisterHotkey(window, kBossKeyHotkeyId, r.modifiers, r.virtualKey);
}

bool ShownFlag() { return g_bShown; }

void ToggleShownFlag(plat::Window& window) {
  g_bShown = !g_bShown;
  window.Show(g_bShown ? plat::ShowCommand::kShow : plat::ShowCommand::kHide);
  // A game that plays on while hidden would be heard.
  plat::MuteProgram(!g_bShown);
}

void SetTrayIconPresent(bool present) { g_bTrayIcon = present; }
bool TrayIconPresent() { return g_bTrayIcon; }

void ResetShownFlagForTests() {
  g_bShown = true;
  g_bTrayIcon = false;
}
