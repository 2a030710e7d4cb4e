// GTK backend: whether a folder in the user's home is the user's own. A folder that another user
// made, or may write to, can hold links and files of theirs under the names the program writes
// and runs, so the program uses none of it. Stands on POSIX only.
#pragma once
#include <string>

namespace plat {
namespace gtk {

// `path` is a folder (itself, not a link to one) that belongs to this user and that neither its
// group nor anyone else may write to.
bool IsOwnFolder(const std::string& path);

}  // namespace gtk
}  // namespace plat
