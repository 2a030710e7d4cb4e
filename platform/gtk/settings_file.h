// GTK backend: the per-user key store kept in one file under the user's config folder.
#pragma once
#include <string>

namespace plat {
namespace gtk {

// $XDG_CONFIG_HOME/velmora/settings (or ~/.config/velmora/settings). Beside it: settings.lock,
// on which every change holds an flock from its read to its replace (waited for a second at
// most, else the change fails), settings.new.<pid> (or .<pid>.<n> when that name is taken), the
// new contents before they replace the file, and settings.unreadable[.<n>], a copy of a file
// that could not be read, made before it is first replaced. Every file is made mode 0600 by the
// call that writes it, never through a link; a folder that is not the user's own is not used.
std::string SettingsFilePath();

// When the store holds no value (its keys, if any, are empty), removes the settings file, its
// lock and the settings folder when nothing else is in it, and says so; a store with a value,
// or a file that cannot be read, stays as it is. The next change makes them again.
bool RemoveSettingsWithoutValues();

// Reads `text` as the settings file is read and writes the store back in the file's own form;
// false when the text is unreadable as a whole. What it writes reads back as the same store.
bool NormaliseSettingsText(const std::string& text, std::string* normalised);

// Called after the new contents are on disk and before they replace the old file; tests use it
// to end the process at the worst moment.
extern void (*g_settingsBeforeReplace)();

}  // namespace gtk
}  // namespace plat
