// libFuzzer target: the decoder chosen by content, from bytes in memory, and the header read of
// the same bytes as a file, which reads them where the format's headers say.
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<codec::Bitmap> bitmap;
  if (codec::CreateBitmapFromMemory(data, size, &bitmap) == codec::Status::Ok && bitmap) fuzz::TouchPixels(*bitmap);
  static const int file = ::memfd_create("fuzz-header", MFD_CLOEXEC);
  if (file >= 0 && ::ftruncate(file, 0) == 0 && ::pwrite(file, data, size, 0) == static_cast<ssize_t>(size)) {
    codec::ImageHeader header;
    codec::ReadImageHeader(("/proc/self/fd/" + std::to_string(file)).c_str(), &header);
  }
  return 0;
}
