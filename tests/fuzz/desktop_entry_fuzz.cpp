// A desktop entry names the program copy, whose file name is the user's to choose: whatever it
// holds, a desktop that reads the entry with GLib's own parsers (the key file, then the Exec
// line's quoting, then its field codes) starts exactly the copy, with exactly the arguments the
// entry was given.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gtk/desktop_entry.h"
#include "platform/text.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// What a desktop makes of one argument: %% is a %, and any other field code would be replaced by
// something of the desktop's choosing, which the entry must never hold.
std::string ExpandFieldCodes(const std::string& argument) {
  for (size_t i = 0; i < argument.size(); ++i)
    if (argument[i] == '%') Require(++i < argument.size() && argument[i] == '%');
  return plat::gtk::ExecProgram(argument);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The name as the program holds it: its path reaches the writer through UTF-16, and no path
  // holds a zero byte or a separator inside a file name.
  const std::string name = plat::ToUtf8(plat::FromUtf8(std::string(reinterpret_cast<const char*>(data), size)));
  if (name.empty() || name.find('\0') != std::string::npos || name.find('/') != std::string::npos) return 0;
  const std::string copy = "/home/player/.local/share/TovraGame/" + name;

  for (bool uninstall : {false, true}) {
    std::string exec = plat::gtk::ExecArgument(copy);
    if (uninstall) exec += " " + plat::gtk::ExecArgument("/uninst");
    const std::string entry = "[Desktop Entry]\nType=Application\nName=game\nExec=" + plat::gtk::EntryText(exec) + "\n";
    GKeyFile* file = g_key_file_new();
    Require(g_key_file_load_from_data(file, entry.data(), entry.size(), G_KEY_FILE_NONE, nullptr));
    gchar* line = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr);
    Require(line != nullptr);
    gint argc = 0;
    gchar** argv = nullptr;
    Require(g_shell_parse_argv(line, &argc, &argv, nullptr));
    Require(argc == (uninstall ? 2 : 1));
    Require(ExpandFieldCodes(argv[0]) == copy);
    if (uninstall) Require(ExpandFieldCodes(argv[1]) == "/uninst");
    g_strfreev(argv);
    g_free(line);
    g_key_file_free(file);
  }
  return 0;
}
