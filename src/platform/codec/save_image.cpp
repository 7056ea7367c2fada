// SaveImageToFile: the encoder chosen by class id, writing a whole file whose every byte reached
// the disk before Ok is given.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/codec/codec.h"
#include "platform/codec/codec_table.h"

namespace codec {
namespace {

Status OpenStatus(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return Status::FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return Status::AccessDenied;
    default:
      return Status::Win32Error;
  }
}

}  // namespace

Status SaveImageToFile(const Bitmap& bitmap, const char* path, const Guid& clsid,
                       const EncoderParameters* parameters) {
  if (path == nullptr || *path == '\0') return Status::InvalidParameter;
  const CodecTableEntry* entry = FindEncoderEntry(clsid);
  if (entry == nullptr) return Status::InvalidParameter;
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return OpenStatus(errno);
  struct stat info {};
  const bool regular = ::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode);
  Status status = entry->encode(bitmap, parameters, file);
  // A full disk often shows only when the buffered bytes are flushed or synced.
  if (status == Status::Ok && (std::ferror(file) || std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0)) {
    status = Status::Win32Error;
  }
  if (std::fclose(file) != 0 && status == Status::Ok) status = Status::Win32Error;
  // What a failed encoder left is no picture, and the truncation already lost the old contents;
  // only a regular file is removed, never a device or pipe the path named.
  if (status != Status::Ok && regular) std::remove(path);
  return status;
}

}  // namespace codec
