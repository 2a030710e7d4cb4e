/*
 * Keeps what a browser tells its owner in public lists that a test reads afterwards. New events
 * also compare their thread with the constructing one, and a single mismatch leaves allOnGuiThread
 * false for good.
 */
#include "support/recording_events.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include "platform/text.h"

namespace {

unsigned long long CurrentThread() {
#ifdef _WIN32
  return GetCurrentThreadId();
#else
  return static_cast<unsigned long long>(pthread_self());
#endif
}

}  // namespace

RecordingEvents::RecordingEvents() : m_guiThread(CurrentThread()) {}

void RecordingEvents::OnBeforeNavigate2(const std::u16string& url, const plat::NavigationInfo& info, bool* cancel) {
  // Returning early keeps seen, infos and cancelWasFalse in step, one entry per event at the same
  // index, and leaves the cancel flag alone.
  if (info.answered) {
    answered.push_back(url);
    return;
  }
  seen.push_back(url);
  infos.push_back(info);
  cancelWasFalse.push_back(!*cancel);
  allOnGuiThread = allOnGuiThread && CurrentThread() == m_guiThread;
  *cancel = url.find(u"cancelme") != std::u16string::npos;
}

bool RecordingEvents::OnNewWindow3(const std::u16string& url, const plat::NavigationInfo& info) {
  newWindows.push_back({url, info.userGesture});
  allOnGuiThread = allOnGuiThread && CurrentThread() == m_guiThread;
  return takeNewWindows;
}

bool RecordingEvents::Saw(const std::string& part) const {
  for (const std::u16string& url : seen)
    if (plat::ToUtf8(url).find(part) != std::string::npos) return true;
  return false;
}

// Also true when no event came, so a test must check seen as well.
bool RecordingEvents::AllStartedFalse() const {
  for (bool wasFalse : cancelWasFalse)
    if (!wasFalse) return false;
  return true;
}
