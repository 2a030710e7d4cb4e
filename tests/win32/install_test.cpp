// Installation against the real shell, file system and registry of a Wine prefix: the special
// folders, shell links read back through IShellLinkW, the no-replace copy, the registry bytes of
// the uninstall entry, repeat runs and removal. Everything made is removed again at the end.
#include "platform/win32/win32_backend.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <vector>

#include "install/self_install.h"
#include "install/settings_store.h"
#include "install/uninstall.h"
#include "platform/install.h"
#include "platform/system.h"
#include "platform/text.h"
#include "support/registry_bytes.h"
#include "support/win32_registry.h"

namespace {

// Both key paths are relative to HKEY_CURRENT_USER, where every helper here opens them.
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TovraGame";
const wchar_t kSettingsKey[] = L"Software\\TovraMicroClient";

// What ReadLink found in a .lnk file. While loaded is false the texts stay empty and show stays
// -1.
struct Link {
  bool loaded = false;
  std::wstring target, arguments;
  int show = -1;
};

// Creates a shell link object, loads the file into it and copies the fields out. COM must be
// initialised on the calling thread; a failure at any step gives a Link with loaded still false.
Link ReadLink(const std::wstring& path) {
  Link link;
  IShellLinkW* shell = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&shell))))
    return link;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
      wchar_t buffer[MAX_PATH] = L"";
      // The raw path is the target as stored, so a link to a program that does not exist can be
      // checked too.
      shell->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
      link.target = buffer;
      // Emptied so that a failing GetArguments cannot leave the target path to be taken for the
      // arguments.
      buffer[0] = 0;
      shell->GetArguments(buffer, MAX_PATH);
      link.arguments = buffer;
      shell->GetShowCmd(&link.show);
      link.loaded = true;
    }
    file->Release();
  }
  shell->Release();
  return link;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
bool IsDir(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so a missing path must
  // be ruled out before the bit is tested.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// An unknown folder comes back as an empty string, which IsDir then reports as no folder.
std::wstring SpecialPath(plat::SpecialFolder folder) {
  std::u16string path;
  if (!plat::GetSpecialFolder(folder, &path)) return L"";
  return plat::win32::W(path);
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  return folder + (folder.empty() || folder.back() != L'\\' ? L"\\" : L"") + name;
}

void WriteBytes(const std::wstring& path, const char* text) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, text, DWORD(strlen(text)), &written, nullptr);
  CloseHandle(f);
}

std::string ReadBytes(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "<none>";
  std::string data;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n) data.append(buffer, n);
  CloseHandle(f);
  return data;
}

// Hands back type and bytes untouched, so the test can check the terminator and the exact length
// as well as the text.
bool RawValue(const wchar_t* name, DWORD* type, std::vector<BYTE>* data) {
  return ReadRawValue(kUninstallKey, name, type, data);
}


bool KeyExists(const wchar_t* path) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != 0) return false;
  RegCloseKey(key);
  return true;
}

// What one run of the test program installs, by the names of this test program.
struct Installation {
  // The initialisers run in the order of declaration and each uses members above it, so reordering
  // these fields would build paths from strings not yet constructed.
  std::wstring name = plat::win32::W(GetProgramFileName());
  // Cut at the first dot, not the last: a.b.exe gives a. A name without a dot is kept whole.
  std::wstring stem = name.substr(0, name.find(L'.'));
  std::wstring self = plat::win32::W(plat::ProgramPath());
  std::wstring folder = Join(SpecialPath(plat::SpecialFolder::kLocalAppData), L"TovraGame");
  std::wstring copy = Join(folder, name);
  std::wstring desktopLink = Join(SpecialPath(plat::SpecialFolder::kDesktop), stem + L".lnk");
  std::wstring menu = Join(SpecialPath(plat::SpecialFolder::kPrograms), stem);
  std::wstring menuLink = Join(menu, stem + L".lnk");
  std::wstring uninstallLink = Join(menu, L"\u5378\u8f7d" + stem + L".lnk");

  // Runs before the test and after it. Results are ignored because much of this may not exist.
  // Files go before their folders, since RemoveDirectoryW takes only an empty one; an unexpected
  // file therefore keeps its folder.
  void Clear() const {
    DeleteFileW(desktopLink.c_str());
    DeleteFileW(menuLink.c_str());
    DeleteFileW(uninstallLink.c_str());
    DeleteFileW(Join(menu, L"notes.txt").c_str());
    RemoveDirectoryW(menu.c_str());
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, kUninstallKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
  }
};

}  // namespace

TEST(Install, SpecialFoldersAndShellLinks) {
  CoInitialize(nullptr);
  for (plat::SpecialFolder f : {plat::SpecialFolder::kLocalAppData, plat::SpecialFolder::kDesktop,
                                plat::SpecialFolder::kPrograms})
    EXPECT_TRUE(IsDir(SpecialPath(f)));

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring dir = Join(temp, L"velmora link & test");
  CreateDirectoryW(dir.c_str(), nullptr);
  const std::wstring lnk = Join(dir, L"\u5378\u8f7dx y.lnk");
  const std::u16string args = u"/uninst";
  plat::BeginShellObjects();
  EXPECT_TRUE(plat::SaveShortcut(plat::win32::U(lnk.c_str()), u"C:\\Program Files\\a & b\\x y.exe", &args));
  Link link = ReadLink(lnk);
  EXPECT_TRUE(link.loaded);
  EXPECT_EQ(link.target, std::wstring(L"C:\\Program Files\\a & b\\x y.exe"));
  EXPECT_EQ(link.arguments, std::wstring(L"/uninst"));
  EXPECT_EQ(link.show, SW_SHOWNORMAL);
  EXPECT_TRUE(plat::SaveShortcut(plat::win32::U(lnk.c_str()), u"C:\\x.exe", nullptr));
  link = ReadLink(lnk);
  EXPECT_EQ(link.target, std::wstring(L"C:\\x.exe"));
  EXPECT_EQ(link.arguments, L"");
  EXPECT_FALSE(plat::SaveShortcut(plat::win32::U(Join(dir, L"no\\such.lnk").c_str()), u"C:\\x.exe", nullptr));
  // Read back as it was saved.
  std::u16string target;
  EXPECT_TRUE(plat::ReadShortcutTarget(plat::win32::U(lnk.c_str()), &target));
  EXPECT_EQ(plat::ToUtf8(target), "C:\\x.exe");
  const std::wstring notALink = Join(dir, L"notes.lnk");
  WriteBytes(notALink, "the player's notes");
  EXPECT_FALSE(plat::ReadShortcutTarget(plat::win32::U(notALink.c_str()), &target));
  EXPECT_FALSE(plat::ReadShortcutTarget(plat::win32::U(Join(dir, L"missing.lnk").c_str()), &target));
  DeleteFileW(notALink.c_str());
  plat::EndShellObjects();

  // The copy never replaces.
  const std::wstring from = Join(dir, L"from.bin"), to = Join(dir, L"to.bin");
  WriteBytes(from, "new");
  EXPECT_TRUE(plat::CopyNewFile(plat::win32::U(from.c_str()), plat::win32::U(to.c_str())));
  EXPECT_EQ(ReadBytes(to), std::string("new"));
  WriteBytes(to, "old");
  EXPECT_FALSE(plat::CopyNewFile(plat::win32::U(from.c_str()), plat::win32::U(to.c_str())));
  EXPECT_EQ(ReadBytes(to), std::string("old"));
  // The same bytes are the same program file; a replacing copy leaves nothing else behind.
  EXPECT_FALSE(plat::IsSameProgramFile(plat::win32::U(to.c_str()), plat::win32::U(from.c_str())));
  EXPECT_TRUE(plat::ReplaceWithCopy(plat::win32::U(from.c_str()), plat::win32::U(to.c_str())));
  EXPECT_EQ(ReadBytes(to), std::string("new"));
  EXPECT_TRUE(plat::IsSameProgramFile(plat::win32::U(to.c_str()), plat::win32::U(from.c_str())));
  WriteBytes(to, "nex");
  EXPECT_FALSE(plat::IsSameProgramFile(plat::win32::U(to.c_str()), plat::win32::U(from.c_str())));
  EXPECT_TRUE(plat::IsOwnFolder(plat::win32::U(dir.c_str())));
  EXPECT_FALSE(plat::IsOwnFolder(plat::win32::U(to.c_str()))) << "a file is no folder";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Join(dir, L"to.bin.new*").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a temporary copy stayed";
  if (search != INVALID_HANDLE_VALUE) FindClose(search);

  std::u16string shortPath;
  EXPECT_TRUE(plat::GetShortPath(plat::win32::U(to.c_str()), &shortPath));
  EXPECT_TRUE(GetFileAttributesW(plat::win32::W(shortPath)) != INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(plat::GetShortPath(plat::win32::U(Join(dir, L"missing").c_str()), &shortPath));
  std::u16string comspec;
  EXPECT_TRUE(plat::GetCommandInterpreter(&comspec));
  EXPECT_TRUE(Exists(plat::win32::W(comspec)));

  DeleteFileW(lnk.c_str());
  DeleteFileW(from.c_str());
  DeleteFileW(to.c_str());
  EXPECT_TRUE(plat::RemoveEmptyFolder(plat::win32::U(dir.c_str())));
  CoUninitialize();
}

TEST(Install, FirstRunRepeatRunAndRemovalInThePrefix) {
  CoInitialize(nullptr);  // for reading links back; installation begins and ends its own
  const Installation at;
  at.Clear();
  // The install folder is every program's of the prefix: a launcher that installed itself there
  // before (the launcher probe's run in the same prefix) keeps its copy in it.
  const bool othersInFolder = Exists(at.folder);

  ASSERT_TRUE(SelfInstall(false));
  EXPECT_TRUE(IsDir(at.folder));
  EXPECT_EQ(ReadBytes(at.copy), ReadBytes(at.self));
  for (const std::wstring* path : {&at.desktopLink, &at.menuLink, &at.uninstallLink}) {
    Link link = ReadLink(*path);
    SCOPED_TRACE(testing::Message() << *path);
    EXPECT_TRUE(link.loaded);
    EXPECT_EQ(_wcsicmp(link.target.c_str(), at.copy.c_str()), 0) << link.target << " vs " << at.copy;
    EXPECT_EQ(link.arguments, std::wstring(path == &at.uninstallLink ? L"/uninst" : L""));
    EXPECT_EQ(link.show, SW_SHOWNORMAL);
  }
  EXPECT_TRUE(ReadInstalledFlag());
  const struct {
    const wchar_t* name;
    std::wstring text;
  } values[] = {
      {L"DisplayIcon", at.copy},
      {L"DisplayName", L"Velmora"},
      {L"DisplayVersion", L"1.0.0.0"},
      {L"Publisher", L"Zentrova\u7f51\u7edc"},
      {L"UninstallString", L"\"" + at.copy + L"\" /uninst"},
  };
  for (const auto& v : values) {
    DWORD type = 0;
    std::vector<BYTE> data;
    SCOPED_TRACE(testing::Message() << v.name);
    ASSERT_TRUE(RawValue(v.name, &type, &data));
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(data, Utf16WithTerminator(plat::win32::U(v.text.c_str())));
  }
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_TRUE(RawValue(L"DisplayVersion", &type, &data));
  EXPECT_EQ(data.size(), size_t(16));

  // Repeat run: an older copy, both shortcuts deleted by the user, a changed value.
  WriteBytes(at.copy, "older copy");
  DeleteFileW(at.desktopLink.c_str());
  DeleteFileW(at.menuLink.c_str());
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_ALL_ACCESS, &key), 0L);
  RegSetValueExW(key, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
  RegCloseKey(key);
  EXPECT_TRUE(SelfInstall(true));
  EXPECT_TRUE(ReadBytes(at.copy) == ReadBytes(at.self)) << "the older copy is not replaced by the running program";
  EXPECT_TRUE(ReadLink(at.desktopLink).loaded);
  EXPECT_FALSE(Exists(at.menuLink));
  EXPECT_TRUE(RawValue(L"DisplayName", &type, &data));
  EXPECT_EQ(data, Utf16WithTerminator(u"Velmora"));

  // Removal: a file of the user's keeps the menu folder; the install folder and copy stay.
  WriteBytes(Join(at.menu, L"notes.txt"), "mine");
  RemoveInstallation();
  EXPECT_FALSE(KeyExists(kSettingsKey));
  EXPECT_FALSE(KeyExists(kUninstallKey));
  EXPECT_TRUE(KeyExists(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
  EXPECT_FALSE(Exists(at.desktopLink));
  EXPECT_FALSE(Exists(at.uninstallLink));
  EXPECT_TRUE(Exists(Join(at.menu, L"notes.txt")));
  EXPECT_TRUE(Exists(at.copy));

  // Without it, the folder goes too.
  DeleteFileW(Join(at.menu, L"notes.txt").c_str());
  RemoveDirectoryW(at.menu.c_str());
  EXPECT_TRUE(SelfInstall(false));
  EXPECT_TRUE(Exists(at.menuLink));
  RemoveInstallation();
  EXPECT_FALSE(Exists(at.menu));
  EXPECT_TRUE(IsDir(at.folder));

  at.Clear();
  EXPECT_FALSE(Exists(at.copy));
  if (!othersInFolder) EXPECT_FALSE(Exists(at.folder));
  CoUninitialize();
}

// A file under the copy's name that does not hold the running program is not the program's copy:
// it is replaced, and one that cannot be replaced (in use) is named by no shortcut and no
// uninstall entry. Shortcuts of the program's names that open anything else are the user's, and
// removal leaves them.
TEST(Install, OnlyTheProgramsOwnCopyAndShortcutsAreTaken) {
  CoInitialize(nullptr);
  const Installation at;
  at.Clear();
  CreateDirectoryW(at.folder.c_str(), nullptr);
  WriteBytes(at.copy, "someone else's program");
  ASSERT_TRUE(SelfInstall(false));
  EXPECT_TRUE(ReadBytes(at.copy) == ReadBytes(at.self)) << "the other file is still the copy";
  EXPECT_TRUE(ReadLink(at.desktopLink).loaded);

  // In use, so it cannot be replaced.
  at.Clear();
  CreateDirectoryW(at.folder.c_str(), nullptr);
  WriteBytes(at.copy, "someone else's program");
  HANDLE held = CreateFileW(at.copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SelfInstall(false));
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(at.copy), std::string("someone else's program"));
  EXPECT_FALSE(Exists(at.desktopLink)) << "a shortcut opens a file the program did not copy";
  EXPECT_FALSE(Exists(at.menuLink));
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_FALSE(RawValue(L"UninstallString", &type, &data));
  EXPECT_FALSE(RawValue(L"DisplayIcon", &type, &data));
  EXPECT_TRUE(RawValue(L"DisplayName", &type, &data));

  // Shortcuts of its names to another program stay at removal; the menu folder stays with one.
  at.Clear();
  ASSERT_TRUE(SelfInstall(false));
  plat::BeginShellObjects();
  const std::u16string other = u"C:\\windows\\notepad.exe";
  ASSERT_TRUE(plat::SaveShortcut(plat::win32::U(at.desktopLink.c_str()), other, nullptr));
  ASSERT_TRUE(plat::SaveShortcut(plat::win32::U(at.menuLink.c_str()), other, nullptr));
  plat::EndShellObjects();
  RemoveInstallation();
  EXPECT_EQ(_wcsicmp(ReadLink(at.desktopLink).target.c_str(), L"C:\\windows\\notepad.exe"), 0);
  EXPECT_EQ(_wcsicmp(ReadLink(at.menuLink).target.c_str(), L"C:\\windows\\notepad.exe"), 0);
  EXPECT_FALSE(Exists(at.uninstallLink)) << "the program's own shortcut stayed";
  EXPECT_TRUE(IsDir(at.menu));

  at.Clear();
  CoUninitialize();
}

// An install folder that is no folder of the user's (here a file of its name) installs nothing.
TEST(Install, AnInstallFolderThatIsNoFolderInstallsNothing) {
  CoInitialize(nullptr);
  const Installation at;
  at.Clear();
  if (IsDir(at.folder)) {
    // Another test program of the prefix keeps its copy there; nothing to prove on this run.
    GTEST_SKIP() << "the install folder holds other files";
  }
  WriteBytes(at.folder, "a file in the folder's place");
  EXPECT_TRUE(SelfInstall(false));
  EXPECT_EQ(ReadBytes(at.folder), std::string("a file in the folder's place"));
  EXPECT_FALSE(Exists(at.desktopLink));
  EXPECT_FALSE(IsDir(at.menu));
  EXPECT_FALSE(KeyExists(kUninstallKey));
  EXPECT_FALSE(ReadInstalledFlag());
  DeleteFileW(at.folder.c_str());
  at.Clear();
  CoUninitialize();
}

namespace {

std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH];
  UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
  // GetSystemDirectoryW returns 0 on failure and the needed size when the buffer is too small;
  // both give an empty string.
  return n && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

std::wstring OwnFolder() {
  wchar_t buffer[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  std::wstring path(buffer, n);
  return path.substr(0, path.rfind(L'\\'));
}

bool SamePath(const std::string& a, const std::wstring& b) {
  return CompareStringOrdinal(plat::win32::W(plat::FromUtf8(a)), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Takes the text after the first "name=" up to the line's end. In a report of folder=C:\x and then
// console=1, "console" is found at 12, its value starts at 20 and the line ends at 21, giving "1".
std::string Field(const std::string& report, const std::string& name) {
  size_t at = report.find(name + "=");
  if (at == std::string::npos) return "<none>";
  at += name.size() + 1;
  return report.substr(at, report.find('\n', at) - at);
}

}  // namespace

// The deletion's interpreter, played by the install probe: it starts in the system folder (so no
// file beside the program or in the program's current folder is found by a bare name), has a
// console but no console window (a console program it starts, ping, opens none either), and is
// to call the system's own ping by its full path.
TEST(Install, DeletionInterpreterRunsHiddenInTheSystemFolder) {
  const std::wstring probe = OwnFolder() + L"\\velmora_install_probe.exe";
  ASSERT_TRUE(Exists(probe)) << "the install probe is built beside the tests";
  wchar_t temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring report = std::wstring(temp) + L"velmora-interpreter-report.txt";
  const std::wstring victim = std::wstring(temp) + L"velmora-deletion-victim.txt";
  DeleteFileW(report.c_str());
  WriteBytes(victim, "stays: the probe deletes nothing");
  ASSERT_TRUE(SetEnvironmentVariableW(L"VELMORA_PROBE_REPORT", report.c_str()));
  // The program's own current folder is elsewhere, as when a player starts it from its folder.
  wchar_t before[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(temp));

  plat::ProcessHandle process =
      plat::StartDeletionSuspended(plat::win32::U(probe.c_str()), plat::win32::U(victim.c_str()));
  ASSERT_NE(process, 0u);
  plat::ResumeAtIdlePriority(process);
  std::string text;
  for (int i = 0; i < 300 && !Exists(report); ++i) Sleep(100);
  text = ReadBytes(report);
  SetEnvironmentVariableW(L"VELMORA_PROBE_REPORT", nullptr);
  SetCurrentDirectoryW(before);
  ASSERT_FALSE(text.empty()) << "the interpreter never reported";

  const std::wstring system = SystemFolder();
  EXPECT_TRUE(SamePath(Field(text, "folder"), system)) << Field(text, "folder");
  EXPECT_EQ(Field(text, "console"), "1") << "no console: a console program it starts would open a window";
  EXPECT_EQ(Field(text, "window"), "0") << "a console window shows";
  EXPECT_TRUE(SamePath(Field(text, "ping"), system + L"\\ping.exe")) << Field(text, "ping");
  const std::string command = Field(text, "command");
  EXPECT_NE(command.find("\"!CLIENT_UNINSTALL_PING!\" -n 2 127.0.0.1"), std::string::npos) << command;
  EXPECT_EQ(command.find("(ping "), std::string::npos) << "ping by its bare name: " << command;
  EXPECT_EQ(ReadBytes(victim), "stays: the probe deletes nothing");
  DeleteFileW(report.c_str());
  DeleteFileW(victim.c_str());
  wchar_t none[8];
  EXPECT_EQ(GetEnvironmentVariableW(L"CLIENT_UNINSTALL_FILE", none, 8), 0u) << "the program's environment keeps the path";
  EXPECT_EQ(GetEnvironmentVariableW(L"CLIENT_UNINSTALL_PING", none, 8), 0u);
}
