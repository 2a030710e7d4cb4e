// Installing the program for the current user on every start of the launcher: the program copy
// in the install folder, the desktop shortcut, the programs-menu folder with its two shortcuts,
// the first-run flag and the Add/Remove Programs entry.
#pragma once
#include <string>

// Runs every step; with `alreadyInstalled` false it first returns at once when the settings say
// the program is installed, and marks it installed at the end. False when it stopped early: the
// desktop shortcut could not be made, or a registry key could neither be opened nor created.
// Without the user's local application data folder it makes nothing at all (no copy, shortcut,
// flag or entry) and returns true.
bool SelfInstall(bool alreadyInstalled);

// The running program's file name without its folder, at most 50 characters; computed once.
std::u16string GetProgramFileName();
// The same name never cut: the one the system knows the process by.
std::u16string GetWholeProgramFileName();
// The per-user install folder, without a trailing separator; empty when the desktop cannot give
// the user's local application data folder.
std::u16string GetInstallFolder();
// A shortcut file `folder` + separator + `linkName` that opens `target`, with `arguments` when
// they are given. False when it could not be saved or its path would not fit.
bool CreateShortcut(const std::u16string& target, const std::u16string& folder,
                    const std::u16string& linkName, const std::u16string* arguments);

// Names derived from the program file name, shared with the uninstall mode.
// The name up to its first dot; the whole name when it has none.
std::u16string ProgramStem(const std::u16string& fileName);
// The name without its extension (up to its last dot): the title a program's message boxes carry
// when it sets none of its own. The whole name when it has no dot.
std::u16string ProgramTitle(const std::u16string& fileName);
// The stem and the desktop's shortcut ending (client.exe: client.lnk).
std::u16string LinkName(const std::u16string& fileName);
// "卸载" followed by the link name.
std::u16string UninstallLinkName(const std::u16string& fileName);

// `folder`, a separator unless it already ends with one, and `name`; false when the result would
// not fit a path of 259 characters.
bool JoinPath(const std::u16string& folder, const std::u16string& name, std::u16string* path);

// Where the Add/Remove Programs entry lives, under the user's key.
extern const char16_t kUninstallParentKey[];
extern const char16_t* const kUninstallLeafKey;

// Where a package build puts the program (/usr/bin/<id>); empty for the per-user build, which
// installs itself. The build sets it; tests that pretend to be a package build set it too.
const std::u16string& PackageLocation();
void SetPackageLocation(const std::u16string& path);
// Whether this program runs from where its package put it: the package manager installed it and
// removes it, so the program makes no copy, shortcut or entry of its own.
bool RunsFromPackage();

// The program file name is cached for the life of the process; tests that pretend to be another
// program forget it first.
void ForgetProgramFileName();
