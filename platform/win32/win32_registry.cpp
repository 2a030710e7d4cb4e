// Win32 backend: the key store is the registry under HKEY_CURRENT_USER.
// Stands on advapi32.
#include "platform/win32/win32_backend.h"

#include "platform/registry.h"

namespace plat {

// Opens an existing key only. Full access is asked for, so a key the user may merely read fails
// too. On success the caller must end with RegClose; on failure *key is untouched.
bool RegOpen(const std::u16string& path, RegKey* key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, win32::W(path), 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS)
    return false;
  *key = reinterpret_cast<RegKey>(handle);
  return true;
}

// Also opens a key that already exists, keeping its values, and makes missing parent keys on the
// way.
bool RegCreate(const std::u16string& path, RegKey* key) {
  HKEY handle = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, win32::W(path), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &handle, nullptr) != ERROR_SUCCESS)
    return false;
  *key = reinterpret_cast<RegKey>(handle);
  return true;
}

// *size holds the buffer's capacity in bytes going in and the value's length coming out; it is
// unchanged on failure.
bool RegQuery(RegKey key, const std::u16string& name, void* data, uint32_t* size) {
  DWORD bytes = *size;
  if (RegQueryValueExW(reinterpret_cast<HKEY>(key), win32::W(name), nullptr, nullptr,
                       static_cast<BYTE*>(data), &bytes) != ERROR_SUCCESS)
    return false;
  *size = bytes;
  return true;
}

bool RegSet(RegKey key, const std::u16string& name, RegType type, const void* data, uint32_t size) {
  return RegSetValueExW(reinterpret_cast<HKEY>(key), win32::W(name), 0, type,
                        static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

// Fails while the subkey still has subkeys of its own, so those must be deleted first.
bool RegDeleteSubKey(RegKey key, const std::u16string& name) {
  return RegDeleteKeyW(reinterpret_cast<HKEY>(key), win32::W(name)) == ERROR_SUCCESS;
}

void RegClose(RegKey key) { RegCloseKey(reinterpret_cast<HKEY>(key)); }

}  // namespace plat
