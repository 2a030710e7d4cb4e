// An owner of a browser that records every pre-navigation event and cancels the addresses that
// hold "cancelme", and records every new-window request (leaving it to the browser's own rule
// unless told to take it),
// for the wrapper's tests on the fake and on both real backends.
#pragma once
#include <string>
#include <vector>

#include "browser/web_explorer.h"

class RecordingEvents : public IWebExplorerEvents {
 public:
  RecordingEvents();  // the thread that makes it is taken as the GUI thread

  void OnBeforeNavigate2(const std::u16string& url, const plat::NavigationInfo& info, bool* cancel) override;
  bool OnNewWindow3(const std::u16string& url, const plat::NavigationInfo& info) override;

  // Whether an event came for an address that holds `part`.
  bool Saw(const std::string& part) const;
  bool AllStartedFalse() const;

  std::vector<std::u16string> seen;      // the addresses, in order
  std::vector<plat::NavigationInfo> infos;  // what the engine told of each
  std::vector<std::u16string> answered;     // the page's own navigations told again at their answer
  std::vector<bool> cancelWasFalse;      // the cancel flag as each event found it
  bool allOnGuiThread = true;
  struct NewWindow {
    std::u16string url;
    bool userGesture;
  };
  std::vector<NewWindow> newWindows;
  // Whether the owner takes each new window itself, so that no default browser starts.
  bool takeNewWindows = false;

 private:
  unsigned long long m_guiThread;
};
