// An owner of a browser that records every pre-navigation event and cancels the addresses that
// hold "cancelme", for the wrapper's tests on the fake and on both real backends.
#pragma once
#include <string>
#include <vector>

#include "browser/web_explorer.h"

class RecordingEvents : public IWebExplorerEvents {
 public:
  RecordingEvents();  // the thread that makes it is taken as the GUI thread

  void OnBeforeNavigate2(const std::u16string& url, bool* cancel) override;

  // Whether an event came for an address that holds `part`.
  bool Saw(const std::string& part) const;
  bool AllStartedFalse() const;

  std::vector<std::u16string> seen;      // the addresses, in order
  std::vector<bool> cancelWasFalse;      // the cancel flag as each event found it
  bool allOnGuiThread = true;

 private:
  unsigned long long m_guiThread;
};
