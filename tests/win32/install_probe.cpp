// Drives installation from a real process for the Wine script, since a normal start of the
// program does not install yet:
//   install_probe install 0|1       SelfInstall(alreadyInstalled); prints "installed 1|0" and
//                                   the paths it used ("copy=", "desktop=", "menu=")
//   install_probe keys              prints "settings=0|1 uninstall=0|1": which keys exist
//   install_probe /d ...            stands in for the deletion's interpreter: writes where it
//                                   runs to the file VELMORA_PROBE_REPORT names (see install_test)
//   install_probe feature F NAME    prints the DWORD of the browser control's feature F (such as
//                                   FEATURE_GPU_RENDERING) for the file NAME, or "none"
#include "platform/win32/win32_backend.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "brand_config.h"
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

// A text value of the uninstall entry as UTF-8; empty when there is none.
std::string EntryText(const wchar_t* name) {
  wchar_t text[512] = L"";
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(brand::kUninstallKey), name, RRF_RT_REG_SZ,
                   nullptr, text, &size) != ERROR_SUCCESS)
    return "";
  return plat::ToUtf8(plat::win32::U(text));
}

// One line each: the current folder, whether the process has a console and a console window,
// the ping the command is to call, and the command line.
int ReportAsInterpreter() {
  wchar_t report[MAX_PATH], folder[MAX_PATH], ping[MAX_PATH] = L"";
  if (!GetEnvironmentVariableW(L"VELMORA_PROBE_REPORT", report, MAX_PATH)) return 2;
  GetCurrentDirectoryW(MAX_PATH, folder);
  GetEnvironmentVariableW(L"CLIENT_UNINSTALL_PING", ping, MAX_PATH);
  std::string text = "folder=" + plat::ToUtf8(plat::win32::U(folder)) + "\n";
  text += std::string("console=") + (GetConsoleCP() != 0 ? "1" : "0") + "\n";
  text += std::string("window=") + (GetConsoleWindow() != nullptr ? "1" : "0") + "\n";
  text += "ping=" + plat::ToUtf8(plat::win32::U(ping)) + "\n";
  text += "command=" + plat::ToUtf8(plat::win32::U(GetCommandLineW())) + "\n";
  // Written whole under another name, then renamed: the test never reads half a report.
  std::wstring partial = std::wstring(report) + L".part";
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
  CloseHandle(file);
  return MoveFileW(partial.c_str(), report) ? 0 : 4;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wcscmp(argv[1], L"/d") == 0) return ReportAsInterpreter();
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
    std::printf("settings=%d uninstall=%d\n", KeyExists(reinterpret_cast<const wchar_t*>(brand::kSettingsKey)) ? 1 : 0,
                KeyExists(reinterpret_cast<const wchar_t*>(brand::kUninstallKey)) ? 1 : 0);
    return 0;
  }
  if (argc == 3 && std::wcscmp(argv[1], L"version") == 0) {
    // As Explorer reads it: the first language of the translation table, then its strings.
    DWORD ignored = 0, size = GetFileVersionInfoSizeW(argv[2], &ignored);
    std::string data(size, '\0');
    if (!size || !GetFileVersionInfoW(argv[2], 0, size, &data[0])) return 1;
    struct Translation { WORD language, codePage; }* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(&data[0], L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof *translation)
      return 1;
    for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"ProductName", L"FileVersion", L"ProductVersion",
                                L"OriginalFilename", L"LegalCopyright"}) {
      wchar_t path[128];
      swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage, name);
      wchar_t* text = nullptr;
      UINT chars = 0;
      bool found = VerQueryValueW(&data[0], path, reinterpret_cast<void**>(&text), &chars) && text;
      std::printf("%s=%s\n", plat::ToUtf8(plat::win32::U(name)).c_str(),
                  found ? plat::ToUtf8(plat::win32::U(text)).c_str() : "");
    }
    return 0;
  }
  if (argc == 2 && std::wcscmp(argv[1], L"entry") == 0) {
    for (const wchar_t* name : {L"DisplayName", L"Publisher", L"DisplayVersion"})
      std::printf("%s=%s\n", plat::ToUtf8(plat::win32::U(name)).c_str(), EntryText(name).c_str());
    return 0;
  }
  if (argc == 4 && std::wcscmp(argv[1], L"feature") == 0) {
    // Read here with the registry's own calls, not the program's, so the script sees what is stored.
    std::wstring key = std::wstring(L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\") + argv[2];
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), argv[3], RRF_RT_ANY, &type, &value, &size) != ERROR_SUCCESS)
      std::printf("none\n");
    else if (type != REG_DWORD)
      std::printf("type %lu\n", static_cast<unsigned long>(type));
    else
      std::printf("%lu\n", static_cast<unsigned long>(value));
    return 0;
  }
  std::fprintf(stderr, "usage: install_probe install 0|1 | keys | feature F NAME\n");
  return 1;
}
