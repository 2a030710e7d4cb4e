// The settings store against the real registry of a Wine prefix.
#include "platform/win32/win32_backend.h"

#include <vector>

#include "install/settings_store.h"
#include "support/check.h"
#include "support/win32_registry.h"

namespace {

const wchar_t kKey[] = L"Software\\TovraMicroClient";

void Clear() { RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }

void PutRaw(const wchar_t* name, DWORD type, std::vector<BYTE> data) {
  HKEY key;
  CHECK_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0L);
  CHECK_EQ(RegSetValueExW(key, name, 0, type, data.empty() ? nullptr : data.data(), DWORD(data.size())), 0L);
  RegCloseKey(key);
}

bool Raw(const wchar_t* name, DWORD* type, std::vector<BYTE>* data) {
  return ReadRawValue(kKey, name, type, data);
}

bool KeyExists() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != 0) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace

TEST_CASE("registry: no key reads as nothing and writes nothing") {
  Clear();
  CHECK(!ReadInstalledFlag());
  CHECK_EQ(ReadHotkey(), 0u);
  WriteHotkey(0x0241);
  CHECK(!KeyExists());
}

TEST_CASE("registry: values as written and read") {
  Clear();
  CHECK(MarkInstalled());
  DWORD type = 0;
  std::vector<BYTE> data;
  CHECK(Raw(L"Installed", &type, &data));
  CHECK_EQ(type, DWORD(REG_DWORD));
  CHECK(data == (std::vector<BYTE>{1, 0, 0, 0}));
  CHECK(ReadInstalledFlag());

  WriteHotkey(0x065A);
  CHECK(Raw(L"hotkey", &type, &data));
  CHECK_EQ(type, DWORD(REG_DWORD));
  CHECK(data == (std::vector<BYTE>{0x5A, 0x06, 0, 0}));
  CHECK_EQ(ReadHotkey(), 0x065Au);
  WriteHotkey(0);
  CHECK(Raw(L"hotkey", &type, &data));
  CHECK(data == (std::vector<BYTE>{0, 0, 0, 0}));
  CHECK_EQ(ReadHotkey(), 0u);
}

TEST_CASE("registry: foreign types and sizes") {
  struct Case {
    const wchar_t* name;
    DWORD type;
    std::vector<BYTE> data;
    bool installed;
  };
  const Case cases[] = {
      {L"Installed", REG_DWORD, {2, 0, 0, 0}, false},
      {L"Installed", REG_BINARY, {1}, true},
      {L"Installed", REG_SZ, {1, 0}, true},
      {L"Installed", REG_SZ, {'1', 0, 0, 0}, false},
      {L"Installed", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    Clear();
    PutRaw(c.name, c.type, c.data);
    CHECK_EQ(ReadInstalledFlag(), c.installed);
  }
  Clear();
  PutRaw(L"hotkey", REG_BINARY, {0x41, 0x02, 0, 0, 0, 0, 0, 0});
  CHECK_EQ(ReadHotkey(), 0u);
  PutRaw(L"hotkey", REG_DWORD, {0x41, 0x02, 0, 0});
  CHECK_EQ(ReadHotkey(), 0x0241u);
}

TEST_CASE("registry: delete removes the key with both values") {
  Clear();
  CHECK(MarkInstalled());
  WriteHotkey(0x0241);
  DeleteSettingsKey();
  CHECK(!KeyExists());
  CHECK(!ReadInstalledFlag());
  CHECK_EQ(ReadHotkey(), 0u);
  DeleteSettingsKey();  // nothing left: still quiet
  CHECK(!KeyExists());
}
