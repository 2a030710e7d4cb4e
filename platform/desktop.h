// The desktop beyond the program's own windows: a global hotkey, a notification-area icon and
// the web engine's stored data. Each backend implements these in its own folder.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

class Window;

// Modifiers of a global hotkey, numbered as RegisterHotKey takes them.
enum HotkeyModifier : uint32_t { kModAlt = 0x0001, kModControl = 0x0002, kModShift = 0x0004 };

// Registers a combination of `modifiers` and the Windows virtual key `virtualKey` for the whole
// desktop: each press raises OnHotkey(id) on `window`'s handler, whichever program has the
// focus. False when the combination is taken (by another program or the system) or unknown;
// nothing is reported. Registering an id again without unregistering it fails, as on Windows.
bool RegisterHotkey(Window& window, int id, uint32_t modifiers, uint32_t virtualKey);
// Releases the combination registered under `id`; nothing when there is none.
void UnregisterHotkey(Window& window, int id);

// An icon in the desktop's notification area (the system tray), with a tooltip, for as long as
// the object lives; destroying it removes the icon. Its mouse events go to the owner's handler as
// OnTrayMouse(id, kind): a press on it reports what the same press reports on Windows, whatever
// kind of tray shows it. The desktop may have no tray when the icon is added and get one later
// (its panel starts after the program, or restarts), or lose it: the icon then goes into the new
// tray by itself. IsShown says whether a tray shows it now, where the player can press it, and
// every change of that is reported to the owner's handler as OnTrayIconShown(id, shown). Never
// more than one icon of the object is shown at a time.
class TrayIcon {
 public:
  // Null when the desktop refuses the icon for good; `iconResource` is the program's icon
  // resource (128).
  static std::unique_ptr<TrayIcon> Add(Window& owner, int id, int iconResource, const std::u16string& tooltip);
  virtual ~TrayIcon() = default;
  virtual bool IsShown() const = 0;
};

// Silences every sound of the program's pages, or gives it back as the pages left it: a hidden
// game must not give the player away. Pages opened while it holds start silent. Windows: the
// process's own audio session (the browser control plays in the program's process); engines of
// our own: each web view's mute.
void MuteProgram(bool muted);

// The Internet Options clean-up with the parameter 2 (cookies), started hidden and not waited
// for; on engines of our own, the program's cookies, disk and memory caches of every web view.
void ClearInternetCache();

}  // namespace plat
