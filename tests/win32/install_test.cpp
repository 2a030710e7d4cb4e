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
#include "support/win32_registry.h"

namespace {

const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TovraGame";
const wchar_t kSettingsKey[] = L"Software\\TovraMicroClient";

struct Link {
  bool loaded = false;
  std::wstring target, arguments;
  int show = -1;
};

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
      shell->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
      link.target = buffer;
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
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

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

bool RawValue(const wchar_t* name, DWORD* type, std::vector<BYTE>* data) {
  return ReadRawValue(kUninstallKey, name, type, data);
}

std::vector<BYTE> Utf16WithTerminator(const std::wstring& text) {
  std::vector<BYTE> bytes;
  for (wchar_t c : text) {
    bytes.push_back(BYTE(c & 0xFF));
    bytes.push_back(BYTE(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

bool KeyExists(const wchar_t* path) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != 0) return false;
  RegCloseKey(key);
  return true;
}

// What one run of the test program installs, by the names of this test program.
struct Installation {
  std::wstring name = plat::win32::W(GetProgramFileName());
  std::wstring stem = name.substr(0, name.find(L'.'));
  std::wstring self = plat::win32::W(plat::ProgramPath());
  std::wstring folder = Join(SpecialPath(plat::SpecialFolder::kLocalAppData), L"TovraGame");
  std::wstring copy = Join(folder, name);
  std::wstring desktopLink = Join(SpecialPath(plat::SpecialFolder::kDesktop), stem + L".lnk");
  std::wstring menu = Join(SpecialPath(plat::SpecialFolder::kPrograms), stem);
  std::wstring menuLink = Join(menu, stem + L".lnk");
  std::wstring uninstallLink = Join(menu, L"\u5378\u8f7d" + stem + L".lnk");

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
  plat::EndShellObjects();

  // The copy never replaces.
  const std::wstring from = Join(dir, L"from.bin"), to = Join(dir, L"to.bin");
  WriteBytes(from, "new");
  EXPECT_TRUE(plat::CopyNewFile(plat::win32::U(from.c_str()), plat::win32::U(to.c_str())));
  EXPECT_EQ(ReadBytes(to), std::string("new"));
  WriteBytes(to, "old");
  EXPECT_FALSE(plat::CopyNewFile(plat::win32::U(from.c_str()), plat::win32::U(to.c_str())));
  EXPECT_EQ(ReadBytes(to), std::string("old"));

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
    EXPECT_EQ(data, Utf16WithTerminator(v.text));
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
  EXPECT_EQ(ReadBytes(at.copy), std::string("older copy"));
  EXPECT_TRUE(ReadLink(at.desktopLink).loaded);
  EXPECT_FALSE(Exists(at.menuLink));
  EXPECT_TRUE(RawValue(L"DisplayName", &type, &data));
  EXPECT_EQ(data, Utf16WithTerminator(L"Velmora"));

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
  EXPECT_FALSE(Exists(at.folder));
  CoUninitialize();
}
