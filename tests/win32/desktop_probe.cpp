// Windows of the real Win32 backend for the Wine scripts, which drive them from the X side and
// judge what they print and what the screen shows:
//   desktop_probe hotkey <done-file>   a dialog with Ctrl+Alt+Z registered as hotkey 1001 and a
//                                      tray icon; prints each press and tray event
//   desktop_probe layered <done-file>  a blue dialog and, over it, a layered dialog whose surface
//                                      has a transparent border around an opaque red middle
// Each prints READY when its windows are up and ends when <done-file> exists.
//   desktop_probe foreground           prints "FOREGROUND <width>x<height> <title>" of the window
//                                      the system has in the foreground ("FOREGROUND none") and ends
//   desktop_probe monitors [x,y ...]   prints "MONITOR <x> <y> <w> <h> WORK <x> <y> <w> <h>" for each
//                                      monitor the system reports, and "AT <x>,<y> WORK ..." for
//                                      plat::WorkAreaOf a hidden 1000 x 700 dialog placed there
#include "platform/win32/win32_backend.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/desktop.h"
#include "platform/graphics.h"
#include "platform/window.h"

namespace {

std::wstring g_doneFile;
plat::Window* g_modal = nullptr;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The script's sign to end, looked for from the modal run.
void CALLBACK LookForDone(HWND, UINT, UINT_PTR, DWORD) {
  if (g_modal && GetFileAttributesW(g_doneFile.c_str()) != INVALID_FILE_ATTRIBUTES) plat::EndModal(*g_modal, 0);
}

class Handler : public plat::WindowHandler {
 public:
  explicit Handler(const plat::Brush* background = nullptr) : m_background(background) {}
  void OnHotkey(int id) override { Say("HOTKEY " + std::to_string(id)); }
  void OnTrayMouse(int id, plat::MouseKind kind) override {
    Say("TRAY " + std::to_string(id) + " " + std::to_string(int(kind)));
  }
  const plat::Brush* OnControlColor(plat::ControlColors&) override { return m_background; }
  void OnOK() override {}
  void OnCancel() override {}

 private:
  const plat::Brush* m_background;
};

std::unique_ptr<plat::Window> Dialog(int id, plat::Rect rect, const std::u16string& title, Handler* handler) {
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.id = id;
  params.rect = rect;
  params.title = title;
  return plat::Window::Create(params, handler);
}

int RunUntilDone(plat::Window& window) {
  g_modal = &window;
  SetTimer(nullptr, 0, 100, LookForDone);
  return plat::RunModal(window);
}

int Hotkey() {
  Handler handler;
  auto window = Dialog(9200, {200, 200, 300, 200}, u"velmora-hotkey-probe", &handler);
  if (!window) return 2;
  bool registered = plat::RegisterHotkey(*window, 1001, plat::kModControl | plat::kModAlt, 'Z');
  Say(std::string("REGISTERED ") + (registered ? "1" : "0"));
  auto icon = plat::TrayIcon::Add(*window, 128, 128, u"velmora-tray-probe");
  Say(std::string("TRAYICON ") + (icon ? "1" : "0"));
  Say("READY");
  RunUntilDone(*window);
  icon.reset();
  plat::UnregisterHotkey(*window, 1001);
  return 0;
}

int Layered() {
  uintptr_t graphics = plat::StartGraphics();
  auto blue = plat::Brush::Create(0xFF0000);  // 0x00BBGGRR
  Handler below(blue.get()), above;
  auto background = Dialog(9201, {100, 100, 400, 300}, u"velmora-layered-below", &below);
  auto layered = Dialog(9202, {150, 150, 10, 10}, u"velmora-layered-probe", &above);
  if (!background || !layered) return 2;
  layered->MakeLayered();
  bool shown = false;
  {
    auto surface = plat::Surface::Create(200, 150);
    // Transparent everywhere but a 20-pixel border's inside, which is opaque red.
    surface->GetCanvas().Fill({20, 20, 160, 110}, 0xFFFF0000);
    shown = layered->UpdateLayered(*surface);
  }
  plat::Rect r = layered->GetRect();
  Say(std::string("UPDATED ") + (shown ? "1" : "0") + " " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
      std::to_string(r.width) + " " + std::to_string(r.height));
  Say("READY");
  RunUntilDone(*layered);
  layered.reset();
  background.reset();
  plat::StopGraphics(graphics);
  return 0;
}

// The system's own word on which window is in front, which the X side cannot see under Wine: its
// X11 driver moves the X focus only as far as the window manager lets it.
int Foreground() {
  HWND front = GetForegroundWindow();
  if (!front) {
    Say("FOREGROUND none");
    return 0;
  }
  RECT r = {};
  GetWindowRect(front, &r);
  wchar_t title[256] = L"";
  GetWindowTextW(front, title, 256);
  char utf8[1024] = "";
  WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, nullptr, nullptr);
  Say("FOREGROUND " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + " " + utf8);
  return 0;
}

BOOL CALLBACK SayMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  const RECT& m = info.rcMonitor;
  const RECT& w = info.rcWork;
  Say("MONITOR " + std::to_string(m.left) + " " + std::to_string(m.top) + " " + std::to_string(m.right - m.left) + " " +
      std::to_string(m.bottom - m.top) + " WORK " + std::to_string(w.left) + " " + std::to_string(w.top) + " " +
      std::to_string(w.right - w.left) + " " + std::to_string(w.bottom - w.top));
  return TRUE;
}

int Monitors(int argc, wchar_t** argv) {
  EnumDisplayMonitors(nullptr, nullptr, SayMonitor, 0);
  for (int i = 2; i < argc; ++i) {
    int x = 0, y = 0;
    if (swscanf(argv[i], L"%d,%d", &x, &y) != 2) continue;
    plat::WindowParams params;
    params.rect = {x, y, 1000, 700};
    params.visible = false;
    std::unique_ptr<plat::Window> window = plat::Window::Create(params, nullptr);
    plat::Rect r = plat::WorkAreaOf(*window);
    Say("AT " + std::to_string(x) + "," + std::to_string(y) + " WORK " + std::to_string(r.x) + " " + std::to_string(r.y) +
        " " + std::to_string(r.width) + " " + std::to_string(r.height));
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wcscmp(argv[1], L"monitors") == 0) return Monitors(argc, argv);
  if (argc == 2 && std::wcscmp(argv[1], L"foreground") == 0) return Foreground();
  if (argc < 3) return 2;
  g_doneFile = argv[2];
  if (std::wcscmp(argv[1], L"hotkey") == 0) return Hotkey();
  if (std::wcscmp(argv[1], L"layered") == 0) return Layered();
  return 2;
}
