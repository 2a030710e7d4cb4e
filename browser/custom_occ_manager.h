// The factory that every web view's site comes from, installed once at start-up.
#pragma once

class CCustomOccManager {
 public:
  virtual ~CCustomOccManager() = default;
};

// Makes `manager` the source of the sites of every web view created from now on.
void EnableControlContainer(CCustomOccManager* manager);
CCustomOccManager* ControlContainerManager();
