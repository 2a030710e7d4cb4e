// What installing the program for the user and removing it again ask of the desktop: its special
// folders, files and folders, shortcuts, and the hidden process that deletes the program file once
// the program has ended. Each backend implements these in its own folder.
//
// Windows: the shell, kernel32 and cmd. Linux: XDG folders, POSIX files, .desktop files, /bin/sh.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// The character between a folder and a name in this desktop's paths.
char16_t PathSeparator();

enum class SpecialFolder {
  kLocalAppData,  // per-user program data that does not roam
  kDesktop,       // the user's desktop
  kPrograms,      // the user's programs menu
};
// The folder's path as the desktop gives it (it may end with a separator). False when the
// desktop cannot give it; `path` is then left alone.
bool GetSpecialFolder(SpecialFolder folder, std::u16string* path);

enum class PathKind { kNothing, kFile, kFolder };
PathKind GetPathKind(const std::u16string& path);

// Each reports whether it did what it says; installing ignores most of the answers.
bool CreateFolder(const std::u16string& path);
// Removes the folder only when it is empty.
bool RemoveEmptyFolder(const std::u16string& path);
// Copies `from` to `to` only when nothing exists at `to`: an existing file is never replaced,
// and no half-written copy is ever left under the final name.
bool CopyNewFile(const std::u16string& from, const std::u16string& to);
// Copies `from` to `to` in place of the file there: a link at `to` is replaced as a link, never
// written through, and `to` holds either the old file or the whole copy, never a part of it.
bool ReplaceWithCopy(const std::u16string& from, const std::u16string& to);
// The folder (itself, not a link to one) belongs to the user and no one else may write to it.
// Windows: a real folder; the folders asked for lie in the user's profile, which only the user
// and the system's administrators may write.
bool IsOwnFolder(const std::u16string& path);
// `copy` is a copy the program could have made of `original`: a file (not a link) of the user's
// that no one else may write to, holding the same bytes.
bool IsSameProgramFile(const std::u16string& copy, const std::u16string& original);
bool RemoveFile(const std::u16string& path);

// Shell objects (shortcuts) are made between these two calls, which nest.
void BeginShellObjects();
void EndShellObjects();
// The ending of a shortcut file's name, the dot included (".lnk" on Windows).
std::u16string ShortcutExtension();
// Where the programs menu keeps the program's two shortcuts, given the program stem and their
// link names: the folder inside the programs folder that holds them (empty: the programs folder
// itself) and the file name of each. Windows: a folder named after the stem, which the Start menu
// shows as a submenu, with the link names. A freedesktop menu shows no folders of its own (it
// sorts entries by their categories) and knows a program by its entry's file name, the app id by
// which the desktop's services name the program (the portal grants a global shortcut only to an
// app id with an installed entry): the entries lie in the programs folder itself, the program's
// named after the app id.
struct MenuNames {
  std::u16string folder;
  std::u16string program;
  std::u16string uninstall;
};
MenuNames ProgramMenuNames(const std::u16string& stem, const std::u16string& link,
                           const std::u16string& uninstallLink);
// Saves a shortcut at `linkPath` that opens `target` normally, with `arguments` when they are
// given (one word).
bool SaveShortcut(const std::u16string& linkPath, const std::u16string& target,
                  const std::u16string* arguments);
// The program that the shortcut at `linkPath` opens, as SaveShortcut was given it; false when
// there is no shortcut there that can be read.
bool ReadShortcutTarget(const std::u16string& linkPath, std::u16string* target);

// The form of an existing path that the command interpreter is given (the 8.3 form on Windows).
bool GetShortPath(const std::u16string& path, std::u16string* shortPath);
// The command interpreter the system names ("COMSPEC" on Windows); false when there is none
// or its name does not fit a path.
bool GetCommandInterpreter(std::u16string* path);

// Raised: the program's own process and thread run ahead of everything else. Otherwise: back to
// normal.
void SetOwnPriority(bool raised);

using ProcessHandle = uintptr_t;  // 0 is never a valid handle

// Starts `interpreter` hidden, without a console window, suspended, in the system folder, with a
// command that waits until this process has ended and then deletes `path`. The path reaches the
// interpreter as data, never as part of the command text, so no character in it can change what
// the command does; the command calls only the interpreter's own commands and the system's own
// tools by their full paths, so no file beside the program or in any current folder can stand
// in for one. 0 when the process cannot be started.
ProcessHandle StartDeletionSuspended(const std::u16string& interpreter, const std::u16string& path);
// Puts the process at idle priority, lets it run and forgets it.
void ResumeAtIdlePriority(ProcessHandle process);

// Removes what the desktop keeps for the program beyond the files installation names itself: the
// data of its web views (cookies, local storage, caches) and the icon its shortcuts name. Only
// the program's own files and folders go, and no link is ever followed. Windows: nothing, as the
// browser control's data belongs to the system's browser, shared by every program that hosts it.
void RemoveProgramData();

}  // namespace plat
