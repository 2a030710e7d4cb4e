// Drives installation from a real process for the end-to-end script, since a normal start of the
// program does not install yet:
//   install_probe install 0|1       SelfInstall(alreadyInstalled), prints "installed 1|0"
//   install_probe delete PATH GO    starts the deletion of PATH, prints "started", and ends once
//                                   the file GO exists (the script's word), or after a minute
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "install/self_install.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/install.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  plat::gtk::SetArguments(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "install") == 0) {
    bool ran = SelfInstall(std::strcmp(argv[2], "1") == 0);
    std::printf("installed %d\n", ran ? 1 : 0);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "delete") == 0) {
    std::u16string interpreter;
    if (!plat::GetCommandInterpreter(&interpreter)) return 2;
    plat::SetOwnPriority(true);
    plat::ProcessHandle process = plat::StartDeletionSuspended(interpreter, plat::FromUtf8(argv[2]));
    if (!process) return 3;
    plat::ResumeAtIdlePriority(process);
    std::printf("started\n");
    std::fflush(stdout);
    for (int i = 0; i < 6000 && access(argv[3], F_OK) != 0; ++i) usleep(10000);
    return 0;
  }
  std::fprintf(stderr, "usage: install_probe install 0|1 | delete PATH GO\n");
  return 1;
}
