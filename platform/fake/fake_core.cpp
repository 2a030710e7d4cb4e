// Fake platform: process, shell, message boxes, modal runs and windows.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <sstream>

#include "platform/dialog_units.h"
#include "platform/fake/fake.h"
#include "platform/desktop.h"
#include "platform/graphics.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/text.h"

namespace fake {

// Holds the one state that the tests set and the platform functions below read. Being a
// function-local static, it is built on first use, and Reset assigns a fresh State into the same
// object, so a reference to the whole state stays good, while one into a container inside it does
// not.
State& GetState() {
  static State state;
  return state;
}

// The record, in order of happening. The functions below add their line before they act, so
// whatever a handler does in response stands after the call that caused it.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Raw pointers without ownership, in order of creation: the constructor of FakeWindow adds the
// window and its destructor takes it out. Reset leaves this list alone.
std::vector<FakeWindow*>& Windows() {
  static std::vector<FakeWindow*> windows;
  return windows;
}

namespace {
// Declared early because Reset clears it, and defined further down in the same unnamed namespace.
std::function<void()>& AnotherStartHandler();
}  // namespace

// Puts the fake back to its starting state between tests. Pictures, fonts, brushes and surfaces
// should be destroyed before this, since their destructors count down in the State that is
// replaced here. The misuse reporter survives a Reset.
void Reset() {
  // What the last test left to its loop goes before the state it may still touch.
  plat::RunPostedTasks();
  GetState() = State();
  Calls().clear();
  plat::core::ResetRuns();
  plat::core::ResetHotkeys();
  // After the core's own reset, because a FakeHotkey erases its entry through a stored iterator,
  // and clearing the map first would leave that iterator dangling.
  Hotkeys().clear();
  AnotherStartHandler() = nullptr;
}

namespace {
// An empty function means that nobody listens; ReportMisuse then ends the process.
std::function<void(const std::string&)>& MisuseReporter() {
  static std::function<void(const std::string&)> reporter;
  return reporter;
}
}  // namespace

void SetMisuseReporter(std::function<void(const std::string&)> reporter) { MisuseReporter() = std::move(reporter); }

// With a reporter set, this returns and the caller carries on, so code after a call must cope with
// that. Without one, it prints to stderr and aborts, which runs no destructors.
void ReportMisuse(const std::string& what) {
  Calls().push_back("Misuse " + what);
  if (MisuseReporter()) {
    MisuseReporter()(what);
    return;
  }
  std::fprintf(stderr, "fake platform misused: %s\n", what.c_str());
  std::abort();
}

// Returns copies in recorded order. The match is purely textual: "Window.Move id=1" also finds the
// lines of window 12, so end the prefix with a space where more text follows the id. An empty
// prefix returns the whole record.
std::vector<std::string> CallsStartingWith(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& call : Calls())
    if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
  return out;
}

// Lowers only A to Z and keeps the length; letters outside ASCII stay as they are, so two texts
// differing in the case of such a letter still differ after folding.
std::u16string Fold(const std::u16string& text) {
  std::u16string out = text;
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

// Searches dialogs and controls alike. Where several live windows share an id, the one created
// first wins; null means that none is alive with it.
FakeWindow* FindWindow(int id) {
  for (FakeWindow* w : Windows())
    if (w->Id() == id) return w;
  return nullptr;
}

// Pads to eight digits, so 0x41 gives "0x00000041". That is ten characters and the terminator,
// which fit the buffer for any 32-bit value.
std::string Hex(uint32_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08x", v);
  return buffer;
}

namespace {
std::string RectText(const plat::Rect& r) {
  std::ostringstream s;
  s << r.x << "," << r.y << " " << r.width << "x" << r.height;
  return s.str();
}

// The monitor holding the largest part of `rect`, or the nearest; the primary on a tie.
State::Monitor MonitorOf(const plat::Rect& rect) {
  // The primary monitor goes first, so that it has index 0. The list of screens is built in the
  // same order, because the index the core returns is used on this list.
  std::vector<State::Monitor> all{{GetState().screen, GetState().workArea}};
  all.insert(all.end(), GetState().otherMonitors.begin(), GetState().otherMonitors.end());
  std::vector<plat::Rect> screens;
  for (const State::Monitor& m : all) screens.push_back(m.screen);
  return all[plat::core::MonitorOf(rect, screens)];
}

std::function<void()>& AnotherStartHandler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace

// Plays a second start of the program: runs the handler given to OnAnotherStart at once, on this
// thread. False tells the test that none was set.
bool AnotherStart() {
  if (!AnotherStartHandler()) return false;
  AnotherStartHandler()();
  return true;
}

// Records and lists the window but does not tell the handler. Window::Create calls OnCreate after
// construction, when the handler can be given a complete object.
FakeWindow::FakeWindow(const plat::WindowParams& params, plat::WindowHandler* handler)
    : WindowCore(params, handler), m_rect(params.rect), m_title(params.title), m_visible(params.visible) {
  // Indexed by the numeric value of the kind, so the names must stay in the order of
  // plat::WindowKind, and a new kind needs a name here.
  const char* kinds[] = {"dialog", "child", "input-only", "label", "push-button", "hotkey-field"};
  Calls().push_back(std::string("Window.Create ") + kinds[int(params.kind)] + " id=" +
                    std::to_string(params.id) + " " + RectText(params.rect) +
                    (params.reportsClicks ? " notify" : "") + (params.defaultButton ? " default" : "") +
                    (params.frame ? " frame" : "") + (params.keysToPage ? " keys-to-page" : ""));
  m_normalRect = m_rect;
  Windows().push_back(this);
}

// The order matters: the handler hears OnDestroy while the window is still in Windows(), so
// FindWindow can still find it then. Only afterwards is the handler dropped and the window taken
// off the list.
FakeWindow::~FakeWindow() {
  Going();
  Calls().push_back("Window.Destroy id=" + std::to_string(m_params.id));
  if (handler()) handler()->OnDestroy();
  DropHandler();
  auto& all = Windows();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// A dialog without a frame maximizes over the whole screen of its monitor, as a popup does on
// Windows; the program moves it onto the work area itself.
void FakeWindow::Show(plat::ShowCommand command) {
  Calls().push_back("Window.Show id=" + std::to_string(m_params.id) + " " +
                    std::to_string(int(command)));
  WindowCore::Show(command);
}

// Visibility changes for any kind of window, but only dialogs have a placement. The flags are set
// before ChangeRect in each case, because ChangeRect reports them together with the rectangle.
void FakeWindow::NativeShow(plat::ShowCommand command) {
  using plat::ShowCommand;
  m_visible = command != ShowCommand::kHide;
  if (!IsDialog()) return;
  switch (command) {
    case ShowCommand::kShowMaximized:
      // Maximizing twice must not save the screen's rectangle as the normal one. A dialog at
      // 100,100 400x300 keeps that rectangle through a second maximize and returns to it on
      // restore.
      if (!m_maximized) m_normalRect = m_rect;
      m_minimized = false;
      m_maximized = true;
      ChangeRect(MonitorOf(m_rect).screen);
      break;
    case ShowCommand::kShowNormal:
    case ShowCommand::kRestore:
      // A minimized window comes back as it was before, maximized or not.
      if (m_minimized) {
        // Minimizing changed neither m_rect nor m_maximized, so clearing the flag is enough. A
        // maximized dialog that was minimized comes back maximized, and a second restore then
        // brings it to m_normalRect.
        m_minimized = false;
        ChangeRect(m_rect);
      } else if (m_maximized) {
        m_maximized = false;
        ChangeRect(m_normalRect);
      }
      break;
    case ShowCommand::kMinimize:
      m_minimized = true;
      // The rectangle stays the one before minimizing; the call is there to report the new flag.
      ChangeRect(m_rect);
      break;
    default:
      break;
  }
}

// The common way for moves, resizes and state changes to take effect. It reports even when the
// rectangle is unchanged, and it reads m_minimized and m_maximized, so callers must update those
// first.
void FakeWindow::ChangeRect(const plat::Rect& rect) {
  m_rect = rect;
  plat::core::Placement now;
  now.rect = rect;
  now.minimized = m_minimized;
  now.maximized = m_maximized;
  Report(now);
}

void FakeWindow::Move(const plat::Rect& rect, bool repaint) {
  Calls().push_back("Window.Move id=" + std::to_string(m_params.id) + " " + RectText(rect) +
                    (repaint ? " repaint" : ""));
  ChangeRect(rect);
}

// Only a framed dialog loses space to its border and caption. With a border of 8 and a caption of
// 31, a 400x300 window has a client area of 384x253. A window smaller than its frame gives 0, not
// a negative size.
plat::Rect FakeWindow::GetClientRect() const {
  if (m_params.kind != plat::WindowKind::kDialog || !m_params.frame) return {0, 0, m_rect.width, m_rect.height};
  const State& state = GetState();
  return {0, 0, std::max(m_rect.width - 2 * state.frameBorder, 0),
          std::max(m_rect.height - 2 * state.frameBorder - state.frameCaption, 0)};
}

// A move by the user's hand: it takes the same path as Move but leaves no line, since the record
// holds what the program called.
void FakeWindow::UserMove(const plat::Rect& rect) { ChangeRect(rect); }

void FakeWindow::SetPosition(int x, int y) {
  Calls().push_back("Window.SetPosition id=" + std::to_string(m_params.id) + " " +
                    std::to_string(x) + "," + std::to_string(y));
  ChangeRect({x, y, m_rect.width, m_rect.height});
}

void FakeWindow::SetTitle(const std::u16string& title) {
  Calls().push_back("Window.SetTitle id=" + std::to_string(m_params.id) + " " + plat::ToUtf8(title));
  m_title = title;
}

// Keeps the position. The raise flag is only recorded, as the fake keeps no stacking order.
void FakeWindow::SetSize(int width, int height, bool raise) {
  Calls().push_back("Window.SetSize id=" + std::to_string(m_params.id) + " " + std::to_string(width) + "x" +
                    std::to_string(height) + (raise ? " raise" : ""));
  ChangeRect({m_rect.x, m_rect.y, width, height});
}

// Marks nothing for later and paints nothing; a test calls Paint itself when it wants the handler
// to draw.
void FakeWindow::InvalidateArea(const plat::Rect& area, bool erase) {
  Calls().push_back("Window.InvalidateArea id=" + std::to_string(m_params.id) + " " + RectText(area) +
                    (erase ? " erase" : ""));
}

// Only one window holds the capture, so all others lose it here. The loop walks the live list, so
// a reaction to CaptureLost must not create or destroy windows.
void FakeWindow::SetCapture() {
  Calls().push_back("Window.SetCapture id=" + std::to_string(m_params.id));
  m_capture = true;
  for (FakeWindow* w : Windows())
    if (w != this) w->LoseCapture();
}

void FakeWindow::LoseCapture() {
  if (!m_capture) return;
  // Cleared before CaptureLost, so that code reacting to the loss already finds the capture gone
  // and a nested LoseCapture does nothing.
  m_capture = false;
  CaptureLost();
}

// A release by the program itself does not go through CaptureLost; only a capture taken away by
// another window does.
void FakeWindow::ReleaseCapture() {
  Calls().push_back("Window.ReleaseCapture id=" + std::to_string(m_params.id));
  m_capture = false;
}

// Starts no timer. Hover and leave events come from the test through Mouse, and trackMouseFails
// makes the request fail.
bool FakeWindow::TrackMouse(int hoverMs) {
  Calls().push_back("Window.TrackMouse id=" + std::to_string(m_params.id) + " " + std::to_string(hoverMs));
  return !GetState().trackMouseFails;
}

// Keeps the pointer without owning the font, so the font must live as long as the window may use
// it. A null font is recorded as #0.
void FakeWindow::SetFont(const plat::Font* font, bool redraw) {
  Calls().push_back("Window.SetFont id=" + std::to_string(m_params.id) + " #" + std::to_string(SerialOf(font)) +
                    (redraw ? " redraw" : ""));
  m_font = font;
}

// The canvas lives only for this call, so a handler must not keep a reference to it. What it draws
// goes into the record after the Paint line.
void FakeWindow::Paint() {
  Calls().push_back("Window.Paint id=" + std::to_string(m_params.id));
  FakeCanvas canvas;
  if (handler()) handler()->OnPaint(canvas);
}

// Null means either that there is no handler or that the handler chose no brush. With a handler,
// colors must not be null.
const plat::Brush* FakeWindow::AskColors(plat::ControlColors* colors) {
  return handler() ? handler()->OnControlColor(*colors) : nullptr;
}

// Sends one mouse event from the test to the handler. The coordinates are passed on unchanged,
// even when a dialog further up translates the kind.
void FakeWindow::Mouse(plat::MouseKind kind, int x, int y) {
  if (!handler() || !m_enabled) return;  // a disabled window gets no mouse input
  // Moves, leaves and hovers skip the translation; the remaining kinds go through it.
  if (kind != plat::MouseKind::kMove && kind != plat::MouseKind::kLeave && kind != plat::MouseKind::kHover) {
    // The top-level dialog around this window sees the button event first.
    const FakeWindow* top = this;
    // Climbs to the nearest dialog, or to the outermost window if there is none. A dialog stops at
    // itself and translates its own events.
    while (top->m_params.kind != plat::WindowKind::kDialog && top->m_params.parent)
      top = static_cast<const FakeWindow*>(top->m_params.parent);
    if (top->handler()) kind = top->handler()->TranslateMouse(kind);
  }
  plat::MouseEvent event;
  event.kind = kind;
  event.x = x;
  event.y = y;
  handler()->OnMouse(event);
}

void FakeWindow::Invalidate() { Calls().push_back("Window.Invalidate id=" + std::to_string(m_params.id)); }

void FakeWindow::Enable(bool enabled) {
  Calls().push_back("Window.Enable id=" + std::to_string(m_params.id) + " " + (enabled ? "1" : "0"));
  WindowCore::Enable(enabled);
}

void FakeWindow::Focus() { Calls().push_back("Window.Focus id=" + std::to_string(m_params.id)); }

// The command goes to the direct parent only, with this window's id. Without a parent or a handler
// there, the recorded line is all that happens.
void FakeWindow::NotifyParentCommand() {
  Calls().push_back("Window.Command id=" + std::to_string(m_params.id));
  auto* parent = static_cast<FakeWindow*>(m_params.parent);
  if (parent && parent->handler()) parent->handler()->OnCommand(m_params.id);
}

void FakeWindow::SetCursor(plat::CursorKind cursor) {
  // Indexed by the numeric value of the cursor, so the names must follow the order of
  // plat::CursorKind.
  const char* names[] = {"arrow", "size-we", "size-ns", "size-nwse", "size-nesw"};
  Calls().push_back("Window.SetCursor id=" + std::to_string(m_params.id) + " " + names[int(cursor)]);
  m_cursor = cursor;
}

// Only recorded: the window does not move until the test calls UserMove.
void FakeWindow::BeginMoveDrag(plat::Point client) {
  Calls().push_back("Window.BeginMoveDrag id=" + std::to_string(m_params.id) + " " + std::to_string(client.x) +
                    "," + std::to_string(client.y));
}

void FakeWindow::SetIcon(int iconResource) {
  Calls().push_back("Window.SetIcon id=" + std::to_string(m_params.id) + " " + std::to_string(iconResource));
}

void FakeWindow::MakeTopLevel() {
  Calls().push_back("Window.MakeTopLevel id=" + std::to_string(m_params.id));
  m_topLevel = true;
}

void FakeWindow::ShowInTaskbar() { Calls().push_back("Window.ShowInTaskbar id=" + std::to_string(m_params.id)); }
void FakeWindow::Raise() { Calls().push_back("Window.Raise id=" + std::to_string(m_params.id)); }
void FakeWindow::MakeLayered() { Calls().push_back("Window.MakeLayered id=" + std::to_string(m_params.id)); }

// Reports success and keeps nothing of the surface but its size in the record.
bool FakeWindow::UpdateLayered(const plat::Surface& surface) {
  Calls().push_back("Window.UpdateLayered id=" + std::to_string(m_params.id) + " " +
                    std::to_string(surface.Width()) + "x" + std::to_string(surface.Height()));
  return true;
}

void FakeWindow::SetHotkey(uint16_t word) {
  Calls().push_back("Window.SetHotkey id=" + std::to_string(m_params.id) + " " + Hex(word));
  m_hotkey = word;
}

void FakeWindow::SetFullscreen(bool fullscreen) {
  Calls().push_back("Window.SetFullscreen id=" + std::to_string(m_params.id) + (fullscreen ? " on" : " off"));
  // A repeated "on" must stop here, or the screen's rectangle would be saved as the one to return
  // to.
  if (fullscreen == m_fullscreen) return;
  m_fullscreen = fullscreen;
  if (fullscreen) {
    // Rectangle and maximized flag are saved before either changes. While fullscreen, the window
    // reports itself as not maximized.
    m_beforeFullscreen = m_rect;
    m_maximizedBeforeFullscreen = m_maximized;
    m_maximized = false;
    ChangeRect(GetState().screen);
    return;
  }
  // The flag goes back before ChangeRect, so that the report shows the old rectangle and the old
  // state together.
  m_maximized = m_maximizedBeforeFullscreen;
  ChangeRect(m_beforeFullscreen);
}

// Plays a key press. The id goes straight to the handler, with no check that it is registered.
void FakeWindow::Hotkey(int id) {
  if (handler()) handler()->OnHotkey(id);
}

// Keyed by hotkey id, and a multimap because two windows may use the same id. Its iterators stay
// valid while other entries come and go, which FakeHotkey relies on.
std::multimap<int, RegisteredHotkey>& Hotkeys() {
  static std::multimap<int, RegisteredHotkey> hotkeys;
  return hotkeys;
}

// The tooltips of the icons now in the tray, for tests to read. Add fills in an entry and the
// icon's destructor removes it.
std::map<int, std::u16string>& TrayIcons() {
  static std::map<int, std::u16string> icons;
  return icons;
}

namespace {
class FakeTrayIcon;
// Finds the icon object for an id, so that TrayMouse and ShowTray can reach it. The pointers own
// nothing; each icon enters and removes itself. There is room for one icon per id, so ids must be
// unique among live icons.
std::map<int, FakeTrayIcon*>& LiveTrayIcons() {
  static std::map<int, FakeTrayIcon*> icons;
  return icons;
}

class FakeTrayIcon : public plat::TrayIcon {
 public:
  FakeTrayIcon(plat::Window& owner, int id) : m_owner(owner), m_id(id), m_shown(owner, id, GetState().trayShown) {
    LiveTrayIcons()[id] = this;
  }
  ~FakeTrayIcon() override {
    Calls().push_back("TrayIcon.Remove id=" + std::to_string(m_id));
    TrayIcons().erase(m_id);
    LiveTrayIcons().erase(m_id);
  }
  bool IsShown() const override { return m_shown.Get(); }
  plat::Window& owner() const { return m_owner; }
  void TrayChanged(bool shown) { m_shown.Set(shown); }

 private:
  // Held by reference, so the owner must outlive the icon: TrayMouse reaches the owner's handler
  // through it.
  plat::Window& m_owner;
  int m_id;
  plat::core::TrayShown m_shown;
};

// A registration's hold on its combination, kept in Hotkeys() for the tests to see.
class FakeHotkey : public plat::core::NativeHotkey {
 public:
  // Inserting into a multimap succeeds even for an equal id, and the returned iterator marks
  // exactly this entry, so the destructor removes no other window's.
  FakeHotkey(int windowId, int id, uint32_t combination)
      : m_entry(Hotkeys().insert({id, {windowId, combination}})) {}
  ~FakeHotkey() override { Hotkeys().erase(m_entry); }

 private:
  std::multimap<int, RegisteredHotkey>::iterator m_entry;
};

// The function that the core is given to take a combination. Null means refused; otherwise the
// returned object holds the combination until it is destroyed.
std::unique_ptr<plat::core::NativeHotkey> GrabHotkey(plat::Window& window, int id, uint32_t modifiers,
                                                     uint32_t virtualKey) {
  // Modifiers go in the upper 16 bits and the key in the lower: modifiers 2 with key 0x41 give
  // 0x00020041. Entries in hotkeysTakenElsewhere must be packed the same way to match.
  uint32_t combination = modifiers << 16 | virtualKey;
  auto& taken = GetState().hotkeysTakenElsewhere;
  if (std::find(taken.begin(), taken.end(), combination) != taken.end()) return nullptr;
  return std::make_unique<FakeHotkey>(window.Id(), id, combination);
}

// The run itself is the test's onModal; without one the run returns at once with 0.
class FakeModalLoop : public plat::core::ModalLoop {
 public:
  explicit FakeModalLoop(plat::Window& window) : m_window(window) {}
  int Spin() override { return GetState().onModal ? GetState().onModal(m_window) : 0; }
  // Nothing to interrupt: Spin is an ordinary call and ends when onModal returns.
  void Stop() override {}

 private:
  plat::Window& m_window;
};

// A box's run is what the user does while it is open.
class FakeBoxLoop : public plat::core::ModalLoop {
 public:
  int Spin() override {
    if (GetState().whileMessageBoxOpen) GetState().whileMessageBoxOpen();
    return 0;
  }
  void Stop() override {}
};
}  // namespace

bool ModalEnded(const plat::Window& window) { return plat::core::RunEnded(&window); }

// A message box has no Window of its own, so ShowMessageBox starts its run with null, and null is
// what is asked about here.
bool MessageBoxEnded() { return plat::core::RunEnded(nullptr); }

// False only if no live icon has this id. An owner without a handler still gives true, though
// nobody hears the event.
bool TrayMouse(int iconId, plat::MouseKind kind) {
  auto it = LiveTrayIcons().find(iconId);
  if (it == LiveTrayIcons().end()) return false;
  auto& owner = static_cast<FakeWindow&>(it->second->owner());
  if (owner.handler()) owner.handler()->OnTrayMouse(iconId, kind);
  return true;
}

void ShowTray(bool shown) {
  if (GetState().trayShown == shown) return;
  // Set before the icons are told, so that an icon added by a handler during the walk starts with
  // the new value, although its id is not among those collected below.
  GetState().trayShown = shown;
  Calls().push_back(shown ? "Tray.Up" : "Tray.Gone");
  // A handler may remove an icon while it hears of the change.
  std::vector<int> ids;
  for (const auto& entry : LiveTrayIcons()) ids.push_back(entry.first);
  for (int id : ids) {
    auto it = LiveTrayIcons().find(id);
    if (it != LiveTrayIcons().end()) it->second->TrayChanged(shown);
  }
}

}  // namespace fake

namespace plat {

bool RegisterHotkey(Window& window, int id, uint32_t modifiers, uint32_t virtualKey) {
  fake::Calls().push_back("RegisterHotkey window=" + std::to_string(window.Id()) + " id=" + std::to_string(id) +
                          " mod=" + std::to_string(modifiers) + " vk=" + fake::Hex(virtualKey));
  // The core gets GrabHotkey as its way to take the combination. The line above is written even
  // when the registration is then refused.
  return core::RegisterHotkey(window, id, modifiers, virtualKey, fake::GrabHotkey);
}

void UnregisterHotkey(Window& window, int id) {
  fake::Calls().push_back("UnregisterHotkey window=" + std::to_string(window.Id()) + " id=" + std::to_string(id));
  core::UnregisterHotkey(window, id);
}

std::unique_ptr<TrayIcon> TrayIcon::Add(Window& owner, int id, int iconResource, const std::u16string& tooltip) {
  fake::Calls().push_back("TrayIcon.Add owner=" + std::to_string(owner.Id()) + " id=" + std::to_string(id) +
                          " icon=" + std::to_string(iconResource) + " [" + ToUtf8(tooltip) + "]");
  // The attempt is already recorded, but a refused icon leaves no tooltip and no object. Callers
  // must handle null.
  if (fake::GetState().trayRefused) return nullptr;
  fake::TrayIcons()[id] = tooltip;
  return std::make_unique<fake::FakeTrayIcon>(owner, id);
}

void ClearInternetCache() { fake::Calls().push_back("ClearInternetCache"); }
void MuteProgram(bool muted) { fake::Calls().push_back(muted ? "MuteProgram 1" : "MuteProgram 0"); }


std::u16string CommandLine() {
  fake::Calls().push_back("CommandLine");
  return fake::GetState().commandLine;
}

std::u16string ProgramPath() { return fake::GetState().programPath; }

void InitCommonControls() { fake::Calls().push_back("InitCommonControls"); }
void RegisterForRestart() { fake::Calls().push_back("RegisterForRestart"); }
void InitOle() { fake::Calls().push_back("InitOle"); }
void UseNativeLook() { fake::Calls().push_back("UseNativeLook"); }
void ShutdownOle() { fake::Calls().push_back("ShutdownOle"); }
// The clock stands still until a test changes monotonicMs, so waiting code sees time pass only in
// the steps it is given.
uint64_t MonotonicMilliseconds() { return fake::GetState().monotonicMs; }

// At once, between its start and its end in the record, so a test sees which calls it made.
std::unique_ptr<AsideWork> AsideWork::Start(std::function<void()> work) {
  class Done : public AsideWork {
   public:
    void Wait() override { fake::Calls().push_back("AsideWork.Wait"); }
  };
  fake::Calls().push_back("AsideWork.Start");
  // Runs to its end on the calling thread, so Wait has nothing left to wait for. Work that waits
  // for something its caller does after Start would hang here.
  work();
  fake::Calls().push_back("AsideWork.End");
  return std::make_unique<Done>();
}

void OpenInDefaultHandler(const std::u16string& address) {
  fake::Calls().push_back("OpenInDefaultHandler " + ToUtf8(address));
}

// Plays one answer from inputAnswers into the fields, which must not be null. False stands for a
// cancelled box and leaves the fields as they were.
bool ShowInputBox(Window* owner, const std::u16string& text, const std::u16string& caption,
                  std::vector<InputField>* fields) {
  std::string line = "InputBox owner=" + std::to_string(owner ? owner->Id() : 0) + " [" + ToUtf8(text) + "] [" +
                     ToUtf8(caption) + "]";
  for (const InputField& field : *fields)
    line += std::string(" {") + ToUtf8(field.label) + (field.secret ? "*" : "") + "=" + ToUtf8(field.value) + "}";
  fake::Calls().push_back(line);
  // Runs before the queue is read, so the callback may still add the answer for this very box.
  if (fake::GetState().whileMessageBoxOpen) fake::GetState().whileMessageBoxOpen();
  auto& answers = fake::GetState().inputAnswers;
  if (answers.empty()) return false;
  // Copied out first, because pop_front destroys the element. An empty answer is used up too, so
  // the next box gets the next one.
  std::vector<std::u16string> answer = answers.front();
  answers.pop_front();
  if (answer.empty()) return false;  // the player's Cancel
  // The shorter list sets the limit: two answers for three fields leave the third value unchanged,
  // and surplus answers are ignored.
  for (size_t i = 0; i < fields->size() && i < answer.size(); ++i) (*fields)[i].value = answer[i];
  return true;
}

int ShowMessageBox(Window* owner, const std::u16string& text, const std::u16string& caption,
                   MessageButtons buttons) {
  fake::Calls().push_back("MessageBox owner=" + std::to_string(owner ? owner->Id() : 0) + " [" +
                          ToUtf8(text) + "] [" + ToUtf8(caption) + "] " +
                          std::to_string(int(buttons)));
  // The box's loop is a modal run: its owner takes no input while it runs, and QuitProgram ends
  // it with no answer.
  fake::FakeBoxLoop loop;
  // A run that ends with -1 takes no answer from the queue; it stays for the next box.
  if (core::RunModal(nullptr, owner ? static_cast<fake::FakeWindow*>(owner) : nullptr, loop) == -1) return kAnswerNone;
  auto& answers = fake::GetState().messageAnswers;
  // With no answer queued, the box takes the declining choice where there is one: No, then Cancel,
  // and OK otherwise. A queued answer is returned without a check against the buttons.
  if (answers.empty())
    return buttons == MessageButtons::YesNo ? kAnswerNo : buttons == MessageButtons::OkCancel ? kAnswerCancel : kAnswerOk;
  int answer = answers.front();
  answers.pop_front();
  return answer;
}

std::unique_ptr<Window> Window::Create(const WindowParams& params, WindowHandler* handler) {
  auto window = std::make_unique<fake::FakeWindow>(params, handler);
  // A null handler is allowed. OnCreate runs before the caller has the pointer, so a handler must
  // use the window it is given here.
  if (handler) handler->OnCreate(*window);
  return window;
}

// A run that was ended returns the code it was given whatever onModal answers.
int RunModal(Window& window) {
  fake::Calls().push_back("RunModal id=" + std::to_string(window.Id()));
  auto& self = static_cast<fake::FakeWindow&>(window);
  fake::FakeModalLoop loop(window);
  int code = core::RunModal(&window, self.ModalOwner(), loop);
  fake::Calls().push_back("RunModal.End id=" + std::to_string(window.Id()));
  // Tasks posted during the run and still waiting are run before the caller continues, so their
  // calls stand after RunModal.End. The code is already fixed by then.
  RunPostedTasks();
  return code;
}

void EndModal(Window& window, int code) {
  fake::Calls().push_back("EndModal id=" + std::to_string(window.Id()) + " " + std::to_string(code));
  core::EndModal(window, code);
}

void QuitProgram() {
  fake::Calls().push_back("QuitProgram");
  core::QuitRuns();
}

Rect WorkArea() { return fake::GetState().workArea; }

Rect WorkAreaOf(const Window& window) {
  // Depends on where the window is now, unlike WorkArea, which gives the primary monitor's. It is
  // worked out before recording because the line contains the result.
  Rect area = fake::MonitorOf(window.GetRect()).workArea;
  fake::Calls().push_back("WorkAreaOf id=" + std::to_string(window.Id()) + " " + fake::RectText(area));
  return area;
}

void BringToFront(Window& window) {
  fake::Calls().push_back("BringToFront id=" + std::to_string(window.Id()));
  core::ShowForFront(window);
}

// The answer comes from the state alone, so asking again gives the same result until a test
// changes anotherCopyRuns.
bool ClaimOnlyCopy() {
  fake::Calls().push_back("ClaimOnlyCopy");
  return !fake::GetState().anotherCopyRuns;
}

// Keeps one handler: a later call replaces the earlier one, and Reset removes it.
void OnAnotherStart(std::function<void()> handler) {
  fake::Calls().push_back("OnAnotherStart");
  fake::AnotherStartHandler() = std::move(handler);
}

bool ProgramIsActive() { return fake::GetState().programActive; }

void EnableFullWindowDrag() { fake::Calls().push_back("EnableFullWindowDrag"); }

// The base units of "MS Shell Dlg" 9 pt at 96 DPI on Windows, so sizes read as they do there.
Point DialogUnitsToPixels(int x, int y, int fontPoints) {
  // 8 points: the base units of "MS Shell Dlg" 8 pt (Microsoft Sans Serif), 6 x 13.
  if (fontPoints == 8) return {x * 6 / 4, y * 13 / 8};
  // Sizes other than 8 use the 9-point units, 7 x 15. Multiplying first keeps precision and the
  // division cuts off the rest: 100 x 50 units give 175 x 93 pixels here, and 150 x 81 at 8
  // points.
  return {x * 7 / 4, y * 15 / 8};
}

}  // namespace plat
