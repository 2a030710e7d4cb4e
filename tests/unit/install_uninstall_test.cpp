// The uninstall mode against the fake desktop: what it removes, how it starts the deletion of the
// program file, and the message it always shows last.
#include "install/uninstall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "install/self_install.h"
#include "install/settings_store.h"
#include "platform/fake/fake.h"
#include "unit/install_fixture.h"
#include "platform/text.h"

namespace {

using namespace install_fixture;
// The message expected when the program file is client.exe. Owner 0 fits a mode that creates no
// window, which the full uninstall test checks as well.
const char kMessageBox[] = "MessageBox owner=0 [client.exe 已成功卸载] [卸载程序] 0";

// Starts each test with nothing installed and no remembered program name. Tests that need an
// installation make it with the real SelfInstall, so both sides must agree on names and places.
class UninstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ForgetProgramFileName();
  }
  void TearDown() override { EXPECT_EQ(fake::GetState().openRegKeys, 0) << "a registry handle stayed open"; }

  static fake::InstallState& Disk() { return fake::GetState().install; }
  static bool Exists(const std::u16string& path) { return Disk().files.count(path) != 0; }
  static bool HasKey(const std::u16string& folded) { return fake::GetState().registry.count(folded) != 0; }

  // Installs from C:\Games\client.exe, then runs from `runFrom` as the uninstall shortcut would.
  static void Installed(const std::u16string& runFrom) {
    // A failed ASSERT leaves just this helper, not the test that called it, so the test then runs
    // on against an incomplete installation.
    ASSERT_TRUE(SelfInstall(false));
    // Storing a hotkey as well lets the uninstall start from settings that hold more than the
    // installed flag.
    ASSERT_TRUE(WriteHotkeyAndCheck());
    // The switch comes after the installation, whose copy has to be made from the original path.
    // The remembered name is dropped and the log cleared, so the test sees the uninstall's calls
    // alone.
    fake::GetState().programPath = runFrom;
    ForgetProgramFileName();
    fake::Calls().clear();
  }
  static bool WriteHotkeyAndCheck() {
    WriteHotkey(0x0241);
    return ReadHotkey() == 0x0241;
  }
  // Keeps the calls that prepare and start the deletion together with the message box, so that one
  // comparison also proves that the message follows them.
  static std::vector<std::string> DeletionSteps() {
    std::vector<std::string> steps;
    for (const std::string& call : fake::Calls())
      for (const char* prefix : {"GetShortPath", "GetCommandInterpreter", "SetOwnPriority",
                                 "StartDeletionSuspended", "ResumeAtIdlePriority", "MessageBox"})
        if (call.compare(0, std::strlen(prefix), prefix) == 0) steps.push_back(call);
    return steps;
  }
};

// A program path without a file name, or a name without a stem, leaves the desktop's and the
// Programs folder's other contents alone: nothing named ".lnk", never the Programs folder itself.
TEST_F(UninstallTest, AnEmptyNameOrStemTouchesNoShortcutOrMenuFolder) {
  struct Case {
    const char16_t* programPath;
    bool removesDesktopLink;  // installation made <Desktop>\.lnk for a name with an empty stem
  } cases[] = {{u"C:\\Games\\", false}, {u"C:\\Games\\.hidden", true}};
  const std::u16string programs = u"C:\\Users\\player\\Start Menu\\Programs";
  const std::u16string emptyStemLink = u"C:\\Users\\player\\Desktop\\.lnk";
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.programPath));
    fake::Reset();
    ForgetProgramFileName();
    Disk().files[emptyStemLink] = {false, "shortcut target=" + plat::ToUtf8(kInstall) + "\\.hidden"};
    Disk().files[programs + u"\\.lnk"] = {false, "shortcut"};
    fake::GetState().programPath = c.programPath;
    ASSERT_TRUE(Exists(programs));
    RunUninstallMode();
    EXPECT_TRUE(Exists(programs));
    EXPECT_TRUE(Exists(programs + u"\\.lnk"));
    EXPECT_EQ(Exists(emptyStemLink), !c.removesDesktopLink);
    EXPECT_TRUE(fake::CallsStartingWith("RemoveEmptyFolder").empty());
    EXPECT_EQ(fake::CallsStartingWith("MessageBox").size(), 1u) << "the message still comes";
  }
}

TEST_F(UninstallTest, FromTheUninstallShortcutRemovesEverythingButTheInstallFolder) {
  Installed(kCopy);
  RunUninstallMode();

  EXPECT_FALSE(HasKey(kSettingsKey));
  EXPECT_FALSE(HasKey(kUninstallKey));
  // Other programs register below this key too, so just the program's own subkey may go.
  EXPECT_TRUE(HasKey(u"software\\microsoft\\windows\\currentversion\\uninstall"));
  EXPECT_FALSE(Exists(kDesktopLink));
  EXPECT_FALSE(Exists(kMenu + u"\\client.lnk"));
  EXPECT_FALSE(Exists(kMenu + u"\\卸载client.lnk"));
  EXPECT_FALSE(Exists(kMenu));
  EXPECT_TRUE(Exists(kInstall));
  EXPECT_TRUE(Exists(kCopy)) << "the file goes only through the deletion process";
  EXPECT_TRUE(Exists(u"C:\\Users\\player\\Desktop"));

  const std::string copy = plat::ToUtf8(kCopy), menu = plat::ToUtf8(kMenu);
  std::vector<std::string> removals;
  for (const std::string& call : fake::Calls())
    if (call.compare(0, 6, "Remove") == 0 || call.compare(0, 15, "RegDeleteSubKey") == 0)
      removals.push_back(call);
  // The menu's two shortcuts go before their folder, because RemoveEmptyFolder takes a folder away
  // only when nothing is left in it.
  const std::vector<std::string> expected = {
      "RegDeleteSubKey TovraMicroClient",
      "RegDeleteSubKey TovraGame",
      "RemoveFile " + plat::ToUtf8(kDesktopLink) + " ok",
      "RemoveFile " + menu + "\\client.lnk ok",
      "RemoveFile " + menu + "\\卸载client.lnk ok",
      "RemoveEmptyFolder " + menu + " ok",
      "RemoveBrowserFeature document-mode client.exe",
      "RemoveBrowserFeature gpu-rendering client.exe",
      "RemoveProgramData",
  };
  EXPECT_EQ(removals, expected);

  // The deletion process starts suspended and resumes at idle priority while this program runs
  // raised. That favours this program, whose file Windows does not delete while it is running.
  const std::vector<std::string> steps = {
      "GetShortPath " + copy + " " + copy,
      "GetCommandInterpreter C:\\Windows\\system32\\cmd.exe",
      "SetOwnPriority raised",
      "StartDeletionSuspended C:\\Windows\\system32\\cmd.exe [" + copy + "] ok",
      "ResumeAtIdlePriority 20816",
      kMessageBox,
  };
  EXPECT_EQ(DeletionSteps(), steps);
  EXPECT_EQ(fake::Calls().back(), kMessageBox);
  EXPECT_TRUE(Disk().ownPriorityRaised) << "the program's own priority stays raised";
  EXPECT_TRUE(fake::CallsStartingWith("Window.Create").empty());
}

// A menu without folders of programs: its two entries go from the programs folder itself, and
// so do an earlier version's, which lay in a folder named after the stem, with that folder.
TEST_F(UninstallTest, AFlatMenuLosesItsEntriesAndAnEarlierVersionsFolder) {
  const std::u16string programs = u"C:\\Users\\player\\Start Menu\\Programs";
  const struct {
    const char* name;
    bool earlier;
  } cases[] = {{"installed by this version", false}, {"with an earlier version's menu folder", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    ForgetProgramFileName();
    // The earlier version made the folder; this one, run again, its entries beside.
    if (c.earlier) ASSERT_TRUE(SelfInstall(false));
    Disk().flatMenuProgram = u"com.example.App.lnk";
    Disk().flatMenuUninstall = u"卸载client.lnk";
    ASSERT_TRUE(SelfInstall(true));
    fake::GetState().programPath = kCopy;
    ForgetProgramFileName();
    ASSERT_TRUE(Exists(programs + u"\\com.example.App.lnk"));
    ASSERT_EQ(Exists(kMenu), c.earlier);
    RunUninstallMode();
    EXPECT_FALSE(Exists(programs + u"\\com.example.App.lnk"));
    EXPECT_FALSE(Exists(programs + u"\\卸载client.lnk"));
    EXPECT_FALSE(Exists(kMenu + u"\\client.lnk"));
    EXPECT_FALSE(Exists(kMenu + u"\\卸载client.lnk"));
    EXPECT_FALSE(Exists(kMenu));
    EXPECT_TRUE(Exists(programs));
  }
}

TEST_F(UninstallTest, AnotherFileKeepsTheMenuFolder) {
  Installed(kCopy);
  // The user's own file keeps the folder from being empty, so the folder survives although both
  // shortcuts in it are removed.
  Disk().files[kMenu + u"\\readme.txt"] = {false, "user's"};
  RunUninstallMode();
  EXPECT_FALSE(Exists(kMenu + u"\\client.lnk"));
  EXPECT_FALSE(Exists(kMenu + u"\\卸载client.lnk"));
  EXPECT_TRUE(Exists(kMenu + u"\\readme.txt"));
  EXPECT_TRUE(Exists(kMenu));
}

TEST_F(UninstallTest, ACopyElsewhereRemovesTheSameAndAimsAtItself) {
  // The installation still came from C:\Games. The download has the same file name, client.exe, so
  // it arrives at the same shortcut and menu names.
  Installed(u"D:\\Downloads\\client.exe");
  Disk().files[u"D:"] = {true, ""};
  Disk().files[u"D:\\Downloads"] = {true, ""};
  Disk().files[u"D:\\Downloads\\client.exe"] = {false, "download"};
  // A short form that differs from the long path proves that the deletion is handed the result of
  // GetShortPath and not the program path itself.
  Disk().shortPaths[u"D:\\Downloads\\client.exe"] = u"D:\\DOWNLO~1\\client.exe";
  RunUninstallMode();
  EXPECT_FALSE(Exists(kDesktopLink));
  EXPECT_FALSE(Exists(kMenu));
  EXPECT_FALSE(HasKey(kUninstallKey));
  EXPECT_EQ(fake::CallsStartingWith("StartDeletionSuspended"),
            (std::vector<std::string>{"StartDeletionSuspended C:\\Windows\\system32\\cmd.exe [D:\\DOWNLO~1\\client.exe] ok"}));
}

TEST_F(UninstallTest, NothingInstalledStillSaysSo) {
  RunUninstallMode();
  EXPECT_TRUE(fake::CallsStartingWith("RemoveEmptyFolder").empty());
  EXPECT_TRUE(fake::CallsStartingWith("RemoveFile").empty()) << "there is no shortcut to remove";
  EXPECT_EQ(fake::Calls().back(), kMessageBox);
  EXPECT_EQ(fake::CallsStartingWith("MessageBox").size(), 1u);
}

// Whatever stops the deletion, the priority ends normal (or was never raised) and the message
// still comes last.
TEST_F(UninstallTest, DeletionThatCannotStart) {
  const struct {
    const char* name;
    std::function<void()> arrange;
    // Each row stops one step later than the one before it. In the last row the priority is
    // already raised when the start fails, so it has to be set back to normal before the message.
    std::vector<std::string> steps;
  } cases[] = {
      {"no program path", [] { fake::GetState().programPath.clear(); },
       {"MessageBox owner=0 [ 已成功卸载] [卸载程序] 0"}},
      {"no short path", [] { Disk().shortPathFails = true; },
       {"GetShortPath C:\\Games\\client.exe fail", kMessageBox}},
      {"no COMSPEC", [] { Disk().hasInterpreter = false; },
       {"GetShortPath C:\\Games\\client.exe C:\\Games\\client.exe", "GetCommandInterpreter fail", kMessageBox}},
      {"interpreter cannot start", [] { Disk().processStartFails = true; },
       {"GetShortPath C:\\Games\\client.exe C:\\Games\\client.exe",
        "GetCommandInterpreter C:\\Windows\\system32\\cmd.exe", "SetOwnPriority raised",
        "StartDeletionSuspended C:\\Windows\\system32\\cmd.exe [C:\\Games\\client.exe] fail",
        "SetOwnPriority normal", kMessageBox}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    ForgetProgramFileName();
    c.arrange();
    RunUninstallMode();
    EXPECT_EQ(DeletionSteps(), c.steps);
    EXPECT_FALSE(Disk().ownPriorityRaised);
    // Only the beginning is compared, because the first row has no file name and so a different
    // text.
    EXPECT_EQ(fake::Calls().back().compare(0, 10, "MessageBox"), 0);
  }
}

// A folder the shell cannot give skips its removal; no path is built from anything else.
TEST_F(UninstallTest, FoldersTheShellCannotGive) {
  for (plat::SpecialFolder missing : {plat::SpecialFolder::kDesktop, plat::SpecialFolder::kPrograms}) {
    SCOPED_TRACE(int(missing));
    fake::Reset();
    ForgetProgramFileName();
    Installed(kCopy);
    // Erased after the installation, so the shortcuts do exist and just their folder can no longer
    // be found.
    Disk().specialFolders.erase(missing);
    RunUninstallMode();
    // True when the Programs folder is the missing one: the desktop link is then the only file
    // removed. In the other round the two menu shortcuts are.
    bool desktopGone = missing != plat::SpecialFolder::kDesktop;
    EXPECT_EQ(Exists(kDesktopLink), !desktopGone);
    EXPECT_EQ(Exists(kMenu), desktopGone);
    EXPECT_EQ(fake::CallsStartingWith("RemoveFile").size(), desktopGone ? 1u : 2u);
    EXPECT_FALSE(HasKey(kUninstallKey));
    EXPECT_EQ(fake::Calls().back(), kMessageBox);
  }
}

// A shortcut is removed only when it opens the program copy: installation never replaces a file
// of the shortcut's name, so whatever else has the name is the user's and stays, and a menu
// folder that keeps one stays with it.
TEST_F(UninstallTest, OnlyShortcutsThatOpenTheCopyAreRemoved) {
  const std::string other = "shortcut target=C:\\Other\\client.exe";
  const std::string copyWithArgs = "shortcut target=" + plat::ToUtf8(kCopy) + " args=/other";
  const std::u16string menuLink = kMenu + u"\\client.lnk", uninstallLink = kMenu + u"\\卸载client.lnk";
  const struct {
    const char* name;
    std::u16string path;
    std::string content;
    bool removed;
  } cases[] = {
      {"the desktop's, to another program", kDesktopLink, other, false},
      {"the desktop's, no shortcut at all", kDesktopLink, "the player's notes", false},
      {"the desktop's, to the copy with other arguments", kDesktopLink, copyWithArgs, true},
      {"the menu's, to another program", menuLink, other, false},
      {"the menu's uninstall shortcut, to another program", uninstallLink, other, false},
      {"the menu's, to the copy in another install folder",
       menuLink, "shortcut target=D:\\TovraGame\\client.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    ForgetProgramFileName();
    Installed(kCopy);
    Disk().files[c.path].content = c.content;
    RunUninstallMode();
    EXPECT_EQ(Exists(c.path), !c.removed);
    if (!c.removed) EXPECT_EQ(Disk().files[c.path].content, c.content);
    for (const std::u16string& own : {kDesktopLink, menuLink, uninstallLink})
      if (own != c.path) EXPECT_FALSE(Exists(own)) << plat::ToUtf8(own);
    EXPECT_EQ(Exists(kMenu), !c.removed && c.path != kDesktopLink);
    EXPECT_EQ(Disk().shellObjectDepth, 0);
  }
}

TEST_F(UninstallTest, MessageNamesTheWholeFile) {
  // 60 characters exceed the 50 to which installation shortens names. The message shows all of
  // them, so it cannot be built from the shortened name.
  const std::u16string sixty = std::u16string(56, u'n') + u".exe";
  const struct {
    std::u16string path;
    std::u16string message;
  } cases[] = {
      {u"C:\\Games\\client.exe", u"client.exe 已成功卸载"},
      {u"C:\\Games\\a.b.exe", u"a.b.exe 已成功卸载"},
      {u"C:\\Games\\client", u"client 已成功卸载"},
      {u"C:\\Games\\" + sixty, sixty + u" 已成功卸载"},
  };
  for (const auto& c : cases) {
    fake::Reset();
    ForgetProgramFileName();
    fake::GetState().programPath = c.path;
    RunUninstallMode();
    EXPECT_EQ(fake::Calls().back(), "MessageBox owner=0 [" + plat::ToUtf8(c.message) + "] [卸载程序] 0");
  }
}

TEST_F(UninstallTest, NamesOfTheShortcutsFollowTheProgramFile) {
  // A program installed as a.b.exe is removed by its own names: a.lnk and the folder a.
  fake::GetState().programPath = u"C:\\Games\\a.b.exe";
  Disk().files[u"C:\\Games\\a.b.exe"] = {false, "program"};
  Installed(kInstall + u"\\a.b.exe");
  const std::u16string menu = u"C:\\Users\\player\\Start Menu\\Programs\\a";
  // kMenu is named after client.exe, so its absence confirms that this installation used the stem
  // "a".
  ASSERT_FALSE(Exists(kMenu));
  RunUninstallMode();
  EXPECT_FALSE(Exists(u"C:\\Users\\player\\Desktop\\a.lnk"));
  EXPECT_FALSE(Exists(menu));
  // The prefix counts files inside the folder "a": its program shortcut and its uninstall
  // shortcut.
  EXPECT_EQ(fake::CallsStartingWith("RemoveFile " + plat::ToUtf8(menu)).size(), 2u);
}

}  // namespace
