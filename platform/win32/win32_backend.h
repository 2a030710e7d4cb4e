// Win32 backend: what its files share. Stands on the Windows API (USER, GDI, shell, registry,
// COM) as MinGW-w64 declares it; no framework.
#pragma once
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "platform/window.h"

struct ISimpleAudioVolume;

namespace plat {
namespace win32 {

// The portable code holds char16_t text; on Windows wchar_t is the same 16-bit unit.
inline const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline std::u16string U(const wchar_t* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }

HINSTANCE Instance();
HWND HandleOf(const Window* window);

// The message a notification-area icon sends its owner window: the icon's id in wParam, the
// mouse message in lParam.
constexpr UINT kTrayCallbackMessage = 2024;

// The volume control of the program's own audio session on the default output, which the
// browser control plays into; with a reference for the caller. The same control each time, or
// with `renew` asked for again (the output device changed). The failing step's HRESULT when
// there is none (E_NOTFOUND from a desktop without an output device).
HRESULT ProgramSessionVolume(ISimpleAudioVolume** volume, bool renew = false);
// The message the shell broadcasts to every top-level window when its taskbar (re)starts: the
// icons it showed before are gone from it.
UINT TaskbarCreatedMessage();
// Adds the notification-area icons `owner` owns to a new taskbar again; each one whose shown
// state changed tells its owner's handler.
void RestoreTrayIcons(HWND owner);

}  // namespace win32
}  // namespace plat
