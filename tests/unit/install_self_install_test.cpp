// Self-installation against the fake desktop: every step, every early end, and the names.
#include "install/self_install.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "install/settings_store.h"
#include "platform/fake/fake.h"
#include "support/registry_bytes.h"
#include "unit/install_fixture.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

using namespace install_fixture;

// Compares just the first start.size() characters of text. A text shorter than start gives false,
// because compare then sees two strings of different length, and an empty start matches every
// text.
bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// Gives each test a freshly reset fake desktop and checks afterwards that registry handles and
// shell object calls balance. The helpers look straight into the fake's disk, registry and call
// log, so what they report does not depend on the installation code under test.
class SelfInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    // GetProgramFileName keeps a name once it is known, outside the fake's state. Without this
    // call, a test that ran from another program path would pass its file name on to the next one.
    ForgetProgramFileName();
  }
  void TearDown() override {
    // Tests that call fake::Reset() in a loop clear this count each time, so here only their last
    // round is checked. EarlyEnds therefore repeats the same two checks inside its loop.
    EXPECT_EQ(fake::GetState().openRegKeys, 0) << "a registry handle stayed open";
    EXPECT_EQ(Disk().shellObjectDepth, 0) << "shell objects were begun and not ended";
  }

  static fake::InstallState& Disk() { return fake::GetState().install; }
  // Returns null for an absent path. The pointer leads into the fake's own map, so it must not be
  // used after the entry is erased or the fake is reset.
  static const fake::FileEntry* Entry(const std::u16string& path) {
    auto found = Disk().files.find(path);
    return found == Disk().files.end() ? nullptr : &found->second;
  }
  static std::string Content(const std::u16string& path) {
    const fake::FileEntry* entry = Entry(path);
    return entry && !entry->folder ? entry->content : "<none>";
  }
  static bool IsFolder(const std::u16string& path) {
    const fake::FileEntry* entry = Entry(path);
    return entry && entry->folder;
  }
  // Looks the key up exactly as passed, so the caller must give the folded path, as in
  // u"software". Value() below folds the value name itself but passes the key through unchanged.
  static const fake::RegValues* Key(const std::u16string& folded) {
    auto& reg = fake::GetState().registry;
    auto found = reg.find(folded);
    return found == reg.end() ? nullptr : &found->second;
  }
  // Null means that either the key or the value is missing. Tests that dereference the result
  // directly rely on an installation having written the value before.
  static const fake::RegValue* Value(const std::u16string& key, const std::u16string& name) {
    const fake::RegValues* values = Key(key);
    if (!values) return nullptr;
    auto found = values->find(fake::Fold(name));
    return found == values->end() ? nullptr : &found->second;
  }
  // Puts a program file on the disk and makes it the running program.
  static void RunFrom(const std::u16string& path) {
    // Only the path changes here. A test that has already asked for the program file name must
    // also call ForgetProgramFileName(), or the old name stays in use.
    fake::GetState().programPath = path;
    // Each separator ends one parent folder, so C:\Games\client.exe first makes the folder entries
    // "C:" and "C:\Games", and the file follows below.
    for (size_t at = path.find(u'\\'); at != std::u16string::npos; at = path.find(u'\\', at + 1))
      Disk().files[path.substr(0, at)] = {true, ""};
    // The path is written into the content, so a copy found later shows which file it was made
    // from.
    Disk().files[path] = {false, "program " + plat::ToUtf8(path)};
  }
  // Builds the text that the fake stores as a saved shortcut's content. Null args leaves out the "
  // args=" part altogether, which is how a shortcut without arguments is told from the uninstall
  // one.
  static std::string ShortcutTo(const std::u16string& target, const char* args = nullptr) {
    return "shortcut target=" + plat::ToUtf8(target) + (args ? std::string(" args=") + args : "");
  }
  // Reduces the call log to the steps that make something, plus the pair of shell object calls
  // around them. Other calls are dropped, so the exact comparison in
  // FirstRunMakesEverythingInOrder does not depend on what the installation merely reads.
  static std::vector<std::string> Steps() {
    std::vector<std::string> steps;
    for (const std::string& call : fake::Calls())
      for (const char* prefix : {"BeginShellObjects", "EndShellObjects", "CreateFolder", "CopyNewFile",
                                 "SaveShortcut", "RegSet", "RegCreate"})
        if (call.compare(0, std::strlen(prefix), prefix) == 0) steps.push_back(call);
    return steps;
  }
};

TEST_F(SelfInstallTest, FirstRunMakesEverythingInOrder) {
  EXPECT_TRUE(SelfInstall(false));

  EXPECT_TRUE(IsFolder(kInstall));
  // The content names C:\Games\client.exe, which proves that the copy was made from the running
  // program.
  EXPECT_EQ(Content(kCopy), "program C:\\Games\\client.exe");
  EXPECT_EQ(Content(kDesktopLink), ShortcutTo(kCopy));
  EXPECT_TRUE(IsFolder(kMenu));
  EXPECT_EQ(Content(kMenu + u"\\client.lnk"), ShortcutTo(kCopy));
  // The uninstall shortcut starts the same copy as the others; the /uninst argument is all that
  // sets it apart.
  EXPECT_EQ(Content(kMenu + u"\\卸载client.lnk"), ShortcutTo(kCopy, "/uninst"));

  ASSERT_NE(Value(kSettingsKey, u"Installed"), nullptr);
  // The flag is a four-byte number stored with its lowest byte first, so 1 reads as 1, 0, 0, 0.
  EXPECT_EQ(Value(kSettingsKey, u"Installed")->data, (std::vector<uint8_t>{1, 0, 0, 0}));
  const struct {
    const char16_t* name;
    std::u16string text;
  } values[] = {
      {u"DisplayIcon", kCopy},
      {u"DisplayName", u"Velmora"},
      {u"DisplayVersion", u"1.0.0.0"},
      {u"Publisher", u"Zentrova网络"},
      {u"UninstallString", u"\"" + kCopy + u"\" /uninst"},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(plat::ToUtf8(v.name));
    const fake::RegValue* value = Value(kUninstallKey, v.name);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, uint32_t(plat::kRegSz));
    // The terminating zero is part of the stored data, so the byte count is (characters + 1) * 2.
    EXPECT_EQ(value->data, Utf16WithTerminator(v.text));
  }
  EXPECT_EQ(Value(kUninstallKey, u"DisplayVersion")->data.size(), 16u);
  // The exact count makes the test fail when a sixth value is added without being listed above.
  EXPECT_EQ(Key(kUninstallKey)->size(), 5u);

  const std::string copy = plat::ToUtf8(kCopy), menu = plat::ToUtf8(kMenu);
  // The sizes follow from the texts: "Velmora" takes (7 + 1) * 2 = 16 bytes and the publisher's 10
  // characters take 22. The uninstall string adds two quotes, a space and the 7 characters of
  // /uninst to the path, which with the terminator makes 11.
  const std::vector<std::string> expected = {
      "BeginShellObjects",
      "CreateFolder " + plat::ToUtf8(kInstall) + " ok",
      "CopyNewFile C:\\Games\\client.exe -> " + copy + " ok",
      "SaveShortcut " + plat::ToUtf8(kDesktopLink) + " target=" + copy + " ok",
      "CreateFolder " + menu + " ok",
      "SaveShortcut " + menu + "\\client.lnk target=" + copy + " ok",
      "SaveShortcut " + menu + "\\卸载client.lnk target=" + copy + " args=/uninst ok",
      "RegCreate Software\\TovraMicroClient ok",
      "RegSet Installed type=4 size=4",
      "RegCreate SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TovraGame ok",
      "RegSet DisplayIcon type=1 size=" + std::to_string((kCopy.size() + 1) * 2),
      "RegSet DisplayName type=1 size=16",
      "RegSet DisplayVersion type=1 size=16",
      "RegSet Publisher type=1 size=22",
      "RegSet UninstallString type=1 size=" + std::to_string((kCopy.size() + 11) * 2),
      "EndShellObjects",
  };
  // The whole list is compared, so order counts too: the copy exists before any shortcut points at
  // it, the flag is written before the uninstall key is made, and everything lies between the two
  // shell object calls.
  EXPECT_EQ(Steps(), expected);
}

// Passing false means that the caller does not claim an installation. SelfInstall then finds the
// stored flag by itself and returns true before its first step, without even beginning shell
// objects.
TEST_F(SelfInstallTest, InstalledFlagEndsAnUntoldRunAtOnce) {
  ASSERT_TRUE(MarkInstalled());
  // MarkInstalled writes to the registry itself, and those calls would otherwise show up in
  // Steps().
  fake::Calls().clear();
  EXPECT_TRUE(SelfInstall(false));
  EXPECT_TRUE(Steps().empty());
  EXPECT_EQ(Entry(kCopy), nullptr);
  EXPECT_EQ(Key(kUninstallKey), nullptr);
}

TEST_F(SelfInstallTest, RepeatRunRewritesOnlyTheUninstallValues) {
  ASSERT_TRUE(SelfInstall(false));
  // What the user changed since: all of it stays, except the values.
  fake::GetState().registry[kUninstallKey][u"displayname"].data = {'x', 0, 0, 0};
  fake::GetState().registry[kSettingsKey][u"installed"].data = {2, 0, 0, 0};
  Disk().files.erase(kMenu + u"\\client.lnk");
  fake::Calls().clear();

  EXPECT_TRUE(SelfInstall(true));
  EXPECT_EQ(Content(kCopy), "program C:\\Games\\client.exe");
  EXPECT_EQ(Entry(kMenu + u"\\client.lnk"), nullptr) << "a shortcut deleted from the menu folder stays deleted";
  EXPECT_EQ(Value(kSettingsKey, u"Installed")->data, (std::vector<uint8_t>{2, 0, 0, 0}));
  EXPECT_EQ(Value(kUninstallKey, u"DisplayName")->data, Utf16WithTerminator(u"Velmora"));
  EXPECT_TRUE(fake::CallsStartingWith("CopyNewFile").empty());
  EXPECT_TRUE(fake::CallsStartingWith("ReplaceWithCopy").empty()) << "the copy holds the program already";
  EXPECT_TRUE(fake::CallsStartingWith("SaveShortcut").empty());
  EXPECT_TRUE(fake::CallsStartingWith("RegSet Installed").empty());
  EXPECT_EQ(fake::CallsStartingWith("RegSet").size(), 5u);
  EXPECT_TRUE(fake::CallsStartingWith("RegCreate").empty()) << "the existing key is opened, not made";
}

TEST_F(SelfInstallTest, DeletedDesktopShortcutIsMadeAgain) {
  ASSERT_TRUE(SelfInstall(false));
  Disk().files.erase(kDesktopLink);
  fake::Calls().clear();
  EXPECT_TRUE(SelfInstall(true));
  EXPECT_EQ(Content(kDesktopLink), ShortcutTo(kCopy));
  // One save means that just the desktop shortcut was replaced; the two in the existing menu
  // folder were left alone.
  EXPECT_EQ(fake::CallsStartingWith("SaveShortcut").size(), 1u);
}

TEST_F(SelfInstallTest, StartedFromTheCopyCopiesNothing) {
  ASSERT_TRUE(SelfInstall(false));
  RunFrom(kCopy);
  // The kept name was read while the program ran from C:\Games, so it is dropped to have it
  // computed from the new path.
  ForgetProgramFileName();
  fake::Calls().clear();
  EXPECT_TRUE(SelfInstall(true));
  EXPECT_TRUE(fake::CallsStartingWith("CopyNewFile").empty());
  // Even where the disk does not report the running file, it is never copied onto itself.
  Disk().files.erase(kCopy);
  // With the entry erased, the copy's path looks free on the disk. What still prevents the copy is
  // that the running program has this very path.
  EXPECT_TRUE(SelfInstall(true));
  EXPECT_TRUE(fake::CallsStartingWith("CopyNewFile").empty());
}

// A file at the copy's path is the program's copy only when it holds the running program: any
// other file there (an older copy, or a program someone put there under this name) is replaced
// before a shortcut names it, and one that cannot be replaced is named by no shortcut at all.
TEST_F(SelfInstallTest, AFileInTheCopysPlaceIsTheCopyOnlyWhenItHoldsTheProgram) {
  const std::string program = "program C:\\Games\\client.exe";
  const struct {
    const char* name;
    std::string content;
    bool own;
    bool replaceFails;
    bool replaced;
    std::string after;
  } cases[] = {
      {"the same program", program, true, false, false, program},
      {"an older copy", "older copy", true, false, true, program},
      {"a program of someone else's under its name", "someone else's program", true, false, true, program},
      {"the same bytes, writable by others", program, false, false, true, program},
      {"another file that cannot be replaced", "someone else's program", true, true, true,
       "someone else's program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool alreadyInstalled : {false, true}) {
      fake::Reset();
      ForgetProgramFileName();
      Disk().files[kInstall] = {true, ""};
      Disk().files[kCopy] = {false, c.content};
      if (!c.own) Disk().notOwn.insert(kCopy);
      if (c.replaceFails) Disk().replaceFailures.insert(kCopy);
      EXPECT_TRUE(SelfInstall(alreadyInstalled));
      EXPECT_EQ(Content(kCopy), c.after);
      EXPECT_TRUE(fake::CallsStartingWith("CopyNewFile").empty());
      EXPECT_EQ(fake::CallsStartingWith("ReplaceWithCopy").size(), c.replaced ? 1u : 0u);
      const bool named = c.after == program;
      EXPECT_EQ(fake::CallsStartingWith("SaveShortcut").size(), named ? 3u : 0u);
      EXPECT_EQ(Value(kUninstallKey, u"UninstallString") != nullptr, named);
      EXPECT_EQ(Value(kUninstallKey, u"DisplayIcon") != nullptr, named);
      EXPECT_NE(Value(kUninstallKey, u"DisplayName"), nullptr);
    }
  }
}

// An install folder that another user made, or that others may write to, could hold a program of
// theirs under this program's name, or get one later: installation then makes nothing at all, as
// when there is no folder.
TEST_F(SelfInstallTest, AnInstallFolderThatIsNotTheUsersOwnInstallsNothing) {
  const struct {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"another user's folder, empty", [] { Disk().files[kInstall] = {true, ""}; }},
      {"another user's folder with a program in it",
       [] {
         Disk().files[kInstall] = {true, ""};
         Disk().files[kCopy] = {false, "program of someone else"};
       }},
      {"a file in the folder's place", [] { Disk().files[kInstall] = {false, "a file"}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool alreadyInstalled : {false, true}) {
      fake::Reset();
      c.arrange();
      Disk().notOwn.insert(kInstall);
      const auto filesBefore = Disk().files;
      EXPECT_TRUE(SelfInstall(alreadyInstalled));
      EXPECT_EQ(Disk().files.size(), filesBefore.size()) << "a file or folder was made";
      for (const auto& file : filesBefore) EXPECT_EQ(Content(file.first), file.second.folder ? "<none>" : file.second.content);
      for (const char* step : {"CopyNewFile", "ReplaceWithCopy", "SaveShortcut", "RegCreate", "RegSet"})
        EXPECT_TRUE(fake::CallsStartingWith(step).empty()) << step;
      EXPECT_EQ(Value(kSettingsKey, u"Installed"), nullptr);
      EXPECT_EQ(Disk().shellObjectDepth, 0);
    }
  }
}

TEST_F(SelfInstallTest, AFolderInTheCopysPlaceIsNoFile) {
  Disk().files[kInstall] = {true, ""};
  Disk().files[kCopy] = {true, ""};
  EXPECT_TRUE(SelfInstall(false));
  // The folder does not count as an existing copy, so one copy is attempted. It leaves the folder
  // as it was, and the installation still returns true.
  EXPECT_EQ(fake::CallsStartingWith("CopyNewFile").size(), 1u) << "only a file at the path stops the copy";
  EXPECT_TRUE(IsFolder(kCopy));
}

// Covers the failures that make SelfInstall return false. The flags in each row tell how far the
// run came: the desktop shortcut precedes the menu folder, which precedes the settings flag, which
// precedes the uninstall key.
TEST_F(SelfInstallTest, EarlyEnds) {
  const struct {
    const char* name;
    bool alreadyInstalled;
    std::function<void()> arrange;
    bool menuMade;
    // False in the last row although the run gets past the menu: told that the program is already
    // installed, SelfInstall does not write the flag.
    bool settingsWritten;
    bool uninstallKeyMade;
  } cases[] = {
      {"desktop shortcut cannot be saved", false,
       [] { Disk().shortcutFailures.insert(kDesktopLink); }, false, false, false},
      {"desktop shortcut cannot be saved, repeat run", true,
       [] { Disk().shortcutFailures.insert(kDesktopLink); }, false, false, false},
      {"settings key cannot be made", false, [] { fake::GetState().regCreateFails = true; }, true, false, false},
      {"uninstall key cannot be made", false,
       [] {
         // Indexing creates empty keys. With the settings key already there, its step passes
         // without making a key, so regCreateFails first strikes at the uninstall key.
         fake::GetState().registry[u"software"];
         fake::GetState().registry[kSettingsKey];
         fake::GetState().regCreateFails = true;
       },
       true, true, false},
      {"uninstall key cannot be made, repeat run", true,
       [] { fake::GetState().regCreateFails = true; }, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    c.arrange();
    EXPECT_FALSE(SelfInstall(c.alreadyInstalled));
    EXPECT_EQ(IsFolder(kMenu), c.menuMade);
    EXPECT_EQ(Value(kSettingsKey, u"Installed") != nullptr, c.settingsWritten);
    EXPECT_EQ(Key(kUninstallKey) != nullptr, c.uninstallKeyMade);
    EXPECT_EQ(Disk().shellObjectDepth, 0);
    EXPECT_EQ(fake::GetState().openRegKeys, 0);
    // Even a run that ends early has to close what BeginShellObjects opened, and as its very last
    // call.
    EXPECT_EQ(fake::Calls().back(), "EndShellObjects");
  }
}

TEST_F(SelfInstallTest, FailedMenuShortcutsAndCopyAreIgnored) {
  // Unlike a failed desktop shortcut, which ends the run with false, failures of these two let it
  // go on to the registry and return true.
  Disk().shortcutFailures = {kMenu + u"\\client.lnk", kMenu + u"\\卸载client.lnk"};
  Disk().files.erase(u"C:\\Games\\client.exe");  // the copy fails: nothing to copy from
  EXPECT_TRUE(SelfInstall(false));
  EXPECT_EQ(Entry(kCopy), nullptr);
  EXPECT_EQ(Content(kDesktopLink), ShortcutTo(kCopy)) << "the shortcut points at the missing copy";
  EXPECT_TRUE(IsFolder(kMenu));
  EXPECT_NE(Value(kUninstallKey, u"UninstallString"), nullptr);
}

// A folder the shell cannot give skips its own step, and nothing is built from another path.
TEST_F(SelfInstallTest, FoldersTheShellCannotGive) {
  const struct {
    const char* name;
    plat::SpecialFolder missing;
    std::u16string copy;
    // Three shortcuts are normal. Without the desktop the two in the menu remain, and without the
    // Programs folder just the desktop one does.
    size_t shortcuts;
  } cases[] = {
      {"no desktop", plat::SpecialFolder::kDesktop, kCopy, 2},
      {"no programs menu", plat::SpecialFolder::kPrograms, kCopy, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    Disk().specialFolders.erase(c.missing);
    EXPECT_TRUE(SelfInstall(false));
    EXPECT_EQ(Content(c.copy), "program C:\\Games\\client.exe");
    auto saved = fake::CallsStartingWith("SaveShortcut");
    EXPECT_EQ(saved.size(), c.shortcuts);
    for (const std::string& call : saved) {
      // The space after the path makes the match exact, because the fake logs " target=" next. A
      // longer path that merely begins like the desktop link does not pass.
      bool onDesktop = StartsWith(call, "SaveShortcut " + plat::ToUtf8(kDesktopLink) + " ");
      bool inMenu = StartsWith(call, "SaveShortcut " + plat::ToUtf8(kMenu) + "\\");
      EXPECT_TRUE(onDesktop || inMenu) << call;
      EXPECT_NE(call.find("target=" + plat::ToUtf8(c.copy) + " "), std::string::npos) << call;
    }
    EXPECT_EQ(Value(kUninstallKey, u"DisplayIcon")->data, Utf16WithTerminator(c.copy));
  }
}

// Without the user's own data folder there is no place that only this user controls: a shared
// folder such as C:\TovraGame could have been made first by anyone, with a program of theirs
// in it for the shortcuts to start. Installation then makes nothing at all.
TEST_F(SelfInstallTest, NoLocalDataFolderInstallsNothing) {
  const struct {
    const char* name;
    std::function<void()> arrange;
    bool alreadyInstalled;
  } cases[] = {
      {"the shell fails", [] { Disk().specialFolders.erase(plat::SpecialFolder::kLocalAppData); }, false},
      {"the shell fails, repeat run", [] { Disk().specialFolders.erase(plat::SpecialFolder::kLocalAppData); },
       true},
      {"the shell gives an empty path", [] { Disk().specialFolders[plat::SpecialFolder::kLocalAppData] = u""; },
       false},
      {"another user made the shared folder first",
       [] {
         Disk().specialFolders.erase(plat::SpecialFolder::kLocalAppData);
         Disk().files[u"C:\\TovraGame"] = {true, ""};
         Disk().files[u"C:\\TovraGame\\client.exe"] = {false, "program of someone else"};
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    c.arrange();
    // Counted after arrange(), because the last row itself adds a folder and a file.
    const auto filesBefore = Disk().files.size();
    // The result is true although nothing was made, so a caller cannot conclude from it that an
    // installation exists.
    EXPECT_TRUE(SelfInstall(c.alreadyInstalled));
    EXPECT_EQ(GetInstallFolder(), u"");
    EXPECT_EQ(Disk().files.size(), filesBefore) << "a file or folder was made";
    for (const char* step : {"CreateFolder", "CopyNewFile", "SaveShortcut", "RegCreate", "RegSet"})
      EXPECT_TRUE(fake::CallsStartingWith(step).empty()) << step;
    EXPECT_EQ(Key(kUninstallKey), nullptr);
    EXPECT_EQ(Value(kSettingsKey, u"Installed"), nullptr) << "nothing is installed, so the flag stays unset";
    EXPECT_EQ(Disk().shellObjectDepth, 0);
  }
}

// Paths of 259 characters are built; one more skips the step that needs the path.
TEST_F(SelfInstallTest, PathsOverTheLimitSkipTheirStep) {
  // Pads start with the letter d up to exactly length characters: "C:\" with 248 gets 245 of them.
  // The length must not be below start's own, or the unsigned subtraction wraps around.
  auto folderOf = [](const std::u16string& start, size_t length) {
    std::u16string path = start + std::u16string(length - start.size(), u'd');
    Disk().files[path] = {true, ""};
    return path;
  };
  // client.lnk adds 11 characters with its separator, 卸载client.lnk 13, client.exe 11.
  const struct {
    const char* name;
    plat::SpecialFolder folder;
    // Length of the shell folder's path alone. On the desktop 248 + 11 = 259 fits; in the menu 239
    // + 7 + 13 = 259 fits; for the copy 238 + 11 leaves 10 for the install folder's name and its
    // separator.
    size_t length;
    // The last row has all three false, because without a path for the copy the shortcuts have no
    // target.
    bool desktopLink, menu, copy;
  } cases[] = {
      {"desktop link of 259", plat::SpecialFolder::kDesktop, 248, true, true, true},
      {"desktop link of 260", plat::SpecialFolder::kDesktop, 249, false, true, true},
      {"menu links of 259", plat::SpecialFolder::kPrograms, 239, true, true, true},
      {"menu links of 260", plat::SpecialFolder::kPrograms, 240, true, false, true},
      {"copy of 259", plat::SpecialFolder::kLocalAppData, 238, true, true, true},
      {"copy of 260", plat::SpecialFolder::kLocalAppData, 239, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    // The menu folder's name (the stem) adds 7 characters.
    Disk().specialFolders[c.folder] = folderOf(u"C:\\", c.length);
    EXPECT_TRUE(SelfInstall(false));
    size_t saves = fake::CallsStartingWith("SaveShortcut").size();
    EXPECT_EQ(saves, (c.desktopLink ? 1u : 0u) + (c.menu ? 2u : 0u));
    // The first folder counted is the install folder. It is made even in the last row, where the
    // copy's own path is one character too long.
    EXPECT_EQ(fake::CallsStartingWith("CreateFolder").size(), 1u + (c.menu ? 1u : 0u))
        << "the menu folder is made only when its shortcuts fit";
    EXPECT_EQ(fake::CallsStartingWith("CopyNewFile").size(), c.copy ? 1u : 0u);
    // Both values contain the copy's path and are left out with it, whereas DisplayName below
    // needs no path.
    EXPECT_EQ(Value(kUninstallKey, u"UninstallString") != nullptr, c.copy);
    EXPECT_EQ(Value(kUninstallKey, u"DisplayIcon") != nullptr, c.copy);
    EXPECT_NE(Value(kUninstallKey, u"DisplayName"), nullptr);
  }
}

TEST_F(SelfInstallTest, NamesFromTheProgramFile) {
  // 56 characters and the 4 of ".exe" make 60. The expected results show a limit of 50, so with
  // the extension kept 46 are left for the stem.
  const std::u16string sixty = std::u16string(56, u'n') + u".exe";
  const std::u16string fortySix = std::u16string(46, u'n');
  const std::u16string fifty = std::u16string(50, u'n');
  const struct {
    // The stem ends at the first dot, so a.b.exe gives "a" and the link a.lnk, while the copy
    // keeps its full name a.b.exe.
    std::u16string path, fileName, stem, link, uninstallLink;
  } cases[] = {
      {u"C:\\Games\\client.exe", u"client.exe", u"client", u"client.lnk", u"卸载client.lnk"},
      {u"C:\\Games\\a.b.exe", u"a.b.exe", u"a", u"a.lnk", u"卸载a.lnk"},
      {u"C:\\Games\\client", u"client", u"client", u"client.lnk", u"卸载client.lnk"},
      // Too long: the stem gives way, the extension stays, so the copy still starts.
      {u"C:\\Games\\" + sixty, fortySix + u".exe", fortySix, fortySix + u".lnk", u"卸载" + fortySix + u".lnk"},
      {u"C:\\Games\\" + std::u16string(60, u'n'), fifty, fifty, fifty + u".lnk", u"卸载" + fifty + u".lnk"},
      {u"C:\\Games\\" + std::u16string(50, u'n') + u".exe", fortySix + u".exe", fortySix, fortySix + u".lnk",
       u"卸载" + fortySix + u".lnk"},
      {u"C:\\My Games\\x & y.exe", u"x & y.exe", u"x & y", u"x & y.lnk", u"卸载x & y.lnk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(c.path));
    fake::Reset();
    ForgetProgramFileName();
    RunFrom(c.path);
    EXPECT_EQ(GetProgramFileName(), c.fileName);
    EXPECT_EQ(ProgramStem(c.fileName), c.stem);
    EXPECT_EQ(LinkName(c.fileName), c.link);
    EXPECT_EQ(UninstallLinkName(c.fileName), c.uninstallLink);

    EXPECT_TRUE(SelfInstall(false));
    const std::u16string copy = kInstall + u"\\" + c.fileName;
    const std::u16string menu = u"C:\\Users\\player\\Start Menu\\Programs\\" + c.stem;
    // The copy carries the possibly shortened name, but its content comes from the full path:
    // shortening must not affect where the program is read from.
    EXPECT_EQ(Content(copy), "program " + plat::ToUtf8(c.path));
    EXPECT_EQ(Content(u"C:\\Users\\player\\Desktop\\" + c.link), ShortcutTo(copy));
    EXPECT_EQ(Content(menu + u"\\" + c.link), ShortcutTo(copy));
    EXPECT_EQ(Content(menu + u"\\" + c.uninstallLink), ShortcutTo(copy, "/uninst"));
  }
}

TEST_F(SelfInstallTest, ProgramFileNameIsKeptOnceKnown) {
  EXPECT_EQ(GetProgramFileName(), u"client.exe");
  fake::GetState().programPath = u"C:\\Other\\other.exe";
  // The path has changed, but the kept name is returned without looking at it again.
  EXPECT_EQ(GetProgramFileName(), u"client.exe");

  ForgetProgramFileName();
  fake::GetState().programPath = u"";
  EXPECT_EQ(GetProgramFileName(), u"");
  fake::GetState().programPath = u"C:\\Other\\other.exe";
  EXPECT_EQ(GetProgramFileName(), u"other.exe") << "an empty name is computed again";
}

TEST_F(SelfInstallTest, NoProgramPathMakesNoShortcutsToNothing) {
  fake::GetState().programPath = u"";
  // Without a program path there is neither a source nor a target, so copy and shortcuts are
  // skipped. The run still counts as done: it returns true and sets the flag.
  EXPECT_TRUE(SelfInstall(false));
  EXPECT_TRUE(fake::CallsStartingWith("CopyNewFile").empty());
  EXPECT_TRUE(fake::CallsStartingWith("SaveShortcut").empty());
  EXPECT_EQ(Value(kUninstallKey, u"UninstallString"), nullptr);
  EXPECT_NE(Value(kUninstallKey, u"DisplayName"), nullptr);
  EXPECT_NE(Value(kSettingsKey, u"Installed"), nullptr);
}

TEST_F(SelfInstallTest, CreateShortcutJoinsFolderAndName) {
  // SelfInstall normally begins and ends shell objects around its shortcuts. Calling
  // CreateShortcut directly leaves that to the test, and TearDown checks the balance.
  plat::BeginShellObjects();
  const std::u16string args = u"/uninst";
  EXPECT_TRUE(CreateShortcut(u"C:\\t.exe", u"C:\\Games", u"t.lnk", &args));
  EXPECT_EQ(Content(u"C:\\Games\\t.lnk"), "shortcut target=C:\\t.exe args=/uninst");
  // The folder already ends in a separator, and no second one is added. Null in place of the
  // arguments means that the shortcut has none.
  EXPECT_TRUE(CreateShortcut(u"C:\\t.exe", u"C:\\Games\\", u"u.lnk", nullptr));
  EXPECT_EQ(Content(u"C:\\Games\\u.lnk"), "shortcut target=C:\\t.exe");
  EXPECT_FALSE(CreateShortcut(u"C:\\t.exe", u"C:\\Nowhere", u"t.lnk", nullptr));
  // The folder's 8 characters, a separator and 251 more make 260, one above the longest path that
  // is built.
  EXPECT_FALSE(CreateShortcut(u"C:\\t.exe", u"C:\\Games", std::u16string(251, u'x'), nullptr));
  EXPECT_FALSE(CreateShortcut(u"C:\\t.exe", u"", u"t.lnk", nullptr));
  plat::EndShellObjects();
}

}  // namespace

// A menu that shows no folders of programs (a freedesktop one) takes the two entries into the
// programs folder itself under the names it gives, and makes no folder; a later run makes them
// again only when neither is there, as a folder's shortcuts come only with the folder.
TEST(SelfInstallFlatMenu, EntriesInTheProgramsFolderItselfUnderTheMenusNames) {
  const std::u16string programs = u"C:\\Users\\player\\Start Menu\\Programs";
  const std::u16string program = programs + u"\\com.example.App.lnk", uninstall = programs + u"\\卸载client.lnk";
  const std::string copy = plat::ToUtf8(kCopy);
  const struct {
    const char* name;
    std::vector<std::u16string> deleted;  // entries the player deleted after the first run
    bool madeAgain;
  } cases[] = {
      {"none deleted", {}, false},
      {"both deleted", {program, uninstall}, true},
      {"the program's entry deleted", {program}, false},
      {"the uninstall entry deleted", {uninstall}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    ForgetProgramFileName();
    fake::InstallState& disk = fake::GetState().install;
    disk.flatMenuProgram = u"com.example.App.lnk";
    disk.flatMenuUninstall = u"卸载client.lnk";
    ASSERT_TRUE(SelfInstall(false));
    EXPECT_EQ(disk.files[program].content, "shortcut target=" + copy);
    EXPECT_EQ(disk.files[uninstall].content, "shortcut target=" + copy + " args=/uninst");
    EXPECT_EQ(disk.files.count(kMenu), 0u) << "no menu folder";
    EXPECT_TRUE(fake::CallsStartingWith("CreateFolder " + plat::ToUtf8(programs)).empty());

    for (const std::u16string& path : c.deleted) disk.files.erase(path);
    fake::Calls().clear();
    ASSERT_TRUE(SelfInstall(true));
    std::vector<std::string> expected;
    if (c.madeAgain)
      expected = {"SaveShortcut " + plat::ToUtf8(program) + " target=" + copy + " ok",
                  "SaveShortcut " + plat::ToUtf8(uninstall) + " target=" + copy + " args=/uninst ok"};
    std::vector<std::string> saves;
    for (const std::string& call : fake::CallsStartingWith("SaveShortcut " + plat::ToUtf8(programs)))
      saves.push_back(call);
    EXPECT_EQ(saves, expected);
  }
}
