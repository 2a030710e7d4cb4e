// The settings store against the real registry of a Wine prefix: the shared rules of
// support/settings_rules.cpp, and the types the registry keeps, which only Windows reports.
#include "platform/win32/win32_backend.h"

#include <gtest/gtest.h>

#include <vector>

#include "install/settings_store.h"
#include "support/settings_rules.h"
#include "support/win32_registry.h"

namespace {

const wchar_t kKey[] = L"Software\\TovraMicroClient";

void Clear() { RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }

void ExpectRaw(const wchar_t* name, DWORD type, const std::vector<BYTE>& data) {
  DWORD storedType = 0;
  std::vector<BYTE> stored;
  ASSERT_TRUE(ReadRawValue(kKey, name, &storedType, &stored));
  EXPECT_EQ(storedType, type);
  EXPECT_EQ(stored, data);
}

TEST(Registry, ValuesAreStoredAsDwords) {
  Clear();
  ASSERT_TRUE(MarkInstalled());
  ExpectRaw(L"Installed", REG_DWORD, {1, 0, 0, 0});
  WriteHotkey(0x065A);
  ExpectRaw(L"hotkey", REG_DWORD, {0x5A, 0x06, 0, 0});
  WriteHotkey(0);
  ExpectRaw(L"hotkey", REG_DWORD, {0, 0, 0, 0});
  Clear();
}

}  // namespace

namespace settings_rules {

void SandboxSetUp() { Clear(); }
void SandboxTearDown() { Clear(); }

}  // namespace settings_rules
