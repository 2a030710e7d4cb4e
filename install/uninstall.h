// The uninstall mode: removes what installation made and the program file itself.
#pragma once

// The whole mode: removal (what installation made, the browser settings, and the data the desktop
// keeps for the program), the deletion of the program file, and the message that says so.
void RunUninstallMode();

// The settings key, the Add/Remove Programs entry, the desktop shortcut and the programs-menu
// folder's two shortcuts, each only when it opens the program copy in the install folder, and
// the folder itself when nothing else is left in it. The install folder and the program copy
// stay.
void RemoveInstallation();
// Starts the hidden interpreter that deletes the running program file once the program has ended.
void StartSelfDeletion();
