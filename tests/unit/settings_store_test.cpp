#include "install/settings_store.h"

#include <gtest/gtest.h>

#include "platform/fake/fake.h"

namespace {

const std::u16string kKey = u"software\\tovramicroclient";

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }
  void TearDown() override { EXPECT_EQ(fake::GetState().openRegKeys, 0) << "a handle stayed open"; }

  void Put(const std::u16string& name, uint32_t type, std::vector<uint8_t> data) {
    fake::GetState().registry[u"software"];
    fake::GetState().registry[kKey][fake::Fold(name)] = {type, std::move(data)};
  }
  const fake::RegValues* Values() {
    auto& reg = fake::GetState().registry;
    auto it = reg.find(kKey);
    return it == reg.end() ? nullptr : &it->second;
  }
};

TEST_F(SettingsStore, NoKeyReadsAsNothingAndWritesNothing) {
  EXPECT_FALSE(ReadInstalledFlag());
  EXPECT_EQ(ReadHotkey(), 0u);
  WriteHotkey(0x0241);
  EXPECT_EQ(Values(), nullptr) << "WriteHotkey must never create the key";
  EXPECT_TRUE(fake::CallsStartingWith("RegCreate").empty());
  EXPECT_TRUE(fake::CallsStartingWith("RegSet").empty());
}

// What a stored value reads as: four bytes preset to zero, filled by whatever fits.
TEST_F(SettingsStore, InstalledFlagTable) {
  const struct {
    const char* name;
    uint32_t type;
    std::vector<uint8_t> data;
    bool installed;
  } cases[] = {
      {"dword 1", 4, {1, 0, 0, 0}, true},
      {"dword 2", 4, {2, 0, 0, 0}, false},
      {"dword 0", 4, {0, 0, 0, 0}, false},
      {"one byte 1 as binary", 3, {1}, true},
      {"one byte 1 as string", 1, {1}, true},
      {"text 1 as string", 1, {0x31, 0, 0, 0}, false},
      {"eight bytes holding 1", 11, {1, 0, 0, 0, 0, 0, 0, 0}, false},
      {"empty value", 3, {}, false},
      {"dword 1 with high bits", 4, {1, 0, 0, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    Put(u"Installed", c.type, c.data);
    EXPECT_EQ(ReadInstalledFlag(), c.installed);
  }
}

TEST_F(SettingsStore, HotkeyTable) {
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    uint32_t code;
  } cases[] = {
      {"ctrl+alt+Z", {0x5A, 0x06, 0, 0}, 0x065A},
      {"zero", {0, 0, 0, 0}, 0},
      {"two bytes", {0x41, 0x02}, 0x0241},
      {"eight bytes", {0x41, 0x02, 0, 0, 0, 0, 0, 0}, 0},
      {"five bytes", {0x41, 0x02, 0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    Put(u"hotkey", 4, c.data);
    EXPECT_EQ(ReadHotkey(), c.code);
  }
}

TEST_F(SettingsStore, MarkInstalledCreatesTheKeyOnceAndWritesOne) {
  EXPECT_TRUE(MarkInstalled());
  ASSERT_NE(Values(), nullptr);
  const fake::RegValue& v = Values()->at(u"installed");
  EXPECT_EQ(v.type, 4u);
  EXPECT_EQ(v.data, (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_TRUE(ReadInstalledFlag());
  // Open fails, create, close, open again, set, close.
  std::vector<std::string> expected = {
      "RegOpen Software\\TovraMicroClient fail", "RegCreate Software\\TovraMicroClient ok", "RegClose",
      "RegOpen Software\\TovraMicroClient ok", "RegSet Installed type=4 size=4", "RegClose"};
  std::vector<std::string> calls(fake::Calls().begin(), fake::Calls().begin() + 6);
  EXPECT_EQ(calls, expected);

  fake::Calls().clear();
  EXPECT_TRUE(MarkInstalled());
  EXPECT_TRUE(fake::CallsStartingWith("RegCreate").empty()) << "an existing key is only opened";
}

TEST_F(SettingsStore, MarkInstalledFailsOnlyWhenTheKeyCannotBeMade) {
  fake::GetState().regCreateFails = true;
  EXPECT_FALSE(MarkInstalled());
  EXPECT_EQ(Values(), nullptr);
  EXPECT_TRUE(fake::CallsStartingWith("RegSet").empty());
}

TEST_F(SettingsStore, HotkeyRoundTripAndEmptyHotkey) {
  ASSERT_TRUE(MarkInstalled());
  WriteHotkey(0x065A);
  EXPECT_EQ(ReadHotkey(), 0x065Au);
  EXPECT_EQ(Values()->at(u"hotkey").data, (std::vector<uint8_t>{0x5A, 0x06, 0, 0}));
  WriteHotkey(0);  // confirming an empty boss key stores 0, which reads as none
  EXPECT_EQ(Values()->at(u"hotkey").data, (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(ReadHotkey(), 0u);
  EXPECT_TRUE(ReadInstalledFlag()) << "writing the hotkey leaves Installed alone";
}

TEST_F(SettingsStore, DeleteRemovesTheKeyWithBothValues) {
  ASSERT_TRUE(MarkInstalled());
  WriteHotkey(0x0241);
  fake::GetState().registry[u"software\\other"];
  DeleteSettingsKey();
  EXPECT_EQ(Values(), nullptr);
  EXPECT_EQ(fake::GetState().registry.count(u"software\\other"), 1u) << "siblings stay";
  EXPECT_FALSE(ReadInstalledFlag());
  EXPECT_EQ(ReadHotkey(), 0u);
  std::vector<std::string> deletes = fake::CallsStartingWith("RegDeleteSubKey");
  EXPECT_EQ(deletes, std::vector<std::string>{"RegDeleteSubKey TovraMicroClient"});
}

TEST_F(SettingsStore, DeleteWithNothingStoredDoesNothing) {
  DeleteSettingsKey();
  EXPECT_EQ(fake::Calls(), std::vector<std::string>{"RegOpen Software fail"});
}

}  // namespace
