// Win32 backend: the COM faces of the web view and the external object, for the message loop
// and for the backend's own tests.
#pragma once
#include "platform/win32/win32_backend.h"

#include <ole2.h>
#include <oleidl.h>

#include <string>

#include "platform/automation.h"
#include "platform/webview.h"

namespace plat {
namespace win32 {

// The COM face of an automation object, with one reference that the caller already added to
// the object (AddRef on the portable object) taken over by the face. Null for a null object.
IDispatch* AdoptDispatch(AutomationObject* object);
// The same face with one new reference.
IDispatch* DispatchFor(AutomationObject* object);

// Gives the web view that holds the keyboard focus the first look at a key message, as a
// control container must, so that the page sees Tab, arrows and its accelerators; true when the
// page handled it (or the view dispatched it itself, or a wheel turn with Ctrl, which would zoom
// the page, goes nowhere) and the message loop must not translate or dispatch it.
bool PreTranslateWebViewMessage(MSG* message);

// The control behind a view and the site it sits on (no reference added).
IOleObject* ControlOf(const WebView* view);
IOleClientSite* SiteOf(const WebView* view);
// The host window the control is placed in.
HWND HostWindowOf(const WebView* view);
// The page of the program's own that the view waits to write into its blank document; empty
// once written (or when none was asked for).
const std::string& PendingPageOf(const WebView* view);

}  // namespace win32
}  // namespace plat
