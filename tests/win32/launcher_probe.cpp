// The real program (application object, launcher, login dialog, game window) on the Win32
// backend, with one addition for the Wine script: nothing renders the portal's login page under
// Wine, so the script writes an address into a request file and the probe makes the login page
// navigate there, through the login dialog's own page, as a click on the portal's server list
// would. The request "where X Y" names the class of the window the system finds at that point of
// the screen and lists the other programs' shown windows with their places (the tray's icon
// among them). The request "quit" ends the program as the exit question's Yes does. The request
// "dragfull" answers whether the desktop moves windows whole (the probe switches that off at its
// start, so that only the program can have switched it on); "icons" answers whether the launcher
// and the game window have a big and a small icon; "label" answers the game window's server
// label's text. The probe
// prints what it did, where the program's windows are (place, size, shown, maximized), every
// place the game window was given and every system command it was sent (GAME lines), and each
// notification of the tray icon that reaches the program, one line each, for the script to wait on.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/quorvel_app.h"
#include "game/game_dialog.h"
#include "launcher/quorvel_dlg.h"
#include "platform/system.h"
#include "platform/win32/win32_backend.h"
#include "platform/window.h"

namespace {

std::wstring g_requestFile;
std::string g_lastState;

std::string PlaceOf(HWND hwnd) {
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return "none";
  std::ostringstream out;
  out << r.left << ' ' << r.top << ' ' << (r.right - r.left) << ' ' << (r.bottom - r.top) << ' '
      << (IsWindowVisible(hwnd) ? 1 : 0) << ' ' << (IsZoomed(hwnd) ? 1 : 0);
  return out.str();
}

std::string Place(plat::Window* window) { return window ? PlaceOf(plat::win32::HandleOf(window)) : "none"; }

// What each top-level window of the program was told, in order: every new place at its
// WM_WINDOWPOSCHANGED and every WM_SYSCOMMAND. The STATE lines are samples and can miss a state
// that lasted less than a tick; the game window's history is printed whole (GAME lines) once the
// program knows the window, which is only after its creation and its first placing are over.
std::map<HWND, std::vector<std::string>> g_history;
size_t g_gamePrinted = 0;

void Remember(const CWPSTRUCT& call) {
  if (GetWindowLongPtrW(call.hwnd, GWL_STYLE) & WS_CHILD) return;
  std::vector<std::string>& told = g_history[call.hwnd];
  if (call.message == WM_SYSCOMMAND) {
    char command[32];
    std::snprintf(command, sizeof command, "syscommand %04x", unsigned(call.wParam & 0xFFF0));
    told.push_back(command);
  } else if (call.message == WM_WINDOWPOSCHANGED) {
    std::string placed = "placed " + PlaceOf(call.hwnd);
    if (told.empty() || told.back() != placed) told.push_back(placed);
  }
}

void PrintGameHistory(plat::Window* game) {
  if (game == nullptr) return;
  const std::vector<std::string>& told = g_history[plat::win32::HandleOf(game)];
  for (; g_gamePrinted < told.size(); ++g_gamePrinted) std::printf("GAME %s\n", told[g_gamePrinted].c_str());
  std::fflush(stdout);
}

// A press on the tray's icon reaches the program only if the system finds the icon's window at the
// pointer; under Wine its idea of where the icon lies can differ from the screen. Appends each
// shown window of another program, and its descendants, as " | class x y width height".
BOOL CALLBACK AddOthersWindow(HWND hwnd, LPARAM out) {
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (process != GetCurrentProcessId() && IsWindowVisible(hwnd)) {
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    RECT r;
    GetWindowRect(hwnd, &r);
    std::ostringstream place;
    place << " | " << name << ' ' << r.left << ' ' << r.top << ' ' << (r.right - r.left) << ' '
          << (r.bottom - r.top);
    *reinterpret_cast<std::string*>(out) += place.str();
    if (GetParent(hwnd) == nullptr) EnumChildWindows(hwnd, AddOthersWindow, out);
  }
  return TRUE;
}

std::string Where(int x, int y) {
  HWND at = WindowFromPoint(POINT{x, y});
  char name[64] = "none";
  if (at != nullptr) GetClassNameA(at, name, sizeof name);
  std::string line = "WHERE " + std::to_string(x) + ' ' + std::to_string(y) + ' ' + name;
  EnumWindows(AddOthersWindow, reinterpret_cast<LPARAM>(&line));
  return line;
}

// "1 1" when the window has both icons, "0 0" when it has none or does not exist.
std::string Icons(plat::Window* window) {
  HWND hwnd = window ? plat::win32::HandleOf(window) : nullptr;
  auto has = [&](WPARAM which) { return hwnd && SendMessageW(hwnd, WM_GETICON, which, 0) != 0 ? '1' : '0'; };
  return std::string(1, has(ICON_BIG)) + ' ' + has(ICON_SMALL);
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  CQuorvelDlg* launcher = TheApp().m_pMainWnd;
  if (launcher == nullptr || launcher->GetWindow() == nullptr) return;
  std::string state = "STATE launcher " + Place(launcher->GetWindow()) + " login " +
                      Place(launcher->m_loginDlg.GetWindow()) + " game " +
                      Place(launcher->m_pGameDlg ? launcher->m_pGameDlg->GetWindow() : nullptr);
  if (state != g_lastState) {
    g_lastState = state;
    std::printf("%s\n", state.c_str());
    std::fflush(stdout);
  }
  PrintGameHistory(launcher->m_pGameDlg ? launcher->m_pGameDlg->GetWindow() : nullptr);
  std::ifstream in(g_requestFile.c_str());
  if (!in) return;
  std::string request;
  std::getline(in, request);
  in.close();
  if (request.empty()) return;  // the script is still writing it
  DeleteFileW(g_requestFile.c_str());
  int x = 0, y = 0;
  if (std::sscanf(request.c_str(), "where %d %d", &x, &y) == 2) {
    std::printf("%s\n", Where(x, y).c_str());
    std::fflush(stdout);
    return;
  }
  if (request == "dragfull") {
    BOOL full = FALSE;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    std::printf("DRAGFULL %d\n", full ? 1 : 0);
    std::fflush(stdout);
    return;
  }
  if (request == "icons") {
    std::printf("ICONS launcher %s game %s\n", Icons(launcher->GetWindow()).c_str(),
                Icons(launcher->m_pGameDlg ? launcher->m_pGameDlg->GetWindow() : nullptr).c_str());
    std::fflush(stdout);
    return;
  }
  if (request == "label") {
    // What the game window's server label holds, as the system has it for the control.
    plat::Window* label = launcher->m_pGameDlg ? launcher->m_pGameDlg->m_label.GetWindow() : nullptr;
    wchar_t text[128] = L"";
    if (label) GetWindowTextW(plat::win32::HandleOf(label), text, 128);
    char utf8[512] = "";
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("LABEL %s\n", utf8);
    std::fflush(stdout);
    return;
  }
  if (request == "quit") {
    std::printf("QUIT\n");
    std::fflush(stdout);
    plat::QuitProgram();
    return;
  }
  std::printf("NAVIGATE %s\n", request.c_str());
  std::fflush(stdout);
  launcher->m_loginDlg.m_loginBrowser.Navigate(std::u16string(request.begin(), request.end()));
  // The page raises its pre-navigation event later, on its own; the STATE lines show the result.
  std::printf("NAVIGATED\n");
  std::fflush(stdout);
}

// Every notification of the tray icon that reaches the program, for the script to tell a press
// that never arrived from one the program did not act on; and the windows' histories.
LRESULT CALLBACK SeeMessages(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && (call->message == WM_WINDOWPOSCHANGED || call->message == WM_SYSCOMMAND)) Remember(*call);
  if (code == HC_ACTION && call->message == plat::win32::kTrayCallbackMessage) {
    std::printf("TRAY %u\n", unsigned(call->lParam));
    std::fflush(stdout);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: velmora_launcher_probe <request file>\n");
    return 2;
  }
  g_requestFile = argv[1];
  // A timer of a message-only window of the probe's own: every message loop of the thread hands
  // it on, a message box's too (Wine's drops a thread's own timer there), so a request is
  // answered while the program asks a question.
  WNDCLASSW timerClass = {};
  timerClass.lpfnWndProc = DefWindowProcW;
  timerClass.hInstance = GetModuleHandleW(nullptr);
  timerClass.lpszClassName = L"velmora_probe_timer";
  RegisterClassW(&timerClass);
  HWND timer = CreateWindowExW(0, timerClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               timerClass.hInstance, nullptr);
  SetTimer(timer, 1, 100, Tick);
  SetWindowsHookExW(WH_CALLWNDPROC, SeeMessages, nullptr, GetCurrentThreadId());
  SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0);
  std::printf("START\n");
  std::fflush(stdout);
  int code = RunApplication();
  std::printf("END %d\n", code);
  std::fflush(stdout);
  return code;
}
