// CreateBitmapFromFile / CreateBitmapFromMemory: read the file, pick the decoder by content, and
// turn the picture upright as its orientation says, so that every caller sees it as a viewer does.
// CheckBitmapFile / CheckBitmapFromMemory: the same choice, answered by the format's cheaper check
// where it has one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/codec/codec.h"
#include "platform/codec/codec_table.h"
#include "platform/codec/file_open.h"
#include "platform/codec/orient_upright.h"

namespace codec {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// A decoder's result turned upright into *out.
Status Upright(Status decoded, std::unique_ptr<Bitmap> bitmap, std::unique_ptr<Bitmap>* out) {
  if (decoded != Status::Ok) return decoded;
  if (!bitmap) return Status::GenericError;
  try {
    const Status upright = TurnUpright(&bitmap);
    if (upright != Status::Ok) return upright;
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  *out = std::move(bitmap);
  return Status::Ok;
}

// Decodes with the first decoder that recognises the bytes, or, when `check` is set and that
// format has a cheaper check, answers with the check and leaves *out empty.
Status FromMemory(const std::uint8_t* data, std::size_t size, bool check, std::unique_ptr<Bitmap>* out) {
  if (out == nullptr || (data == nullptr && size != 0)) return Status::InvalidParameter;
  for (const CodecTableEntry& entry : CodecTable()) {
    if (entry.recognise(data, size)) {
      if (check && entry.probe != nullptr) {
        out->reset();
        return entry.probe(data, size);
      }
      std::unique_ptr<Bitmap> bitmap;
      const Status status = entry.decode(data, size, &bitmap);
      return Upright(status, std::move(bitmap), out);
    }
  }
  return Status::UnknownImageFormat;
}

// The first bytes of a file that the decoders are chosen by when the file is not read whole: more
// than any recogniser looks at before the decoder that can read a file as it goes.
constexpr std::size_t kPrefixBytes = 64;

// Opens the file at `path` and answers as FromMemory would on its bytes: a decoder that reads a
// file as it goes is handed the open file, the others the whole file read into memory.
Status FromFile(const char* path, bool check, std::unique_ptr<Bitmap>* out) {
  if (path == nullptr || out == nullptr) return Status::InvalidParameter;
  if (*path == '\0') return Status::FileNotFound;
  FileDescriptor fd(::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return OpenStatus(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Status::Win32Error;
  // A folder, pipe or device is no picture; reading a FIFO could also block forever.
  if (!S_ISREG(info.st_mode)) return Status::UnknownImageFormat;
  if (info.st_size <= 0) return Status::UnknownImageFormat;
  if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) return Status::OutOfMemory;

  // A decoder that can read the file as it goes is given the file itself, so that the compressed
  // bytes are not held whole beside the picture. The choice is made on the first bytes in the
  // table's order, as on the whole file: the formats listed before such a decoder are told apart
  // by their first few bytes.
  std::uint8_t prefix[kPrefixBytes];
  ssize_t prefix_size;
  do {
    prefix_size = ::pread(fd.get(), prefix, sizeof prefix, 0);
  } while (prefix_size < 0 && errno == EINTR);
  if (prefix_size < 0) return Status::Win32Error;
  for (const CodecTableEntry& entry : CodecTable()) {
    if (!entry.recognise(prefix, static_cast<std::size_t>(prefix_size))) continue;
    if (entry.decode_file == nullptr) break;
    std::unique_ptr<Bitmap> bitmap;
    const Status status = entry.decode_file(fd.get(), static_cast<std::uint64_t>(info.st_size), check, &bitmap);
    if (check) {
      out->reset();
      return status;
    }
    return Upright(status, std::move(bitmap), out);
  }

  const std::size_t capacity = static_cast<std::size_t>(info.st_size);
  std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[capacity]);
  if (!bytes) return Status::OutOfMemory;
  // The file may have shrunk since fstat: decode what is really there.
  std::size_t size = 0;
  while (size < capacity) {
    const ssize_t got = ::read(fd.get(), bytes.get() + size, capacity - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Status::Win32Error;
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  return FromMemory(bytes.get(), size, check, out);
}

}  // namespace

Status CreateBitmapFromMemory(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  return FromMemory(data, size, false, out);
}

Status CreateBitmapFromFile(const char* path, std::unique_ptr<Bitmap>* out) { return FromFile(path, false, out); }

Status CheckBitmapFromMemory(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  return FromMemory(data, size, true, out);
}

Status CheckBitmapFile(const char* path, std::unique_ptr<Bitmap>* out) { return FromFile(path, true, out); }

}  // namespace codec
