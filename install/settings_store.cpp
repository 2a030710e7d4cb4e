#include "install/settings_store.h"

#include "brand_config.h"
#include "platform/registry.h"

namespace {

using brand::kSettingsKey;
using brand::kSettingsParent;
using brand::kSettingsLeaf;

// Reads a value the way the settings have always been read: into four bytes preset to zero,
// whatever its type, so a shorter value fills only its own bytes and a longer one fails.
bool QueryDword(plat::RegKey key, const char16_t* name, uint32_t* value) {
  unsigned char buffer[4] = {0, 0, 0, 0};
  uint32_t size = sizeof buffer;
  bool ok = plat::RegQuery(key, name, buffer, &size);
  *value = uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 |
           uint32_t(buffer[3]) << 24;
  return ok;
}

void SetDword(plat::RegKey key, const char16_t* name, uint32_t value) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(value),
                                  static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value >> 16),
                                  static_cast<unsigned char>(value >> 24)};
  plat::RegSet(key, name, plat::kRegDword, bytes, sizeof bytes);
}

}  // namespace

bool ReadInstalledFlag() {
  plat::RegKey key = 0;
  if (!plat::RegOpen(kSettingsKey, &key)) return false;
  uint32_t value = 0;
  bool ok = QueryDword(key, u"Installed", &value);
  plat::RegClose(key);
  return ok && value == 1;
}

bool MarkInstalled() {
  plat::RegKey key = 0;
  bool open = plat::RegOpen(kSettingsKey, &key);
  if (!open) {
    plat::RegKey created = 0;
    if (!plat::RegCreate(kSettingsKey, &created)) return false;
    plat::RegClose(created);
    open = plat::RegOpen(kSettingsKey, &key);
  }
  if (open) {
    SetDword(key, u"Installed", 1);
    plat::RegClose(key);
  }
  return true;
}

uint32_t ReadHotkey() {
  plat::RegKey key = 0;
  if (!plat::RegOpen(kSettingsKey, &key)) return 0;
  uint32_t value = 0;
  bool ok = QueryDword(key, u"hotkey", &value);
  plat::RegClose(key);
  return ok ? value : 0;
}

void WriteHotkey(uint32_t code) {
  plat::RegKey key = 0;
  if (!plat::RegOpen(kSettingsKey, &key)) return;
  SetDword(key, u"hotkey", code);
  plat::RegClose(key);
}

void DeleteSettingsKey() {
  plat::RegKey parent = 0;
  if (!plat::RegOpen(kSettingsParent, &parent)) return;
  plat::RegDeleteSubKey(parent, kSettingsLeaf);
  plat::RegClose(parent);
}
