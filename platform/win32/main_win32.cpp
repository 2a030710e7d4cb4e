// Win32 backend: the process entry.
#include "platform/win32/win32_backend.h"

#include <cstdlib>

#include "app/quorvel_app.h"

// A program without a console has nowhere to print why it ends: the library's own handler for an
// uncaught exception would only bring its name demangler (some 50 kB of the release program) to
// print it to no one. Ending is the same either way.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return RunApplication(); }
