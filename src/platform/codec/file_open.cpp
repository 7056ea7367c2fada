/*
 * One switch sorts errno values into statuses, so a symlink loop or overlong name counts as a
 * missing file.
 */
#include "platform/codec/file_open.h"

#include <cerrno>

namespace codec {

Status OpenStatus(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return Status::FileNotFound;
    case EACCES:
    case EPERM:
      return Status::AccessDenied;
    case ENOMEM:
      return Status::OutOfMemory;
    default:
      return Status::Win32Error;
  }
}

}  // namespace codec
