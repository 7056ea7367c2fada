// libFuzzer target: the JPEG decoder on arbitrary bytes that carry its magic, checked against
// the two other ways in: the folder search's cheaper check must give the decoder's answer, and
// reading the same bytes from a file as the decoder goes must give its answer and its pixels.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/codec/format_codecs.h"

namespace {

bool SamePixels(const codec::Bitmap& a, const codec::Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Format() != b.Format()) return false;
  const std::size_t row = codec::RowBytes(static_cast<std::uint32_t>(a.Width()), a.Format());
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), row) != 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!codec::IsJpeg(data, size)) return 0;
  std::unique_ptr<codec::Bitmap> bitmap;
  const codec::Status decoded = codec::DecodeJpeg(data, size, &bitmap);
  if (decoded == codec::Status::Ok && bitmap) fuzz::TouchPixels(*bitmap);
  // Running out of memory is the one answer the others may not share.
  if (decoded == codec::Status::OutOfMemory) return 0;
  if (codec::ProbeJpeg(data, size) != decoded) std::abort();

  const int fd = ::memfd_create("fuzz-jpeg", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (::write(fd, data, size) == static_cast<ssize_t>(size) && ::lseek(fd, 0, SEEK_SET) == 0) {
    std::unique_ptr<codec::Bitmap> from_file;
    const codec::Status read = codec::DecodeJpegFile(fd, size, false, &from_file);
    if (read != decoded) std::abort();
    if (read == codec::Status::Ok && !SamePixels(*bitmap, *from_file)) std::abort();
  }
  ::close(fd);
  return 0;
}
