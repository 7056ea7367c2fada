// Creating a folder together with every missing parent, with the shell's result codes.
#include <errno.h>
#include <limits.h>
#include <sys/stat.h>

#include "platform/shell/shell.h"

namespace shell {
namespace {

int CodeOfErrno(int error) {
  switch (error) {
    case EEXIST: return kErrorAlreadyExists;
    case ENOENT:
    case ENOTDIR: return kErrorPathNotFound;  // a parent is missing or is a file
    case EACCES:
    case EPERM:
    case EROFS: return kErrorAccessDenied;
    case ENAMETOOLONG: return kErrorFilenameExcedRange;
    default: return kErrorPathNotFound;
  }
}

// Makes one folder of the chain. A folder that is already there (made by us a moment ago, by
// someone else meanwhile, or a link to a folder) is fine; anything else in its place is not.
int MakeOne(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return kErrorSuccess;
  const int error = errno;
  if (error == EEXIST) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return kErrorSuccess;
    return kErrorPathNotFound;
  }
  return CodeOfErrno(error);
}

}  // namespace

int CreateDirectoryWithParents(const std::string& path) {
  if (path.empty() || path.front() != '/') return kErrorBadPathname;
  if (path.size() >= PATH_MAX) return kErrorFilenameExcedRange;

  std::string target = path;
  while (target.size() > 1 && target.back() == '/') target.pop_back();

  // The common case first: only the last folder is missing.
  if (::mkdir(target.c_str(), 0777) == 0) return kErrorSuccess;
  int error = errno;
  if (error != ENOENT) return CodeOfErrno(error);

  // Walk the parents from the root down and make each one that is missing.
  for (std::size_t end = target.find('/', 1); end != std::string::npos; end = target.find('/', end + 1)) {
    if (target[end - 1] == '/') continue;  // "//" inside the path
    const int code = MakeOne(target.substr(0, end));
    if (code != kErrorSuccess) return code;
  }
  if (::mkdir(target.c_str(), 0777) == 0) return kErrorSuccess;
  return CodeOfErrno(errno);
}

}  // namespace shell
