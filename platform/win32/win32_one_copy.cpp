// Win32 backend: one copy of the program per session, and bringing a window to the front.
// Stands on a named mutex in the session's namespace (Local\), a message-only window of the
// program's own class that a later start finds and posts to, AllowSetForegroundWindow and
// MonitorFromWindow / GetMonitorInfoW.
//
// The system closes the mutex with the process that made it, so a copy that crashed never keeps
// a later one from starting. The holder does the bringing forward itself, from its own message
// loop: a later start only posts and ends, and hands its right to the foreground on, which it
// has as the program the player just started.
#include "platform/win32/win32_backend.h"

#include <functional>
#include <string>

#include "brand_config.h"

#include "platform/core/window_core.h"
#include "platform/system.h"
#include "platform/window.h"

namespace plat {
namespace {

// Named after the brand's app id: another brand's client is another program.
const std::wstring& ListenerClass() {
  static const std::wstring name = std::wstring(reinterpret_cast<const wchar_t*>(brand::kAppId)) + L".OneCopy";
  return name;
}
const std::wstring& MutexName() {
  static const std::wstring name = L"Local\\" + ListenerClass();
  return name;
}
constexpr UINT kAnotherStart = WM_APP + 0x26;

HANDLE g_claim = nullptr;
std::function<void()> g_onAnotherStart;

LRESULT CALLBACK ListenerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kAnotherStart) {
    if (g_onAnotherStart) g_onAnotherStart();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The holder makes its window a moment after the mutex: a start in that moment looks again for
// a short while.
void AskHolder() {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (HWND holder = FindWindowExW(HWND_MESSAGE, nullptr, ListenerClass().c_str(), nullptr)) {
      DWORD process = 0;
      GetWindowThreadProcessId(holder, &process);
      if (process) AllowSetForegroundWindow(process);
      PostMessageW(holder, kAnotherStart, 0, 0);
      return;
    }
    Sleep(50);
  }
}

}  // namespace

bool ClaimOnlyCopy() {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, MutexName().c_str());
  if (!mutex) return true;  // the start goes on
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    AskHolder();
    return false;
  }
  g_claim = mutex;  // held until the process ends
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ListenerProc;
  wc.hInstance = win32::Instance();
  wc.lpszClassName = ListenerClass().c_str();
  RegisterClassW(&wc);
  CreateWindowExW(0, ListenerClass().c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, win32::Instance(), nullptr);
  return true;
}

void OnAnotherStart(std::function<void()> handler) { g_onAnotherStart = std::move(handler); }

void BringToFront(Window& window) {
  core::ShowForFront(window);
  HWND hwnd = GetAncestor(win32::HandleOf(&window), GA_ROOT);
  if (!hwnd) return;
  BringWindowToTop(hwnd);
  SetForegroundWindow(hwnd);
}

Rect WorkAreaOf(const Window& window) {
  HWND hwnd = GetAncestor(win32::HandleOf(&window), GA_ROOT);
  // A window not yet shown is on the monitor of its rectangle, as the system maximizes it there.
  HMONITOR monitor = hwnd ? MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST) : nullptr;
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return WorkArea();
  const RECT& r = info.rcWork;
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace plat
