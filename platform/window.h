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

// Why a window's size changed, numbered as the Windows size types.
enum class SizeType { kRestored = 0, kMinimized = 1, kMaximized = 2 };

// The pointer shapes the program asks for; the desktop's own look of each.
enum class CursorKind { kArrow, kSizeWE, kSizeNS, kSizeNWSE, kSizeNESW };

// kLeave and kHover come once per TrackMouse request (kLeave also without one).
// A press that follows the previous press of the same button within the desktop's double-click
// time and distance is kLeftDouble (kRightDouble), not a second kLeftDown: one double-click is
// down, up, double, up, as on Windows, on every backend.
enum class MouseKind { kMove, kLeftDown, kLeftUp, kLeftDouble, kRightDown, kRightUp, kLeave, kHover, kRightDouble };
struct MouseEvent {
  MouseKind kind = MouseKind::kMove;
  int x = 0;  // client coordinates of the window that receives the event; while the window
  int y = 0;  // holds the capture they may lie outside it, negative left of or above it
};

class Brush;
class Canvas;
class Font;
class Surface;
class Window;

// The colours a label is about to draw its text with; its handler may change them.
struct ControlColors {
  uint32_t textColor = 0;               // 0x00BBGGRR
  uint32_t backgroundColor = 0xFFFFFF;  // behind the text when not transparent
  bool transparent = false;             // the text goes onto whatever lies below
};

// What a window reports to its owner. The program's classes implement the parts they need.
//
// The rules every backend keeps (one table of cases checks them on each):
// - OnCreate runs once, inside Window::Create, before it returns; OnDestroy runs once, when the
//   window object is destroyed (its handler is not called after that).
// - OnMove and OnSize come once for each change of the window's position or size, whoever made
//   it: the program (Move, SetSize, SetPosition, Show with a maximize, minimize or restore), the
//   user or the window manager. A call that changes nothing raises nothing. When both change,
//   OnMove comes before OnSize. Positions are those of GetRect.
// - OnSize tells why: kMaximized when the window has just become maximized, kMinimized when it
//   has just been minimized (its sizes mean nothing then), kRestored for every other change.
// - Mouse events go to the window under the pointer, or to the window holding the capture.
//   A disabled window gets none. A label that does not report clicks, an input-only child's
//   parent area outside it, and every part of a dialog not covered by a child deliver to the
//   dialog; a child that takes the mouse does not pass it on to its parent.
// - A top-level dialog's handler first sees, through TranslateMouse, every button event bound
//   for it or for any window inside it (children and web views included) and may change its
//   kind; the event then goes on to its target with the new kind.
class WindowHandler {
 public:
  virtual ~WindowHandler() = default;
  virtual void OnCreate(Window&) {}  // the native window exists; children can be made now
  virtual void OnPaint(Canvas&) {}
  virtual void OnMouse(const MouseEvent&) {}
  virtual void OnMove(int /*x*/, int /*y*/) {}
  virtual void OnSize(SizeType /*type*/, int /*width*/, int /*height*/) {}
  virtual void OnCommand(int /*id*/) {}
  virtual void OnEnable(bool /*enabled*/) {}
  // A label asks for its colours before it paints; the answer is the brush its background is
  // filled with (Brush::Hollow() for none), or null for the desktop's standard look. A dialog
  // asks the same of its own handler for the brush its background is erased with.
  virtual const Brush* OnControlColor(ControlColors&) { return nullptr; }
  // Enter and Esc in a dialog, and the close request (Alt+F4, the window manager's close).
  virtual void OnOK() {}
  virtual void OnCancel() {}
  virtual void OnDestroy() {}
  // A global hotkey registered to this window was pressed (RegisterHotkey).
  virtual void OnHotkey(int /*id*/) {}
  // The capture this window held (SetCapture) ended through something other than its own
  // ReleaseCapture: another window or the desktop took the pointer, or the window was hidden
  // (a hidden window never keeps the capture). The button's release may never come after this.
  virtual void OnCaptureLost() {}
  // A mouse event on a notification-area icon this window owns (TrayIcon): kLeftDown,
  // kLeftUp, kLeftDouble, kRightDown, kRightUp, kRightDouble or kMove; no coordinates.
  virtual void OnTrayMouse(int /*iconId*/, MouseKind /*kind*/) {}
  // A notification-area icon this window owns came into the desktop's notification area or left
  // it (TrayIcon::IsShown changed): a tray that started or restarted after the icon was added,
  // or one that went away.
  virtual void OnTrayIconShown(int /*iconId*/, bool /*shown*/) {}
  // See the rules above; the default leaves every event as it is.
  virtual MouseKind TranslateMouse(MouseKind kind) { return kind; }
};

enum class WindowKind {
  kDialog,     // a top-level or owned dialog built from a dialog template
  kChild,      // a child control that paints itself
  kInputOnly,  // a child that takes mouse input but paints nothing (drawn by its owner)
  kLabel,      // a static text that paints its title with the colours OnControlColor answers
  kPushButton,   // the desktop's own push button with its title; a click tells the parent
  kHotkeyField,  // the desktop's hot key field: shows a key combination, takes the next one typed
};

struct WindowParams {
  WindowKind kind = WindowKind::kDialog;
  Window* parent = nullptr;  // a dialog's owner (it stays above it), a child's parent
  int id = 0;            // the template id of a dialog, the control id of a child
  Rect rect;             // screen coordinates for dialogs, the parent's client area for children
  std::u16string title;
  bool visible = true;
  bool taskbar = false;  // a dialog that has its own taskbar button
  bool frame = false;    // a dialog with the desktop's caption bar and close button
  bool reportsClicks = false;  // a label that takes the mouse and reports clicks
  bool defaultButton = false;  // a push button that Enter presses
  // A dialog that leaves every key to the window it is typed into: no dialog keyboard handling
  // (Tab and the arrows moving the focus, Enter and Esc as OnOK and OnCancel) for the dialog or
  // anything inside it, its web views included. What a page inside does with a key is its own.
  bool keysToPage = false;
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
  // Keeps the size and the stacking order. A dialog placed wholly outside every monitor keeps
  // running but shows nothing and takes no click, wherever the window manager keeps it.
  virtual void SetPosition(int x, int y) = 0;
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
  // Gives the window the keyboard focus and nothing else: a hidden window stays hidden and a
  // minimised one minimised, and neither is raised.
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

  // The client area's size, as {0, 0, width, height}.
  virtual Rect GetClientRect() const = 0;
  // The pointer's shape while it is over this window, from now until the next call.
  virtual void SetCursor(CursorKind cursor) = 0;
  // Hands a press at `client` (client coordinates) to the desktop's own move loop: the window
  // follows the pointer until the button is released, as if its caption had been grabbed.
  virtual void BeginMoveDrag(Point client) = 0;
  // The window's big and small icon (title bar, taskbar, window list, Alt+Tab) from the program's
  // icon resource `iconResource` (128), each frame in the size the desktop uses for it.
  virtual void SetIcon(int iconResource) = 0;
  // A dialog made with an owner stops being owned: it stands on its own on the desktop.
  virtual void MakeTopLevel() = 0;
  // A dialog gets its own taskbar button.
  virtual void ShowInTaskbar() = 0;
  // A child goes on top of its siblings.
  virtual void Raise() = 0;
  // A dialog's look becomes a surface with per-pixel alpha (UpdateLayered), no longer painted.
  virtual void MakeLayered() = 0;
  // Shows `surface` as the whole look of a layered dialog, at its current position, sized to the
  // surface; transparent pixels show what lies below. False when nothing could be shown.
  virtual bool UpdateLayered(const Surface& surface) = 0;
  // A hot key field's combination: the virtual key in the low byte, the hot key flags (shift
  // 0x01, control 0x02, alt 0x04, extended 0x08) in the high byte; 0 for none.
  virtual void SetHotkey(uint16_t word) = 0;
  virtual uint16_t GetHotkey() const = 0;
  // A top-level window covers its whole monitor, above every panel and taskbar, without a
  // frame (true); false puts back the placement and state it had before (maximized included).
  virtual void SetFullscreen(bool fullscreen) = 0;
  virtual bool IsFullscreen() const = 0;
};

// Runs a nested event loop for `window` until EndModal(window) or QuitProgram; returns the code
// it was given (-1 after QuitProgram). While it runs, the dialog's owner (WindowParams::parent)
// takes no input, as on Windows, and gets it back when it ends. Everything else of the program
// (other windows, the tray, the hotkey) keeps working inside it. EndModal of a run that is not
// the innermost ends it once the runs inside it have ended.
int RunModal(Window& window);
void EndModal(Window& window, int code);
// Ends every modal run, innermost first, message boxes' included (plat::ShowMessageBox), and with
// them the program (the quit message).
void QuitProgram();

// Whether a window of this program is the desktop's active one (the player is using the
// program, not another).
bool ProgramIsActive();

// The primary monitor's work area (the screen less taskbars and panels), in screen coordinates:
// where a window goes that the program has not placed yet.
Rect WorkArea();
// The work area of the monitor `window` is on: the one that holds the largest part of it, or the
// nearest one when it lies outside every monitor (a window not yet shown: where it stands).
// With one monitor it is WorkArea().
Rect WorkAreaOf(const Window& window);

// The player asked for `window` (a second start of the program): it is shown, restored if it
// was minimised, raised above every other window and given the keyboard focus, as far as the
// desktop grants a program the foreground.
void BringToFront(Window& window);

// Windows being moved by the desktop's move loop (BeginMoveDrag) show their contents at every
// step rather than an outline until the button is released. A setting of the user's whole
// desktop for the session, not saved; where the window manager decides it, this does nothing.
void EnableFullWindowDrag();

}  // namespace plat
