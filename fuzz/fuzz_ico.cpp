// libFuzzer target: the ICO decoder on arbitrary bytes that carry its magic, checked against the
// folder search's cheaper check, which must give the decoder's answer.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/codec/format_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!codec::IsIco(data, size)) return 0;
  std::unique_ptr<codec::Bitmap> bitmap;
  const codec::Status decoded = codec::DecodeIco(data, size, &bitmap);
  if (decoded == codec::Status::Ok && bitmap) fuzz::TouchPixels(*bitmap);
  // Running out of memory is the one answer the check may not share.
  if (decoded != codec::Status::OutOfMemory && codec::ProbeIco(data, size) != decoded) std::abort();
  return 0;
}
