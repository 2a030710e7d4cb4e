// A package build against the fake desktop: started from where its package put it, the program
// installs nothing of its own but its first-run flag, and its uninstall mode removes the player's
// data and says that the package manager removes the program. Started from anywhere else, it is
// the per-user program as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/self_install.h"
#include "install/settings_store.h"
#include "install/uninstall.h"
#include "platform/fake/fake.h"
#include "platform/text.h"
#include "unit/install_fixture.h"

namespace {

using namespace install_fixture;
const std::u16string kPackaged = u"C:\\usr\\bin\\client.exe";

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ForgetProgramFileName();
    SetPackageLocation(kPackaged);
  }
  void TearDown() override {
    SetPackageLocation(u"");
    EXPECT_EQ(fake::GetState().openRegKeys, 0) << "a registry handle stayed open";
  }
  static bool Exists(const std::u16string& path) { return fake::GetState().install.files.count(path) != 0; }
  static bool HasKey(const std::u16string& folded) { return fake::GetState().registry.count(folded) != 0; }
  static size_t Count(const char* prefix) { return fake::CallsStartingWith(prefix).size(); }
};

TEST_F(PackageTest, FromThePackagesPlaceOnlyTheFirstRunFlagIsSet) {
  fake::GetState().programPath = kPackaged;
  ForgetProgramFileName();
  ASSERT_TRUE(SelfInstall(false));
  EXPECT_TRUE(ReadInstalledFlag());
  EXPECT_FALSE(Exists(kInstall)) << "no install folder";
  EXPECT_FALSE(Exists(kCopy)) << "no program copy";
  EXPECT_FALSE(Exists(kDesktopLink)) << "no desktop shortcut";
  EXPECT_FALSE(Exists(kMenu)) << "no menu folder";
  EXPECT_FALSE(HasKey(kUninstallKey)) << "no uninstall entry: the package manager lists the program";
  EXPECT_EQ(Count("CopyNewFile"), 0u);
  EXPECT_EQ(Count("SaveShortcut"), 0u);
  // A later start finds the flag and does nothing more.
  fake::Calls().clear();
  ASSERT_TRUE(SelfInstall(false));
  EXPECT_EQ(Count("RegSet"), 0u);
}

// A copy the player made of the package's program (a folder of their own) is a per-user program.
TEST_F(PackageTest, ElsewhereThePackageBuildInstallsItselfAsBefore) {
  fake::GetState().programPath = u"C:\\Games\\client.exe";
  ForgetProgramFileName();
  ASSERT_TRUE(SelfInstall(false));
  EXPECT_TRUE(Exists(kCopy));
  EXPECT_TRUE(Exists(kDesktopLink));
  EXPECT_TRUE(Exists(kMenu + u"\\client.lnk"));
  EXPECT_TRUE(HasKey(kUninstallKey));
}

TEST_F(PackageTest, UninstallRemovesThePlayersDataAndLeavesTheProgramToThePackageManager) {
  fake::GetState().programPath = kPackaged;
  ForgetProgramFileName();
  ASSERT_TRUE(SelfInstall(false));
  WriteHotkey(0x0241);
  fake::Calls().clear();

  RunUninstallMode();
  EXPECT_FALSE(HasKey(kSettingsKey)) << "the settings go";
  EXPECT_EQ(Count("RemoveProgramData"), 1u) << "and the web data";
  EXPECT_EQ(Count("StartDeletionSuspended"), 0u) << "the program file is the package's";
  EXPECT_EQ(Count("RemoveFile"), 0u) << "no shortcut was the program's to remove";
  const std::vector<std::string> boxes = fake::CallsStartingWith("MessageBox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "MessageBox owner=0 [已删除你的设置和游戏数据。程序本身请用软件包管理器卸载。] [卸载程序] 0");
}

}  // namespace
