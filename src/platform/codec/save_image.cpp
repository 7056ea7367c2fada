// SaveImageToDescriptor: the encoder chosen by class id, writing through a stream over a
// descriptor the caller holds. SaveImageToFile: the same onto a file opened by name, synced.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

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

// The stream's side of the descriptor: every write goes to it whole, and the first failure's
// error number is kept, since the encoders' libraries report only that something failed and may
// change errno on their way out.
struct Sink {
  int fd;
  int error = 0;
};

ssize_t WriteToSink(void* cookie, const char* data, std::size_t size) {
  auto* sink = static_cast<Sink*>(cookie);
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(sink->fd, data + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (sink->error == 0) sink->error = n < 0 ? errno : EIO;
      // The stream takes a short count as the error it is.
      return static_cast<ssize_t>(written);
    }
    written += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(written);
}

int SeekSink(void* cookie, off64_t* offset, int whence) {
  const off64_t at = ::lseek64(static_cast<Sink*>(cookie)->fd, *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

}  // namespace

Status SaveImageToDescriptor(const Bitmap& bitmap, int fd, const Guid& clsid, const EncoderParameters* parameters,
                             int* write_error) {
  if (write_error != nullptr) *write_error = 0;
  if (fd < 0) return Status::InvalidParameter;
  const CodecTableEntry* entry = FindEncoderEntry(clsid);
  if (entry == nullptr) return Status::InvalidParameter;
  Sink sink{fd};
  std::FILE* file = ::fopencookie(&sink, "wb", cookie_io_functions_t{nullptr, WriteToSink, SeekSink, nullptr});
  if (file == nullptr) return Status::OutOfMemory;
  // A buffer the size of a small picture's file: most copies then reach the descriptor in one
  // write instead of one for every few kilobytes the encoder hands over (without it, the
  // library's own small buffer).
  // The C library sizes a buffer it makes itself at its own default, whatever it is asked for.
  constexpr std::size_t kWriteBuffer = std::size_t{256} << 10;
  const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kWriteBuffer]);
  if (buffer) std::setvbuf(file, buffer.get(), _IOFBF, kWriteBuffer);
  Status status = entry->encode(bitmap, parameters, file);
  // Buffered bytes reach the descriptor only at the flush, where a full disk often shows first.
  if (std::fflush(file) != 0 || std::ferror(file) || sink.error != 0) status = Status::Win32Error;
  std::fclose(file);
  if (write_error != nullptr && status == Status::Win32Error) *write_error = sink.error != 0 ? sink.error : EIO;
  return status;
}

Status SaveImageToFile(const Bitmap& bitmap, const char* path, const Guid& clsid,
                       const EncoderParameters* parameters) {
  if (path == nullptr || *path == '\0') return Status::InvalidParameter;
  if (FindEncoderEntry(clsid) == nullptr) return Status::InvalidParameter;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return OpenStatus(errno);
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  Status status = SaveImageToDescriptor(bitmap, fd, clsid, parameters, nullptr);
  if (status == Status::Ok && ::fsync(fd) != 0) status = Status::Win32Error;
  if (::close(fd) != 0 && status == Status::Ok) status = Status::Win32Error;
  // What a failed encoder left is no picture, and the truncation already lost the old contents;
  // only a regular file is removed, never a device or pipe the path named.
  if (status != Status::Ok && regular) ::unlink(path);
  return status;
}

}  // namespace codec
