// Windows as the program's classes see them: a top-level dialog or a child, the events it
// raises to its handler, and the few things done to it. Each backend implements the class in
// its own folder; the program's classes never see a native handle type.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

struct Point { int x = 0; int y = 0; };
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

// Values as the Windows show commands have them, so a recorded call reads the same everywhere.
enum class ShowCommand { kHide = 0, kShowNormal = 1, kShowMaximized = 3, kShow = 5, kMinimize = 6, kRestore = 9 };

// kLeave and kHover come once per TrackMouse request (kLeave also without one).
enum class MouseKind { kMove, kLeftDown, kLeftUp, kLeftDouble, kRightDown, kRightUp, kLeave, kHover };
struct MouseEvent {
  MouseKind kind = MouseKind::kMove;
  int x = 0;  // client coordinates of the window that receives the event
  int y = 0;
};

class Brush;
class Canvas;
class Font;
class Window;

// The colours a label is about to draw its text with; its handler may change them.
struct ControlColors {
  uint32_t textColor = 0;               // 0x00BBGGRR
  uint32_t backgroundColor = 0xFFFFFF;  // behind the text when not transparent
  bool transparent = false;             // the text goes onto whatever lies below
};

// What a window reports to its owner. The program's classes implement the parts they need.
class WindowHandler {
 public:
  virtual ~WindowHandler() = default;
  virtual void OnCreate(Window&) {}  // the native window exists; children can be made now
  virtual void OnPaint(Canvas&) {}
  virtual void OnMouse(const MouseEvent&) {}
  virtual void OnMove(int /*x*/, int /*y*/) {}
  virtual void OnSize(int /*width*/, int /*height*/) {}
  virtual void OnCommand(int /*id*/) {}
  virtual void OnEnable(bool /*enabled*/) {}
  // A label asks for its colours before it paints; the answer is the brush its background is
  // filled with (Brush::Hollow() for none), or null for the desktop's standard look.
  virtual const Brush* OnControlColor(ControlColors&) { return nullptr; }
  // Enter and Esc in a dialog, and the close request (Alt+F4, the window manager's close).
  virtual void OnOK() {}
  virtual void OnCancel() {}
  virtual void OnDestroy() {}
};

enum class WindowKind {
  kDialog,     // a top-level or owned dialog built from a dialog template
  kChild,      // a child control that paints itself
  kInputOnly,  // a child that takes mouse input but paints nothing (drawn by its owner)
  kLabel,      // a static text that paints its title with the colours OnControlColor answers
};

struct WindowParams {
  WindowKind kind = WindowKind::kDialog;
  Window* parent = nullptr;
  int id = 0;            // the template id of a dialog, the control id of a child
  Rect rect;             // screen coordinates for dialogs, the parent's client area for children
  std::u16string title;
  // Style bits of a child control, numbered as on Windows; each backend honours those it knows.
  uint32_t style = 0;
  bool visible = true;
  bool taskbar = false;  // a dialog that has its own taskbar button
};

class Window {
 public:
  // Creates the native window; the handler's OnCreate runs before this returns.
  static std::unique_ptr<Window> Create(const WindowParams& params, WindowHandler* handler);
  virtual ~Window() = default;  // destroys the native window

  virtual int Id() const = 0;
  virtual void Show(ShowCommand command) = 0;
  virtual bool IsVisible() const = 0;
  virtual bool IsMinimised() const = 0;
  virtual void Move(const Rect& rect, bool repaint) = 0;
  virtual void SetPosition(int x, int y) = 0;  // keeps the size and the stacking order
  virtual Rect GetRect() const = 0;            // same coordinates as WindowParams::rect
  virtual void SetTitle(const std::u16string& title) = 0;
  virtual std::u16string GetTitle() const = 0;
  // Keeps the position; `raise` also puts the window on top of its siblings where the window
  // system keeps such an order for children (Windows).
  virtual void SetSize(int width, int height, bool raise) = 0;
  virtual void Invalidate() = 0;
  // Part of the client area, in client coordinates; `erase` repaints the background under it.
  virtual void InvalidateArea(const Rect& area, bool erase) = 0;
  virtual void Enable(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;
  virtual void Focus() = 0;
  // Mouse events go to this window until ReleaseCapture, wherever the pointer is.
  virtual void SetCapture() = 0;
  virtual void ReleaseCapture() = 0;
  virtual bool HasCapture() const = 0;
  // Asks for one kLeave when the pointer leaves the window and one kHover after it has rested
  // in it for `hoverMs`; false when the request could not be made.
  virtual bool TrackMouse(int hoverMs) = 0;
  // The font a label draws its title with; null for the standard font. Not owned.
  virtual void SetFont(const Font* font, bool redraw) = 0;
  // Tells the parent window's handler that control `Id()` was clicked.
  virtual void NotifyParentCommand() = 0;
  virtual void* NativeHandle() const = 0;
};

// Runs a nested event loop for `window` until QuitModal; returns the code it was given.
// Everything else of the program (other windows, the tray, the hotkey) keeps working inside it.
int RunModal(Window& window);
// Ends the innermost modal run, like a quit message posted to it.
void QuitModal(int code);

// The desktop's work area (the screen less taskbars and panels), in screen coordinates.
Rect WorkArea();

}  // namespace plat
