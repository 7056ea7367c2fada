// Magic-byte tests of the library-backed formats. Each looks only at the first bytes and never
// reads past `size`.
#include <algorithm>
#include <cstring>

#include "platform/codec/format_codecs.h"

namespace codec {

namespace {
bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t length) {
  return data != nullptr && size >= length && std::memcmp(data, magic, length) == 0;
}
enum class IsoBrand { kNone, kHeif, kAvif };

// The kind of an ISO base media file by the brands of its leading "ftyp" box: AVIF when any
// brand says so (an AVIF file may also name the generic HEIF brands), else HEIF for the HEIF
// image brands. Only the box's bytes within `size` are looked at.
IsoBrand IsoBrandOf(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < 16 || std::memcmp(data + 4, "ftyp", 4) != 0) return IsoBrand::kNone;
  const std::uint32_t box = std::uint32_t{data[0]} << 24 | std::uint32_t{data[1]} << 16 | std::uint32_t{data[2]} << 8 | data[3];
  if (box < 16) return IsoBrand::kNone;
  const std::size_t end = std::min<std::size_t>(box, size);
  bool heif = false;
  // The major brand at 8, the minor version at 12, then the compatible brands.
  for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
    const char* brand = reinterpret_cast<const char*>(data + at);
    if (std::memcmp(brand, "avif", 4) == 0 || std::memcmp(brand, "avis", 4) == 0) return IsoBrand::kAvif;
    for (const char* known : {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs", "mif1", "msf1"}) {
      heif = heif || std::memcmp(brand, known, 4) == 0;
    }
  }
  return heif ? IsoBrand::kHeif : IsoBrand::kNone;
}

}  // namespace

bool IsHeif(const std::uint8_t* data, std::size_t size) { return IsoBrandOf(data, size) == IsoBrand::kHeif; }

bool IsAvif(const std::uint8_t* data, std::size_t size) { return IsoBrandOf(data, size) == IsoBrand::kAvif; }

bool IsJxl(const std::uint8_t* data, std::size_t size) {
  return StartsWith(data, size, "\xFF\x0A", 2) || StartsWith(data, size, "\0\0\0\x0CJXL \r\n\x87\n", 12);
}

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
