// Fake platform: an in-memory, recording stand-in for the desktop, for unit tests of the
// program's classes. Every platform call appends one line to Calls(); tests set the state the
// program will find and inject events through the windows it created.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/browser_features.h"
#include "platform/graphics.h"
#include "platform/core/window_core.h"
#include "platform/fake/fake_install.h"
#include "platform/window.h"

namespace fake {

struct RegValue {
  uint32_t type = 0;
  std::vector<uint8_t> data;
};
// Key paths and value names are kept with ASCII letters folded to lower case, as the registry
// compares them.
using RegValues = std::map<std::u16string, RegValue>;

// The PNG resources of the program's catalogue, each as PngHeader of its size.
std::map<uint16_t, std::vector<uint8_t>> CataloguePngs();

struct State {
  std::u16string commandLine = u"\"C:\\Games\\client.exe\"";
  std::u16string programPath = u"C:\\Games\\client.exe";
  plat::Rect workArea{0, 0, 1920, 1040};
  bool programActive = true;  // what ProgramIsActive answers: the player is using the program
  plat::Rect screen{0, 0, 1920, 1080};  // where a dialog without a frame maximizes to
  // The monitors beside the primary one (screen and workArea above), each with its own.
  struct Monitor {
    plat::Rect screen;
    plat::Rect workArea;
  };
  std::vector<Monitor> otherMonitors;
  // Another copy of the program holds the one-copy claim (ClaimOnlyCopy answers false).
  bool anotherCopyRuns = false;
  // A framed dialog's frame: its borders and its caption bar, which its client area lacks.
  int frameBorder = 8;
  int frameCaption = 23;

  // Global hotkeys taken by other programs, as (modifiers << 16 | virtual key).
  std::vector<uint32_t> hotkeysTakenElsewhere;
  bool trayRefused = false;  // the desktop refuses notification-area icons for good
  bool trayShown = true;     // a tray shows the icons; change it with ShowTray

  // The answers the user gives to message boxes, in order; when empty the box answers OK, or
  // No for a yes/no question, or Cancel.
  std::deque<int> messageAnswers;
  // The answers to input boxes, in order: each the fields' values on OK, or empty for Cancel;
  // when none is left the box answers Cancel.
  std::deque<std::vector<std::u16string>> inputAnswers;
  // What the user does while a message box is open, before answering it. A QuitProgram in it
  // ends the box with no answer (kAnswerNone), its queued answer left for the next box.
  std::function<void()> whileMessageBoxOpen;
  // What happens while a modal run lasts; without it the run returns at once with 0.
  std::function<int(plat::Window&)> onModal;

  std::map<std::u16string, RegValues> registry;
  bool regCreateFails = false;  // e.g. a policy forbids writing under the user's key
  int openRegKeys = 0;          // handles opened and not yet closed

  InstallState install;  // folders, files and processes for installing and uninstalling
  // The web engine's per-program settings: (feature, folded file name) to DWORD.
  std::map<std::pair<plat::BrowserFeature, std::u16string>, uint32_t> browserFeatures;

  // The program's PNG resources by id: by default the header of each picture the program
  // carries, enough for the fake decoder to know its size.
  std::map<uint16_t, std::vector<uint8_t>> pngResources = CataloguePngs();
  // The program's HTML pages by id; none unless a test puts one in.
  std::map<uint16_t, std::string> htmlResources;
  bool trackMouseFails = false;  // the window system refuses leave and hover requests
  uint64_t monotonicMs = 1000000;  // what MonotonicMilliseconds answers; tests move it on
  // Live objects of the drawing layer, to find leaks.
  int liveImages = 0;
  int liveFonts = 0;
  int liveBrushes = 0;
  int liveSurfaces = 0;
};

// A use of the platform that the real desktop does not forgive, for instance stopping the drawing
// library while one of its objects is alive: each one is handed to the reporter, which the unit
// tests set to fail the running test. Without a reporter the message goes to the error output and
// the process stops. Reset() keeps the reporter.
void SetMisuseReporter(std::function<void(const std::string&)> reporter);
void ReportMisuse(const std::string& what);

// The bytes of a PNG file as far as its header, which is all the fake decoder reads.
std::vector<uint8_t> PngHeader(int width, int height);

// The serial number that the fake gave an image, font or brush when it made it (the "#n" of the
// recorded calls); 0 for null.
int SerialOf(const plat::Image* image);
int SerialOf(const plat::Font* font);
int SerialOf(const plat::Brush* brush);

// A canvas that records every drawing call as a "Canvas." line in Calls().
class FakeCanvas : public plat::Canvas {
 public:
  void DrawImage(const plat::Image* image, const plat::Rect& rect) override;
  void DrawImage(const plat::Image* image, const plat::RectF& rect) override;
  void DrawString(const std::u16string& text, const plat::Font* font, const plat::RectF& layout,
                  plat::TextAlign horizontal, plat::TextAlign vertical, plat::Color color) override;
  void WriteText(int x, int y, const std::u16string& text, const plat::Font* font, plat::ColorRef color) override;
  void Fill(const plat::Rect& rect, plat::Color color) override;
  plat::Size MeasureText(const std::u16string& text, const plat::Font* font) override;
};

State& GetState();
std::vector<std::string>& Calls();
// Clears the calls, the state and the windows' records.
void Reset();
// The calls that start with `prefix`, in order.
std::vector<std::string> CallsStartingWith(const std::string& prefix);

std::u16string Fold(const std::u16string& text);
// "0x" and eight hex digits, as the recorded calls write numbers.
std::string Hex(uint32_t v);

// The core's window with recording stubs for its native half: the rules the unit tests meet are
// the ones every backend runs.
class FakeWindow : public plat::core::WindowCore {
 public:
  FakeWindow(const plat::WindowParams& params, plat::WindowHandler* handler);
  ~FakeWindow() override;

  void Show(plat::ShowCommand command) override;
  bool IsVisible() const override { return m_visible; }
  bool IsMinimised() const override { return m_minimized; }
  void Move(const plat::Rect& rect, bool repaint) override;
  void SetPosition(int x, int y) override;
  plat::Rect GetRect() const override { return m_rect; }
  void SetTitle(const std::u16string& title) override;
  std::u16string GetTitle() const override { return m_title; }
  void SetSize(int width, int height, bool raise) override;
  void Invalidate() override;
  void InvalidateArea(const plat::Rect& area, bool erase) override;
  void Enable(bool enabled) override;
  bool IsEnabled() const override { return m_enabled; }
  void Focus() override;
  void SetCapture() override;
  void ReleaseCapture() override;
  bool HasCapture() const override { return m_capture; }
  bool TrackMouse(int hoverMs) override;
  void SetFont(const plat::Font* font, bool redraw) override;
  void NotifyParentCommand() override;
  plat::Rect GetClientRect() const override;
  void SetCursor(plat::CursorKind cursor) override;
  void BeginMoveDrag(plat::Point client) override;
  void SetIcon(int iconResource) override;
  void MakeTopLevel() override;
  void ShowInTaskbar() override;
  void Raise() override;
  void MakeLayered() override;
  bool UpdateLayered(const plat::Surface& surface) override;
  void SetHotkey(uint16_t word) override;
  uint16_t GetHotkey() const override { return m_hotkey; }
  void SetFullscreen(bool fullscreen) override;
  bool IsFullscreen() const override { return m_fullscreen; }

  bool IsMaximized() const { return m_maximized; }
  bool IsTopLevel() const { return m_topLevel; }
  plat::CursorKind Cursor() const { return m_cursor; }
  // A press of a global hotkey registered to this window, as the desktop delivers it.
  void Hotkey(int id);
  // The desktop takes the pointer from the window holding the capture (another window's grab,
  // the window manager's); OnCaptureLost when it held it.
  void LoseCapture();
  // Changes of the window by the user or the window manager, with their events.
  void UserMove(const plat::Rect& rect);

  const std::u16string& title() const { return m_title; }
  const plat::Font* font() const { return m_font; }
  // What the window system does to paint the window: the handler paints onto a FakeCanvas.
  void Paint();
  // A label's colour request as the window system makes it before painting.
  const plat::Brush* AskColors(plat::ControlColors* colors);
  // Delivers a mouse event to the handler, as the window system would.
  void Mouse(plat::MouseKind kind, int x, int y);

 protected:
  void NativeShow(plat::ShowCommand command) override;
  void NativeDropCapture() override { m_capture = false; }
  void NativeEnable(bool enabled) override { m_enabled = enabled; }

 private:
  plat::Rect m_rect;
  std::u16string m_title;
  bool m_visible;
  bool m_minimized = false;
  bool m_enabled = true;
  bool m_capture = false;
  bool m_maximized = false;
  bool m_topLevel = false;
  plat::Rect m_normalRect;  // where a restore puts a maximized window back
  plat::CursorKind m_cursor = plat::CursorKind::kArrow;
  uint16_t m_hotkey = 0;
  const plat::Font* m_font = nullptr;
  bool m_fullscreen = false;
  plat::Rect m_beforeFullscreen;
  bool m_maximizedBeforeFullscreen = false;
  // The window is at `rect` now, in its current state: the core reports what changed.
  void ChangeRect(const plat::Rect& rect);
};

// The global hotkeys registered now: id -> (window id, modifiers << 16 | virtual key); two
// windows may each hold the same id.
struct RegisteredHotkey {
  int windowId = 0;
  uint32_t combination = 0;
};
std::multimap<int, RegisteredHotkey>& Hotkeys();

// A notification-area icon's mouse event, as the desktop delivers it to the icon's owner;
// false when no icon with that id exists.
bool TrayMouse(int iconId, plat::MouseKind kind);
// The icons added and not yet removed: id -> tooltip. A tray shows them while trayShown holds.
std::map<int, std::u16string>& TrayIcons();
// A tray comes up (true) or goes away (false), as a panel that starts late or restarts: every
// icon's IsShown follows, and each change is reported to the icon's owner.
void ShowTray(bool shown);

// Another start of the program asks this copy for its window, as the desktop delivers it from
// the event loop: false when the program listens for none (OnAnotherStart).
bool AnotherStart();

// Whether the innermost modal run of `window` has been ended (EndModal or QuitProgram); the
// test's onModal keeps the run going until then.
bool ModalEnded(const plat::Window& window);
// The same for the innermost open message box.
bool MessageBoxEnded();

// The live windows, oldest first.
std::vector<FakeWindow*>& Windows();
FakeWindow* FindWindow(int id);

}  // namespace fake
