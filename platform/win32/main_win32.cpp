// Win32 backend: the process entry.
#include "platform/win32/win32_backend.h"

#include "app/quorvel_app.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return RunApplication(); }
