// The controls' test window on the real Win32 backend; see tests/support/controls_demo.h.
#include "../support/controls_demo.h"

int wmain(int, wchar_t**) {
  controls_demo::Demo demo;
  return demo.Run();
}
