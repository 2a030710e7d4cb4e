// Win32 backend: folders, files, shortcuts and the deletion process for installing the program.
// Stands on shell32 (special folders, IShellLinkW), ole32 (COM), kernel32 (files, processes,
// the environment) and the command interpreter that "COMSPEC" names.
#include "platform/win32/win32_backend.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/install.h"

namespace plat {

namespace {

using win32::U;
using win32::W;

// The interpreter finds the path in its environment, never in the command text, so no
// character of a file name (& ^ ( ) % ! or a blank) can be read as part of the command. The
// system's ping comes the same way.
const wchar_t kPathVariable[] = L"CLIENT_UNINSTALL_FILE";
const wchar_t kPingVariable[] = L"CLIENT_UNINSTALL_PING";

// /d: no AutoRun command of the user's runs first. /v:on: !VAR! is expanded after the line has
// been parsed, so the value stays data. Each turn waits about a second and tries again while
// the file is still there: Windows refuses to delete the file of a running program, so the
// deletion happens once the program has ended. The turns are bounded so that a file that can
// never be deleted does not keep the interpreter alive for ever. ping goes by its full path: a
// bare name is looked for in the current folder first, where a ping.bat of anyone's could wait.
const wchar_t kDeletionArguments[] =
    L" /d /v:on /c for /l %i in (1,1,3600) do (if exist \"!CLIENT_UNINSTALL_FILE!\" "
    L"(\"!CLIENT_UNINSTALL_PING!\" -n 2 127.0.0.1 > nul & del /f /q \"!CLIENT_UNINSTALL_FILE!\" > nul 2> nul))";

int CsidlOf(SpecialFolder folder) {
  switch (folder) {
    case SpecialFolder::kLocalAppData: return CSIDL_LOCAL_APPDATA;
    case SpecialFolder::kDesktop: return CSIDL_DESKTOP;
    case SpecialFolder::kPrograms: return CSIDL_PROGRAMS;
  }
  return CSIDL_DESKTOP;
}

}  // namespace

char16_t PathSeparator() { return u'\\'; }

bool GetSpecialFolder(SpecialFolder folder, std::u16string* path) {
  LPITEMIDLIST items = nullptr;
  if (SHGetSpecialFolderLocation(nullptr, CsidlOf(folder), &items) != S_OK || !items) return false;
  wchar_t buffer[MAX_PATH] = L"";
  BOOL ok = SHGetPathFromIDListW(items, buffer);
  CoTaskMemFree(items);
  if (!ok || !buffer[0]) return false;
  *path = U(buffer);
  return true;
}

PathKind GetPathKind(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(W(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kNothing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::kFolder : PathKind::kFile;
}

bool CreateFolder(const std::u16string& path) { return CreateDirectoryW(W(path), nullptr) != 0; }

bool RemoveEmptyFolder(const std::u16string& path) { return RemoveDirectoryW(W(path)) != 0; }

bool CopyNewFile(const std::u16string& from, const std::u16string& to) {
  // Fail-if-exists: a file that appears between the caller's look and the copy is kept too.
  return CopyFileW(W(from), W(to), TRUE) != 0;
}

bool RemoveFile(const std::u16string& path) { return DeleteFileW(W(path)) != 0; }

namespace {

// A number's decimal digits, without the wide printf machinery std::to_wstring brings along.
std::wstring Decimal(unsigned long n) {
  std::wstring digits;
  do {
    digits.insert(digits.begin(), wchar_t(L'0' + n % 10));
    n /= 10;
  } while (n);
  return digits;
}

}  // namespace

bool ReplaceWithCopy(const std::u16string& from, const std::u16string& to) {
  // The copy is made under a new name of its own (fail-if-exists: nothing planted there is
  // written through) and then takes the old file's place in one move.
  const std::wstring target = W(to);
  std::wstring temp;
  bool copied = false;
  for (int n = 0; !copied && n < 100; ++n) {
    temp = target + L".new-" + Decimal(GetCurrentProcessId()) + L"-" + Decimal(n);
    copied = CopyFileW(W(from), temp.c_str(), TRUE) != 0;
    if (!copied && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (!copied) return false;
  if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileW(temp.c_str());
  return false;
}

bool IsOwnFolder(const std::u16string& path) {
  // A junction or a link in the folder's place could lead anywhere; the folder's own rights
  // come from the user's profile it lies in.
  DWORD attributes = GetFileAttributesW(W(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

namespace {

struct FileHandle {
  HANDLE handle;
  explicit FileHandle(HANDLE h) : handle(h) {}
  ~FileHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
};

bool ReadSome(HANDLE file, char* buffer, DWORD size, DWORD* got) {
  *got = 0;
  while (*got < size) {
    DWORD n = 0;
    if (!ReadFile(file, buffer + *got, size - *got, &n, nullptr)) return false;
    if (n == 0) break;
    *got += n;
  }
  return true;
}

}  // namespace

bool IsSameProgramFile(const std::u16string& copy, const std::u16string& original) {
  FileHandle a(CreateFileW(W(copy), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  FileHandle b(CreateFileW(W(original), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (a.handle == INVALID_HANDLE_VALUE || b.handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION one = {}, two = {};
  if (!GetFileInformationByHandle(a.handle, &one) || !GetFileInformationByHandle(b.handle, &two)) return false;
  const DWORD notAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  if ((one.dwFileAttributes & notAFile) || one.nFileSizeHigh != two.nFileSizeHigh ||
      one.nFileSizeLow != two.nFileSizeLow)
    return false;
  // On the heap: a static buffer would be stored whole in the release program's data.
  const DWORD kChunk = 65536;
  std::vector<char> first(kChunk), second(kChunk);
  for (;;) {
    DWORD n = 0, m = 0;
    if (!ReadSome(a.handle, first.data(), kChunk, &n) || !ReadSome(b.handle, second.data(), kChunk, &m) || n != m ||
        memcmp(first.data(), second.data(), n) != 0)
      return false;
    if (n == 0) return true;
  }
}

void BeginShellObjects() { CoInitialize(nullptr); }
void EndShellObjects() { CoUninitialize(); }

std::u16string ShortcutExtension() { return u".lnk"; }

MenuNames ProgramMenuNames(const std::u16string& stem, const std::u16string& link,
                           const std::u16string& uninstallLink) {
  return {stem, link, uninstallLink};
}

bool SaveShortcut(const std::u16string& linkPath, const std::u16string& target,
                  const std::u16string* arguments) {
  Microsoft::WRL::ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) return false;
  Microsoft::WRL::ComPtr<IPersistFile> file;
  if (FAILED(link.As(&file))) return false;
  link->SetPath(W(target));
  if (arguments) link->SetArguments(W(*arguments));
  link->SetShowCmd(SW_SHOWNORMAL);
  return SUCCEEDED(file->Save(W(linkPath), TRUE));
}

bool ReadShortcutTarget(const std::u16string& linkPath, std::u16string* target) {
  Microsoft::WRL::ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) return false;
  Microsoft::WRL::ComPtr<IPersistFile> file;
  if (FAILED(link.As(&file)) || FAILED(file->Load(W(linkPath), STGM_READ))) return false;
  wchar_t path[MAX_PATH] = L"";
  // The path as it was saved, not one the shell looks up again for a target that moved.
  if (link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH) != S_OK || !path[0]) return false;
  *target = U(path);
  return true;
}

bool GetShortPath(const std::u16string& path, std::u16string* shortPath) {
  wchar_t buffer[MAX_PATH];
  DWORD n = GetShortPathNameW(W(path), buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  *shortPath = U(buffer);
  return true;
}

bool GetCommandInterpreter(std::u16string* path) {
  wchar_t buffer[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"COMSPEC", buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  *path = U(buffer);
  return true;
}

void SetOwnPriority(bool raised) {
  SetPriorityClass(GetCurrentProcess(), raised ? REALTIME_PRIORITY_CLASS : NORMAL_PRIORITY_CLASS);
  SetThreadPriority(GetCurrentThread(), raised ? THREAD_PRIORITY_TIME_CRITICAL : THREAD_PRIORITY_NORMAL);
}

namespace {
struct Suspended {
  HANDLE process;
  HANDLE thread;
};
}  // namespace

ProcessHandle StartDeletionSuspended(const std::u16string& interpreter, const std::u16string& path) {
  if (interpreter.find(u'"') != std::u16string::npos) return 0;
  // The system folder is the interpreter's current folder (so nothing beside the program is
  // looked at) and holds the one ping it calls.
  wchar_t system[MAX_PATH];
  UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 0;
  const std::wstring ping = std::wstring(system) + L"\\ping.exe";
  // The interpreter is quoted: a path with blanks would otherwise be tried piece by piece.
  std::wstring command = L"\"" + std::wstring(W(interpreter)) + L"\"" + kDeletionArguments;
  // The interpreter inherits the program's environment, which now names the file and ping.
  auto forget = [] {
    SetEnvironmentVariableW(kPathVariable, nullptr);
    SetEnvironmentVariableW(kPingVariable, nullptr);
  };
  if (!SetEnvironmentVariableW(kPathVariable, W(path)) || !SetEnvironmentVariableW(kPingVariable, ping.c_str())) {
    forget();
    return 0;
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info = {};
  // CREATE_NO_WINDOW: a console program with no console window at all (a detached one would
  // still open a console for any console program it starts, ping included).
  BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                                nullptr, system, &startup, &info);
  forget();
  if (!started) return 0;
  return reinterpret_cast<ProcessHandle>(new Suspended{info.hProcess, info.hThread});
}

void ResumeAtIdlePriority(ProcessHandle process) {
  Suspended* child = reinterpret_cast<Suspended*>(process);
  if (!child) return;
  SetPriorityClass(child->process, IDLE_PRIORITY_CLASS);
  SetThreadPriority(child->thread, THREAD_PRIORITY_IDLE);
  ResumeThread(child->thread);
  CloseHandle(child->thread);
  CloseHandle(child->process);
  delete child;
}

void RemoveProgramData() {}

}  // namespace plat
