// The key store on Linux, against real files in a temporary config folder.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "install/settings_store.h"
#include "platform/gtk/settings_file.h"
#include "platform/registry.h"
#include "support/read_file.h"
#include "support/scoped_env.h"
#include "support/settings_rules.h"

namespace {

// A config folder of the test's own, which the settings file goes into.
struct ConfigFolder {
  void SetUp() {
    char pattern[] = "/tmp/velmora-settings-XXXXXX";
    dir = mkdtemp(pattern);
    m_env.reset(new ScopedEnv("XDG_CONFIG_HOME", dir));
    file = plat::gtk::SettingsFilePath();
    ASSERT_EQ(file, dir + "/velmora/settings");
  }
  void TearDown() {
    plat::gtk::g_settingsBeforeReplace = nullptr;
    std::string command = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    m_env.reset();
  }
  std::string dir, file;

 private:
  std::unique_ptr<ScopedEnv> m_env;
};

ConfigFolder g_rulesFolder;

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder.SetUp();
    m_dir = m_folder.dir;
    m_file = m_folder.file;
  }
  void TearDown() override { m_folder.TearDown(); }

  ConfigFolder m_folder;
  void Write(const std::string& text) {
    std::string command = "mkdir -p '" + m_dir + "/velmora'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ofstream(m_file, std::ios::binary) << text;
  }

  std::string m_dir;
  std::string m_file;
};

TEST_F(SettingsFile, WriteHotkeyWithoutTheKeyMakesNoFile) {
  WriteHotkey(0x0241);
  EXPECT_NE(access(m_file.c_str(), F_OK), 0) << "WriteHotkey must not create the key or the file";
}

TEST_F(SettingsFile, ValuesSurviveAsWrittenWithOddNames) {
  plat::RegKey key = 0;
  ASSERT_TRUE(plat::RegCreate(u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TovraGame", &key));
  std::u16string publisher = u"Zentrova\u7f51\u7edc";
  std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(publisher.c_str()),
                             reinterpret_cast<const uint8_t*>(publisher.c_str()) + (publisher.size() + 1) * 2);
  ASSERT_TRUE(plat::RegSet(key, u"Display Name = x", plat::kRegSz, bytes.data(), uint32_t(bytes.size())));
  plat::RegClose(key);
  ASSERT_TRUE(plat::RegOpen(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TovraGame", &key));
  uint8_t buffer[64] = {};
  uint32_t size = sizeof buffer;
  ASSERT_TRUE(plat::RegQuery(key, u"display name = x", buffer, &size));
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + size), bytes);
  size = 4;
  EXPECT_FALSE(plat::RegQuery(key, u"Display Name = x", buffer, &size)) << "too large for the buffer";
  EXPECT_FALSE(plat::RegSet(key, u"bad\nname", plat::kRegSz, buffer, 2));
  plat::RegClose(key);
  // A key with subkeys cannot be deleted.
  ASSERT_TRUE(plat::RegOpen(u"Software\\Microsoft\\Windows\\CurrentVersion", &key));
  EXPECT_FALSE(plat::RegDeleteSubKey(key, u"Uninstall"));
  EXPECT_TRUE(plat::RegDeleteSubKey(key, u"Uninstall\\TovraGame"));
  plat::RegClose(key);
}

// A process that dies after writing the new contents but before they replace the old file
// leaves the old contents readable and the next write works.
TEST_F(SettingsFile, CrashBetweenWriteAndRenameKeepsTheOldContents) {
  ASSERT_TRUE(MarkInstalled());
  WriteHotkey(0x0241);
  std::string before = ReadAll(m_file);

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    plat::gtk::g_settingsBeforeReplace = [] { _exit(42); };
    WriteHotkey(0x065A);
    _exit(0);  // not reached when the hook ends the process
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 42) << "the child must have died at the replace";

  EXPECT_EQ(ReadAll(m_file), before);
  EXPECT_EQ(ReadHotkey(), 0x0241u);
  EXPECT_TRUE(ReadInstalledFlag());
  WriteHotkey(0x065A);
  EXPECT_EQ(ReadHotkey(), 0x065Au);
}

// An unreadable file reads as an empty store; the first write keeps a copy of it beside the new
// file rather than silently dropping what it held.
TEST_F(SettingsFile, CorruptFileIsKeptAsideBeforeTheFirstWrite) {
  const std::string corrupt = "velmora-settings 1\nkey Software\\TovraMicroClient\nvalue 4 0zz00000 Installed\n";
  Write(corrupt);
  EXPECT_FALSE(ReadInstalledFlag());
  EXPECT_EQ(ReadAll(m_file), corrupt) << "reading never rewrites the file";
  WriteHotkey(0x0241);  // no key in an unreadable store: nothing is written
  EXPECT_EQ(ReadAll(m_file), corrupt);

  EXPECT_TRUE(MarkInstalled());
  EXPECT_TRUE(ReadInstalledFlag());
  EXPECT_EQ(ReadAll(m_file + ".unreadable"), corrupt);

  // A second unreadable file gets its own copy; the first is not overwritten.
  Write("garbage");
  EXPECT_TRUE(MarkInstalled());
  EXPECT_EQ(ReadAll(m_file + ".unreadable"), corrupt);
  EXPECT_EQ(ReadAll(m_file + ".unreadable.1"), "garbage");
}

TEST_F(SettingsFile, UnwritableFolderFailsCleanly) {
  Write("velmora-settings 1\n");
  std::string command = "chmod 500 '" + m_dir + "/velmora'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  if (access((m_dir + "/velmora/probe").c_str(), F_OK) != 0 && geteuid() == 0) {
    // root writes anywhere; make the folder a file instead so creation must fail
    command = "chmod 700 '" + m_dir + "/velmora' && rm -rf '" + m_dir + "/velmora' && touch '" + m_dir + "/velmora'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  EXPECT_FALSE(MarkInstalled()) << "a key that cannot be created is reported as such";
  EXPECT_FALSE(ReadInstalledFlag());
}

// Two copies of the program writing at once (the launcher of one and the boss-key dialog of
// another, say): every write reads the file, changes it and replaces it, and without one lock
// around all three the later replace drops what the earlier one added.
TEST_F(SettingsFile, TwoProcessesWritingAtOnceLoseNothing) {
  ASSERT_TRUE(MarkInstalled());
  const int kWrites = 500;
  pid_t children[2] = {};
  for (int n = 0; n < 2; ++n) {
    children[n] = fork();
    ASSERT_GE(children[n], 0);
    if (children[n] == 0) {
      plat::RegKey key = 0;
      if (!plat::RegOpen(u"Software\\TovraMicroClient", &key)) _exit(2);
      int failures = 0;
      for (uint32_t i = 0; i < uint32_t(kWrites); ++i) {
        // Each write adds a value of this process's own, so a lost update shows at the end.
        std::u16string name = (n == 0 ? u"first " : u"second ") + std::u16string(1, char16_t(u'a' + i % 26)) +
                              std::u16string(1, char16_t(u'a' + i / 26));
        if (!plat::RegSet(key, name, plat::kRegDword, &i, sizeof i)) ++failures;
      }
      plat::RegClose(key);
      _exit(failures == 0 ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a write of process " << child << " failed";
  }
  plat::RegKey key = 0;
  ASSERT_TRUE(plat::RegOpen(u"Software\\TovraMicroClient", &key));
  int missing = 0;
  for (const char16_t* process : {u"first ", u"second "}) {
    for (uint32_t i = 0; i < uint32_t(kWrites); ++i) {
      std::u16string name = process + std::u16string(1, char16_t(u'a' + i % 26)) +
                            std::u16string(1, char16_t(u'a' + i / 26));
      uint32_t value = 0, size = sizeof value;
      if (!plat::RegQuery(key, name, &value, &size) || value != i) ++missing;
    }
  }
  plat::RegClose(key);
  EXPECT_EQ(missing, 0) << "values lost to the other process's writes";
  EXPECT_TRUE(ReadInstalledFlag());
}

// Whatever already has the temporary file's name (a link another user or program put there,
// pointing at a file of the player's or at nothing) is never written through, nor moved into
// the settings file's place.
TEST_F(SettingsFile, PlantedLinkAtTheTemporaryNameIsLeftAlone) {
  const struct {
    const char* name;
    bool targetExists;
  } cases[] = {{"link to an existing file", true}, {"link to nothing", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system(("rm -rf '" + m_dir + "/velmora' '" + m_dir + "/target'").c_str()), 0);
    ASSERT_TRUE(MarkInstalled());
    const std::string target = m_dir + "/target";
    if (c.targetExists) std::ofstream(target, std::ios::binary) << "the player's own file";
    const std::string planted = m_file + ".new." + std::to_string(getpid());
    ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);

    WriteHotkey(0x0241);

    EXPECT_EQ(ReadHotkey(), 0x0241u) << "the write takes another name and still succeeds";
    struct stat info;
    ASSERT_EQ(lstat(planted.c_str(), &info), 0) << "the planted link was removed";
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    char pointsTo[512] = {};
    ASSERT_GT(readlink(planted.c_str(), pointsTo, sizeof pointsTo - 1), 0);
    EXPECT_EQ(std::string(pointsTo), target);
    if (c.targetExists) EXPECT_EQ(ReadAll(target), "the player's own file");
    else EXPECT_NE(access(target.c_str(), F_OK), 0) << "a file was made through the link";
    ASSERT_EQ(lstat(m_file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "the link took the settings file's place";
    EXPECT_TRUE(ReadInstalledFlag());
  }
}

// Another user of the machine must not be able to prepare the settings folder: one that is not
// the user's own (made by someone else, writable by the group or by anyone, a link in its place)
// reads as no settings, and nothing is written into it or through it.
TEST_F(SettingsFile, AFolderThatIsNotTheUsersOwnIsNotUsed) {
  const std::string folder = m_dir + "/velmora", elsewhere = m_dir + "/elsewhere";
  const std::string planted = "velmora-settings 1\nkey Software\\TovraMicroClient\nvalue 4 01000000 Installed\n";
  const struct {
    const char* name;
    std::function<void()> prepare;  // a folder at `folder` holding the planted settings
  } cases[] = {
      {"made by another user", [&] { ASSERT_EQ(chown(folder.c_str(), 12345, 12345), 0); }},
      {"writable by anyone", [&] { ASSERT_EQ(chmod(folder.c_str(), 0777), 0); }},
      {"writable by the group", [&] { ASSERT_EQ(chmod(folder.c_str(), 0770), 0); }},
      {"a link in its place",
       [&] {
         ASSERT_EQ(rename(folder.c_str(), elsewhere.c_str()), 0);
         ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
       }},
  };
  auto listing = [&] {
    std::string names;
    for (const std::string& place : {folder, elsewhere}) {
      GDir* dir = g_dir_open(place.c_str(), 0, nullptr);
      if (!dir) continue;
      while (const char* name = g_dir_read_name(dir)) names += place + "/" + name + "=" + ReadAll(place + "/" + name) + ";";
      g_dir_close(dir);
    }
    return names;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system(("rm -rf '" + folder + "' '" + elsewhere + "'").c_str()), 0);
    Write(planted);
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    c.prepare();
    const std::string before = listing();

    EXPECT_FALSE(ReadInstalledFlag()) << "the planted settings were read";
    EXPECT_EQ(ReadHotkey(), 0u);
    EXPECT_FALSE(MarkInstalled()) << "a key was made in a folder that is not the user's";
    WriteHotkey(0x0241);
    EXPECT_EQ(listing(), before) << "something was written into the folder";
  }
}

// The copy of an unreadable file is a file the write makes itself, readable by the user alone:
// a name already taken, by a file or by a link someone planted, is passed over.
TEST_F(SettingsFile, TheUnreadableFilesCopyIsNeverWrittenThroughALink) {
  const std::string target = m_dir + "/target";
  const struct {
    const char* name;
    bool targetExists;
  } cases[] = {{"link to nothing", false}, {"link to a file of the player's", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system(("rm -rf '" + m_dir + "/velmora' '" + target + "'").c_str()), 0);
    Write("garbage");
    if (c.targetExists) std::ofstream(target, std::ios::binary) << "the player's own file";
    ASSERT_EQ(symlink(target.c_str(), (m_file + ".unreadable").c_str()), 0);

    EXPECT_TRUE(MarkInstalled());

    if (c.targetExists) EXPECT_EQ(ReadAll(target), "the player's own file");
    else EXPECT_NE(access(target.c_str(), F_OK), 0) << "a file was made through the link";
    EXPECT_EQ(ReadAll(m_file + ".unreadable.1"), "garbage") << "the copy takes the next free name";
    struct stat info;
    ASSERT_EQ(lstat((m_file + ".unreadable.1").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

// A process that holds the lock and never lets go (stopped, hung) costs a change one second at
// most: the change fails as a failed write does, and once the lock is free again changes work.
// (The bound checked here is far above that second: it only tells a wait that ends from one
// that does not.)
TEST_F(SettingsFile, AHeldLockIsWaitedForBoundedly) {
  ASSERT_TRUE(MarkInstalled());
  WriteHotkey(0x0241);
  const std::string before = ReadAll(m_file);
  int release[2], held[2];
  ASSERT_EQ(pipe(release), 0);
  ASSERT_EQ(pipe(held), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    close(release[1]);
    int fd = open((m_file + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(2);
    char c = 'x';
    if (write(held[1], &c, 1) != 1) _exit(3);
    if (read(release[0], &c, 1) < 0) _exit(4);  // until the test lets go, or ends
    _exit(0);
  }
  close(release[0]);
  close(held[1]);
  char c = 0;
  ASSERT_EQ(read(held[0], &c, 1), 1) << "the holder did not get the lock";

  // Several changes in a row, as installation makes them, in a process of their own so that a
  // wait without end shows as a failure, not a test that never ends.
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    plat::RegKey key = 0;
    if (!plat::RegOpen(u"Software\\TovraMicroClient", &key)) _exit(2);
    bool anyWritten = false;
    for (uint32_t i = 0; i < 5; ++i)
      anyWritten = plat::RegSet(key, u"hotkey", plat::kRegDword, &i, sizeof i) || anyWritten;
    plat::RegClose(key);
    _exit(anyWritten ? 1 : 0);
  }
  int status = -1;
  pid_t ended = 0;
  for (gint64 end = g_get_monotonic_time() + 30 * G_USEC_PER_SEC; ended == 0 && g_get_monotonic_time() < end;) {
    ended = waitpid(writer, &status, WNOHANG);
    if (ended == 0) g_usleep(20000);
  }
  if (ended == 0) {
    kill(writer, SIGKILL);
    waitpid(writer, &status, 0);
  }
  EXPECT_EQ(ended, writer) << "the changes still wait for the lock after 30 s";
  EXPECT_TRUE(ended == writer && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a change was written without the lock";
  EXPECT_EQ(ReadAll(m_file), before);

  close(release[1]);
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  close(held[0]);
  WriteHotkey(0x065A);
  EXPECT_EQ(ReadHotkey(), 0x065Au) << "a free lock is taken again";
}

int g_replaces = 0;

// Each start writes the same values again (the installed flag, the uninstall entry); the file
// is only replaced when something in it changes.
TEST_F(SettingsFile, AnUnchangedValueDoesNotRewriteTheFile) {
  ASSERT_TRUE(MarkInstalled());
  WriteHotkey(0x0241);
  struct stat before, after;
  ASSERT_EQ(stat(m_file.c_str(), &before), 0);
  g_replaces = 0;
  plat::gtk::g_settingsBeforeReplace = [] { ++g_replaces; };

  EXPECT_TRUE(MarkInstalled());
  WriteHotkey(0x0241);
  EXPECT_EQ(g_replaces, 0);
  ASSERT_EQ(stat(m_file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";

  WriteHotkey(0x065A);
  EXPECT_EQ(g_replaces, 1) << "a changed value is written";
  EXPECT_EQ(ReadHotkey(), 0x065Au);
}

}  // namespace

// The rules every store keeps (support/settings_rules.cpp) run on the file.
namespace settings_rules {

void SandboxSetUp() { g_rulesFolder.SetUp(); }
void SandboxTearDown() { g_rulesFolder.TearDown(); }

}  // namespace settings_rules
