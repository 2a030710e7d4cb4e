// The process and its start-up: what the application object asks of the platform before any
// window exists. Each backend implements these in its own folder.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat {

// The command line the program reads its switches from. On Windows the whole line as the system
// hands it over, the program path included. On Linux the arguments only, each as given and
// separated by blanks: a path there is separated by "/", so a folder named like a switch
// (uninstall-tools) anywhere above the program must not count as one.
std::u16string CommandLine();

// The running program's full path; empty when the system cannot tell.
std::u16string ProgramPath();

// Start-up steps of a normal start, in the order the application object calls them. A failing
// step leaves its feature inert; none reports anything.
void InitCommonControls();      // native control classes (Windows) / the toolkit itself (GTK)
void RegisterForRestart();      // restart after a crash or update, restart only, no recovery
void InitOle();                 // COM apartment of the GUI thread; the web engine needs nothing here
void UseNativeLook();           // framework-drawn parts follow the desktop's theme

// Ends the start-up: the counterpart of InitOle.
void ShutdownOle();

// One copy of the program at a time for the user on this display (Windows: in this session).
// The first copy to ask holds the claim until its process ends, however it ends: a copy that
// crashed holds nothing. A later copy gets false after it has asked the holder to bring its
// window forward (without waiting for it to do so) and handed the holder the right to take the
// foreground. When no claim can be made (no private folder for it), the start goes on: true.
bool ClaimOnlyCopy();
// What the holder of the claim does when a later start asked for its window: `handler` runs on
// the GUI thread from whichever event loop runs then.
void OnAnotherStart(std::function<void()> handler);

// Work that runs beside the GUI thread, on a thread of its own; the fake runs it at once. The work
// touches nothing the GUI thread uses meanwhile. Wait returns once it has ended (at once after
// that), and the object waits for it as it goes.
class AsideWork {
 public:
  static std::unique_ptr<AsideWork> Start(std::function<void()> work);
  virtual ~AsideWork() = default;
  virtual void Wait() = 0;
};

// Runs `task` on the GUI thread once the event loop is back from the handler running now, so
// that an object may end itself from one of its own handlers (the game window's exit) and be
// deleted only after that handler has returned. Tasks run in the order they were posted, from
// whichever event loop runs then (a message box's too).
void PostTask(std::function<void()> task);
// Runs the posted tasks that have not run yet. The program calls it once its last modal run has
// returned: after the quit no event loop comes back for them.
void RunPostedTasks();

// Milliseconds on a clock that only moves forward, from an unspecified start.
uint64_t MonotonicMilliseconds();

}  // namespace plat
