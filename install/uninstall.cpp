#include "install/uninstall.h"

// Filled in by the uninstall work; the start-up already routes the switch here.
void RunUninstallMode() {}
