// Reads a value straight from the registry, type and bytes as stored, for the Wine tests.
#pragma once
#include "platform/win32/win32_backend.h"

#include <vector>

inline bool ReadRawValue(const wchar_t* keyPath, const wchar_t* name, DWORD* type, std::vector<BYTE>* data) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != 0) return false;
  BYTE buffer[1024];
  DWORD size = sizeof buffer;
  LONG r = RegQueryValueExW(key, name, nullptr, type, buffer, &size);
  RegCloseKey(key);
  if (r != 0) return false;
  data->assign(buffer, buffer + size);
  return true;
}
