// libFuzzer target: the HEIF decoder on arbitrary bytes that carry its magic.
#include "fuzz/fuzz_support.h"
#include "platform/codec/format_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::DecodeOne(codec::IsHeif, codec::DecodeHeif, data, size);
}
