// GTK backend: the per-user key store kept in one file under the user's config folder.
#pragma once
#include <string>

namespace plat {
namespace gtk {

// $XDG_CONFIG_HOME/velmora/settings (or ~/.config/velmora/settings).
std::string SettingsFilePath();

// Called after the new contents are on disk and before they replace the old file; tests use it
// to end the process at the worst moment.
extern void (*g_settingsBeforeReplace)();

}  // namespace gtk
}  // namespace plat
