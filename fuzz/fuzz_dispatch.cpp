// libFuzzer target: the decoder chosen by content, from bytes in memory.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<codec::Bitmap> bitmap;
  if (codec::CreateBitmapFromMemory(data, size, &bitmap) == codec::Status::Ok && bitmap) fuzz::TouchPixels(*bitmap);
  return 0;
}
