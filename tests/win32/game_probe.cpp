// The game window on the real Win32 backend; see tests/support/game_demo.h.
#include "../support/game_demo.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> args;
  for (int i = 0; i < argc; ++i) {
    std::u16string arg;
    for (const wchar_t* p = argv[i]; *p; ++p) arg.push_back(static_cast<char16_t>(*p));
    args.push_back(arg);
  }
  return game_demo::Run(args);
}
