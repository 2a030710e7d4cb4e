// The key store on Linux, against real files in a temporary config folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "install/settings_store.h"
#include "platform/gtk/settings_file.h"
#include "platform/registry.h"
#include "support/settings_rules.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A config folder of the test's own, which the settings file goes into.
struct ConfigFolder {
  void SetUp() {
    char pattern[] = "/tmp/velmora-settings-XXXXXX";
    dir = mkdtemp(pattern);
    m_saved = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    m_hadSaved = getenv("XDG_CONFIG_HOME") != nullptr;
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    file = plat::gtk::SettingsFilePath();
    ASSERT_EQ(file, dir + "/velmora/settings");
  }
  void TearDown() {
    plat::gtk::g_settingsBeforeReplace = nullptr;
    std::string command = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    if (m_hadSaved)
      setenv("XDG_CONFIG_HOME", m_saved.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  std::string dir, file;

 private:
  std::string m_saved;
  bool m_hadSaved = false;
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

}  // namespace

// The rules every store keeps (support/settings_rules.cpp) run on the file.
namespace settings_rules {

void SandboxSetUp() { g_rulesFolder.SetUp(); }
void SandboxTearDown() { g_rulesFolder.TearDown(); }

}  // namespace settings_rules
