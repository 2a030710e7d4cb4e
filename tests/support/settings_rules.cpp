/*
 * Checks the settings functions from both sides: raw bytes go in through the platform registry
 * calls and are read by the settings functions, or the settings functions write and the stored
 * bytes are compared. The fixture wraps every case in the suite's SandboxSetUp and
 * SandboxTearDown, and the case without a key relies on finding the store empty. Two tables drive
 * the parameterised cases, where PutRaw stores a row's type and bytes and the reader must give the
 * row's result.
 */
#include "support/settings_rules.h"

#include <gtest/gtest.h>

#include "install/settings_store.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace settings_rules {

const char16_t kKey[] = u"Software\\TovraMicroClient";

void PutRaw(const std::u16string& name, uint32_t type, const std::vector<uint8_t>& data) {
  plat::RegKey key = 0;
  // A failed ASSERT leaves only this function, not the test that called it, so the caller goes on
  // with nothing stored.
  ASSERT_TRUE(plat::RegCreate(kKey, &key));
  EXPECT_TRUE(plat::RegSet(key, name, plat::RegType(type), data.data(), uint32_t(data.size())));
  plat::RegClose(key);
}

bool KeyExists() {
  plat::RegKey key = 0;
  if (!plat::RegOpen(kKey, &key)) return false;
  plat::RegClose(key);
  return true;
}

bool Stored(const std::u16string& name, std::vector<uint8_t>* data) {
  plat::RegKey key = 0;
  if (!plat::RegOpen(kKey, &key)) return false;
  uint8_t buffer[256];
  // Goes in as the buffer's capacity and comes back as the value's length, which decides how much
  // is copied below.
  uint32_t size = sizeof buffer;
  bool found = plat::RegQuery(key, name, buffer, &size);
  plat::RegClose(key);
  // When nothing is found *data keeps its old content, so the result has to be checked first.
  if (found) data->assign(buffer, buffer + size);
  return found;
}

namespace {

// The registry's own type numbers, which PutRaw casts to plat::RegType.
const uint32_t kSz = 1, kBinary = 3, kDword = 4, kQword = 11;

// What a stored value reads as: four bytes preset to zero, filled by whatever fits.
struct InstalledCase {
  const char* name;
  uint32_t type;
  std::vector<uint8_t> data;
  bool installed;
};
// Only the number 1 means installed, whatever the type. The single byte {1} lands in the lowest of
// the four zeroed bytes and reads as 1, while the character '1' reads as 49 and {1, 0, 0, 1} as
// 0x01000001. Eight bytes do not fit, so the preset zero remains.
const InstalledCase kInstalledCases[] = {
    {"dword_1", kDword, {1, 0, 0, 0}, true},
    {"dword_2", kDword, {2, 0, 0, 0}, false},
    {"dword_0", kDword, {0, 0, 0, 0}, false},
    {"one_byte_1_as_binary", kBinary, {1}, true},
    {"one_byte_1_as_string", kSz, {1}, true},
    {"one_byte_1_and_terminator_as_string", kSz, {1, 0}, true},
    {"text_1_as_string", kSz, {'1', 0, 0, 0}, false},
    {"eight_bytes_holding_1", kQword, {1, 0, 0, 0, 0, 0, 0, 0}, false},
    {"empty_value", kBinary, {}, false},
    {"dword_1_with_high_bits", kDword, {1, 0, 0, 1}, false},
};

struct HotkeyCase {
  const char* name;
  const char16_t* value;  // the value's name as the other writer spelled it
  uint32_t type;
  std::vector<uint8_t> data;
  uint32_t code;
};
// The lowest byte comes first: {0x41, 0x02} gives 0x0241 with the upper half left zero. Five or
// eight bytes do not fit, so the result is 0 although they begin with the same code. The last row
// needs value names to match regardless of case.
const HotkeyCase kHotkeyCases[] = {
    {"ctrl_alt_Z", u"hotkey", kDword, {0x5A, 0x06, 0, 0}, 0x065A},
    {"zero", u"hotkey", kDword, {0, 0, 0, 0}, 0},
    {"two_bytes", u"hotkey", kBinary, {0x41, 0x02}, 0x0241},
    {"eight_bytes", u"hotkey", kBinary, {0x41, 0x02, 0, 0, 0, 0, 0, 0}, 0},
    {"five_bytes", u"hotkey", kDword, {0x41, 0x02, 0, 0, 0}, 0},
    {"name_in_capitals", u"HOTKEY", kDword, {0x41, 0x02, 0, 0}, 0x0241},
};

// GoogleTest builds the test's name from this, so each row's name must be unique in its table and
// hold only letters, digits and underscores.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

class SettingsRules : public testing::Test {
 protected:
  void SetUp() override { SandboxSetUp(); }
  void TearDown() override { SandboxTearDown(); }
};

TEST_F(SettingsRules, NoKeyReadsAsNothingAndWritesNothing) {
  EXPECT_FALSE(ReadInstalledFlag());
  EXPECT_EQ(ReadHotkey(), 0u);
  WriteHotkey(0x0241);
  EXPECT_FALSE(KeyExists()) << "WriteHotkey must never create the key";
}

TEST_F(SettingsRules, MarkInstalledStoresADwordOne) {
  ASSERT_TRUE(MarkInstalled());
  std::vector<uint8_t> data;
  ASSERT_TRUE(Stored(u"Installed", &data));
  EXPECT_EQ(data, (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_TRUE(ReadInstalledFlag());
  EXPECT_TRUE(MarkInstalled()) << "an existing key is fine";
  EXPECT_TRUE(ReadInstalledFlag());
}

TEST_F(SettingsRules, HotkeyRoundTripAndEmptyHotkey) {
  ASSERT_TRUE(MarkInstalled());
  WriteHotkey(0x065A);
  EXPECT_EQ(ReadHotkey(), 0x065Au);
  std::vector<uint8_t> data;
  ASSERT_TRUE(Stored(u"hotkey", &data));
  EXPECT_EQ(data, (std::vector<uint8_t>{0x5A, 0x06, 0, 0}));
  WriteHotkey(0);  // confirming an empty boss key stores 0, which reads as none
  ASSERT_TRUE(Stored(u"hotkey", &data));
  EXPECT_EQ(data, (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(ReadHotkey(), 0u);
  EXPECT_TRUE(ReadInstalledFlag()) << "writing the hotkey leaves Installed alone";
}

TEST_F(SettingsRules, DeleteRemovesTheKeyWithBothValuesAndKeepsItsParent) {
  ASSERT_TRUE(MarkInstalled());
  WriteHotkey(0x0241);
  ASSERT_TRUE(KeyExists());
  DeleteSettingsKey();
  EXPECT_FALSE(KeyExists());
  EXPECT_FALSE(ReadInstalledFlag());
  EXPECT_EQ(ReadHotkey(), 0u);
  plat::RegKey parent = 0;
  // Opened in lower case although kKey has a capital S, so key names must match regardless of case
  // too.
  EXPECT_TRUE(plat::RegOpen(u"software", &parent)) << "the parent stays";
  if (parent) plat::RegClose(parent);
  DeleteSettingsKey();  // nothing left: still quiet
  EXPECT_FALSE(KeyExists());
}

// Keeps the fixture's sandbox and adds the row, so each row starts with a store of its own.
class InstalledFlagRule : public SettingsRules, public testing::WithParamInterface<InstalledCase> {};

TEST_P(InstalledFlagRule, ReadsAsTheRegistryReadsIt) {
  PutRaw(u"Installed", GetParam().type, GetParam().data);
  EXPECT_EQ(ReadInstalledFlag(), GetParam().installed);
}

INSTANTIATE_TEST_SUITE_P(StoredValues, InstalledFlagRule, testing::ValuesIn(kInstalledCases),
                         CaseName<InstalledCase>);

class HotkeyRule : public SettingsRules, public testing::WithParamInterface<HotkeyCase> {};

TEST_P(HotkeyRule, ReadsAsTheRegistryReadsIt) {
  PutRaw(GetParam().value, GetParam().type, GetParam().data);
  EXPECT_EQ(ReadHotkey(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(StoredValues, HotkeyRule, testing::ValuesIn(kHotkeyCases), CaseName<HotkeyCase>);

}  // namespace

}  // namespace settings_rules
