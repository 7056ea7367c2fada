// Existence and folder tests on narrow paths.
#include <sys/stat.h>

#include "platform/shell/shell.h"

namespace shell {

bool PathFileExists(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool PathIsDirectory(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace shell
