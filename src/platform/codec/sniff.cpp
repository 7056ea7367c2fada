// Magic-byte tests of the library-backed formats. Each looks only at the first bytes and never
// reads past `size`.
#include <cstring>

#include "platform/codec/format_codecs.h"

namespace codec {

namespace {
bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t length) {
  return data != nullptr && size >= length && std::memcmp(data, magic, length) == 0;
}
}  // namespace

bool IsJpeg(const std::uint8_t* data, std::size_t size) { return StartsWith(data, size, "\xFF\xD8\xFF", 3); }

bool IsPng(const std::uint8_t* data, std::size_t size) {
  return StartsWith(data, size, "\x89PNG\r\n\x1A\n", 8);
}

bool IsGif(const std::uint8_t* data, std::size_t size) {
  return StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6);
}

bool IsTiff(const std::uint8_t* data, std::size_t size) {
  return StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4);
}

bool IsWebp(const std::uint8_t* data, std::size_t size) {
  return size >= 12 && StartsWith(data, size, "RIFF", 4) && std::memcmp(data + 8, "WEBP", 4) == 0;
}

}  // namespace codec
