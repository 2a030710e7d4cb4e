// The program's windows on the real Win32 backend under Wine: the dialog templates as compiled,
// maximizing onto the work area, fullscreen and back, cursors, the boss-key dialog's own
// controls, the system move loop, ownership and the taskbar, the dialog's background brush, the
// top-level dialog's look at mouse messages (web view included) and modal runs.
#include "platform/win32/win32_backend.h"

#include <commctrl.h>

#include <gtest/gtest.h>
#include <ole2.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/webview.h"
#include "platform/win32/win32_graphics.h"
#include "platform/win32/win32_webview.h"
#include "platform/window.h"
#include "res/dialogs.h"
#include "support/win32_events.h"

using plat::MouseKind;
using win32_events::PumpUntil;
using win32_events::RunSoon;
using win32_events::TypeKeys;

namespace {

// ---------------------------------------------------------------- helpers

// A handler that remembers what it heard.
class Recorder : public plat::WindowHandler {
 public:
  void OnCreate(plat::Window& w) override {
    created = true;
    if (onCreate) onCreate(w);
  }
  void OnMouse(const plat::MouseEvent& e) override {
    mouse.push_back(e.kind);
    if (onMouse) onMouse(e);
  }
  void OnMove(int x, int y) override { moves.push_back({x, y}); }
  void OnSize(plat::SizeType type, int width, int height) override {
    sizes.push_back({type, width, height});
    if (onSize) onSize(type, width, height);
  }
  void OnCommand(int id) override { commands.push_back(id); }
  void OnOK() override { ++oks; }
  void OnCancel() override { ++cancels; }
  const plat::Brush* OnControlColor(plat::ControlColors&) override { return background; }
  MouseKind TranslateMouse(MouseKind kind) override {
    if (!rightActsAsLeft) return kind;
    if (kind == MouseKind::kRightDown) return MouseKind::kLeftDown;
    if (kind == MouseKind::kRightUp) return MouseKind::kLeftUp;
    return kind;
  }

  struct Sized {
    plat::SizeType type;
    int width;
    int height;
  };
  bool created = false;
  std::vector<MouseKind> mouse;
  std::vector<plat::Point> moves;
  std::vector<Sized> sizes;
  std::vector<int> commands;
  int oks = 0;
  int cancels = 0;
  const plat::Brush* background = nullptr;
  bool rightActsAsLeft = false;
  std::function<void(plat::Window&)> onCreate;
  std::function<void(const plat::MouseEvent&)> onMouse;
  std::function<void(plat::SizeType, int, int)> onSize;
};

std::unique_ptr<plat::Window> Dialog(int id, plat::Rect rect, plat::WindowHandler* handler, bool visible = true,
                                     plat::Window* owner = nullptr, bool keysToPage = false) {
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.id = id;
  params.rect = rect;
  params.visible = visible;
  params.parent = owner;
  params.keysToPage = keysToPage;
  return plat::Window::Create(params, handler);
}

std::unique_ptr<plat::Window> Child(plat::WindowKind kind, plat::Window* parent, int id, plat::Rect rect,
                                    plat::WindowHandler* handler, const std::u16string& title = u"") {
  plat::WindowParams params;
  params.kind = kind;
  params.parent = parent;
  params.id = id;
  params.rect = rect;
  params.title = title;
  return plat::Window::Create(params, handler);
}

HWND H(const std::unique_ptr<plat::Window>& w) { return plat::win32::HandleOf(w.get()); }

// A web view as a dialog's page: control 1000, 200 x 200 at the dialog's corner.
std::unique_ptr<plat::WebView> Page(plat::Window* dialog) {
  plat::WebViewParams params;
  params.parent = dialog;
  params.id = 1000;
  params.rect = {0, 0, 200, 200};
  return plat::WebView::Create(params, nullptr);
}

std::u16string ClassOf(HWND hwnd) {
  wchar_t name[64] = L"";
  GetClassNameW(hwnd, name, 64);
  return plat::win32::U(name);
}

// Dialog units of a dialog's own font, in pixels.
plat::Rect DialogRect(HWND dialog, int x, int y, int width, int height) {
  RECT r = {x, y, x + width, y + height};
  MapDialogRect(dialog, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Real input, as the mouse gives it: Wine takes it into the same queues as the X server's.
void MouseAt(int x, int y, DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
  input.mi.dy = MulDiv(y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
  input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
  SendInput(1, &input, sizeof input);
}

// Ends the modal run of `window` once done() holds, looking again from the loop's timers at
// most `tries` times.
void EndWhen(plat::Window* window, std::function<bool()> done, int tries) {
  RunSoon([=] {
    if (done() || tries <= 0) plat::EndModal(*window, 0);
    else EndWhen(window, done, tries - 1);
  });
}

// ---------------------------------------------------------------- the templates as compiled

struct CompiledTemplate {
  bool found = false;
  bool extended = false;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int items = -1;
  int width = 0;
  int height = 0;
  std::u16string caption;
  int points = 0;
  std::u16string face;
};

// Reads one string or ordinal field of a template and steps over it.
const WORD* SkipField(const WORD* p, std::u16string* text = nullptr) {
  if (*p == 0xFFFF) return p + 2;
  std::u16string s;
  while (*p) s += char16_t(*p++);
  if (text) *text = s;
  return p + 1;
}

CompiledTemplate ReadTemplate(int id) {
  CompiledTemplate t;
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
  if (!found) return t;
  auto* p = static_cast<const WORD*>(LockResource(LoadResource(module, found)));
  if (!p) return t;
  t.found = true;
  // DLGTEMPLATEEX: version 1, signature 0xFFFF, help id, extended style, style, items, x, y, cx, cy.
  t.extended = p[0] == 1 && p[1] == 0xFFFF;
  if (!t.extended) return t;
  auto dword = [](const WORD* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 16; };
  t.exStyle = dword(p + 4);
  t.style = dword(p + 6);
  t.items = p[8];
  t.width = short(p[11]);
  t.height = short(p[12]);
  const WORD* q = p + 13;
  q = SkipField(q);              // menu
  q = SkipField(q);              // class
  q = SkipField(q, &t.caption);  // title
  if (t.style & (DS_SETFONT | DS_SHELLFONT)) {
    t.points = q[0];
    q += 3;  // point size, weight, italic and character set
    SkipField(q, &t.face);
  }
  return t;
}

const dialogs::Template kTemplates[] = {dialogs::kLauncher, dialogs::kLoginDialog, dialogs::kGameDialog,
                                        dialogs::kHotkeyDialog};

class Templates : public testing::TestWithParam<dialogs::Template> {};

// The compiled template is what the portable mirror says: style, extended style, size, caption,
// font, and no controls (the program makes them).
TEST_P(Templates, CompiledAsMirrored) {
  const dialogs::Template& want = GetParam();
  CompiledTemplate got = ReadTemplate(want.id);
  ASSERT_TRUE(got.found);
  ASSERT_TRUE(got.extended);
  EXPECT_EQ(got.style, want.style) << std::hex << got.style;
  EXPECT_EQ(got.exStyle, want.exStyle) << std::hex << got.exStyle;
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.height, want.height);
  EXPECT_EQ(got.items, 0);
  EXPECT_TRUE(got.caption == want.caption);
  EXPECT_EQ(got.points, want.fontPoints);
  EXPECT_TRUE(got.face == u"MS Shell Dlg");
}

// Window::Create makes each template's dialog; the template decides the frame, and a frame is
// exactly what the mirror says; a hidden dialog stays hidden whatever its template says.
TEST_P(Templates, MakeTheirDialogs) {
  const dialogs::Template& want = GetParam();
  Recorder handler;
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.id = want.id;
  params.rect = {100, 100, 400, 300};
  params.visible = false;
  params.frame = want.Framed();
  auto window = plat::Window::Create(params, &handler);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(handler.created);
  EXPECT_FALSE(window->IsVisible());
  LONG_PTR style = GetWindowLongPtrW(H(window), GWL_STYLE);
  EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, want.Framed());
  EXPECT_EQ(uint32_t(style & WS_SYSMENU), want.style & WS_SYSMENU);
  EXPECT_TRUE(window->GetTitle() == want.caption);
  EXPECT_TRUE(window->GetRect() == (plat::Rect{100, 100, 400, 300}));
  window->Show(plat::ShowCommand::kShow);
  EXPECT_TRUE(window->IsVisible());
}

// A dialog id that names no template of the program's is an empty popup of the given place,
// with the caption bar and close box exactly when it asks for a frame.
TEST(BlankDialogs, FrameIsTheCaptionBarAndCloseBox) {
  ASSERT_EQ(FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(9300), RT_DIALOG), nullptr);
  for (bool frame : {false, true}) {
    plat::WindowParams params;
    params.kind = plat::WindowKind::kDialog;
    params.id = 9300;
    params.rect = {120, 130, 300, 200};
    params.title = u"blank";
    params.frame = frame;
    auto window = plat::Window::Create(params, nullptr);
    ASSERT_NE(window, nullptr);
    LONG_PTR style = GetWindowLongPtrW(H(window), GWL_STYLE);
    EXPECT_NE(style & WS_POPUP, 0);
    EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, frame);
    EXPECT_EQ((style & WS_SYSMENU) != 0, frame);
    EXPECT_TRUE(window->GetRect() == (plat::Rect{120, 130, 300, 200}));
    EXPECT_TRUE(window->GetTitle() == u"blank");
    EXPECT_EQ(window->GetClientRect().height < 200, frame);
  }
}

INSTANTIATE_TEST_SUITE_P(Win32, Templates, testing::ValuesIn(kTemplates),
                         [](const testing::TestParamInfo<dialogs::Template>& info) {
                           return "template" + std::to_string(info.param.id);
                         });

// ---------------------------------------------------------------- maximizing onto the work area

// The game window's way: a popup maximizes over the whole screen, and its handler then moves it
// onto the work area. A work area smaller than the screen shows the difference.
TEST(GameTemplate, MaximizedWindowEndsOnTheWorkArea) {
  RECT saved;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &saved, 0);
  RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 40};
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETWORKAREA, 0, &work, 0));
  ASSERT_TRUE(plat::WorkArea() == (plat::Rect{0, 0, work.right, work.bottom}));

  Recorder handler;
  std::unique_ptr<plat::Window> window;
  handler.onSize = [&](plat::SizeType type, int, int) {
    if (type == plat::SizeType::kMaximized) window->Move(plat::WorkArea(), true);
  };
  window = Dialog(dialogs::kGameDialog.id, {50, 60, 700, 500}, &handler, false);
  ASSERT_NE(window, nullptr);
  window->Show(plat::ShowCommand::kShowMaximized);
  PumpUntil([&] { return window->GetRect() == plat::WorkArea(); }, 3000);

  EXPECT_TRUE(window->GetRect() == plat::WorkArea());
  EXPECT_TRUE(IsZoomed(H(window)));
  ASSERT_GE(handler.sizes.size(), 2u);
  EXPECT_EQ(handler.sizes[0].type, plat::SizeType::kMaximized);
  EXPECT_EQ(handler.sizes[0].height, GetSystemMetrics(SM_CYSCREEN));  // the whole screen first
  EXPECT_EQ(handler.sizes.back().type, plat::SizeType::kRestored);
  EXPECT_EQ(handler.sizes.back().width, work.right);
  EXPECT_EQ(handler.sizes.back().height, work.bottom);
  EXPECT_TRUE(window->GetClientRect() == (plat::Rect{0, 0, work.right, work.bottom}));
  window.reset();
  SystemParametersInfoW(SPI_SETWORKAREA, 0, &saved, 0);
}

// ---------------------------------------------------------------- fullscreen

struct FullscreenCase {
  const char* name;
  bool maximized;  // the game window's state before: maximized onto the work area, or at kNormal
};

void PrintTo(const FullscreenCase& c, std::ostream* out) { *out << c.name; }

constexpr plat::Rect kNormal{50, 60, 700, 500};

class Fullscreen : public testing::TestWithParam<FullscreenCase> {};

// The game page fills the monitor, and the boss key hides the window as it leaves fullscreen: the
// window covers the whole monitor (the taskbar too), and shown again it has the placement it had
// before, maximized on the work area or at its own place.
TEST_P(Fullscreen, CoversTheMonitorAndComesBackAsItWasAfterTheBossKey) {
  RECT saved;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &saved, 0);
  RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 40};
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETWORKAREA, 0, &work, 0));
  const plat::Rect monitor{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};

  // The game window's own answer to a maximize (CGameDialog::OnSize), except while fullscreen.
  Recorder handler;
  std::unique_ptr<plat::Window> window;
  handler.onSize = [&](plat::SizeType type, int, int) {
    if (type == plat::SizeType::kMaximized && !window->IsFullscreen()) window->Move(plat::WorkArea(), true);
  };
  window = Dialog(dialogs::kGameDialog.id, kNormal, &handler, false);
  ASSERT_NE(window, nullptr);
  const bool maximized = GetParam().maximized;
  window->Show(maximized ? plat::ShowCommand::kShowMaximized : plat::ShowCommand::kShowNormal);
  const plat::Rect before = maximized ? plat::WorkArea() : kNormal;
  PumpUntil([&] { return window->GetRect() == before; }, 3000);
  ASSERT_TRUE(window->GetRect() == before);

  window->SetFullscreen(true);
  PumpUntil([&] { return window->GetRect() == monitor; }, 3000);
  EXPECT_TRUE(window->GetRect() == monitor);
  EXPECT_TRUE(window->IsFullscreen());
  EXPECT_FALSE(IsZoomed(H(window))) << "a maximized window would keep to the work area";

  window->SetFullscreen(false);
  window->Show(plat::ShowCommand::kHide);
  EXPECT_FALSE(IsWindowVisible(H(window)));
  window->Show(plat::ShowCommand::kShow);
  PumpUntil([&] { return window->GetRect() == before; }, 3000);
  EXPECT_TRUE(IsWindowVisible(H(window)));
  EXPECT_TRUE(window->GetRect() == before);
  EXPECT_EQ(IsZoomed(H(window)) != FALSE, maximized);
  EXPECT_FALSE(window->IsFullscreen());
  window.reset();
  SystemParametersInfoW(SPI_SETWORKAREA, 0, &saved, 0);
}

const FullscreenCase kFullscreenCases[] = {{"Maximized", true}, {"Restored", false}};

INSTANTIATE_TEST_SUITE_P(States, Fullscreen, testing::ValuesIn(kFullscreenCases),
                         [](const testing::TestParamInfo<FullscreenCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- cursors

struct CursorCase {
  plat::CursorKind kind;
  LPCWSTR id;
};

class Cursors : public testing::TestWithParam<CursorCase> {};

// The cursor set for a window stays while the pointer moves over it: the class cursor does not
// come back with WM_SETCURSOR. A window that set none shows its class cursor.
TEST_P(Cursors, StayWhileThePointerMoves) {
  Recorder handler;
  auto window = Dialog(9001, {300, 300, 200, 150}, &handler);
  auto other = Dialog(9002, {600, 300, 200, 150}, nullptr);
  ASSERT_NE(window, nullptr);
  HCURSOR wanted = LoadCursorW(nullptr, GetParam().id);
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  SetCursorPos(400, 375);
  PumpUntil([&] { return !handler.mouse.empty(); }, 2000);

  window->SetCursor(GetParam().kind);
  EXPECT_EQ(GetCursor(), wanted);
  // The pointer moves on over the window: each move asks for the cursor again.
  size_t seen = handler.mouse.size();
  SetCursorPos(410, 380);
  PumpUntil([&] { return handler.mouse.size() > seen; }, 2000);
  EXPECT_GT(handler.mouse.size(), seen);
  EXPECT_EQ(GetCursor(), wanted);
  SendMessageW(H(window), WM_SETCURSOR, WPARAM(H(window)), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), wanted);

  // Over the other window the class cursor is the one.
  SetCursorPos(700, 375);
  PumpUntil([&] { return GetCursor() == arrow; }, 2000);
  SendMessageW(H(other), WM_SETCURSOR, WPARAM(H(other)), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), arrow);
}

const CursorCase kCursorCases[] = {{plat::CursorKind::kSizeWE, IDC_SIZEWE},
                                   {plat::CursorKind::kSizeNS, IDC_SIZENS},
                                   {plat::CursorKind::kSizeNWSE, IDC_SIZENWSE},
                                   {plat::CursorKind::kSizeNESW, IDC_SIZENESW}};
INSTANTIATE_TEST_SUITE_P(Win32, Cursors, testing::ValuesIn(kCursorCases));

// ---------------------------------------------------------------- the boss-key dialog's controls

// Template 181 with the OK button and the hot key field made by code at the mirrored places:
// the field is the system's hot key control and keeps a combination, the button is the
// dialog's default and a real click on it is command 1 of the dialog, not Enter's OnOK.
TEST(HotkeyDialog, FieldKeepsTheCombinationAndTheButtonClickIsCommandOne) {
  Recorder handler;
  std::unique_ptr<plat::Window> button;
  std::unique_ptr<plat::Window> field;
  handler.onCreate = [&](plat::Window& dialog) {
    HWND hwnd = plat::win32::HandleOf(&dialog);
    const dialogs::Control& ok = dialogs::kHotkeyOkButton;
    const dialogs::Control& hk = dialogs::kHotkeyField;
    plat::WindowParams params;
    params.kind = plat::WindowKind::kPushButton;
    params.parent = &dialog;
    params.id = ok.id;
    params.rect = DialogRect(hwnd, ok.x, ok.y, ok.width, ok.height);
    params.title = ok.title;
    params.defaultButton = true;
    button = plat::Window::Create(params, nullptr);
    params = {};
    params.kind = plat::WindowKind::kHotkeyField;
    params.parent = &dialog;
    params.id = hk.id;
    params.rect = DialogRect(hwnd, hk.x, hk.y, hk.width, hk.height);
    field = plat::Window::Create(params, nullptr);
  };
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.id = dialogs::kHotkeyDialog.id;
  params.rect = {300, 300, 400, 160};
  params.frame = true;
  auto dialog = plat::Window::Create(params, &handler);
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(field, nullptr);

  EXPECT_TRUE(ClassOf(H(field)) == u"msctls_hotkey32");
  EXPECT_TRUE(ClassOf(H(button)) == u"Button");
  EXPECT_EQ(GetWindowLongPtrW(H(button), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
  EXPECT_TRUE(button->GetTitle() == u"确定");
  EXPECT_EQ(GetDlgCtrlID(H(field)), 1003);
  EXPECT_EQ(SendMessageW(H(button), WM_GETFONT, 0, 0), SendMessageW(H(dialog), WM_GETFONT, 0, 0));

  field->SetHotkey(0x065A);  // Ctrl+Alt+Z
  EXPECT_EQ(field->GetHotkey(), 0x065A);
  EXPECT_EQ(LOWORD(SendMessageW(H(field), HKM_GETHOTKEY, 0, 0)), 0x065A);
  field->SetHotkey(0x017B);  // Shift+F12
  EXPECT_EQ(field->GetHotkey(), 0x017B);
  field->SetHotkey(0);
  EXPECT_EQ(field->GetHotkey(), 0);

  RECT r;
  GetWindowRect(H(button), &r);
  int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  SetForegroundWindow(H(dialog));
  MouseAt(x, y, 0);
  MouseAt(x, y, MOUSEEVENTF_LEFTDOWN);
  MouseAt(x, y, MOUSEEVENTF_LEFTUP);
  PumpUntil([&] { return !handler.commands.empty(); }, 3000);
  EXPECT_EQ(handler.commands, std::vector<int>{1});
  EXPECT_EQ(handler.oks, 0);

  // Enter in the running dialog presses the default button: that is the dialog's OnOK. Esc and
  // the close request are its OnCancel.
  struct Key {
    WORD key;
    int oks;
    int cancels;
  };
  const Key keys[] = {{VK_RETURN, 1, 0}, {VK_ESCAPE, 1, 1}};
  plat::Window* d = dialog.get();
  for (const Key& k : keys) {
    RunSoon([&] {
      SetForegroundWindow(H(dialog));
      TypeKeys({{k.key, true}, {k.key, false}});
      EndWhen(d, [&] { return handler.oks + handler.cancels >= k.oks + k.cancels; }, 300);
    });
    plat::RunModal(*dialog);
    EXPECT_EQ(handler.oks, k.oks);
    EXPECT_EQ(handler.cancels, k.cancels);
  }
  SendMessageW(H(dialog), WM_CLOSE, 0, 0);
  PumpUntil([&] { return handler.cancels > 1; }, 2000);
  EXPECT_EQ(handler.cancels, 2);
  EXPECT_EQ(handler.commands, std::vector<int>{1});
}

// A label that reports clicks is a static control with SS_NOTIFY; one that does not lets the
// mouse through.
TEST(Labels, ReportClicksIsTheNotifyStyle) {
  auto dialog = Dialog(9003, {100, 100, 300, 200}, nullptr);
  ASSERT_NE(dialog, nullptr);
  for (bool reports : {false, true}) {
    plat::WindowParams params;
    params.kind = plat::WindowKind::kLabel;
    params.parent = dialog.get();
    params.id = 1005;
    params.rect = {10, 10, 100, 20};
    params.reportsClicks = reports;
    auto label = plat::Window::Create(params, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((GetWindowLongPtrW(H(label), GWL_STYLE) & SS_NOTIFY) != 0, reports);
    EXPECT_TRUE(ClassOf(H(label)) == u"Static");
  }
}

// ---------------------------------------------------------------- the system's move loop

// The GUI thread whose move loop moves `window`.
struct MoveLoopHand {
  DWORD thread;
  HWND window;
};
// Waits for the system's move loop on the hand's thread to hold the capture, then moves the
// pointer by (60, 40) in steps and releases the button once the window has followed the last
// step (the loop handles the moves on its own time, and an early release would end it short).
DWORD WINAPI MovePointerOnceLooping(void* param) {
  const auto* hand = static_cast<const MoveLoopHand*>(param);
  GUITHREADINFO info = {sizeof info};
  for (int i = 0; i < 300; ++i) {
    if (GetGUIThreadInfo(hand->thread, &info) && (info.flags & GUI_INMOVESIZE)) break;
    Sleep(10);
  }
  for (int step = 1; step <= 10; ++step) MouseAt(350 + 6 * step, 350 + 4 * step, 0);
  // Wine's own loop sometimes drops the last of moves that come in quick succession; the pointer
  // then goes off its last place and back, as a hand does, until the window has followed.
  RECT r = {};
  for (int i = 1; i <= 300 && !(GetWindowRect(hand->window, &r) && r.left == 360 && r.top == 340); ++i) {
    if (i % 50 == 0) {
      MouseAt(409, 389, 0);
      MouseAt(410, 390, 0);
    }
    Sleep(10);
  }
  MouseAt(410, 390, MOUSEEVENTF_LEFTUP);
  return 0;
}

// A press on the window's own surface handed to the system's move loop: the window follows the
// pointer until the button is released.
TEST(MoveLoop, WindowFollowsThePointer) {
  Recorder handler;
  std::unique_ptr<plat::Window> window;
  handler.onMouse = [&](const plat::MouseEvent& e) {
    if (e.kind == MouseKind::kLeftDown) window->BeginMoveDrag({e.x, e.y});
  };
  window = Dialog(9004, {300, 300, 200, 150}, &handler);
  ASSERT_NE(window, nullptr);
  SetForegroundWindow(H(window));
  MouseAt(350, 350, 0);
  PumpUntil([&] { return !handler.mouse.empty(); }, 2000);

  // The hand that moves the mouse waits for the loop to have the capture.
  MoveLoopHand hand{GetCurrentThreadId(), H(window)};
  HANDLE mover = CreateThread(nullptr, 0, MovePointerOnceLooping, &hand, 0, nullptr);
  MouseAt(350, 350, MOUSEEVENTF_LEFTDOWN);
  PumpUntil([&] { return window->GetRect().x == 360 && WaitForSingleObject(mover, 0) == WAIT_OBJECT_0; }, 5000);
  WaitForSingleObject(mover, 5000);
  CloseHandle(mover);
  PumpUntil([&] { return window->GetRect().x == 360; }, 1000);
  EXPECT_TRUE(window->GetRect() == (plat::Rect{360, 340, 200, 150}));
  ASSERT_FALSE(handler.moves.empty());
  EXPECT_EQ(handler.moves.back().x, 360);
  EXPECT_EQ(handler.moves.back().y, 340);
}

// ---------------------------------------------------------------- ownership, taskbar, stacking

TEST(Ownership, TopLevelDropsTheOwnerAndTheTaskbarButtonIsTheAppWindowStyle) {
  auto owner = Dialog(9005, {100, 100, 300, 200}, nullptr);
  auto owned = Dialog(dialogs::kGameDialog.id, {150, 150, 300, 200}, nullptr, true, owner.get());
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(GetWindow(H(owned), GW_OWNER), H(owner));
  owned->MakeTopLevel();
  EXPECT_EQ(GetWindow(H(owned), GW_OWNER), nullptr);
  EXPECT_EQ(GetParent(H(owned)), nullptr);
  EXPECT_EQ(GetWindowLongPtrW(H(owned), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
  owned->ShowInTaskbar();
  EXPECT_NE(GetWindowLongPtrW(H(owned), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
  // The owner can go; the window stays.
  owner.reset();
  EXPECT_TRUE(IsWindow(H(owned)));
}

TEST(Stacking, RaisePutsAChildOrTheWebViewOnTopOfItsSiblings) {
  OleInitialize(nullptr);
  auto dialog = Dialog(9006, {100, 100, 400, 300}, nullptr);
  ASSERT_NE(dialog, nullptr);
  auto first = Child(plat::WindowKind::kChild, dialog.get(), 1, {0, 0, 50, 50}, nullptr);
  auto second = Child(plat::WindowKind::kChild, dialog.get(), 2, {0, 0, 50, 50}, nullptr);
  auto view = Page(dialog.get());
  ASSERT_NE(view, nullptr);
  HWND host = plat::win32::HostWindowOf(view.get());
  first->Raise();
  EXPECT_EQ(GetWindow(H(dialog), GW_CHILD), H(first));
  second->Raise();
  EXPECT_EQ(GetWindow(H(dialog), GW_CHILD), H(second));
  view->Raise();
  EXPECT_EQ(GetWindow(H(dialog), GW_CHILD), host);
  first->Raise();
  EXPECT_EQ(GetWindow(H(dialog), GW_CHILD), H(first));
  view.reset();
  OleUninitialize();
}

// ---------------------------------------------------------------- the dialog's background

// The dialog's handler answers the colour request for the dialog itself: its brush erases the
// background; without an answer the standard face colour does.
TEST(Background, DialogErasesWithTheBrushItsHandlerAnswers) {
  auto red = plat::Brush::Create(0x0000FF);
  for (bool answer : {true, false}) {
    Recorder handler;
    handler.background = answer ? red.get() : nullptr;
    auto dialog = Dialog(dialogs::kGameDialog.id, {100, 100, 64, 48}, &handler);
    ASSERT_NE(dialog, nullptr);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 48);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 64, 48};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SendMessageW(H(dialog), WM_ERASEBKGND, WPARAM(dc), 0);
    COLORREF pixel = GetPixel(dc, 10, 10);
    if (answer) EXPECT_EQ(pixel, RGB(255, 0, 0));
    else EXPECT_EQ(pixel, GetSysColor(COLOR_3DFACE));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
  }
}

// ---------------------------------------------------------------- the top-level dialog's look at mouse messages

// Subclasses a foreign window (the web view's host) to see which messages reach it.
std::vector<UINT>* g_hostMessages = nullptr;
WNDPROC g_hostProc = nullptr;
LRESULT CALLBACK RecordingHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_hostMessages && message >= WM_LBUTTONDOWN && message <= WM_RBUTTONDBLCLK) g_hostMessages->push_back(message);
  return CallWindowProcW(g_hostProc, hwnd, message, wParam, lParam);
}

// The button events of what a window heard; where the real pointer rests does not matter.
std::vector<MouseKind> Buttons(const std::vector<MouseKind>& heard) {
  std::vector<MouseKind> buttons;
  for (MouseKind k : heard)
    if (k != MouseKind::kMove && k != MouseKind::kLeave && k != MouseKind::kHover) buttons.push_back(k);
  return buttons;
}

struct TranslateCase {
  bool rightActsAsLeft;
  UINT posted;
  UINT arrives;
  MouseKind reported;
};

class MouseTranslation : public testing::TestWithParam<TranslateCase> {};

// Inside a modal run every mouse button message bound for the dialog, a child of it or the web
// view's own windows goes first to the dialog's handler, which may make a right press a left one.
TEST_P(MouseTranslation, ReachesEveryWindowInsideTheDialog) {
  const TranslateCase& c = GetParam();
  OleInitialize(nullptr);
  Recorder dialogHandler, childHandler;
  dialogHandler.rightActsAsLeft = c.rightActsAsLeft;
  auto dialog = Dialog(dialogs::kGameDialog.id, {100, 100, 400, 300}, &dialogHandler);
  ASSERT_NE(dialog, nullptr);
  auto child = Child(plat::WindowKind::kChild, dialog.get(), 7, {300, 0, 50, 50}, &childHandler);
  auto view = Page(dialog.get());
  ASSERT_NE(view, nullptr);
  HWND host = plat::win32::HostWindowOf(view.get());
  std::vector<UINT> hostMessages;
  g_hostMessages = &hostMessages;
  g_hostProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingHostProc)));

  plat::Window* d = dialog.get();
  RunSoon([&] {
    PostMessageW(H(child), c.posted, 0, MAKELPARAM(5, 5));
    PostMessageW(H(dialog), c.posted, 0, MAKELPARAM(5, 250));
    PostMessageW(host, c.posted, 0, MAKELPARAM(5, 5));
    RunSoon([d] { plat::EndModal(*d, 3); });
  });
  EXPECT_EQ(plat::RunModal(*dialog), 3);
  EXPECT_EQ(Buttons(childHandler.mouse), std::vector<MouseKind>{c.reported});
  EXPECT_EQ(Buttons(dialogHandler.mouse), std::vector<MouseKind>{c.reported});
  EXPECT_EQ(hostMessages, std::vector<UINT>{c.arrives});

  SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_hostProc));
  g_hostMessages = nullptr;
  view.reset();
  OleUninitialize();
}

const TranslateCase kTranslateCases[] = {
    {true, WM_RBUTTONDOWN, WM_LBUTTONDOWN, MouseKind::kLeftDown},
    {true, WM_RBUTTONUP, WM_LBUTTONUP, MouseKind::kLeftUp},
    {true, WM_LBUTTONDOWN, WM_LBUTTONDOWN, MouseKind::kLeftDown},
    {true, WM_RBUTTONDBLCLK, WM_RBUTTONDBLCLK, MouseKind::kRightDouble},
    {false, WM_RBUTTONDOWN, WM_RBUTTONDOWN, MouseKind::kRightDown},
    {false, WM_RBUTTONUP, WM_RBUTTONUP, MouseKind::kRightUp},
};
INSTANTIATE_TEST_SUITE_P(Win32, MouseTranslation, testing::ValuesIn(kTranslateCases));

// ---------------------------------------------------------------- a dialog that leaves its keys to its page

// The window inside the page that has the focus, subclassed to see which keys reach it.
std::vector<std::pair<UINT, WPARAM>>* g_pageKeys = nullptr;
WNDPROC g_pageProc = nullptr;
LRESULT CALLBACK RecordingPageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_pageKeys && message >= WM_KEYDOWN && message <= WM_UNICHAR) g_pageKeys->push_back({message, wParam});
  return CallWindowProcW(g_pageProc, hwnd, message, wParam, lParam);
}

// Every key message any loop of the thread takes out of its queue, to know when a key is over.
std::vector<std::pair<UINT, WPARAM>>* g_takenKeys = nullptr;
LRESULT CALLBACK SeeTakenKeys(int code, WPARAM removed, LPARAM message) {
  const MSG* m = reinterpret_cast<const MSG*>(message);
  if (code == HC_ACTION && removed == PM_REMOVE && g_takenKeys && m->message >= WM_KEYDOWN && m->message <= WM_UNICHAR)
    g_takenKeys->push_back({m->message, m->wParam});
  return CallNextHookEx(nullptr, code, removed, message);
}

// Keys typed into the page of a dialog made with keysToPage (the game window) reach the page's
// focused window as typed, each once down and once up: Tab and the arrows move no focus, Enter
// and Esc are not the dialog's OK and Cancel. A push button beside the page gives Tab and the
// arrows somewhere to go.
TEST(KeysToPage, ReachThePageAndTheFocusStays) {
  OleInitialize(nullptr);
  Recorder handler;
  auto dialog = Dialog(dialogs::kGameDialog.id, {100, 100, 400, 300}, &handler, true, nullptr, true);
  ASSERT_NE(dialog, nullptr);
  auto button = Child(plat::WindowKind::kPushButton, dialog.get(), 7, {300, 250, 80, 24}, nullptr, u"OK");
  ASSERT_NE(button, nullptr);
  auto view = Page(dialog.get());
  ASSERT_NE(view, nullptr);
  HWND host = plat::win32::HostWindowOf(view.get());

  SetForegroundWindow(H(dialog));
  view->Focus();
  HWND page = GetFocus();
  ASSERT_TRUE(page == host || IsChild(host, page)) << "the focus went into the page";
  std::vector<std::pair<UINT, WPARAM>> arrived, taken;
  g_pageKeys = &arrived;
  g_pageProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingPageProc)));
  g_takenKeys = &taken;
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, SeeTakenKeys, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);

  const struct {
    WORD key;
    const char* name;
  } keys[] = {{VK_TAB, "Tab"},       {VK_LEFT, "Left"},    {VK_RIGHT, "Right"},  {VK_UP, "Up"},
              {VK_DOWN, "Down"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},   {VK_SHIFT, "Shift"},
              {VK_CONTROL, "Ctrl"},  {'X', "X"},           {VK_F11, "F11"},     {VK_MENU, "Alt"}};
  plat::Window* d = dialog.get();
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    arrived.clear();
    taken.clear();
    RunSoon([&] {
      SetForegroundWindow(H(dialog));
      TypeKeys({{k.key, true}, {k.key, false}});
      EndWhen(d, [&] {
        for (const auto& m : taken)
          if ((m.first == WM_KEYUP || m.first == WM_SYSKEYUP) && m.second == k.key) return true;
        return false;
      }, 300);
    });
    plat::RunModal(*dialog);
    // Alt alone comes as a system key.
    auto reached = [&](UINT message, UINT system) {
      return std::count(arrived.begin(), arrived.end(), std::make_pair(message, WPARAM(k.key))) +
             std::count(arrived.begin(), arrived.end(), std::make_pair(system, WPARAM(k.key)));
    };
    EXPECT_EQ(reached(WM_KEYDOWN, WM_SYSKEYDOWN), 1) << "the key went down in the page once";
    EXPECT_EQ(reached(WM_KEYUP, WM_SYSKEYUP), 1) << "and came up there once";
    EXPECT_EQ(GetFocus(), page) << "the focus stays in the page";
    EXPECT_EQ(handler.oks, 0);
    EXPECT_EQ(handler.cancels, 0);
  }

  UnhookWindowsHookEx(hook);
  g_takenKeys = nullptr;
  SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_pageProc));
  g_pageKeys = nullptr;
  view.reset();
  OleUninitialize();
}

// ---------------------------------------------------------------- modal runs

// Three runs inside each other, each owning the next: each owner takes no input while its
// child runs; QuitProgram ends all three, innermost first, each with -1, gives every owner its
// input back and leaves no quit message behind.
TEST(ModalRuns, QuitProgramEndsEveryRunAndEnablesEveryOwner) {
  auto a = Dialog(9010, {100, 100, 200, 150}, nullptr);
  auto b = Dialog(9011, {150, 150, 200, 150}, nullptr, true, a.get());
  auto c = Dialog(9012, {200, 200, 200, 150}, nullptr, true, b.get());
  std::vector<std::string> log;
  RunSoon([&] {
    RunSoon([&] {
      RunSoon([&] {
        log.push_back(std::string("inside: a ") + (a->IsEnabled() ? "on" : "off") + ", b " +
                      (b->IsEnabled() ? "on" : "off") + ", c " + (c->IsEnabled() ? "on" : "off"));
        plat::QuitProgram();
      });
      log.push_back("c returned " + std::to_string(plat::RunModal(*c)));
      log.push_back(std::string("after c: b ") + (b->IsEnabled() ? "on" : "off"));
    });
    log.push_back("b returned " + std::to_string(plat::RunModal(*b)));
    log.push_back(std::string("after b: a ") + (a->IsEnabled() ? "on" : "off"));
  });
  log.push_back("a returned " + std::to_string(plat::RunModal(*a)));
  std::vector<std::string> want = {"inside: a off, b off, c on", "c returned -1", "after c: b on",
                                   "b returned -1", "after b: a on", "a returned -1"};
  EXPECT_EQ(log, want);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

// EndModal of a run that is not the innermost marks it; it ends once the inner one has ended,
// with its own code, and the inner run's owner comes back.
TEST(ModalRuns, AnOuterRunEndsAfterTheInnerOne) {
  auto a = Dialog(9013, {100, 100, 200, 150}, nullptr);
  auto b = Dialog(9014, {150, 150, 200, 150}, nullptr, true, a.get());
  std::vector<std::string> log;
  plat::Window* pa = a.get();
  plat::Window* pb = b.get();
  RunSoon([&] {
    RunSoon([&] {
      plat::EndModal(*pa, 7);
      RunSoon([&] {
        log.push_back("b still runs");
        plat::EndModal(*pb, 8);
      });
    });
    log.push_back("b returned " + std::to_string(plat::RunModal(*pb)));
  });
  log.push_back("a returned " + std::to_string(plat::RunModal(*pa)));
  std::vector<std::string> want = {"b still runs", "b returned 8", "a returned 7"};
  EXPECT_EQ(log, want);
  EXPECT_TRUE(a->IsEnabled());
}

}  // namespace
