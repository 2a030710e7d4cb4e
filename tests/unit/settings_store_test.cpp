#include "install/settings_store.h"

#include <gtest/gtest.h>

#include "platform/fake/fake.h"
#include "support/settings_rules.h"

// The rules every store keeps run from support/settings_rules.cpp on the fake registry; here
// what only the fake can show: the calls made and a key that cannot be created.
namespace settings_rules {

void SandboxSetUp() { fake::Reset(); }
void SandboxTearDown() { EXPECT_EQ(fake::GetState().openRegKeys, 0) << "a handle stayed open"; }

}  // namespace settings_rules

namespace {

const std::u16string kKey = u"software\\tovramicroclient";

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }
  void TearDown() override { EXPECT_EQ(fake::GetState().openRegKeys, 0) << "a handle stayed open"; }

  const fake::RegValues* Values() {
    auto& reg = fake::GetState().registry;
    auto it = reg.find(kKey);
    return it == reg.end() ? nullptr : &it->second;
  }
};

TEST_F(SettingsStore, WriteHotkeyWithoutTheKeyMakesNoWritingCall) {
  WriteHotkey(0x0241);
  EXPECT_TRUE(fake::CallsStartingWith("RegCreate").empty());
  EXPECT_TRUE(fake::CallsStartingWith("RegSet").empty());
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
