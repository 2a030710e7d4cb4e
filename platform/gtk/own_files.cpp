#include "platform/gtk/own_files.h"

#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace gtk {

bool IsOwnFolder(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace gtk
}  // namespace plat
