// The window rules every backend shares; see window_core.h.
#include "platform/core/window_core.h"

#include <algorithm>
#include <set>

namespace plat {
namespace core {

namespace {
// The core's lists are never destroyed: windows and registrations may outlive the statics of the
// program's end, and a backend's release may need its own.
std::set<const Window*>& LiveWindows() {
  static auto* windows = new std::set<const Window*>;
  return *windows;
}
}  // namespace

WindowCore::WindowCore(const WindowParams& params, WindowHandler* handler)
    : m_params(params), m_handler(handler) {
  m_reported.rect = params.rect;
  LiveWindows().insert(this);
}

namespace {
void ForgetEndsOf(const Window* window);
void ReleaseHotkeysOf(const Window* window);
}  // namespace

WindowCore::~WindowCore() {
  LiveWindows().erase(this);
  ForgetEndsOf(this);
  ReleaseHotkeysOf(this);
}

void WindowCore::Going() { LiveWindows().erase(this); }

bool WindowCore::Alive(const Window* window) { return window && LiveWindows().count(window) != 0; }

WindowCore* WindowCore::TopLevel() {
  WindowCore* w = this;
  while (w && !w->IsDialog()) w = static_cast<WindowCore*>(w->m_params.parent);
  return w;
}

WindowCore* WindowCore::ModalOwner() {
  auto* parent = static_cast<WindowCore*>(m_params.parent);
  if (!IsDialog() || !Alive(parent)) return nullptr;
  return parent->TopLevel();
}

void WindowCore::Show(ShowCommand command) {
  if (command == ShowCommand::kHide && HasCapture()) {
    NativeDropCapture();
    CaptureLost();
  }
  NativeShow(command);
}

void WindowCore::Enable(bool enabled) {
  bool changed = enabled != IsEnabled();
  NativeEnable(enabled);
  if (changed) EnableChanged(enabled);
}

void WindowCore::EnableChanged(bool enabled) {
  if (m_handler) m_handler->OnEnable(enabled);
}

void WindowCore::CaptureLost() {
  if (m_handler) m_handler->OnCaptureLost();
}

void WindowCore::Report(const Placement& now, bool sizeIsNews) {
  Placement old = m_reported;
  if (now.minimized) {
    m_reported.minimized = true;
    if (!old.minimized && m_handler) m_handler->OnSize(SizeType::kMinimized, 0, 0);
    return;
  }
  m_reported = now;
  if (!m_handler) return;
  if (now.rect.x != old.rect.x || now.rect.y != old.rect.y) m_handler->OnMove(now.rect.x, now.rect.y);
  if (!m_handler) return;
  bool becameMaximized = now.maximized && (!old.maximized || old.minimized);
  // Coming back from the taskbar is a change of size too: the minimized window had none.
  bool sized = old.minimized || now.maximized != old.maximized || now.rect.width != old.rect.width ||
               now.rect.height != old.rect.height || now.clientWidth != old.clientWidth ||
               now.clientHeight != old.clientHeight || sizeIsNews;
  if (sized)
    m_handler->OnSize(becameMaximized ? SizeType::kMaximized : SizeType::kRestored, now.rect.width, now.rect.height);
}

namespace {
long long Overlap(const Rect& a, const Rect& b) {
  long long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  long long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// The square of the distance from `r`'s centre to the nearest point of `m`.
long long Distance(const Rect& r, const Rect& m) {
  long long cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  long long dx = cx < m.x ? m.x - cx : cx >= m.x + m.width ? cx - (m.x + m.width - 1) : 0;
  long long dy = cy < m.y ? m.y - cy : cy >= m.y + m.height ? cy - (m.y + m.height - 1) : 0;
  return dx * dx + dy * dy;
}
}  // namespace

size_t MonitorOf(const Rect& rect, const std::vector<Rect>& screens) {
  size_t best = 0;
  for (size_t i = 1; i < screens.size(); ++i)
    if (Overlap(rect, screens[i]) > Overlap(rect, screens[best])) best = i;
  if (screens.empty() || Overlap(rect, screens[best]) > 0) return best;
  for (size_t i = 1; i < screens.size(); ++i)
    if (Distance(rect, screens[i]) < Distance(rect, screens[best])) best = i;
  return best;
}

void ShowForFront(Window& window) { window.Show(window.IsMinimised() ? ShowCommand::kRestore : ShowCommand::kShow); }

// The modal runs.

namespace {
struct Run {
  const Window* window;
  ModalLoop* loop;
  bool ended;
  int code;
};
struct Runs {
  std::vector<Run*> stack;
  // Ends asked for before their dialog's run began, by dialog.
  std::vector<std::pair<const Window*, int>> pendingEnds;
  bool quitting = false;  // from QuitRuns until the outermost run has returned
};
Runs& TheRuns() {
  static auto* runs = new Runs;
  return *runs;
}

void StopInnermostIfEnded() {
  auto& stack = TheRuns().stack;
  if (!stack.empty() && stack.back()->ended) stack.back()->loop->Stop();
}
}  // namespace

int RunModal(const Window* window, WindowCore* owner, ModalLoop& loop) {
  Runs& runs = TheRuns();
  if (window) {
    auto pending = std::find_if(runs.pendingEnds.begin(), runs.pendingEnds.end(),
                                [window](const std::pair<const Window*, int>& end) { return end.first == window; });
    if (pending != runs.pendingEnds.end()) {
      int code = pending->second;
      runs.pendingEnds.erase(pending);
      return code;
    }
  }
  if (runs.quitting) {
    if (runs.stack.empty()) runs.quitting = false;
    return -1;
  }
  bool disabled = owner && owner->IsEnabled();
  if (disabled) owner->Enable(false);
  Run run{window, &loop, false, 0};
  runs.stack.push_back(&run);
  int own = loop.Spin();
  runs.stack.erase(std::find(runs.stack.begin(), runs.stack.end(), &run));
  if (runs.stack.empty()) runs.quitting = false;
  // The owner takes input again before the dialog goes, so that activation returns to it.
  if (disabled && WindowCore::Alive(owner)) owner->Enable(true);
  // An outer run that was ended while this one ran ends now.
  StopInnermostIfEnded();
  return run.ended ? run.code : own;
}

namespace {
// Ends the innermost open run that `matches`; false when there is none.
template <typename Matches>
bool EndInnermost(Matches matches, int code) {
  Runs& runs = TheRuns();
  for (auto it = runs.stack.rbegin(); it != runs.stack.rend(); ++it) {
    Run& run = **it;
    if (!matches(run) || run.ended) continue;
    run.ended = true;
    run.code = code;
    if (&run == runs.stack.back()) run.loop->Stop();
    return true;
  }
  return false;
}
}  // namespace

void EndRun(ModalLoop& loop, int code) {
  EndInnermost([&loop](const Run& run) { return run.loop == &loop; }, code);
}

void EndModal(const Window& window, int code) {
  Runs& runs = TheRuns();
  auto of = [&window](const Run& run) { return run.window == &window; };
  // A dialog whose runs have all been ended, or a program on its way out, has nothing to end.
  bool running = std::any_of(runs.stack.begin(), runs.stack.end(), [&of](const Run* run) { return of(*run); });
  if (running || runs.quitting) {
    EndInnermost(of, code);
    return;
  }
  for (auto& end : runs.pendingEnds)
    if (end.first == &window) {
      end.second = code;
      return;
    }
  runs.pendingEnds.push_back({&window, code});
}

void QuitRuns() {
  Runs& runs = TheRuns();
  runs.quitting = true;
  runs.pendingEnds.clear();
  for (auto it = runs.stack.rbegin(); it != runs.stack.rend(); ++it) {
    Run& run = **it;
    if (run.ended) continue;
    run.ended = true;
    run.code = -1;
  }
  StopInnermostIfEnded();
}

bool RunEnded(const Window* window) {
  auto& stack = TheRuns().stack;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if ((*it)->window == window) return (*it)->ended;
  return false;
}

void ResetRuns() { TheRuns() = Runs(); }

namespace {
// A window that goes before its run began takes its end with it.
void ForgetEndsOf(const Window* window) {
  auto& ends = TheRuns().pendingEnds;
  ends.erase(std::remove_if(ends.begin(), ends.end(),
                            [window](const std::pair<const Window*, int>& end) { return end.first == window; }),
             ends.end());
}
}  // namespace

// The global hotkeys.

namespace {
std::vector<HotkeyRegistration>& Registrations() {
  static auto* registrations = new std::vector<HotkeyRegistration>;
  return *registrations;
}

// Released one at a time, each out of the list first: a backend's release may look at it.
void ReleaseHotkeysOf(const Window* window) {
  auto& all = Registrations();
  for (auto it = all.begin(); it != all.end();) {
    if (it->window != window) {
      ++it;
      continue;
    }
    std::unique_ptr<NativeHotkey> native = std::move(it->native);
    it = all.erase(it);
    native.reset();
  }
}
}  // namespace

const std::vector<HotkeyRegistration>& Hotkeys() { return Registrations(); }

bool RegisterHotkey(Window& window, int id, uint32_t modifiers, uint32_t virtualKey, GrabHotkey grab) {
  for (const HotkeyRegistration& r : Registrations()) {
    if (r.window == &window && r.id == id) return false;
    // One combination belongs to one registration, whichever window holds it.
    if (r.modifiers == modifiers && r.virtualKey == virtualKey) return false;
  }
  std::unique_ptr<NativeHotkey> native = grab(window, id, modifiers, virtualKey);
  if (!native) return false;
  Registrations().push_back({&window, id, modifiers, virtualKey, std::move(native)});
  return true;
}

void UnregisterHotkey(Window& window, int id) {
  auto& all = Registrations();
  auto it = std::find_if(all.begin(), all.end(),
                         [&](const HotkeyRegistration& r) { return r.window == &window && r.id == id; });
  if (it == all.end()) return;
  std::unique_ptr<NativeHotkey> native = std::move(it->native);
  all.erase(it);
}

void DropHotkey(const NativeHotkey* hotkey) {
  auto& all = Registrations();
  auto it = std::find_if(all.begin(), all.end(), [&](const HotkeyRegistration& r) { return r.native.get() == hotkey; });
  if (it == all.end()) return;
  std::unique_ptr<NativeHotkey> native = std::move(it->native);
  all.erase(it);
}

void ResetHotkeys() {
  std::vector<HotkeyRegistration> gone;
  gone.swap(Registrations());
}

void TrayShown::Set(bool shown) {
  if (shown == m_shown) return;
  m_shown = shown;
  if (!WindowCore::Alive(m_owner)) return;
  if (WindowHandler* handler = static_cast<WindowCore*>(m_owner)->handler()) handler->OnTrayIconShown(m_id, shown);
}

}  // namespace core
}  // namespace plat
