// The open file that ReadImageHeader reads, and the header reads of the formats that live in
// files of their own. Internal to the codec layer.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/codec/codec.h"

namespace codec {

// The open file, read at offsets.
class FileBytes {
 public:
  FileBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::uint64_t size() const { return size_; }
  // Reads exactly `count` bytes at `offset`; false when they are not all there.
  bool Read(std::uint64_t offset, void* out, std::size_t count) const {
    if (offset > size_ || count > size_ - offset) return false;
    auto* bytes = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < count) {
      const ssize_t got = ::pread(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }
  // Up to `count` bytes at `offset`, fewer at the end of the file.
  std::vector<std::uint8_t> Prefix(std::uint64_t offset, std::size_t count) const {
    const std::size_t have =
        offset >= size_ ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    std::vector<std::uint8_t> bytes(have);
    if (!Read(offset, bytes.data(), have)) bytes.clear();
    return bytes;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

// The header of a HEIF file (HEIC or AVIF): the primary image's size as libheif gives it (its
// clean aperture and turn applied), its alpha, and libheif's working memory, from the file's meta
// box. GenericError when the box cannot be read.
Status HeifFileHeader(const FileBytes& file, ImageHeader* out);

// The header of a JPEG XL file, from libjxl's basic information of its codestream.
// GenericError when libjxl finds none in the file.
Status JxlFileHeader(const FileBytes& file, ImageHeader* out);

}  // namespace codec
