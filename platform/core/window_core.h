// The rules of platform/window.h and platform/desktop.h, written once for every backend: what a
// window reports of its placement, the program's stack of modal runs with their owners, the
// capture a hidden window gives up, and the global hotkeys' registrations. Each backend's window
// derives from WindowCore and gives it the native facts (where the window is now, whether the
// window system's own loop should wake); the backend never decides an event the rules decide.
// Portable: no native header here, and nothing of a backend.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/window.h"

namespace plat {
namespace core {

// Where a window is as its backend last found it: its rectangle (GetRect's coordinates), its
// client area's size where the backend knows it apart from the rectangle (0 otherwise), and its
// state.
struct Placement {
  Rect rect;
  int clientWidth = 0;
  int clientHeight = 0;
  bool minimized = false;
  bool maximized = false;
};

class WindowCore : public Window {
 public:
  WindowCore(const WindowParams& params, WindowHandler* handler);
  // Ends the window's hotkeys: a destroyed window's handler hears of none.
  ~WindowCore() override;

  int Id() const override { return m_params.id; }
  // A hidden window never keeps the capture: it hears OnCaptureLost, then the native show.
  void Show(ShowCommand command) override;
  // OnEnable comes once for each change, and only for a change.
  void Enable(bool enabled) override;

  const WindowParams& params() const { return m_params; }
  WindowHandler* handler() const { return m_handler; }
  bool IsDialog() const { return m_params.kind == WindowKind::kDialog; }
  // The dialog around a window (itself for a dialog); null when there is none.
  WindowCore* TopLevel();
  // The window a modal run of this dialog disables: the dialog around its owner, while it lives.
  WindowCore* ModalOwner();
  // Whether `window` is a window that still exists: a run may outlive its owner.
  static bool Alive(const Window* window);

 protected:
  // The native half of Show, after the capture rule.
  virtual void NativeShow(ShowCommand command) = 0;
  // Takes the capture from the window without reporting it: the core tells the handler.
  virtual void NativeDropCapture() = 0;
  // Enables or disables the native window without reporting it.
  virtual void NativeEnable(bool enabled) = 0;
  // The window system changed the window's enabling itself (the system's own box disabling its
  // owner): the handler hears of it.
  void EnableChanged(bool enabled);

  // Tells the handler what changed between the last report and `now`, one event per change:
  // OnMove when the position changed, then OnSize when the size, the client area or the state
  // changed (kMaximized when the window has just become maximized, kRestored otherwise). A
  // minimized window reports only that it became so; leaving that state is a change of size.
  // `sizeIsNews` reports the size though it did not change (the program asked for another).
  void Report(const Placement& now, bool sizeIsNews = false);
  const Placement& Reported() const { return m_reported; }
  // Where the window is when reporting begins (the native window's own first placement), which
  // is no change.
  void StartReportingFrom(const Placement& now) { m_reported = now; }
  // The capture ended by something other than the window's own release.
  void CaptureLost();
  // The handler goes (the native window is going): nothing more is reported to it.
  void DropHandler() { m_handler = nullptr; }
  // The window is being destroyed: from now on it counts as gone (Alive), whatever its
  // destruction still reports. The first thing each backend's destructor does.
  void Going();

  WindowParams m_params;

 private:
  WindowHandler* m_handler;
  Placement m_reported;
};

// The monitor a window at `rect` is on, as Windows picks it: the one that holds the largest part
// of it, else the one nearest to its centre; the first of `screens` (the primary) on a tie. An
// index into `screens`; 0 when there is none.
size_t MonitorOf(const Rect& rect, const std::vector<Rect>& screens);

// BringToFront's state rule: the window is shown, and restored if it was minimised (to the
// state it had before, maximized or not); the backend then raises it and gives it the focus as
// far as its desktop grants that.
void ShowForFront(Window& window);

// The backend's half of a modal run: the native loop that runs until it is stopped.
class ModalLoop {
 public:
  virtual ~ModalLoop() = default;
  // Runs the window system's events until Stop (the run was ended); returns the code of a loop
  // that ended by itself (the window system went away, or a test's loop gave up).
  virtual int Spin() = 0;
  // Makes the running Spin return; the innermost run first, each once its inner runs have
  // returned (a second call before Spin returns changes nothing).
  virtual void Stop() = 0;
};

// One run on the program's stack: RunModal's (`window` is the dialog EndModal names) or a message
// box's (no window). A run that has runs inside it ends once they have ended. `owner`, when given,
// takes no input while the run lasts and gets it back before the run returns. A quit that came
// while no run was open ends the next run at once, with -1.
int RunModal(const Window* window, WindowCore* owner, ModalLoop& loop);
// Ends the innermost run of `window`; an end that comes before that dialog's run begins ends the
// run as soon as it begins, as Windows' EndDialog does before the dialog's loop.
void EndModal(const Window& window, int code);
// Ends the run of `loop` (a message box's, which no window names) with `code`; nothing when that
// run is not on the stack or has ended.
void EndRun(ModalLoop& loop, int code);
// Ends every run, innermost first, each with -1, and every run that begins before the outermost
// has returned: QuitProgram, where the quit arrives (on Windows with the quit message, which the
// system's own boxes take as well).
void QuitRuns();
// Whether the innermost run of `window` (null: of a message box) has been ended; false when none.
bool RunEnded(const Window* window);
// Forgets every run and every pending end or quit (the fake's reset between tests).
void ResetRuns();

// A global hotkey as the backend holds it; destroying it releases the combination.
class NativeHotkey {
 public:
  virtual ~NativeHotkey() = default;
};
// What a backend does to take a combination for the whole desktop; null when the desktop refuses
// it (another program holds it, or the key is unknown).
using GrabHotkey = std::unique_ptr<NativeHotkey> (*)(Window& window, int id, uint32_t modifiers, uint32_t virtualKey);

// One registration per window and id, and one per combination, as on Windows; the window's
// hotkeys end with it.
bool RegisterHotkey(Window& window, int id, uint32_t modifiers, uint32_t virtualKey, GrabHotkey grab);
void UnregisterHotkey(Window& window, int id);
// The backend's hotkey lost its combination for good (a desktop service refused it late): the
// registration goes, as a refused one would never have been made.
void DropHotkey(const NativeHotkey* hotkey);
struct HotkeyRegistration {
  Window* window;
  int id;
  uint32_t modifiers;
  uint32_t virtualKey;
  std::unique_ptr<NativeHotkey> native;
};
// The registrations now, oldest first.
const std::vector<HotkeyRegistration>& Hotkeys();
// Releases every registration (the fake's reset between tests).
void ResetHotkeys();

// The shown state of a notification-area icon: every change, and only a change, reaches the
// owner's handler as OnTrayIconShown.
class TrayShown {
 public:
  // `shown`: what the tray made of the icon when it was added, which is no change.
  TrayShown(Window& owner, int id, bool shown) : m_owner(&owner), m_id(id), m_shown(shown) {}
  bool Get() const { return m_shown; }
  void Set(bool shown);

 private:
  Window* m_owner;
  int m_id;
  bool m_shown;
};

}  // namespace core
}  // namespace plat
