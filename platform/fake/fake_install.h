// Fake platform: the desktop that installing finds, in memory. Paths look like Windows paths;
// every file or folder needs its parent folder, as on a real disk.
#pragma once
#include <map>
#include <set>
#include <string>

#include "platform/install.h"

namespace fake {

struct FileEntry {
  bool folder = false;
  // Files: what they hold, in words a test can read ("program C:\Games\client.exe",
  // "shortcut target=... args=/uninst").
  std::string content;
};

struct InstallState {
  std::map<plat::SpecialFolder, std::u16string> specialFolders = {
      {plat::SpecialFolder::kLocalAppData, u"C:\\Users\\player\\AppData\\Local"},
      {plat::SpecialFolder::kDesktop, u"C:\\Users\\player\\Desktop"},
      {plat::SpecialFolder::kPrograms, u"C:\\Users\\player\\Start Menu\\Programs"},
  };
  // The folders and files on the disk, by full path (case-sensitive here).
  std::map<std::u16string, FileEntry> files = {
      {u"C:", {true, ""}},
      {u"C:\\Games", {true, ""}},
      {u"C:\\Games\\client.exe", {false, "program C:\\Games\\client.exe"}},
      {u"C:\\Users", {true, ""}},
      {u"C:\\Users\\player", {true, ""}},
      {u"C:\\Users\\player\\AppData", {true, ""}},
      {u"C:\\Users\\player\\AppData\\Local", {true, ""}},
      {u"C:\\Users\\player\\Desktop", {true, ""}},
      {u"C:\\Users\\player\\Start Menu", {true, ""}},
      {u"C:\\Users\\player\\Start Menu\\Programs", {true, ""}},
  };
  // The programs menu keeps the program's shortcuts in the programs folder itself, under these
  // names, as a freedesktop menu does; empty: in a folder named after the stem, as Windows does.
  std::u16string flatMenuProgram, flatMenuUninstall;
  // Shortcuts cannot be saved at these paths (a read-only folder, a policy...).
  std::set<std::u16string> shortcutFailures;
  // Folders and files that are not the user's own: another user's, or writable by others.
  std::set<std::u16string> notOwn;
  // Files that cannot be replaced (in use, say).
  std::set<std::u16string> replaceFailures;
  // Paths whose short form differs from the path; a path not listed is its own short form.
  std::map<std::u16string, std::u16string> shortPaths;
  bool shortPathFails = false;
  bool hasInterpreter = true;
  std::u16string interpreter = u"C:\\Windows\\system32\\cmd.exe";
  bool processStartFails = false;
  int shellObjectDepth = 0;  // BeginShellObjects not yet ended
  bool ownPriorityRaised = false;
};

}  // namespace fake
