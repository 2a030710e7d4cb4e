// Drives installation from a real process for the Wine script, since a normal start of the
// program does not install yet:
//   install_probe install 0|1       SelfInstall(alreadyInstalled); prints "installed 1|0" and
//                                   the paths it used ("copy=", "desktop=", "menu=")
//   install_probe keys              prints "settings=0|1 uninstall=0|1": which keys exist
#include "platform/win32/win32_backend.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "install/self_install.h"
#include "platform/install.h"
#include "platform/text.h"

namespace {

void PrintPath(const char* what, const std::u16string& path) {
  std::printf("%s=%s\n", what, plat::ToUtf8(path).c_str());
}

bool KeyExists(const wchar_t* path) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"install") == 0) {
    bool ran = SelfInstall(std::wcscmp(argv[2], L"1") == 0);
    std::printf("installed %d\n", ran ? 1 : 0);
    const std::u16string name = GetProgramFileName();
    std::u16string copy, desktop, link, programs, menu;
    if (JoinPath(GetInstallFolder(), name, &copy)) PrintPath("copy", copy);
    if (plat::GetSpecialFolder(plat::SpecialFolder::kDesktop, &desktop) && JoinPath(desktop, LinkName(name), &link))
      PrintPath("desktop", link);
    if (plat::GetSpecialFolder(plat::SpecialFolder::kPrograms, &programs) && JoinPath(programs, ProgramStem(name), &menu))
      PrintPath("menu", menu);
    return 0;
  }
  if (argc == 2 && std::wcscmp(argv[1], L"keys") == 0) {
    std::printf("settings=%d uninstall=%d\n", KeyExists(L"Software\\TovraMicroClient") ? 1 : 0,
                KeyExists(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TovraGame") ? 1 : 0);
    return 0;
  }
  std::fprintf(stderr, "usage: install_probe install 0|1 | keys\n");
  return 1;
}
