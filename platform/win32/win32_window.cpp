// Win32 backend: the native half of windows and modal runs (platform/core keeps their rules).
// Dialogs come from the program's dialog templates; children are windows of one private class;
// labels, push buttons and hot key fields are the system's own controls, subclassed so that
// their handler hears of them. Each window stores its object at creation and hands messages to
// the handler.
// Stands on USER32, GDI32, the common controls (the hot key field) and GDI+ (for the canvas a
// handler paints on).
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_webview.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/core/window_core.h"
#include "platform/dialog_units.h"
#include "platform/win32/win32_graphics.h"

namespace plat {
namespace win32 {

namespace {
const wchar_t kChildClass[] = L"ClientChild";
const wchar_t kControlProperty[] = L"ClientControl";

LPCWSTR CursorId(CursorKind cursor) {
  switch (cursor) {
    case CursorKind::kArrow: return IDC_ARROW;
    case CursorKind::kSizeWE: return IDC_SIZEWE;
    case CursorKind::kSizeNS: return IDC_SIZENS;
    case CursorKind::kSizeNWSE: return IDC_SIZENWSE;
    case CursorKind::kSizeNESW: return IDC_SIZENESW;
  }
  return IDC_ARROW;
}

// The mouse button messages and the kinds they are reported as, both ways.
struct ButtonMessage {
  UINT message;
  MouseKind kind;
};
const ButtonMessage kButtonMessages[] = {
    {WM_LBUTTONDOWN, MouseKind::kLeftDown},   {WM_LBUTTONUP, MouseKind::kLeftUp},
    {WM_LBUTTONDBLCLK, MouseKind::kLeftDouble}, {WM_RBUTTONDOWN, MouseKind::kRightDown},
    {WM_RBUTTONUP, MouseKind::kRightUp},     {WM_RBUTTONDBLCLK, MouseKind::kRightDouble},
};

bool KindOfButtonMessage(UINT message, MouseKind* kind) {
  for (const ButtonMessage& b : kButtonMessages)
    if (b.message == message) {
      *kind = b.kind;
      return true;
    }
  return false;
}

bool ButtonMessageOfKind(MouseKind kind, UINT* message) {
  for (const ButtonMessage& b : kButtonMessages)
    if (b.kind == kind) {
      *message = b.message;
      return true;
    }
  return false;
}

// The notification-area icon's mouse messages, as its callback message carries them in lParam.
bool TrayKind(LPARAM lParam, MouseKind* kind) {
  if (UINT(lParam) == WM_MOUSEMOVE) {
    *kind = MouseKind::kMove;
    return true;
  }
  return KindOfButtonMessage(UINT(lParam), kind);
}
}  // namespace

// A dialog whose id names no template of the program's is an empty popup, with the caption bar
// and close button when it asks for a frame; the program's own dialogs all have templates, and
// their templates decide.
class BlankTemplate {
 public:
  explicit BlankTemplate(bool frame) {
    auto* t = reinterpret_cast<DLGTEMPLATE*>(m_words);
    t->style = WS_POPUP | (frame ? WS_CAPTION | WS_SYSMENU : 0);
    // No menu, the standard class and no title follow, each one empty word (zero already).
  }
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words); }

 private:
  alignas(DWORD) WORD m_words[sizeof(DLGTEMPLATE) / sizeof(WORD) + 4] = {};
};

class Win32Window;

// Set while the modal loop hands an Enter press to the dialog manager, which turns it into the
// default button's click: for the program that is the dialog's OnOK.
bool g_enterPressed = false;

// Our windows by handle: the modal loop finds the dialog around a message's target with it.
std::map<HWND, Win32Window*>& WindowsByHandle() {
  static std::map<HWND, Win32Window*> windows;
  return windows;
}

class Win32Window : public core::WindowCore {
 public:
  Win32Window(const WindowParams& params, WindowHandler* handler) : WindowCore(params, handler), m_rect(params.rect) {}

  bool Create() {
    HWND parent = m_params.parent ? HandleOf(m_params.parent) : nullptr;
    HMENU id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_params.id));
    DWORD visible = m_params.visible ? WS_VISIBLE : 0;
    switch (m_params.kind) {
      case WindowKind::kDialog:
        if (FindResourceW(Instance(), MAKEINTRESOURCEW(m_params.id), RT_DIALOG)) {
          m_hwnd = CreateDialogParamW(Instance(), MAKEINTRESOURCEW(m_params.id), parent, DialogProc,
                                      reinterpret_cast<LPARAM>(this));
        } else {
          BlankTemplate blank(m_params.frame);
          m_hwnd = CreateDialogIndirectParamW(Instance(), blank.get(), parent, DialogProc,
                                              reinterpret_cast<LPARAM>(this));
        }
        if (!m_hwnd) return false;
        // The template may say otherwise; the caller's wish wins unless the handler has
        // already shown the window its own way.
        if (m_params.visible && !IsWindowVisible(m_hwnd)) ShowWindow(m_hwnd, SW_SHOW);
        else if (!m_params.visible && IsWindowVisible(m_hwnd) && !m_shownByHandler) ShowWindow(m_hwnd, SW_HIDE);
        return true;
      case WindowKind::kLabel: {
        // A label that does not notify answers HTTRANSPARENT: the mouse goes through to its parent.
        DWORD style = WS_CHILD | visible | SS_LEFT | (m_params.reportsClicks ? SS_NOTIFY : 0);
        return CreateControl(L"STATIC", style, parent, id);
      }
      case WindowKind::kPushButton: {
        DWORD style = WS_CHILD | visible | WS_TABSTOP | (m_params.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        if (!CreateControl(L"BUTTON", style, parent, id)) return false;
        if (m_params.defaultButton && parent) SendMessageW(parent, DM_SETDEFID, WPARAM(m_params.id), 0);
        return true;
      }
      case WindowKind::kHotkeyField: {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_HOTKEY_CLASS};
        InitCommonControlsEx(&controls);
        DWORD style = WS_CHILD | visible | WS_BORDER | WS_TABSTOP;
        return CreateControl(HOTKEY_CLASSW, style, parent, id);
      }
      case WindowKind::kChild:
      case WindowKind::kInputOnly:
        break;
    }
    RegisterChildClass();
    m_hwnd = CreateWindowExW(0, kChildClass, W(m_params.title), WS_CHILD | visible, m_rect.x, m_rect.y,
                             m_rect.width, m_rect.height, parent, id, Instance(), this);
    return m_hwnd != nullptr;
  }

  ~Win32Window() override {
    Going();
    if (m_hwnd) DestroyWindow(m_hwnd);  // WM_DESTROY tells the handler and forgets the handle
  }

  void NativeShow(ShowCommand command) override {
    if (m_creating) m_shownByHandler = true;
    ShowWindow(m_hwnd, static_cast<int>(command));
  }

  // Windows lets a hidden window keep the capture; the contract does not.
  void NativeDropCapture() override {
    m_releasing = true;
    ::ReleaseCapture();
    m_releasing = false;
  }

  bool IsVisible() const override { return IsWindowVisible(m_hwnd) != FALSE; }
  bool IsMinimised() const override { return IsIconic(m_hwnd) != FALSE; }

  void Move(const Rect& rect, bool repaint) override {
    m_rect = rect;
    MoveWindow(m_hwnd, rect.x, rect.y, rect.width, rect.height, repaint ? TRUE : FALSE);
  }

  void SetPosition(int x, int y) override {
    m_rect.x = x;
    m_rect.y = y;
    SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }

  Rect GetRect() const override {
    RECT r;
    if (!m_hwnd || !GetWindowRect(m_hwnd, &r)) return m_rect;
    if (m_params.kind != WindowKind::kDialog) {
      MapWindowPoints(HWND_DESKTOP, GetParent(m_hwnd), reinterpret_cast<POINT*>(&r), 2);
    }
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }

  void SetTitle(const std::u16string& title) override { SetWindowTextW(m_hwnd, W(title)); }

  std::u16string GetTitle() const override {
    int length = GetWindowTextLengthW(m_hwnd);
    if (length <= 0) return {};
    std::vector<wchar_t> buffer(size_t(length) + 1);
    int got = GetWindowTextW(m_hwnd, buffer.data(), length + 1);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), size_t(got > 0 ? got : 0));
  }

  // Without `raise` the window keeps its place in the stacking order and is not redrawn now,
  // as a button that only takes its picture's size wants.
  void SetSize(int width, int height, bool raise) override {
    m_rect.width = width;
    m_rect.height = height;
    UINT flags = raise ? SWP_NOMOVE : SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE;
    SetWindowPos(m_hwnd, nullptr, 0, 0, width, height, flags);
  }

  void Invalidate() override { InvalidateRect(m_hwnd, nullptr, FALSE); }

  void InvalidateArea(const Rect& area, bool erase) override {
    RECT r = {area.x, area.y, area.x + area.width, area.y + area.height};
    InvalidateRect(m_hwnd, &r, erase ? TRUE : FALSE);
  }
  // The core reports the program's own changes; WM_ENABLE tells of the system's.
  void NativeEnable(bool enabled) override {
    m_enabling = true;
    EnableWindow(m_hwnd, enabled ? TRUE : FALSE);
    m_enabling = false;
  }
  bool IsEnabled() const override { return IsWindowEnabled(m_hwnd) != FALSE; }
  void Focus() override { SetFocus(m_hwnd); }
  void SetCapture() override { ::SetCapture(m_hwnd); }
  void ReleaseCapture() override {
    if (GetCapture() != m_hwnd) return;
    m_releasing = true;
    ::ReleaseCapture();
    m_releasing = false;
  }
  bool HasCapture() const override { return m_hwnd && GetCapture() == m_hwnd; }

  bool TrackMouse(int hoverMs) override {
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE | TME_HOVER, m_hwnd, DWORD(hoverMs)};
    bool ok = TrackMouseEvent(&track) != FALSE;
    if (ok) m_tracking = true;
    return ok;
  }

  void SetFont(const Font* font, bool redraw) override {
    SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandleOf(font)), redraw ? TRUE : FALSE);
  }

  void NotifyParentCommand() override {
    HWND parent = GetParent(m_hwnd);
    if (parent)
      SendMessageW(parent, WM_COMMAND, MAKEWPARAM(m_params.id, BN_CLICKED), reinterpret_cast<LPARAM>(m_hwnd));
  }

  Rect GetClientRect() const override {
    RECT r = {0, 0, 0, 0};
    if (m_hwnd) ::GetClientRect(m_hwnd, &r);
    return {0, 0, r.right, r.bottom};
  }

  // The class cursor would come back with the next WM_SETCURSOR; the window answers that
  // message with this cursor from now on, and sets it at once when the pointer is over it.
  void SetCursor(CursorKind cursor) override {
    m_cursor = LoadCursorW(nullptr, CursorId(cursor));
    POINT at;
    if (GetCapture() == m_hwnd || (GetCursorPos(&at) && WindowFromPoint(at) == m_hwnd)) ::SetCursor(m_cursor);
  }

  // The system's move loop starts from a press on the caption; a window without one hands it
  // the press as if it had been there.
  void BeginMoveDrag(Point client) override {
    m_releasing = true;
    ::ReleaseCapture();
    m_releasing = false;
    PostMessageW(m_hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(client.x, client.y));
  }

  // Shared icons: the system keeps one copy of each size and frees it with the program.
  void SetIcon(int iconResource) override {
    const int sizes[][3] = {{ICON_BIG, SM_CXICON, SM_CYICON}, {ICON_SMALL, SM_CXSMICON, SM_CYSMICON}};
    for (const auto& size : sizes) {
      HANDLE icon = LoadImageW(Instance(), MAKEINTRESOURCEW(iconResource), IMAGE_ICON, GetSystemMetrics(size[1]),
                               GetSystemMetrics(size[2]), LR_SHARED);
      SendMessageW(m_hwnd, WM_SETICON, WPARAM(size[0]), reinterpret_cast<LPARAM>(icon));
    }
  }

  // A popup made with an owner keeps that owner through SetParent alone; the owner is dropped
  // as well, so that the window no longer stays above it or goes with it.
  void MakeTopLevel() override {
    SetParent(m_hwnd, nullptr);
    if (GetWindow(m_hwnd, GW_OWNER)) SetWindowLongPtrW(m_hwnd, GWLP_HWNDPARENT, 0);
  }

  void ShowInTaskbar() override { AddExStyle(WS_EX_APPWINDOW); }
  void Raise() override { BringWindowToTop(m_hwnd); }
  void MakeLayered() override { AddExStyle(WS_EX_LAYERED); }

  bool UpdateLayered(const Surface& surface) override {
    auto& source = static_cast<const Win32Surface&>(surface);
    source.Flush();
    RECT r;
    if (!GetWindowRect(m_hwnd, &r)) return false;
    POINT destination = {r.left, r.top};
    SIZE size = {source.Width(), source.Height()};
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    WindowDc screen;
    return UpdateLayeredWindow(m_hwnd, screen.get(), &destination, &size, source.dc(), &origin, 0, &blend,
                               ULW_ALPHA) != FALSE;
  }

  void SetHotkey(uint16_t word) override { SendMessageW(m_hwnd, HKM_SETHOTKEY, word, 0); }
  uint16_t GetHotkey() const override { return LOWORD(SendMessageW(m_hwnd, HKM_GETHOTKEY, 0, 0)); }

  // A borderless window placed over its whole monitor, on top of the taskbar; the placement it
  // had (maximized or not, and where it is restored to) comes back as it was.
  void SetFullscreen(bool fullscreen) override {
    if (m_params.kind != WindowKind::kDialog || fullscreen == m_fullscreen) return;
    m_fullscreen = fullscreen;
    if (fullscreen) {
      m_beforeFullscreen.length = sizeof m_beforeFullscreen;
      GetWindowPlacement(m_hwnd, &m_beforeFullscreen);
      MONITORINFO monitor = {sizeof monitor};
      if (!GetMonitorInfoW(MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) return;
      // A maximized window keeps to the work area: it is restored first, without showing it.
      if (IsZoomed(m_hwnd)) {
        WINDOWPLACEMENT normal = m_beforeFullscreen;
        normal.showCmd = SW_SHOWNOACTIVATE;
        normal.rcNormalPosition = monitor.rcMonitor;
        SetWindowPlacement(m_hwnd, &normal);
      }
      const RECT& r = monitor.rcMonitor;
      SetWindowPos(m_hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_FRAMECHANGED);
      return;
    }
    SetWindowPlacement(m_hwnd, &m_beforeFullscreen);
    SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  bool IsFullscreen() const override { return m_fullscreen; }

  HWND hwnd() const { return m_hwnd; }

 private:
  static void RegisterChildClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ChildProc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kChildClass;
    registered = RegisterClassExW(&wc) != 0;
  }

  // A control of a system class, subclassed; it speaks with the parent's font, as a control of
  // a dialog template does.
  bool CreateControl(const wchar_t* className, DWORD style, HWND parent, HMENU id) {
    m_hwnd = CreateWindowExW(0, className, W(m_params.title), style, m_rect.x, m_rect.y, m_rect.width,
                             m_rect.height, parent, id, Instance(), nullptr);
    if (!m_hwnd) return false;
    Adopt(m_hwnd);
    if (parent && m_params.kind != WindowKind::kLabel) {
      LRESULT font = SendMessageW(parent, WM_GETFONT, 0, 0);
      if (font) SendMessageW(m_hwnd, WM_SETFONT, WPARAM(font), FALSE);
    }
    SetPropW(m_hwnd, kControlProperty, this);
    m_controlProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc)));
    BeginReporting();
    return true;
  }

  void Adopt(HWND hwnd) {
    m_hwnd = hwnd;
    WindowsByHandle()[hwnd] = this;
  }

  void Forget() {
    WindowsByHandle().erase(m_hwnd);
    m_hwnd = nullptr;
  }

  void AddExStyle(LONG_PTR bits) {
    LONG_PTR style = GetWindowLongPtrW(m_hwnd, GWL_EXSTYLE);
    if ((style & bits) != bits) SetWindowLongPtrW(m_hwnd, GWL_EXSTYLE, style | bits);
  }

  // From here on changes of place and size reach the handler; the handler's OnCreate follows.
  void BeginReporting() {
    StartReportingFrom(Placement());
    m_reporting = true;
    m_creating = true;
    if (handler()) handler()->OnCreate(*this);
    m_creating = false;
  }

  core::Placement Placement() const {
    core::Placement p;
    p.minimized = IsIconic(m_hwnd) != FALSE;
    p.maximized = IsZoomed(m_hwnd) != FALSE;
    p.rect = GetRect();
    Rect client = GetClientRect();
    p.clientWidth = client.width;
    p.clientHeight = client.height;
    return p;
  }

  // Every change of place, size or state ends in WM_WINDOWPOSCHANGED, whoever made it; the core
  // tells what changed. Places and sizes are GetRect's, the frame's for a framed dialog; a frame
  // that changes alone changes the client area, which is a change of size too.
  void ReportPlacement() {
    if (!m_reporting || !m_hwnd) return;
    Report(Placement());
  }

  // Messages every kind of window shares; true when handled, with the result in *result.
  bool Common(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    MouseKind kind;
    switch (message) {
      case WM_MOUSEMOVE:
        if (!m_tracking && !m_controlProc) {
          TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, m_hwnd, 0};
          m_tracking = TrackMouseEvent(&track) != FALSE;
        }
        return Mouse(MouseKind::kMove, lParam);
      case WM_MOUSELEAVE:
        m_tracking = false;
        return Mouse(MouseKind::kLeave, lParam);
      case WM_MOUSEHOVER: return Mouse(MouseKind::kHover, lParam);
      case WM_SETCURSOR:
        if (m_cursor && reinterpret_cast<HWND>(wParam) == m_hwnd && LOWORD(lParam) == HTCLIENT) {
          ::SetCursor(m_cursor);
          *result = TRUE;
          return true;
        }
        return false;
      case WM_WINDOWPOSCHANGED:
        ReportPlacement();
        return false;
      case WM_ENABLE:
        if (!m_enabling) EnableChanged(wParam != FALSE);
        return false;
      case WM_CAPTURECHANGED:
        if (handler() && !m_releasing && reinterpret_cast<HWND>(lParam) != m_hwnd) handler()->OnCaptureLost();
        return true;
      case WM_HOTKEY:
        if (handler()) handler()->OnHotkey(int(wParam));
        return true;
      case kTrayCallbackMessage:
        if (handler() && TrayKind(lParam, &kind)) handler()->OnTrayMouse(int(wParam), kind);
        return true;
      case WM_DESTROY:
        if (handler()) handler()->OnDestroy();
        DropHandler();
        return false;
      case WM_NCDESTROY:
        Forget();
        return false;
    }
    if (message == TaskbarCreatedMessage()) {
      RestoreTrayIcons(m_hwnd);
      return false;
    }
    if (KindOfButtonMessage(message, &kind)) return Mouse(kind, lParam);
    return false;
  }

  // A label's colour request reaches its parent; the label's handler answers it. No answer
  // (null) leaves the request to the standard processing.
  static HBRUSH LabelColors(HDC dc, HWND child) {
    auto* label = static_cast<Win32Window*>(GetPropW(child, kControlProperty));
    if (!label || !label->handler() || label->m_params.kind != WindowKind::kLabel) return nullptr;
    ControlColors colors;
    const Brush* brush = label->handler()->OnControlColor(colors);
    if (!brush) return nullptr;
    SetTextColor(dc, colors.textColor);
    if (colors.transparent) SetBkMode(dc, TRANSPARENT);
    else SetBkColor(dc, colors.backgroundColor);
    return BrushHandleOf(brush);
  }

  // The dialog's own background: its handler's brush, or the standard one.
  HBRUSH DialogColors(HDC dc) {
    if (!handler()) return nullptr;
    ControlColors colors;
    const Brush* brush = handler()->OnControlColor(colors);
    if (!brush) return nullptr;
    SetTextColor(dc, colors.textColor);
    if (colors.transparent) SetBkMode(dc, TRANSPARENT);
    else SetBkColor(dc, colors.backgroundColor);
    return BrushHandleOf(brush);
  }

  // Paints with the handler on the window's update region; a window that takes input only
  // paints nothing, its owner draws it.
  void Paint() {
    PaintDc paint(m_hwnd);
    if (paint.get() && handler() && m_params.kind != WindowKind::kInputOnly) {
      Win32Canvas canvas(paint.get(), nullptr);
      handler()->OnPaint(canvas);
    }
  }

  // The system's control does the work; its handler hears of the mouse, of its enabling, place
  // and end.
  static LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<Win32Window*>(GetPropW(hwnd, kControlProperty));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    WNDPROC next = self->m_controlProc;
    LRESULT result;
    if (message == WM_SETCURSOR && self->Common(message, wParam, lParam, &result)) return result;
    if (message == WM_NCDESTROY) {
      RemovePropW(hwnd, kControlProperty);
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next));
    }
    if (message != WM_SETCURSOR && message != WM_MOUSELEAVE && message != WM_MOUSEHOVER)
      self->Common(message, wParam, lParam, &result);
    return CallWindowProcW(next, hwnd, message, wParam, lParam);
  }

  bool Mouse(MouseKind kind, LPARAM lParam) {
    if (!handler()) return false;
    MouseEvent event;
    event.kind = kind;
    event.x = GET_X_LPARAM(lParam);
    event.y = GET_Y_LPARAM(lParam);
    handler()->OnMouse(event);
    return true;
  }

  // A click of one of our push buttons is a command of the dialog, whatever its id; Enter, Esc
  // and the close request come as IDOK and IDCANCEL from the dialog manager itself, Enter also
  // when the manager sends it as the default button's click.
  void Command(WPARAM wParam, LPARAM lParam) {
    int id = LOWORD(wParam);
    auto found = WindowsByHandle().find(reinterpret_cast<HWND>(lParam));
    bool fromButton = lParam && found != WindowsByHandle().end() &&
                      found->second->m_params.kind == WindowKind::kPushButton && !(g_enterPressed && id == IDOK);
    if (!fromButton && id == IDOK) handler()->OnOK();
    else if (!fromButton && id == IDCANCEL) handler()->OnCancel();
    else handler()->OnCommand(id);
  }

  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Window* self;
    if (message == WM_INITDIALOG) {
      self = reinterpret_cast<Win32Window*>(lParam);
      SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
      self->Adopt(hwnd);
      // The caller's rectangle wins over the template's, before the handler sees the window.
      SetWindowPos(hwnd, nullptr, self->m_rect.x, self->m_rect.y, self->m_rect.width, self->m_rect.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      if (!self->m_params.title.empty()) SetWindowTextW(hwnd, W(self->m_params.title));
      if (self->m_params.taskbar) self->AddExStyle(WS_EX_APPWINDOW);
      self->BeginReporting();
      return TRUE;
    }
    self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self) return FALSE;
    switch (message) {
      case WM_CTLCOLORSTATIC:
        // null: the dialog's standard colours
        return reinterpret_cast<INT_PTR>(LabelColors(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
      case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(self->DialogColors(reinterpret_cast<HDC>(wParam)));
      case WM_PAINT:
        if (!self->handler()) return FALSE;
        self->Paint();
        return TRUE;
      case WM_COMMAND:
        if (!self->handler()) return FALSE;
        self->Command(wParam, lParam);
        return TRUE;
    }
    LRESULT result;
    if (self->Common(message, wParam, lParam, &result)) {
      SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
      return TRUE;
    }
    return FALSE;
  }

  static LRESULT CALLBACK ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Window* self;
    if (message == WM_NCCREATE) {
      self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->Adopt(hwnd);
    } else {
      self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (self) {
      switch (message) {
        case WM_CREATE:
          self->BeginReporting();
          return 0;
        case WM_COMMAND:
          if (!self->handler()) break;
          self->handler()->OnCommand(LOWORD(wParam));
          return 0;
        case WM_CTLCOLORSTATIC: {
          HBRUSH brush = LabelColors(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
          if (brush) return reinterpret_cast<LRESULT>(brush);
          break;
        }
        case WM_PAINT:
          self->Paint();
          return 0;
        case WM_ERASEBKGND:
          return 1;  // children paint their whole area or nothing
      }
      LRESULT result;
      if (self->Common(message, wParam, lParam, &result)) return result;
      if (message == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  Rect m_rect;
  HWND m_hwnd = nullptr;
  bool m_fullscreen = false;
  WINDOWPLACEMENT m_beforeFullscreen = {sizeof(WINDOWPLACEMENT)};
  bool m_tracking = false;
  bool m_releasing = false;  // inside the window's own ReleaseCapture
  bool m_enabling = false;   // inside the window's own Enable
  bool m_reporting = false;
  bool m_creating = false;
  bool m_shownByHandler = false;
  HCURSOR m_cursor = nullptr;
  WNDPROC m_controlProc = nullptr;  // a system control's own procedure
};

HWND HandleOf(const Window* window) { return static_cast<const Win32Window*>(window)->hwnd(); }

namespace {

// A top-level dialog sees every mouse button message bound for it or for any window inside it
// (the web view's own windows too) before it is dispatched, and may make it another button's.
void TranslateMouse(MSG* msg) {
  MouseKind kind;
  if (!msg->hwnd || !KindOfButtonMessage(msg->message, &kind)) return;
  auto found = WindowsByHandle().find(GetAncestor(msg->hwnd, GA_ROOT));
  if (found == WindowsByHandle().end()) return;
  Win32Window* dialog = found->second;
  if (dialog->params().kind != WindowKind::kDialog || !dialog->handler()) return;
  UINT translated;
  if (ButtonMessageOfKind(dialog->handler()->TranslateMouse(kind), &translated)) msg->message = translated;
}

// A dialog that leaves its keys to its page never sees them as dialog navigation, whichever of
// its windows they are typed into.
bool KeysGoToPage(HWND root, UINT message) {
  if (message < WM_KEYDOWN || message > WM_UNICHAR) return false;
  auto found = WindowsByHandle().find(root);
  return found != WindowsByHandle().end() && found->second->params().kind == WindowKind::kDialog &&
         found->second->params().keysToPage;
}

}  // namespace

}  // namespace win32

std::unique_ptr<Window> Window::Create(const WindowParams& params, WindowHandler* handler) {
  auto window = std::make_unique<win32::Win32Window>(params, handler);
  if (!window->Create()) return nullptr;
  return window;
}

namespace win32 {
namespace {

// A dialog's run: the thread's messages, each seen by the dialog around its target first (its
// mouse translation, its keys: a focused page's before the dialog manager's Tab, Enter and Esc).
class DialogLoop : public core::ModalLoop {
 public:
  explicit DialogLoop(HWND dialog) : m_dialog(dialog) {}
  int Spin() override {
    MSG msg;
    while (!m_stopped) {
      BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      // The quit message: every run ends (this one first).
      if (got == 0) {
        core::QuitRuns();
        break;
      }
      if (got < 0) return -1;
      TranslateMouse(&msg);
      HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
      if (root == nullptr) root = m_dialog;
      if (PreTranslateWebViewMessage(&msg)) continue;
      if (KeysGoToPage(root, msg.message)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        continue;
      }
      g_enterPressed = msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN;
      BOOL handled = IsDialogMessageW(root, &msg);
      g_enterPressed = false;
      if (handled) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return -1;
  }
  // Wakes the loop that waits for a message.
  void Stop() override {
    m_stopped = true;
    PostMessageW(m_dialog, WM_NULL, 0, 0);
  }

 private:
  HWND m_dialog;
  bool m_stopped = false;
};

}  // namespace
}  // namespace win32

int RunModal(Window& window) {
  auto& self = static_cast<win32::Win32Window&>(window);
  win32::DialogLoop loop(self.hwnd());
  return core::RunModal(&window, self.ModalOwner(), loop);
}

void EndModal(Window& window, int code) { core::EndModal(window, code); }

// The quit travels as the quit message, which a loop takes once the messages posted before it
// have been dispatched, as Windows' own loops (a message box's) take it; its arrival ends the runs.
void QuitProgram() { PostQuitMessage(0); }

// For this session only: the user's saved profile keeps its own choice.
void EnableFullWindowDrag() { SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0); }

bool ProgramIsActive() {
  HWND front = GetForegroundWindow();
  DWORD process = 0;
  return front && GetWindowThreadProcessId(front, &process) && process == GetCurrentProcessId();
}

Rect WorkArea() {
  RECT r = {0, 0, 0, 0};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// A dialog with its own font is measured by that font: the mean width of the 52 Latin letters
// and the font's height, as the dialog manager does for the templates.
Point DialogUnitsToPixels(int x, int y, int fontPoints) {
  static std::map<int, Point> measured;
  auto it = measured.find(fontPoints);
  if (it == measured.end()) {
    win32::WindowDc screen;
    HDC dc = screen.get();
    int height = -MulDiv(fontPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
    win32::OwnedFont font(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                                      L"MS Shell Dlg"));
    SIZE size = {0, 0};
    TEXTMETRICW metrics = {};
    {
      win32::Selection selected(dc, font.get());
      GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
      GetTextMetricsW(dc, &metrics);
    }
    Point units{(size.cx / 26 + 1) / 2, metrics.tmHeight};
    if (units.x <= 0 || units.y <= 0) units = {7, 15};
    it = measured.emplace(fontPoints, units).first;
  }
  return {MulDiv(x, it->second.x, 4), MulDiv(y, it->second.y, 8)};
}

}  // namespace plat
