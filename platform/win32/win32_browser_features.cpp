// Win32 backend: the browser control's feature controls, which the control reads for the
// process's file name when it starts. Stands on advapi32.
#include "platform/win32/win32_backend.h"

#include <string>

#include "platform/browser_features.h"

namespace plat {

namespace {

// The prefix ends in a backslash, so the feature's name completes the path; a feature other than
// kDocumentMode gets the GPU rendering key.
std::wstring FeatureKey(BrowserFeature feature) {
  std::wstring key = L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\";
  key += feature == BrowserFeature::kDocumentMode ? L"FEATURE_BROWSER_EMULATION" : L"FEATURE_GPU_RENDERING";
  return key;
}

}  // namespace

// The value is named by `fileName`. False when the key or value is missing or unreadable, and
// `*value` is then left as it was.
bool ReadBrowserFeature(BrowserFeature feature, const std::u16string& fileName, uint32_t* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, FeatureKey(feature).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  DWORD type = 0, data = 0, size = sizeof data;
  LONG result = RegQueryValueExW(key, win32::W(fileName), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  RegCloseKey(key);
  // Size alone does not prove a number: the string "1" with its terminator also takes four bytes,
  // so the type must match too.
  if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data) return false;
  *value = data;
  return true;
}

bool WriteBrowserFeature(BrowserFeature feature, const std::u16string& fileName, uint32_t value) {
  HKEY key = nullptr;
  // Creates the key with missing parents, or opens it with its other values intact.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, FeatureKey(feature).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  DWORD data = value;
  LONG result =
      RegSetValueExW(key, win32::W(fileName), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

void RemoveBrowserFeature(BrowserFeature feature, const std::u16string& fileName) {
  HKEY key = nullptr;
  // Opens without creating, so removing an absent setting leaves no empty key behind.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, FeatureKey(feature).c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return;
  // Only this program's value goes; the key stays for other programs' entries.
  RegDeleteValueW(key, win32::W(fileName));
  RegCloseKey(key);
}

}  // namespace plat
