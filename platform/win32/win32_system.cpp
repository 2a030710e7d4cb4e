// Win32 backend: the process, start-up, the shell and message boxes.
// Stands on kernel32, comctl32, ole32 and shell32.
#include "platform/win32/win32_backend.h"

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include "platform/shell.h"
#include "platform/system.h"

namespace plat {
namespace win32 {
HINSTANCE Instance() { return GetModuleHandleW(nullptr); }
}  // namespace win32

std::u16string CommandLine() { return win32::U(GetCommandLineW()); }

std::u16string ProgramPath() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(path), n);
}

void InitCommonControls() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
}

void RegisterForRestart() {
  // Restart only, no recovery callback; a restarted program starts normally.
  typedef HRESULT(WINAPI * RegisterRestart)(PCWSTR, DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto call = reinterpret_cast<RegisterRestart>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "RegisterApplicationRestart")));
  if (call) call(L"/RestartByRestartManager", 0);
}

void InitOle() { OleInitialize(nullptr); }
void UseNativeLook() {}  // the manifest asks for version 6 of the common controls
void ShutdownOle() { OleUninitialize(); }

uint64_t MonotonicMilliseconds() { return GetTickCount64(); }

void OpenInDefaultHandler(const std::u16string& address) {
  ShellExecuteW(nullptr, L"open", win32::W(address), nullptr, nullptr, SW_SHOWNORMAL);
}

int ShowMessageBox(Window* owner, const std::u16string& text, const std::u16string& caption,
                   MessageButtons buttons) {
  return MessageBoxW(owner ? win32::HandleOf(owner) : nullptr, win32::W(text), win32::W(caption),
                     static_cast<UINT>(buttons));
}

}  // namespace plat
