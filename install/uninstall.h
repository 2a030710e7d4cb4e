// The uninstall mode: removes what installation made and the program file itself.
#pragma once

void RunUninstallMode();
