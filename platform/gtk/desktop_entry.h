// GTK backend: the text of a desktop entry's values, written so that a desktop reads back what
// was meant (the Desktop Entry rules: the key file's escapes, the Exec line's quoting and field
// codes). Stands on nothing but the C++ library, so a fuzz target can take it alone.
#pragma once
#include <string>

namespace plat {
namespace gtk {

// Text for a string value of a desktop entry: the format's own escapes.
std::string EntryText(const std::string& text);
// One argument of an Exec line: quoted when it holds a reserved or a control character, with
// the characters that stay special inside quotes escaped, and every % doubled so no field code
// can appear.
std::string ExecArgument(const std::string& argument);
// An argument as the Exec line's quoting gave it back (g_shell_parse_argv), with its doubled %
// made single again, as a desktop does before it starts the program.
std::string ExecProgram(const std::string& parsed);

}  // namespace gtk
}  // namespace plat
