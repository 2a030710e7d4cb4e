#include "browser/custom_occ_manager.h"

namespace {
CCustomOccManager* g_occManager = nullptr;
}

void EnableControlContainer(CCustomOccManager* manager) { g_occManager = manager; }
CCustomOccManager* ControlContainerManager() { return g_occManager; }
