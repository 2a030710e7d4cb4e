// Win32 backend: windows and modal runs. Dialogs come from the program's dialog templates;
// children are windows of one private class, labels are the system's static controls whose
// colour requests the parent hands back to them. Each window stores its object at creation and
// hands messages to the handler.
// Stands on USER32, GDI32 and GDI+ (for the canvas a handler paints on).
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_webview.h"

#include <windowsx.h>

#include <vector>

#include "platform/dialog_units.h"
#include "platform/win32/win32_graphics.h"

namespace plat {
namespace win32 {

namespace {
const wchar_t kChildClass[] = L"VelmoraChild";
const wchar_t kLabelProperty[] = L"VelmoraLabel";
}

class Win32Window : public Window {
 public:
  Win32Window(const WindowParams& params, WindowHandler* handler)
      : m_params(params), m_handler(handler), m_rect(params.rect) {}

  bool Create() {
    HWND parent = m_params.parent ? HandleOf(m_params.parent) : nullptr;
    if (m_params.kind == WindowKind::kDialog) {
      m_hwnd = CreateDialogParamW(Instance(), MAKEINTRESOURCEW(m_params.id), parent, DialogProc,
                                  reinterpret_cast<LPARAM>(this));
      if (m_hwnd) ShowWindow(m_hwnd, m_params.visible ? SW_SHOW : SW_HIDE);
    } else if (m_params.kind == WindowKind::kLabel) {
      // The static control's own style bits (alignment, notify) come from the caller.
      DWORD style = WS_CHILD | (m_params.visible ? WS_VISIBLE : 0) | (m_params.style & 0xFFFF);
      m_hwnd = CreateWindowExW(0, L"STATIC", W(m_params.title), style, m_rect.x, m_rect.y, m_rect.width,
                               m_rect.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_params.id)),
                               Instance(), nullptr);
      if (m_hwnd) {
        SetPropW(m_hwnd, kLabelProperty, this);
        m_staticProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LabelProc)));
        if (m_handler) m_handler->OnCreate(*this);
      }
    } else {
      RegisterChildClass();
      DWORD style = WS_CHILD | (m_params.visible ? WS_VISIBLE : 0);
      m_hwnd = CreateWindowExW(0, kChildClass, W(m_params.title), style, m_rect.x, m_rect.y,
                               m_rect.width, m_rect.height, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_params.id)), Instance(), this);
    }
    return m_hwnd != nullptr;
  }

  ~Win32Window() override {
    if (m_hwnd) {
      HWND hwnd = m_hwnd;
      DestroyWindow(hwnd);  // WM_DESTROY tells the handler and forgets the handle
    }
  }

  int Id() const override { return m_params.id; }
  void Show(ShowCommand command) override { ShowWindow(m_hwnd, static_cast<int>(command)); }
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
    if (!GetWindowRect(m_hwnd, &r)) return m_rect;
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
  void Enable(bool enabled) override { EnableWindow(m_hwnd, enabled ? TRUE : FALSE); }
  bool IsEnabled() const override { return IsWindowEnabled(m_hwnd) != FALSE; }
  void Focus() override { SetFocus(m_hwnd); }
  void SetCapture() override { ::SetCapture(m_hwnd); }
  void ReleaseCapture() override {
    if (GetCapture() == m_hwnd) ::ReleaseCapture();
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

  void* NativeHandle() const override { return m_hwnd; }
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

  // Messages both kinds of window share; true when handled.
  bool Common(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    switch (message) {
      case WM_MOUSEMOVE:
        if (!m_tracking) {
          TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, m_hwnd, 0};
          m_tracking = TrackMouseEvent(&track) != FALSE;
        }
        return Mouse(MouseKind::kMove, lParam);
      case WM_MOUSELEAVE:
        m_tracking = false;
        return Mouse(MouseKind::kLeave, lParam);
      case WM_MOUSEHOVER: return Mouse(MouseKind::kHover, lParam);
      case WM_LBUTTONDOWN: return Mouse(MouseKind::kLeftDown, lParam);
      case WM_LBUTTONUP: return Mouse(MouseKind::kLeftUp, lParam);
      case WM_LBUTTONDBLCLK: return Mouse(MouseKind::kLeftDouble, lParam);
      case WM_RBUTTONDOWN: return Mouse(MouseKind::kRightDown, lParam);
      case WM_RBUTTONUP: return Mouse(MouseKind::kRightUp, lParam);
      case WM_MOVE:
        if (m_handler) m_handler->OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return false;
      case WM_SIZE:
        if (m_handler) m_handler->OnSize(LOWORD(lParam), HIWORD(lParam));
        return false;
      case WM_ENABLE:
        if (m_handler) m_handler->OnEnable(wParam != FALSE);
        return false;
      case WM_DESTROY:
        if (m_handler) m_handler->OnDestroy();
        m_handler = nullptr;
        return false;
      case WM_NCDESTROY:
        m_hwnd = nullptr;
        return false;
    }
    return false;
  }

  // A label's colour request reaches its parent; the label's handler answers it. No answer
  // (null) leaves the request to the standard processing.
  static HBRUSH LabelColors(HDC dc, HWND child) {
    auto* label = static_cast<Win32Window*>(GetPropW(child, kLabelProperty));
    if (!label || !label->m_handler) return nullptr;
    ControlColors colors;
    const Brush* brush = label->m_handler->OnControlColor(colors);
    if (!brush) return nullptr;
    SetTextColor(dc, colors.textColor);
    if (colors.transparent) SetBkMode(dc, TRANSPARENT);
    else SetBkColor(dc, colors.backgroundColor);
    return BrushHandleOf(brush);
  }

  // Paints with the handler on the window's update region; a window that takes input only
  // paints nothing, its owner draws it.
  void Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    if (dc && m_handler && m_params.kind != WindowKind::kInputOnly) {
      Win32Canvas canvas(dc, nullptr);
      m_handler->OnPaint(canvas);
    }
    EndPaint(m_hwnd, &ps);
  }

  static LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<Win32Window*>(GetPropW(hwnd, kLabelProperty));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    WNDPROC next = self->m_staticProc;
    if (message == WM_DESTROY && self->m_handler) {
      self->m_handler->OnDestroy();
      self->m_handler = nullptr;
    }
    if (message == WM_NCDESTROY) {
      RemovePropW(hwnd, kLabelProperty);
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next));
      self->m_hwnd = nullptr;
    }
    if (message == WM_ENABLE && self->m_handler) self->m_handler->OnEnable(wParam != FALSE);
    return CallWindowProcW(next, hwnd, message, wParam, lParam);
  }

  bool Mouse(MouseKind kind, LPARAM lParam) {
    if (!m_handler) return false;
    MouseEvent event;
    event.kind = kind;
    event.x = GET_X_LPARAM(lParam);
    event.y = GET_Y_LPARAM(lParam);
    m_handler->OnMouse(event);
    return true;
  }

  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Window* self;
    if (message == WM_INITDIALOG) {
      self = reinterpret_cast<Win32Window*>(lParam);
      SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
      self->m_hwnd = hwnd;
      // The caller's rectangle wins over the template's, before the handler sees the window.
      SetWindowPos(hwnd, nullptr, self->m_rect.x, self->m_rect.y, self->m_rect.width,
                   self->m_rect.height, SWP_NOZORDER | SWP_NOACTIVATE);
      if (!self->m_params.title.empty()) SetWindowTextW(hwnd, W(self->m_params.title));
      if (self->m_handler) self->m_handler->OnCreate(*self);
      return TRUE;
    }
    self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self) return FALSE;
    if (message == WM_CTLCOLORSTATIC) {
      HBRUSH brush = LabelColors(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
      return reinterpret_cast<INT_PTR>(brush);  // null: the dialog's standard colours
    }
    if (message == WM_PAINT && self->m_handler) {
      self->Paint();
      return TRUE;
    }
    if (message == WM_COMMAND) {
      if (!self->m_handler) return FALSE;
      int id = LOWORD(wParam);
      if (id == IDOK) self->m_handler->OnOK();
      else if (id == IDCANCEL) self->m_handler->OnCancel();
      else self->m_handler->OnCommand(id);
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
      self->m_hwnd = hwnd;
    } else {
      self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (self) {
      if (message == WM_CREATE && self->m_handler) self->m_handler->OnCreate(*self);
      if (message == WM_COMMAND && self->m_handler) {
        self->m_handler->OnCommand(LOWORD(wParam));
        return 0;
      }
      if (message == WM_CTLCOLORSTATIC) {
        HBRUSH brush = LabelColors(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        if (brush) return reinterpret_cast<LRESULT>(brush);
      }
      if (message == WM_PAINT) {
        self->Paint();
        return 0;
      }
      if (message == WM_ERASEBKGND) return 1;  // children paint their whole area or nothing
      LRESULT result;
      if (self->Common(message, wParam, lParam, &result)) return result;
      if (message == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  WindowParams m_params;
  WindowHandler* m_handler;
  Rect m_rect;
  HWND m_hwnd = nullptr;
  bool m_tracking = false;
  WNDPROC m_staticProc = nullptr;  // a label's static control procedure
};

HWND HandleOf(const Window* window) { return static_cast<const Win32Window*>(window)->hwnd(); }

}  // namespace win32

std::unique_ptr<Window> Window::Create(const WindowParams& params, WindowHandler* handler) {
  auto window = std::make_unique<win32::Win32Window>(params, handler);
  if (!window->Create()) return nullptr;
  return window;
}

int RunModal(Window& window) {
  HWND dialog = win32::HandleOf(&window);
  MSG msg;
  for (;;) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);
    if (got < 0) return -1;
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (root == nullptr) root = dialog;
    // A focused page sees its keys before the dialog manager turns Tab, Enter and Esc into
    // dialog navigation.
    if (win32::PreTranslateWebViewMessage(&msg)) continue;
    if (IsDialogMessageW(root, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void QuitModal(int code) { PostQuitMessage(code); }

Rect WorkArea() {
  RECT r = {0, 0, 0, 0};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// A dialog with its own font is measured by that font: the mean width of the 52 Latin letters
// and the font's height, as the dialog manager does for the templates.
Point DialogUnitsToPixels(int x, int y) {
  static Point base = [] {
    HDC dc = GetDC(nullptr);
    int height = -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
    HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                             L"MS Shell Dlg");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    Point units{(size.cx / 26 + 1) / 2, metrics.tmHeight};
    if (units.x <= 0 || units.y <= 0) units = {7, 15};
    return units;
  }();
  return {MulDiv(x, base.x, 4), MulDiv(y, base.y, 8)};
}

}  // namespace plat
