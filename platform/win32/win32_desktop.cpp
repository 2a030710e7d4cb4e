// Win32 backend: the desktop beyond the program's windows. Global hotkeys are RegisterHotKey on
// the owner's window (WM_HOTKEY reaches its handler), the tray icon is Shell_NotifyIconW with
// the callback message the window dispatches (added again whenever a taskbar starts, as after an
// Explorer restart), the cache clean-up is the Internet Options
// entry point started through the shell, and the program's sound is its audio session's on the
// default output.
// Stands on USER32, shell32 and the Core Audio COM interfaces.
#include "platform/win32/win32_backend.h"

#include <audioclient.h>
#include <audiopolicy.h>
#include <mmdeviceapi.h>
#include <shellapi.h>
#include <wrl/client.h>

#include <algorithm>
#include <vector>

#include "platform/core/window_core.h"
#include "platform/desktop.h"

namespace plat {

namespace {

// The system's registration, on the window's handle: WM_HOTKEY reaches its handler. Windows
// releases it with the window too; a release after that finds nothing.
class Win32Hotkey : public core::NativeHotkey {
 public:
  Win32Hotkey(HWND window, int id) : m_window(window), m_id(id) {}
  ~Win32Hotkey() override { UnregisterHotKey(m_window, m_id); }

 private:
  HWND m_window;
  int m_id;
};

// The modifiers are RegisterHotKey's own numbers.
std::unique_ptr<core::NativeHotkey> GrabHotkey(Window& window, int id, uint32_t modifiers, uint32_t virtualKey) {
  HWND handle = win32::HandleOf(&window);
  if (!RegisterHotKey(handle, id, modifiers, virtualKey)) return nullptr;
  return std::make_unique<Win32Hotkey>(handle, id);
}

}  // namespace

bool RegisterHotkey(Window& window, int id, uint32_t modifiers, uint32_t virtualKey) {
  return core::RegisterHotkey(window, id, modifiers, virtualKey, GrabHotkey);
}

void UnregisterHotkey(Window& window, int id) { core::UnregisterHotkey(window, id); }

namespace win32 {
namespace {

class Win32TrayIcon;
std::vector<Win32TrayIcon*>& LiveTrayIcons() {
  static std::vector<Win32TrayIcon*> icons;
  return icons;
}

// Whether the shell knows the icon now: only a known icon can be changed.
bool Known(const NOTIFYICONDATAW& data) {
  NOTIFYICONDATAW probe = data;
  probe.uFlags = NIF_TIP;
  return Shell_NotifyIconW(NIM_MODIFY, &probe) != FALSE;
}

class Win32TrayIcon : public TrayIcon {
 public:
  Win32TrayIcon(Window& owner, const NOTIFYICONDATAW& data)
      : m_data(data), m_shown(owner, int(data.uID), Shell_NotifyIconW(NIM_ADD, &m_data) != FALSE) {
    LiveTrayIcons().push_back(this);
  }
  ~Win32TrayIcon() override {
    auto& icons = LiveTrayIcons();
    icons.erase(std::remove(icons.begin(), icons.end(), this), icons.end());
    Shell_NotifyIconW(NIM_DELETE, &m_data);
  }
  bool IsShown() const override { return m_shown.Get(); }

  HWND Owner() const { return m_data.hWnd; }
  void AddAgain() { m_shown.Set(Shell_NotifyIconW(NIM_ADD, &m_data) != FALSE || Known(m_data)); }

 private:
  NOTIFYICONDATAW m_data;
  core::TrayShown m_shown;
};

}  // namespace

UINT TaskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

void RestoreTrayIcons(HWND owner) {
  std::vector<Win32TrayIcon*> mine;
  for (Win32TrayIcon* icon : LiveTrayIcons())
    if (icon->Owner() == owner) mine.push_back(icon);
  for (Win32TrayIcon* icon : mine) icon->AddAgain();
}

}  // namespace win32

// An icon the shell refuses now (no taskbar yet) is added when a taskbar announces itself.
std::unique_ptr<TrayIcon> TrayIcon::Add(Window& owner, int id, int iconResource, const std::u16string& tooltip) {
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof data;
  data.hWnd = win32::HandleOf(&owner);
  data.uID = UINT(id);
  data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = win32::kTrayCallbackMessage;
  data.hIcon = LoadIconW(win32::Instance(), MAKEINTRESOURCEW(iconResource));
  // The field keeps its terminating zero; a longer tooltip is cut.
  size_t length = std::min(tooltip.size(), sizeof data.szTip / sizeof data.szTip[0] - 1);
  std::copy(tooltip.begin(), tooltip.begin() + length, data.szTip);
  data.szTip[length] = 0;
  if (!data.hWnd) return nullptr;
  return std::make_unique<win32::Win32TrayIcon>(owner, data);
}

// Started and left to itself: its result is not looked at.
void ClearInternetCache() {
  ShellExecuteW(nullptr, L"open", L"rundll32.exe", L"InetCpl.cpl,ClearMyTracksByProcess 2", nullptr, SW_HIDE);
}

HRESULT win32::ProgramSessionVolume(ISimpleAudioVolume** volume, bool renew) {
  // Asked for once and kept: Windows answers every request for the default session (the null
  // id, FALSE) with the one session the process's streams play in, but Wine makes a new session
  // for each, so a control asked for again would not be the one that was muted; and finding the
  // output device is slow. Kept to the end of the process: released after COM has ended it
  // could not be.
  static ISimpleAudioVolume* held = nullptr;
  if (renew && held) {
    held->Release();
    held = nullptr;
  }
  if (!held) {
    using Microsoft::WRL::ComPtr;
    ComPtr<IMMDeviceEnumerator> devices;
    ComPtr<IMMDevice> output;
    ComPtr<IAudioSessionManager> sessions;
    HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_PPV_ARGS(&devices));
    if (SUCCEEDED(hr)) hr = devices->GetDefaultAudioEndpoint(eRender, eMultimedia, &output);
    if (SUCCEEDED(hr))
      hr = output->Activate(__uuidof(IAudioSessionManager), CLSCTX_ALL, nullptr,
                            reinterpret_cast<void**>(sessions.GetAddressOf()));
    if (SUCCEEDED(hr)) hr = sessions->GetSimpleAudioVolume(nullptr, FALSE, &held);
    if (FAILED(hr)) return hr;
  }
  held->AddRef();
  *volume = held;
  return S_OK;
}

// No output device leaves the program as it is: nothing can be heard then. The session's own
// mute (the player's, in the system's volume mixer) is kept across a silence and given back.
void MuteProgram(bool muted) {
  static bool silenced = false;
  static BOOL mutedBefore = FALSE;
  if (!muted && !silenced) return;
  Microsoft::WRL::ComPtr<ISimpleAudioVolume> volume;
  BOOL current = FALSE;
  HRESULT hr = win32::ProgramSessionVolume(&volume);
  if (SUCCEEDED(hr)) hr = volume->GetMute(&current);
  // The output device was taken away or changed since: the default one now.
  if (hr == AUDCLNT_E_DEVICE_INVALIDATED) {
    volume.Reset();
    hr = win32::ProgramSessionVolume(&volume, true);
    if (SUCCEEDED(hr)) hr = volume->GetMute(&current);
  }
  if (FAILED(hr)) return;
  if (muted) {
    if (!silenced) mutedBefore = current;
    silenced = true;
    volume->SetMute(TRUE, nullptr);
  } else {
    silenced = false;
    volume->SetMute(mutedBefore, nullptr);
  }
}

}  // namespace plat
