/*
 * Extracts a date in two stages: AsciiValue finds a tag's text in one IFD, and ToDate validates
 * and reformats it. An empty string links them, since a failed lookup returns one and ToDate
 * rejects it as too short. ExifDate runs the pair on the EXIF sub-IFD first, then on IFD0.
 */
#include "platform/codec/exif_date.h"

#include <algorithm>
#include <cctype>

#include "platform/codec/exif_ifd.h"

namespace codec {
namespace {

constexpr std::uint16_t kExifTagDateTime = 0x0132;
constexpr std::uint16_t kExifTagDateTimeOriginal = 0x9003;

// The ASCII value of `tag` in the IFD at `at`, cut at its first NUL; empty when absent.
std::string AsciiValue(const std::uint8_t* data, std::size_t size, const TiffByteOrder& order, std::uint64_t at,
                       std::uint16_t tag) {
  std::size_t count = 0;
  if (at == 0 || !ReadIfd(data, size, order, at, &count) || count > kMaxIfdEntries) return {};
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = data + static_cast<std::size_t>(at) + 2 + i * kIfdEntryBytes;
    if (order.U16(entry) != tag || order.U16(entry + 2) != kTiffTypeAscii) continue;
    // ASCII values take one byte each, so the entry's count is also the length in bytes; up to 4
    // bytes sit inside the entry itself.
    const std::uint64_t bytes = order.U32(entry + 4);
    const std::uint8_t* value = entry + 8;
    if (bytes > 4) {
      const std::uint64_t offset = order.U32(entry + 8);
      // Testing the offset first keeps the subtraction from wrapping. With size 100, offset 90 and
      // 20 bytes, 10 < 20 rejects the value.
      if (offset > size || size - offset < bytes) return {};
      value = data + offset;
    }
    const auto* begin = reinterpret_cast<const char*>(value);
    return std::string(begin, std::find(begin, begin + bytes, '\0'));
  }
  return {};
}

// "YYYY:MM:DD..." with digits in every place of the date, a plausible month and day.
bool ToDate(const std::string& text, std::string* date) {
  if (text.size() < 10 || text[4] != ':' || text[7] != ':') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  const int month = (text[5] - '0') * 10 + (text[6] - '0');
  const int day = (text[8] - '0') * 10 + (text[9] - '0');
  if (month < 1 || month > 12 || day < 1 || day > 31 || text.compare(0, 4, "0000") == 0) return false;
  *date = text.substr(0, 4) + "-" + text.substr(5, 2) + "-" + text.substr(8, 2);
  return true;
}

}  // namespace

bool ExifDate(const std::vector<std::uint8_t>& exif, std::string* date) {
  TiffByteOrder order;
  std::size_t ifd0 = 0, count = 0;
  if (!ReadIfd0(exif.data(), exif.size(), &order, &ifd0, &count)) return false;
  const std::uint64_t exif_ifd = SubIfdOffset(exif.data(), exif.size(), kExifTagExifIfd);
  // A malformed DateTimeOriginal also falls through to IFD0. ToDate writes only on success, so a
  // failed first attempt leaves nothing behind.
  return ToDate(AsciiValue(exif.data(), exif.size(), order, exif_ifd, kExifTagDateTimeOriginal), date) ||
         ToDate(AsciiValue(exif.data(), exif.size(), order, ifd0, kExifTagDateTime), date);
}

}  // namespace codec
