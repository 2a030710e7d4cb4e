// Installing on Linux against real files: XDG folders in a temporary home, .desktop shortcuts
// that GIO really launches, the no-replace copy, and installation and removal end to end.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "install/self_install.h"
#include "install/settings_store.h"
#include "install/uninstall.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/install.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/text.h"
#include "support/read_file.h"
#include "support/registry_bytes.h"
#include "support/scoped_env.h"

namespace {

// Waits until the file holds that many whole lines: what a launched program writes, written.
bool WaitForLines(const std::string& path, int lines) {
  gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  for (;;) {
    std::string text = ReadAll(path);
    if (std::count(text.begin(), text.end(), '\n') >= lines) return true;
    if (g_get_monotonic_time() > end) return false;
    g_usleep(20000);
  }
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool IsDir(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::u16string U(const std::string& s) { return plat::FromUtf8(s); }
std::string T(const std::u16string& s) { return plat::ToUtf8(s); }

// The program's web data folders are named after the program name: a test that removes them
// names the process after itself meanwhile, so the web views of the other tests keep theirs.
class ScopedProgramName {
 public:
  ScopedProgramName() : m_saved(g_get_prgname() ? g_get_prgname() : "") {
    g_set_prgname(("velmora-install-test-" + std::to_string(getpid())).c_str());
  }
  ~ScopedProgramName() { g_set_prgname(m_saved.c_str()); }

 private:
  std::string m_saved;
};

class InstallOnLinux : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-install-XXXXXX";
    m_home = mkdtemp(pattern);
    m_env.emplace_back(new ScopedEnv("HOME", m_home));
    m_env.emplace_back(new ScopedEnv("XDG_DATA_HOME", m_home + "/data"));
    m_env.emplace_back(new ScopedEnv("XDG_CONFIG_HOME", m_home + "/config"));
    mkdir((m_home + "/Desktop").c_str(), 0755);
    ForgetProgramFileName();
  }
  void TearDown() override {
    m_env.clear();
    std::string command = "rm -rf '" + m_home + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // The values under a key of the settings file, or false when the key is missing.
  static bool Text(const char16_t* key, const char16_t* name, std::vector<uint8_t>* bytes) {
    plat::RegKey handle = 0;
    if (!plat::RegOpen(key, &handle)) return false;
    uint8_t buffer[1024];
    uint32_t size = sizeof buffer;
    bool ok = plat::RegQuery(handle, name, buffer, &size);
    plat::RegClose(handle);
    if (ok) bytes->assign(buffer, buffer + size);
    return ok;
  }

  std::vector<std::unique_ptr<ScopedEnv>> m_env;
  std::string m_home;
};


TEST_F(InstallOnLinux, SpecialFoldersFollowTheXdgRules) {
  std::u16string path;
  ASSERT_TRUE(plat::GetSpecialFolder(plat::SpecialFolder::kLocalAppData, &path));
  EXPECT_EQ(T(path), m_home + "/data");
  ASSERT_TRUE(plat::GetSpecialFolder(plat::SpecialFolder::kPrograms, &path));
  EXPECT_EQ(T(path), m_home + "/data/applications");
  EXPECT_TRUE(IsDir(m_home + "/data/applications")) << "the menu folder is made like any data folder";
  ASSERT_TRUE(plat::GetSpecialFolder(plat::SpecialFolder::kDesktop, &path));
  EXPECT_EQ(T(path), m_home + "/Desktop");

  // A relative data folder counts as unset.
  setenv("XDG_DATA_HOME", "relative/data", 1);
  ASSERT_TRUE(plat::GetSpecialFolder(plat::SpecialFolder::kLocalAppData, &path));
  EXPECT_EQ(T(path), m_home + "/.local/share");
  EXPECT_EQ(T(GetInstallFolder()), m_home + "/.local/share/TovraGame");

  // The desktop as xdg-user-dirs names it; turned off (the home folder) or missing: no desktop.
  mkdir((m_home + "/config").c_str(), 0755);
  mkdir((m_home + "/Schreibtisch").c_str(), 0755);
  const struct {
    std::string dirs;
    std::string desktop;  // empty: none
  } cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", m_home + "/Schreibtisch"},
      {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/x\"\n  XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"  \n", m_home + "/Schreibtisch"},
      {"XDG_DESKTOP_DIR=\"$HOME/\"\n", ""},
      {"XDG_DESKTOP_DIR=\"$HOME\"\n", ""},
      {"XDG_DESKTOP_DIR=\"$HOME/Nowhere\"\n", ""},
      {"XDG_DESKTOP_DIR=\"" + m_home + "/Schreibtisch\"\n", m_home + "/Schreibtisch"},
      {"", m_home + "/Desktop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dirs);
    WriteFile(m_home + "/config/user-dirs.dirs", c.dirs);
    path = u"untouched";
    EXPECT_EQ(plat::GetSpecialFolder(plat::SpecialFolder::kDesktop, &path), !c.desktop.empty());
    EXPECT_EQ(T(path), c.desktop.empty() ? "untouched" : c.desktop);
  }
  rmdir((m_home + "/Desktop").c_str());
  EXPECT_FALSE(plat::GetSpecialFolder(plat::SpecialFolder::kDesktop, &path)) << "a missing desktop is not made";
  EXPECT_FALSE(IsDir(m_home + "/Desktop"));
}

TEST_F(InstallOnLinux, CopyNeverReplacesAndLeavesNoTemporaryFile) {
  const std::string from = m_home + "/program", to = m_home + "/Desktop/copy";
  WriteFile(from, "new program");
  chmod(from.c_str(), 0750);
  EXPECT_TRUE(plat::CopyNewFile(U(from), U(to)));
  EXPECT_EQ(ReadAll(to), "new program");
  struct stat info;
  ASSERT_EQ(stat(to.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0750u);

  WriteFile(to, "older copy");
  EXPECT_FALSE(plat::CopyNewFile(U(from), U(to)));
  EXPECT_EQ(ReadAll(to), "older copy");
  EXPECT_FALSE(plat::CopyNewFile(U(m_home + "/missing"), U(m_home + "/Desktop/other")));
  EXPECT_FALSE(plat::CopyNewFile(U(from), U(m_home + "/no/such/folder/copy")));

  GDir* dir = g_dir_open((m_home + "/Desktop").c_str(), 0, nullptr);
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> names;
  while (const char* name = g_dir_read_name(dir)) names.push_back(name);
  g_dir_close(dir);
  EXPECT_EQ(names, (std::vector<std::string>{"copy"}));
}

// The shortcut is launched by GIO as a desktop would launch it; a target whose path holds the
// characters the Exec rules treat specially must still arrive as one argument, unchanged.
TEST_F(InstallOnLinux, ShortcutsLaunchTheirTargetWithItsArguments) {
  const std::string folder = m_home + "/odd $HOME `x` \"q\" 'a' \\ & ; (p) # <>|*?~=";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string target = folder + "/run me.sh";
  const std::string out = m_home + "/launched";
  WriteFile(target, "#!/bin/sh\nprintf '%s\\n%s\\n%s\\n' \"$0\" \"$#\" \"$1\" > '" + out + "'\n");
  chmod(target.c_str(), 0755);

  const std::string link = m_home + "/Desktop/卸载 game.desktop";
  const std::u16string arguments = u"/uninst";
  ASSERT_TRUE(plat::SaveShortcut(U(link), U(target), &arguments));
  struct stat info;
  ASSERT_EQ(stat(link.c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR) << "desktops run only executable launchers";

  GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(link.c_str());
  ASSERT_NE(app, nullptr) << ReadAll(link);
  EXPECT_STREQ(g_app_info_get_name(G_APP_INFO(app)), "卸载 game");
  GError* error = nullptr;
  ASSERT_TRUE(g_app_info_launch(G_APP_INFO(app), nullptr, nullptr, &error)) << (error ? error->message : "");
  g_object_unref(app);
  ASSERT_TRUE(WaitForLines(out, 3)) << ReadAll(out);
  EXPECT_EQ(ReadAll(out), target + "\n1\n/uninst\n");

  // Without arguments, and saved again over the old one.
  ASSERT_TRUE(plat::SaveShortcut(U(link), U(target), nullptr));
  unlink(out.c_str());
  app = g_desktop_app_info_new_from_filename(link.c_str());
  ASSERT_NE(app, nullptr);
  ASSERT_TRUE(g_app_info_launch(G_APP_INFO(app), nullptr, nullptr, nullptr));
  g_object_unref(app);
  ASSERT_TRUE(WaitForLines(out, 3)) << ReadAll(out);
  EXPECT_EQ(ReadAll(out), target + "\n0\n\n");

  EXPECT_FALSE(plat::SaveShortcut(U(m_home + "/no/folder/x.desktop"), U(target), nullptr));

  // A % could start a field code: it is doubled, quoted or not. (GIO itself refuses to launch a
  // program whose path holds one, so this is checked on the text.)
  ASSERT_TRUE(plat::SaveShortcut(U(link), U("/opt/100% %f/game"), nullptr));
  EXPECT_NE(ReadAll(link).find("\nExec=\"/opt/100%% %%f/game\"\n"), std::string::npos) << ReadAll(link);
  ASSERT_TRUE(plat::SaveShortcut(U(link), U("/opt/100%/game"), nullptr));
  EXPECT_NE(ReadAll(link).find("\nExec=/opt/100%%/game\n"), std::string::npos) << ReadAll(link);
  // A name that starts with a blank keeps it.
  ASSERT_TRUE(plat::SaveShortcut(U(m_home + "/Desktop/ lead.desktop"), U("/bin/true"), nullptr));
  EXPECT_NE(ReadAll(m_home + "/Desktop/ lead.desktop").find("\nName=\\slead\n"), std::string::npos);
}

TEST_F(InstallOnLinux, InstallRunsRepeatsAndRemoval) {
  const std::string self = T(plat::ProgramPath());
  const std::string name = self.substr(self.rfind('/') + 1);
  ASSERT_EQ(name.find('.'), std::string::npos) << "this test expects a program name without a dot";
  const std::string copy = m_home + "/data/TovraGame/" + name;
  const std::string desktopLink = m_home + "/Desktop/" + name + ".desktop";
  // The menu's entries lie in its folder itself, the program's named after the app id.
  const std::string menu = m_home + "/data/applications";
  const std::string menuLink = menu + "/com.zentrova.velmora.desktop";
  const std::string uninstallLink = menu + "/卸载" + name + ".desktop";
  const char16_t* uninstallKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TovraGame";

  // First run.
  ASSERT_TRUE(SelfInstall(false));
  EXPECT_EQ(ReadAll(copy), ReadAll(self));
  EXPECT_EQ(access(copy.c_str(), X_OK), 0);
  for (const std::string& link : {desktopLink, menuLink, uninstallLink}) EXPECT_TRUE(Exists(link)) << link;
  EXPECT_NE(ReadAll(desktopLink).find("\nExec=" + copy + "\n"), std::string::npos) << ReadAll(desktopLink);
  EXPECT_NE(ReadAll(uninstallLink).find("\nExec=" + copy + " /uninst\n"), std::string::npos);
  // The menu shows the program's name for the entry named after the app id.
  for (const auto& shown : {std::make_pair(menuLink, std::string("Velmora")),
                            std::make_pair(uninstallLink, "卸载" + name)}) {
    GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(shown.first.c_str());
    ASSERT_NE(app, nullptr) << ReadAll(shown.first);
    EXPECT_EQ(std::string(g_app_info_get_name(G_APP_INFO(app))), shown.second);
    g_object_unref(app);
  }
  EXPECT_TRUE(ReadInstalledFlag());
  std::vector<uint8_t> bytes;
  const struct {
    const char16_t* name;
    std::string text;
  } values[] = {
      {u"DisplayIcon", copy},
      {u"DisplayName", "Velmora"},
      {u"DisplayVersion", "1.0.0.0"},
      {u"Publisher", "Zentrova网络"},
      {u"UninstallString", "\"" + copy + "\" /uninst"},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(T(v.name));
    ASSERT_TRUE(Text(uninstallKey, v.name, &bytes));
    EXPECT_EQ(bytes, Utf16WithTerminator(U(v.text)));
  }

  // Second run: the user deleted both shortcuts, an older copy is in place, a value changed.
  WriteFile(copy, "older copy");
  chmod(copy.c_str(), 0755);
  unlink(desktopLink.c_str());
  unlink(menuLink.c_str());
  plat::RegKey key = 0;
  ASSERT_TRUE(plat::RegOpen(uninstallKey, &key));
  plat::RegSet(key, u"DisplayName", plat::kRegSz, "x\0\0", 4);
  plat::RegClose(key);
  ASSERT_TRUE(SelfInstall(true));
  EXPECT_TRUE(ReadAll(copy) == ReadAll(self)) << "the older copy is not replaced by the running program";
  EXPECT_TRUE(Exists(desktopLink)) << "a deleted desktop shortcut is made again";
  EXPECT_FALSE(Exists(menuLink)) << "a menu entry deleted beside the other is not";
  ASSERT_TRUE(Text(uninstallKey, u"DisplayName", &bytes));
  EXPECT_EQ(bytes, Utf16WithTerminator(u"Velmora"));

  RemoveInstallation();
  EXPECT_FALSE(ReadInstalledFlag());
  EXPECT_FALSE(Text(uninstallKey, u"DisplayName", &bytes));
  EXPECT_FALSE(Exists(desktopLink));
  EXPECT_FALSE(Exists(uninstallLink));
  EXPECT_TRUE(Exists(copy)) << "the install folder and the copy stay";

  // With neither entry there they are made again. An earlier version's menu folder, named after
  // the stem, loses its entries on removal, and the folder too unless another file is in it.
  const std::string earlier = menu + "/" + name;
  for (bool othersFile : {true, false}) {
    SCOPED_TRACE(othersFile ? "a file of the user's in the earlier folder" : "the earlier folder alone");
    ASSERT_EQ(mkdir(earlier.c_str(), 0755), 0);
    // As the earlier version wrote them: opening the copy.
    WriteFile(earlier + "/" + name + ".desktop", "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + copy + "\n");
    WriteFile(earlier + "/卸载" + name + ".desktop",
              "[Desktop Entry]\nType=Application\nName=x\nExec=" + copy + " /uninst\n");
    if (othersFile) WriteFile(earlier + "/notes.txt", "mine");
    ASSERT_TRUE(SelfInstall(false));
    EXPECT_TRUE(Exists(menuLink));
    EXPECT_TRUE(Exists(uninstallLink));
    RemoveInstallation();
    EXPECT_FALSE(Exists(menuLink));
    EXPECT_FALSE(Exists(uninstallLink));
    EXPECT_FALSE(Exists(earlier + "/" + name + ".desktop"));
    EXPECT_FALSE(Exists(earlier + "/卸载" + name + ".desktop"));
    EXPECT_EQ(Exists(earlier + "/notes.txt"), othersFile);
    EXPECT_EQ(Exists(earlier), othersFile);
    unlink((earlier + "/notes.txt").c_str());
    rmdir(earlier.c_str());
  }
  EXPECT_TRUE(IsDir(menu));
}

// Another user of the machine may have made the install folder first (or may write to it), with
// a program of theirs under this program's name: installation then makes nothing at all.
TEST_F(InstallOnLinux, AnInstallFolderThatIsNotTheUsersOwnIsNotUsed) {
  const std::string self = T(plat::ProgramPath());
  const std::string name = self.substr(self.rfind('/') + 1);
  const std::string folder = m_home + "/data/TovraGame", elsewhere = m_home + "/elsewhere";
  const struct {
    const char* name;
    uid_t owner;
    mode_t mode;
    bool linked;  // the folder's place holds a link to a folder of the user's
  } cases[] = {
      {"made by another user", 12345, 0755, false},
      {"writable by anyone", 0, 0777, false},
      {"writable by the group", 0, 0775, false},
      {"a link in its place", 0, 0755, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system(("rm -rf '" + m_home + "/data' '" + elsewhere + "' '" + m_home + "/config'").c_str()), 0);
    const std::string real = c.linked ? elsewhere : folder;
    ASSERT_EQ(g_mkdir_with_parents(real.c_str(), 0755), 0);
    ASSERT_EQ(g_mkdir_with_parents((m_home + "/data").c_str(), 0700), 0);
    if (c.linked) ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
    WriteFile(real + "/" + name, "#!/bin/sh\necho someone else's\n");
    ASSERT_EQ(chmod((real + "/" + name).c_str(), 0755), 0);
    ASSERT_EQ(chown(real.c_str(), c.owner == 0 ? geteuid() : c.owner, c.owner == 0 ? getegid() : c.owner), 0);
    ASSERT_EQ(chmod(real.c_str(), c.mode), 0);

    EXPECT_TRUE(SelfInstall(false));
    EXPECT_EQ(ReadAll(real + "/" + name), "#!/bin/sh\necho someone else's\n");
    EXPECT_FALSE(Exists(m_home + "/Desktop/" + name + ".desktop"));
    EXPECT_FALSE(Exists(m_home + "/data/applications/" + name));
    EXPECT_FALSE(ReadInstalledFlag()) << "nothing is installed, so the flag stays unset";
    ForgetProgramFileName();
  }
}

// A file under the copy's name is the program's copy only when it is a file of the user's, not a
// link, holding the running program's bytes; anything else there is replaced before a shortcut
// names it, and nothing it pointed at is touched.
TEST_F(InstallOnLinux, OnlyTheRunningProgramsBytesAreTheCopy) {
  const std::string self = T(plat::ProgramPath());
  const std::string name = self.substr(self.rfind('/') + 1);
  const std::string folder = m_home + "/data/TovraGame", copy = folder + "/" + name;
  const std::string foreign = m_home + "/foreign-program";
  const std::string desktopLink = m_home + "/Desktop/" + name + ".desktop";
  const std::string program = ReadAll(self);
  const struct {
    const char* name;
    std::function<void()> prepare;
  } cases[] = {
      {"another program", [&] { WriteFile(copy, "#!/bin/sh\necho someone else's\n"); }},
      {"a link to another program", [&] { ASSERT_EQ(symlink(foreign.c_str(), copy.c_str()), 0); }},
      {"a link to the running program", [&] { ASSERT_EQ(symlink(self.c_str(), copy.c_str()), 0); }},
      {"the same bytes, writable by anyone",
       [&] {
         WriteFile(copy, program);
         ASSERT_EQ(chmod(copy.c_str(), 0777), 0);
       }},
      {"the same bytes, another user's",
       [&] {
         WriteFile(copy, program);
         ASSERT_EQ(chown(copy.c_str(), 12345, 12345), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system(("rm -rf '" + m_home + "/data' '" + m_home + "/config' '" + desktopLink + "'").c_str()), 0);
    WriteFile(foreign, "#!/bin/sh\necho someone else's\n");
    ASSERT_EQ(g_mkdir_with_parents(folder.c_str(), 0755), 0);
    c.prepare();

    EXPECT_TRUE(SelfInstall(false));
    struct stat info;
    ASSERT_EQ(lstat(copy.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "the link stayed in the copy's place";
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_EQ(info.st_mode & 022, 0u) << "others may write to the copy";
    EXPECT_TRUE(ReadAll(copy) == program) << "the copy does not hold the running program";
    EXPECT_EQ(ReadAll(foreign), "#!/bin/sh\necho someone else's\n") << "written through the link";
    EXPECT_NE(ReadAll(desktopLink).find("\nExec=" + copy + "\n"), std::string::npos);
    ForgetProgramFileName();
  }
}

// The web data folders are used only when they are the user's own; one that another user made,
// or that others may write to, or a link in its place, makes the program's pages keep nothing on
// disk (what that means for the real program shows in the settings faults desktop check).
TEST_F(InstallOnLinux, WebDataFoldersAreUsedOnlyWhenTheUsersOwn) {
  ScopedProgramName program;
  const std::vector<std::string> folders = plat::gtk::WebDataFolders();
  ASSERT_EQ(folders.size(), 2u);
  const std::string elsewhere = m_home + "/elsewhere";
  const struct {
    const char* name;
    std::function<void(const std::string&)> prepare;
    bool own;
  } cases[] = {
      {"not there yet", [](const std::string&) {}, true},
      {"the user's own", [](const std::string& f) { ASSERT_EQ(mkdir(f.c_str(), 0700), 0); }, true},
      {"made by another user",
       [](const std::string& f) {
         ASSERT_EQ(mkdir(f.c_str(), 0700), 0);
         ASSERT_EQ(chown(f.c_str(), 12345, 12345), 0);
       },
       false},
      {"writable by anyone",
       [](const std::string& f) {
         ASSERT_EQ(mkdir(f.c_str(), 0700), 0);
         ASSERT_EQ(chmod(f.c_str(), 0777), 0);
       },
       false},
      {"a link in its place", [&](const std::string& f) { ASSERT_EQ(symlink(elsewhere.c_str(), f.c_str()), 0); },
       false},
  };
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  for (const auto& c : cases) {
    for (size_t which = 0; which < folders.size(); ++which) {
      SCOPED_TRACE(testing::Message() << c.name << " " << folders[which]);
      for (const std::string& folder : folders) ASSERT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
      g_mkdir_with_parents(folders[which].substr(0, folders[which].rfind('/')).c_str(), 0700);
      c.prepare(folders[which]);
      EXPECT_EQ(plat::gtk::WebDataFoldersAreOwn(), c.own);
    }
  }
  for (const std::string& folder : folders) ASSERT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
}

// Desktop entries of the program's names that open anything but the program copy are not the
// installation's (it never replaces one): removal leaves them.
TEST_F(InstallOnLinux, RemovalTakesOnlyEntriesThatOpenTheCopy) {
  const std::string self = T(plat::ProgramPath());
  const std::string name = self.substr(self.rfind('/') + 1);
  const std::string desktopLink = m_home + "/Desktop/" + name + ".desktop";
  const std::string menu = m_home + "/data/applications";
  const std::string menuLink = menu + "/com.zentrova.velmora.desktop", uninstallLink = menu + "/卸载" + name + ".desktop";
  const std::string other = "[Desktop Entry]\nType=Application\nName=mine\nExec=/usr/bin/xterm\n";
  const std::string copyElsewhere = "[Desktop Entry]\nType=Application\nName=mine\nExec=" + m_home + "/old/" + name + "\n";
  const struct {
    const char* name;
    std::string path, content;
  } cases[] = {
      {"the desktop's, to another program", desktopLink, other},
      {"the desktop's, no desktop entry", desktopLink, "the player's notes"},
      {"the menu's, to another program", menuLink, other},
      {"the menu's uninstall entry, to a copy elsewhere", uninstallLink, copyElsewhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system(("rm -rf '" + m_home + "/data' '" + m_home + "/config' '" + desktopLink + "'").c_str()), 0);
    ASSERT_TRUE(SelfInstall(false));
    WriteFile(c.path, c.content);
    RemoveInstallation();
    EXPECT_EQ(ReadAll(c.path), c.content);
    for (const std::string& own : {desktopLink, menuLink, uninstallLink})
      if (own != c.path) EXPECT_FALSE(Exists(own)) << own;
  }
}

// The entries follow the Desktop Entry rules, so every desktop shows them: desktop-file-validate
// passes on each, they belong to the games, carry a comment and the windows' class, and name the
// program's icon, installed by name into the user's hicolor theme. Removal takes the icons with it.
TEST_F(InstallOnLinux, ShortcutsAreValidDesktopEntriesNamingTheIconInstalledIntoTheTheme) {
  const std::string install = m_home + "/data/TovraGame/";
  auto filesOutsideInstall = [&] {
    std::vector<std::string> files;
    std::string command = "find '" + m_home + "' -type f ! -path '" + install + "*' ! -path '" + m_home +
                          "/config/*' ! -name '*.png'";
    FILE* pipe = popen(command.c_str(), "r");
    char line[4096];
    while (pipe && fgets(line, sizeof line, pipe)) files.push_back(std::string(line, strcspn(line, "\n")));
    if (pipe) pclose(pipe);
    return files;
  };
  ASSERT_TRUE(SelfInstall(false));
  std::vector<std::string> shortcuts = filesOutsideInstall();
  ASSERT_EQ(shortcuts.size(), 3u);
  for (const std::string& link : shortcuts) {
    SCOPED_TRACE(link);
    int status = -1;
    gchar* out = nullptr;
    gchar* err = nullptr;
    gchar* validate[] = {const_cast<gchar*>("desktop-file-validate"), const_cast<gchar*>(link.c_str()), nullptr};
    ASSERT_TRUE(g_spawn_sync(nullptr, validate, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, &status,
                             nullptr))
        << "desktop-file-validate is missing (tools/install-deps.sh installs desktop-file-utils)";
    const std::string report = std::string(out ? out : "") + (err ? err : "");
    g_free(out);
    g_free(err);
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << report;
    EXPECT_EQ(report, "") << "not even a hint";
    const std::string text = ReadAll(link);
    for (const char* line : {"\nCategories=Game;\n", "\nStartupWMClass=Velmora\n", "\nIcon=velmora\n", "\nComment="})
      EXPECT_NE(text.find(line), std::string::npos) << line << " missing in\n" << text;
    // GIO reads the Exec line back as the program copy's path, whole.
    GKeyFile* file = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_file(file, link.c_str(), G_KEY_FILE_NONE, nullptr));
    gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
    gchar** argv = nullptr;
    int argc = 0;
    ASSERT_TRUE(exec && g_shell_parse_argv(exec, &argc, &argv, nullptr)) << (exec ? exec : "");
    const std::string self = T(plat::ProgramPath());
    EXPECT_EQ(std::string(argv[0]), install + self.substr(self.rfind('/') + 1));
    g_strfreev(argv);
    g_free(exec);
    g_key_file_free(file);
  }
  for (int size : {48, 256}) {
    const std::string n = std::to_string(size);
    const std::string icon = m_home + "/data/icons/hicolor/" + n + "x" + n + "/apps/velmora.png";
    int width = 0, height = 0;
    ASSERT_NE(gdk_pixbuf_get_file_info(icon.c_str(), &width, &height), nullptr) << icon;
    EXPECT_EQ(width, size);
    EXPECT_EQ(height, size);
  }
  ScopedProgramName program;
  const std::vector<std::string> webData = plat::gtk::WebDataFolders();
  ASSERT_EQ(webData.size(), 2u);
  for (const std::string& folder : webData) {
    ASSERT_EQ(g_mkdir_with_parents((folder + "/storage").c_str(), 0700), 0);
    WriteFile(folder + "/storage/cookies", "the player's login");
  }
  RemoveInstallation();
  plat::RemoveProgramData();
  for (const std::string& folder : webData) EXPECT_FALSE(Exists(folder)) << "the web data stays in " << folder;
  EXPECT_TRUE(filesOutsideInstall().empty());
  EXPECT_FALSE(Exists(m_home + "/data/icons")) << "the theme folders the icons went into go with them";
  EXPECT_FALSE(Exists(m_home + "/config/velmora")) << "no value is left, so no settings file";
}

// A folder of the user's beside the icons keeps the theme folders; a value left in the settings
// keeps the settings file.
TEST_F(InstallOnLinux, RemovalKeepsWhatIsNotTheProgramsOwn) {
  ASSERT_TRUE(SelfInstall(false));
  const std::string apps = m_home + "/data/icons/hicolor/48x48/apps/";
  WriteFile(apps + "other.png", "the user's");
  plat::RegKey key = 0;
  ASSERT_TRUE(plat::RegCreate(u"Software\\Other", &key));
  ASSERT_TRUE(plat::RegSet(key, u"kept", plat::kRegDword, "\1\0\0\0", 4));
  plat::RegClose(key);
  ScopedProgramName program;
  RemoveInstallation();
  plat::RemoveProgramData();
  EXPECT_FALSE(Exists(apps + "velmora.png"));
  EXPECT_FALSE(Exists(m_home + "/data/icons/hicolor/256x256"));
  EXPECT_EQ(ReadAll(apps + "other.png"), "the user's");
  EXPECT_TRUE(Exists(m_home + "/config/velmora/settings"));
  ASSERT_TRUE(plat::RegOpen(u"Software\\Other", &key));
  plat::RegClose(key);
}

// Removing the web data folders takes only what is in them: a link inside goes as a link, and a
// link in a folder's place is not followed. (That they are the folders WebKit really fills shows
// in the uninstall desktop check, against the real program.)
TEST_F(InstallOnLinux, RemovingAWebDataFolderFollowsNoLink) {
  const std::string outside = m_home + "/outside", own = m_home + "/own", linked = m_home + "/linked";
  for (const std::string& folder : {outside, outside + "/sub", own, own + "/storage", own + "/storage/deep"})
    mkdir(folder.c_str(), 0700);
  WriteFile(outside + "/keep.txt", "the user's");
  WriteFile(outside + "/sub/keep.txt", "the user's");
  WriteFile(own + "/cookies.sqlite", "ours");
  WriteFile(own + "/storage/deep/salt", "ours");
  ASSERT_EQ(symlink(outside.c_str(), (own + "/storage/to-folder").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/keep.txt").c_str(), (own + "/to-file").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), linked.c_str()), 0);

  plat::gtk::RemoveOwnFolder(own);
  plat::gtk::RemoveOwnFolder(linked);
  EXPECT_FALSE(Exists(own));
  EXPECT_TRUE(Exists(linked)) << "a link in the folder's place is not the program's folder";
  EXPECT_EQ(ReadAll(outside + "/keep.txt"), "the user's");
  EXPECT_EQ(ReadAll(outside + "/sub/keep.txt"), "the user's");
}

}  // namespace
